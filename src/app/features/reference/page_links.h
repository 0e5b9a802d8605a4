// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/html_view/desktop_html_view.h"
#include "providers/provider.h"

namespace qly {

// The links of a topic or reference page: a number opens its topic through the workspace, or
// the reference dialog when no topic has it; a reference address opens the dialog. Dialogs go
// to the root route stack above `origin`.
PageLinks pageLinks(ProviderContainer container, QWidget *origin);

// Shows the reference dialog over the root route stack above `origin`.
void showReferenceDialog(const ProviderContainer &container, QWidget *origin, qint64 referenceId);

} // namespace qly
