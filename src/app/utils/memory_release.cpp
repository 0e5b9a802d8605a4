#include "memory_release.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qly {

namespace {

int releases = 0;

} // namespace

void releaseFreedMemorySoon(std::chrono::milliseconds after)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app); // goes with the application
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
#ifdef __GLIBC__
            malloc_trim(0);
#endif
            ++releases;
        });
    }
    timer->start(after);
}

int freedMemoryReleases()
{
    return releases;
}

} // namespace qly
