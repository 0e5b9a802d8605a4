// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_delegate.h"
#include "app/utils/env.h"

namespace qly {

AppDelegate::AppDelegate(int &argc, char **argv) : GuardedApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillory"));
    setOrganizationName(QStringLiteral("Quillory"));
    setOrganizationDomain(QStringLiteral("quillory.app"));
    setApplicationVersion(buildVersion());
    setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

} // namespace qly
