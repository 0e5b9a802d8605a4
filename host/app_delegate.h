// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/app.h"

namespace qly {

// The application object of the host.
class AppDelegate final : public GuardedApplication {
    Q_OBJECT
public:
    AppDelegate(int &argc, char **argv);
    // The application ends when its last window closes.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
};

} // namespace qly
