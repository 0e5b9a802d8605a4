// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "adaptive_dialog.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/breakpoints.h"

#include <QGraphicsDropShadowEffect>
#include <QPainterPath>
#include <QVBoxLayout>

#include <stdexcept>

namespace qly {

namespace {
// The panel's frame: rounded and clipped in a box, plain when it fills the window.
class AdaptiveDialogFrame final : public QWidget {
public:
    AdaptiveDialogFrame(QWidget *content, bool boxed) : m_boxed(boxed)
    {
        setObjectName(QStringLiteral("adaptiveDialog"));
        setAttribute(Qt::WA_StyledBackground);
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        if (boxed)
            setFixedSize(AdaptiveDialog::boxSize);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!m_boxed)
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

private:
    bool m_boxed;
};
} // namespace

AdaptiveDialog AdaptiveDialog::of(QWidget *context)
{
    // The root route stack: the outermost one.
    if (RouteStack *root = RouteStack::outermostAbove(context))
        return AdaptiveDialog(root, context);
    throw std::logic_error("AdaptiveDialog::of: the widget is not inside a route stack");
}

QCoro::Task<QVariant> AdaptiveDialog::push(std::function<QWidget *()> builder, const QString &name)
{
    const int width = windowWidth(m_routeStack);
    const bool boxed = width > 500; // larger than the "MOBILE" breakpoint
    Route::DialogOptions options;
    options.transitionDuration = std::chrono::milliseconds(300);
    options.transition = width < 501 ? Route::DialogOptions::Transition::slide : Route::DialogOptions::Transition::fade;
    options.fill = !boxed;
    options.name = name;
    options.barrierColor = boxed ? QColor(0, 0, 0, 128) : QColor(Qt::transparent);
    // Not a coroutine itself: the route stack may be asked from a temporary.
    return m_routeStack->showDialog(new AdaptiveDialogFrame(builder(), boxed), options);
}

} // namespace qly
