// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QVariant>
#include <QWidget>

#include "providers/task.h"

#include <functional>

namespace qly {

class RouteStack;

// Opens full-page panels (the user manual) as a dialog that adapts to the window: an 800 x 600
// box with a fade above 500 px of width, the whole window with a slide below.
class AdaptiveDialog final {
public:
    AdaptiveDialog(RouteStack *routeStack, QWidget *context) : m_routeStack(routeStack), m_context(context) {}
    // The root route stack of the window that holds the context.
    static AdaptiveDialog of(QWidget *context);

    // Yields the value the dialog is closed with; `name` names its route.
    QCoro::Task<QVariant> push(std::function<QWidget *()> builder, const QString &name = {});
    RouteStack *routeStack() const { return m_routeStack; }

    static constexpr QSize boxSize{800, 600};

private:
    RouteStack *m_routeStack;
    QWidget *m_context;
};

} // namespace qly
