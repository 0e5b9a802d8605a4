// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "platform.h"

namespace qly {

const Provider<PlatformUtils> platformUtilsProvider{QStringLiteral("platformUtilsProvider"),
                                                    [](Ref &) { return std::make_shared<DesktopPlatformUtils>(); }};

QString osName(OS os)
{
    switch (os) {
    case OS::android:
        return QStringLiteral("android");
    case OS::ios:
        return QStringLiteral("ios");
    case OS::macos:
        return QStringLiteral("macos");
    case OS::windows:
        return QStringLiteral("windows");
    case OS::linux:
        break;
    }
    return QStringLiteral("linux");
}

std::optional<OS> currentOS()
{
#if defined(Q_OS_ANDROID)
    return OS::android;
#elif defined(Q_OS_IOS)
    return OS::ios;
#elif defined(Q_OS_MACOS)
    return OS::macos;
#elif defined(Q_OS_WIN)
    return OS::windows;
#elif defined(Q_OS_LINUX)
    return OS::linux;
#else
    return std::nullopt;
#endif
}

QCoro::Task<> DesktopPlatformUtils::init()
{
    m_backend = m_os == OS::macos ? DatabaseBackend::hostPlugin : DatabaseBackend::inProcess;
    co_return;
}

} // namespace qly
