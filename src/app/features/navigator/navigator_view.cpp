// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigator_view.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/views/icon_button.h"
#include "navigator_picture.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"
#include "app/utils/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qly {

// ------------------------------------------------------------------ NavigatorImagePage

NavigatorImagePage::NavigatorImagePage(ProviderContainer container, const NavigatorViewImage &image,
                                       std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), m_room(new QWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    if (const auto title = image.title()) {
        m_title = new QLabel(*title, this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setFont(AppTheme::largeTitle()); // as every panel's title
        layout->addWidget(m_title);
        layout->addSpacing(8);
    }
    layout->addWidget(m_room, 1);
    m_map = new NavigatorPicture(container.read(assetLoaderProvider), image, std::move(onTap), m_room);
    // The drawings' licence asks for their credit beside them.
    m_credit = new QLabel(QStringLiteral("Drawings: Expression Atlas anatomograms, EMBL-EBI, CC BY 4.0"), this);
    m_credit->setWordWrap(true);
    m_credit->setObjectName(QStringLiteral("navigatorCredit"));
    m_credit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_credit->setContentsMargins(0, 0, 12, 0);
    QFont small = m_credit->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_credit->setFont(small);
    m_credit->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_credit);
}

void NavigatorImagePage::resizeEvent(QResizeEvent *)
{
    // The picture fills the room below the title and centres itself in it.
    m_map->setGeometry(m_room->rect());
}

// ------------------------------------------------------------------ NavigatorView

namespace {
// The arrows' colours, from the theme now shown.
void styleArrow(QToolButton *button)
{
    const ColorScheme &scheme = AppTheme::scheme();
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 24px; padding: 8px; }"
                       "QToolButton:hover { background: %3; } QToolButton:pressed { background: %4; }")
            .arg(surfaceTintColor(scheme).name(), scheme.onSurface.name(),
                 tintColor(surfaceTintColor(scheme), 0.12, scheme.onSurface).name(),
                 tintColor(surfaceTintColor(scheme), 0.24, scheme.onSurface).name()));
}

QToolButton *arrowButton(const QString &ligature, const QString &name, QWidget *parent)
{
    QToolButton *button = iconButton(ligature, name, 32, parent);
    button->setAutoRaise(false);
    button->setFixedSize(48, 48);
    styleArrow(button);
    return button;
}
} // namespace

NavigatorView::NavigatorView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_workspace(m_container.read(workspaceProvider)),
      m_scroll(new QScrollArea(this)), m_pager(new QWidget), m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("navigatorView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_pager);
    m_pager->setObjectName(QStringLiteral("navigatorPager"));
    m_scroll->viewport()->installEventFilter(this);

    const QList<NavigatorViewImage> &images = navigatorViewImages();
    for (int i = 0; i < images.size(); ++i) {
        auto *page = new NavigatorImagePage(
            m_container, images.at(i), [this, i](int region) { onTap(i, region); }, m_pager);
        page->setVisible(i == 0);
        m_pages.append(page);
    }
    m_previous = arrowButton(QStringLiteral("arrow_back"), QStringLiteral("Previous picture"), m_pager);
    m_next = arrowButton(QStringLiteral("arrow_forward"), QStringLiteral("Next picture"), m_pager);
    connect(m_previous, &QToolButton::clicked, this, &NavigatorView::previousPage);
    connect(m_next, &QToolButton::clicked, this, &NavigatorView::nextPage);

    m_turn->setDuration(turnMs);
    m_turn->setEasingCurve(QEasingCurve::InOutCubic);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(1.0);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        place();
    });
    connect(m_turn, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        if (m_leaving >= 0)
            m_pages.at(m_leaving)->hide();
        m_leaving = -1;
        place();
    });

    // A tap on any workspace tab brings the overview back.
    m_tabTaps = m_container.read(eventBusProvider)->on<NavigatorTabTappedEvent>([this](const auto &) { jumpTo(0); });
}

bool NavigatorView::isTurning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void NavigatorView::nextPage()
{
    turn(1);
}

void NavigatorView::previousPage()
{
    turn(-1);
}

void NavigatorView::turn(int direction)
{
    const int count = pageCount();
    turnTo(((m_current + direction) % count + count) % count, direction); // round the end
}

bool NavigatorView::back()
{
    if (m_current == 0)
        return false;
    turnTo(0, -1);
    return true;
}

void NavigatorView::turnTo(int page, int direction)
{
    if (isTurning()) {
        m_turn->stop();
        if (m_leaving >= 0)
            m_pages.at(m_leaving)->hide();
    }
    m_leaving = m_current;
    m_current = page;
    m_direction = direction;
    m_progress = 0;
    m_pages.at(m_current)->show();
    place();
    m_turn->start();
}

void NavigatorView::jumpTo(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    m_turn->stop();
    for (int i = 0; i < pageCount(); ++i)
        m_pages.at(i)->setVisible(i == page);
    m_current = page;
    m_leaving = -1;
    m_progress = 1;
    place();
}

void NavigatorView::onTap(int page, int region)
{
    logInfo(QStringLiteral("onTap: %1").arg(region));
    const NavigatorViewImagePoint &point = navigatorViewImages().at(page).regions().at(region);
    m_workspace->search(point.searchTerm());
    if (const auto id = point.id()) {
        const QList<NavigatorViewImage> &images = navigatorViewImages();
        for (int i = 0; i < images.size(); ++i) {
            if (images.at(i).imageId() == *id) {
                jumpTo(i);
                break;
            }
        }
    }
    m_workspace->toggleSideBar(true);
}

bool NavigatorView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        place();
    if (!isVisible() || m_current == 0 || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != window())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Alt+Left is the workspace's Back among a tab's topics; on the navigator it means the
        // overview. Taking the override keeps the window's shortcut from firing as well.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Left && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                back();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::BackButton && (target == this || isAncestorOf(target))) {
            if (event->type() == QEvent::MouseButtonPress)
                back();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void NavigatorView::changeEvent(QEvent *event)
{
    // A theme applied while the navigator is shown: the arrows take its colours (the pictures
    // redraw themselves).
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && m_previous && m_next &&
        !m_restyling) {
        m_restyling = true; // a style sheet set here sends a change of its own
        styleArrow(m_previous);
        styleArrow(m_next);
        m_restyling = false;
    }
    QWidget::changeEvent(event);
}

void NavigatorView::showEvent(QShowEvent *event)
{
    // Installed anew on each show so that it comes before the window's own filters, which are
    // installed earlier and would take Back for the topics.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void NavigatorView::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

void NavigatorView::place()
{
    // The pages are 16:9 of the width, centred in the scrolling area; where the window is taller
    // they take its height, so that a small window's labels find room beside the picture.
    const int width = m_scroll->viewport()->width();
    const int height = std::max(width * 9 / 16, m_scroll->viewport()->height());
    m_pager->resize(width, height);
    const qreal shift = m_direction * width;
    for (int i = 0; i < pageCount(); ++i) {
        int x = 0;
        if (i == m_current)
            x = qRound(shift * (1.0 - m_progress));
        else if (i == m_leaving)
            x = qRound(-shift * m_progress);
        m_pages.at(i)->setGeometry(x, 0, width, height);
    }
    m_previous->move(10, (height - m_previous->height()) / 2);
    m_next->move(width - 10 - m_next->width(), (height - m_next->height()) / 2);
    m_previous->raise();
    m_next->raise();
    // The labels keep clear of the arrows that float over the pages.
    for (NavigatorImagePage *page : std::as_const(m_pages)) {
        NavigatorPicture *picture = page->picture();
        const QPoint origin = picture->mapTo(m_pager, QPoint(0, 0)) - page->pos();
        picture->setKeepOut({QRectF(m_previous->geometry().translated(-origin)).adjusted(-4, -4, 4, 4),
                             QRectF(m_next->geometry().translated(-origin)).adjusted(-4, -4, 4, 4)});
    }
}

} // namespace qly
