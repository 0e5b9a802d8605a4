// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

#include <memory>

namespace qly {

struct RouteStackKey;
class RouteStack;

// The root shown when start-up failed: only the failure's message, centred. The application
// stays on it until it is closed.
class AppInitErrorView final : public QWidget {
    Q_OBJECT
public:
    AppInitErrorView(const QString &message, std::shared_ptr<RouteStackKey> routeStackKey, QWidget *parent = nullptr);
    QString message() const { return m_message; }

private:
    QString m_message;
    RouteStack *m_routeStack;
};

} // namespace qly
