// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_delegate.h"
#include "main_app_window.h"
#include "app/app.h"
#include "app/app_view.h"
#include "app/utils/zone.h"

#include <exception>

int main(int argc, char **argv)
{
    qly::AppDelegate app(argc, argv);
    qly::MainAppWindow window;
    // The process-wide hooks: failures nobody catches, failures that end the process, and Qt's
    // own messages all reach the application's log.
    qly::setZoneHandler(qly::App::zoneHandler(window.appView()));
    std::set_terminate(&qly::App::terminateHandler);
    qInstallMessageHandler(&qly::App::platformMessageHandler);
    window.show();
    window.appView()->start();
    app.exec();
    return 0; // the application ends only by its last window closing
}
