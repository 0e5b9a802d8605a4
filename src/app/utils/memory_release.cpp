// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "memory_release.h"
#include "debouncer.h"

#include <QCoreApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qly {

namespace {

int releases = 0;

} // namespace

void releaseFreedMemorySoon()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // Made with the application and let go with it: its timer must not outlive the event loop.
    static Debouncer *quiet = nullptr;
    if (!quiet) {
        quiet = new Debouncer(std::chrono::seconds(1));
        QObject::connect(app, &QObject::destroyed, [] {
            delete quiet;
            quiet = nullptr;
        });
    }
    quiet->run([] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        ++releases;
    });
}

int freedMemoryReleases()
{
    return releases;
}

} // namespace qly
