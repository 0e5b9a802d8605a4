// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigation_event.h"

namespace qly {

QString toString(AppSnackbarType type)
{
    return type == AppSnackbarType::error ? QStringLiteral("AppSnackbarType.error")
                                          : QStringLiteral("AppSnackbarType.success");
}

NavigationEvent NavigationEvent::snackBar(std::shared_ptr<const Snackbar> snackbar)
{
    NavigationEvent event(Kind::snackBar);
    event.m_snackbar = std::move(snackbar);
    return event;
}

NavigationEvent NavigationEvent::showLoading(std::shared_ptr<ProgressObservable> progress,
                                             std::shared_ptr<MessageObservable> message)
{
    NavigationEvent event(Kind::showLoading);
    event.m_progress = std::move(progress);
    event.m_message = std::move(message);
    return event;
}

NavigationEvent NavigationEvent::hideLoading()
{
    return NavigationEvent(Kind::hideLoading);
}

QString NavigationEvent::toString() const
{
    // The bus carries untyped payloads, so the type argument is always "dynamic".
    const QString prefix = QStringLiteral("NavigationEvent<dynamic>");
    switch (m_kind) {
    case Kind::snackBar:
        return prefix + QStringLiteral(".snackBar(snackbar: %1)")
                            .arg(m_snackbar ? m_snackbar->toString() : QStringLiteral("null"));
    case Kind::showLoading:
        return prefix + QStringLiteral(".showLoading(progress: %1, message: %2)")
                            .arg(m_progress ? m_progress->toString() : QStringLiteral("null"),
                                 m_message ? m_message->toString() : QStringLiteral("null"));
    case Kind::hideLoading:
        break;
    }
    return prefix + QStringLiteral(".hideLoading()");
}

} // namespace qly
