// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "tab_bar.h"
#include "home_controller.h"
#include "tab_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/shared/views/icon_button.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "app/utils/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace qly {

// ------------------------------------------------------------------ Tab

Tab::Tab(ProviderContainer container, qint64 topicId, QWidget *parent) : ElidedLabel({}, parent)
{
    m_keepAlive = container.listen(topicControllerProvider(topicId), [](const auto &) {});
    auto controller = container.read(topicControllerProvider(topicId));
    m_subscription = controller->addListener([this](const TopicState &state) {
        const AsyncValue<Topic> &topic = state.topic;
        if (topic.isLoading()) {
            setText(QStringLiteral("Loading..."));
            setToolTip({});
        } else if (topic.hasError()) {
            setText(QStringLiteral("Error"));
            setToolTip({});
        } else {
            setText(topic.value().name());
            setToolTip(topic.value().name());
        }
    });
}

// ------------------------------------------------------------------ HomeViewTab

namespace {

// A tab of the strip as assistive technology sees it: a page tab named by its title, selected
// when its page is shown.
class TabAccessible final : public QAccessibleWidget {
public:
    explicit TabAccessible(HomeViewTab *tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<HomeViewTab *>(widget())->titleText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.focusable = true; // every tab takes the focus from the arrows
        state.selected = static_cast<HomeViewTab *>(widget())->isSelected();
        return state;
    }
};

QAccessibleInterface *tabAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("qly::HomeViewTab"))
        if (auto *tab = qobject_cast<HomeViewTab *>(object))
            return new TabAccessible(tab);
    return nullptr;
}

} // namespace

HomeViewTab::HomeViewTab(QWidget *title, std::function<void()> onTap, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_title(title), m_onTap(std::move(onTap)), m_widthAnimation(new QVariantAnimation(this))
{
    static const bool accessible = [] {
        QAccessible::installFactory(&tabAccessible);
        return true;
    }();
    Q_UNUSED(accessible)
    // Only the selected tab is in the Tab chain; the arrows move along the strip from it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(2);
    row->addWidget(title, 1);
    if (onClose) {
        m_close = iconButton(QStringLiteral("close"), QStringLiteral("Close tab"), 16, this);
        m_close->setFixedSize(20, 20);
        connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        row->addWidget(m_close);
    }
    m_widthAnimation->setDuration(widthAnimationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        setFixedWidth(v.toInt());
        updateCloseButton();
    });
}

QString HomeViewTab::titleText() const
{
    if (auto *label = qobject_cast<ElidedLabel *>(m_title))
        return label->text();
    return m_title->accessibleName();
}

void HomeViewTab::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && m_onStep) {
        m_onStep(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomeViewTab::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void HomeViewTab::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void HomeViewTab::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    QFont font = m_title->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    m_title->setFont(font);
    updateCloseButton();
    update();
}

void HomeViewTab::setTargetWidth(int width, bool animate)
{
    if (width == m_targetWidth && (m_widthAnimation->state() == QAbstractAnimation::Running || this->width() == width))
        return;
    m_targetWidth = width;
    m_widthAnimation->stop();
    if (!animate || minimumWidth() == 0) {
        setFixedWidth(width);
    } else {
        m_widthAnimation->setStartValue(minimumWidth());
        m_widthAnimation->setEndValue(width);
        m_widthAnimation->start();
    }
    updateCloseButton();
}

void HomeViewTab::updateCloseButton()
{
    // Shown where the title keeps room beside it, and always on the selected tab.
    if (m_close)
        m_close->setVisible(m_selected || m_targetWidth - 16 > 100);
}

void HomeViewTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::scheme();
    if (m_selected)
        painter.fillRect(rect(), surfaceTintColor(scheme));
    painter.setPen(scheme.outline); // the theme's outline colour
    painter.drawLine(0, 0, 0, height());
    painter.drawLine(width() - 1, 0, width() - 1, height());
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void HomeViewTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// ------------------------------------------------------------------ TabBar

TabBar::TabBar(ProviderContainer container, int height, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_home(m_container.read(homeControllerProvider)),
      m_strip(new QScrollArea(this)), m_row(new QWidget)
{
    setObjectName(QStringLiteral("tabBar"));
    setFixedHeight(height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(0);

    m_back = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), 20, this);
    m_forward = iconButton(QStringLiteral("arrow_forward"), QStringLiteral("Forward"), 20, this);
    connect(m_back, &QToolButton::clicked, this, [this] { m_home->openedTopicGoBack(); });
    connect(m_forward, &QToolButton::clicked, this, [this] { m_home->openedTopicGoForward(); });
    layout->addWidget(m_back);
    layout->addWidget(m_forward);
    layout->addSpacing(4);

    m_strip->setObjectName(QStringLiteral("tabStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->setWidgetResizable(false); // the row is sized to its tabs' target widths
    m_strip->setStyleSheet(
        QStringLiteral("#tabStrip, #tabStrip > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:horizontal { height: 5px; background: transparent; }"
                       "QScrollBar::handle:horizontal { background: %1; border-radius: 2px; min-width: 24px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }")
            .arg(AppTheme::scheme().outline.name()));
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->addStretch(1);
    m_strip->setWidget(m_row);
    m_strip->viewport()->installEventFilter(this);
    layout->addWidget(m_strip, 1);

    auto *chevrons = new QVBoxLayout;
    chevrons->setContentsMargins(2, 2, 2, 2);
    chevrons->setSpacing(0);
    m_previous = iconButton(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Previous tab"), 20, this);
    m_next = iconButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Next tab"), 20, this);
    for (QToolButton *button : {m_previous, m_next}) {
        button->setFixedSize(24, (height - 4) / 2);
        chevrons->addWidget(button);
    }
    connect(m_previous, &QToolButton::clicked, this, [this] { m_home->previousTab(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_home->nextTab(); });
    layout->addLayout(chevrons);

    // Every tab by its whole title, the selected one checked: the way to a tab whose title the
    // strip has shrunk to a few letters.
    m_list = iconButton(QStringLiteral("list"), QStringLiteral("All tabs"), 20, this);
    m_list->setAccessibleDescription(QStringLiteral("Lists every open tab and switches to the one chosen"));
    m_list->setFixedSize(32, height);
    m_list->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_list);
    menu->setObjectName(QStringLiteral("tabListMenu"));
    m_list->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillTabList(menu); });
    layout->addWidget(m_list);

    m_stateSubscription = m_home->addListener([this](const HomeState &state) { rebuildTabs(state); });
    m_pageSubscription = m_home->addPageListener([this](int) { showSelection(true); });
}

void TabBar::fillTabList(QMenu *menu)
{
    menu->clear();
    const int selected = m_home->selectedPage();
    for (int page = 0; page < m_tabs.size(); ++page) {
        auto *title = qobject_cast<ElidedLabel *>(m_tabs.at(page)->title());
        QAction *entry = menu->addAction(title ? title->text() : QString());
        entry->setCheckable(true);
        entry->setChecked(page == selected);
        connect(entry, &QAction::triggered, this, [this, page] {
            if (m_home->tabController())
                m_home->tabController()->animateTo(page);
        });
    }
}

QToolButton *TabBar::button(const QString &name) const
{
    for (QToolButton *b : {m_back, m_forward, m_previous, m_next, m_list})
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

int TabBar::tabWidth(int page, int selectedPage, int stripWidth, int topicTabs)
{
    if (page == 0 && selectedPage != 0)
        return 50;
    return std::clamp(stripWidth / (topicTabs + 1), 60, 200);
}

void TabBar::rebuildTabs(const HomeState &state)
{
    QList<std::pair<quint64, qint64>> shown;
    for (const OpenedTab &tab : state.openedTabs)
        shown.append({tab.identity(), tab.openedTopic()});
    if (shown != m_shownTabs || m_tabs.isEmpty()) {
        m_shownTabs = shown;
        // Deleted later, not here: the change may come from a tab's own close button, still in
        // the middle of delivering its click.
        for (HomeViewTab *old : std::as_const(m_tabs)) {
            m_rowLayout->removeWidget(old);
            old->hide();
            old->setOnStep({});
            old->deleteLater();
        }
        m_tabs.clear();
        std::weak_ptr<HomeController> home = m_home;
        auto tapAction = [home, bus = m_container.read(eventBusProvider)](int page) {
            return [home, bus, page] {
                if (auto controller = home.lock(); controller && controller->tabController()) {
                    controller->tabController()->animateTo(page);
                    bus->emit(NavigatorTabTappedEvent());
                }
            };
        };
        m_tabs << new HomeViewTab(new ElidedLabel(QStringLiteral("Navigator")), tapAction(0), {}, m_row);
        for (qsizetype i = 0; i < state.openedTabs.size(); ++i) {
            auto close = [home, i] {
                if (auto controller = home.lock())
                    controller->removeTopicTab(i);
            };
            m_tabs << new HomeViewTab(new Tab(m_container, state.openedTabs.at(i).openedTopic()),
                                      tapAction(static_cast<int>(i) + 1), close, m_row);
        }
        for (qsizetype i = 0; i < m_tabs.size(); ++i) {
            m_rowLayout->insertWidget(static_cast<int>(i), m_tabs.at(i));
            // Left and Right move the selection and the focus along the strip.
            m_tabs.at(i)->setOnStep([this, page = static_cast<int>(i)](int step) {
                const int target = std::clamp(page + step, 0, static_cast<int>(m_tabs.size()) - 1);
                if (target == page || !m_home->tabController())
                    return;
                m_home->tabController()->animateTo(target);
                m_tabs.at(target)->setFocus(Qt::TabFocusReason);
                m_strip->ensureWidgetVisible(m_tabs.at(target), 0, 0);
            });
        }
        showSelection(false);
    }
    updateButtons();
}

void TabBar::showSelection(bool animate)
{
    const int selected = m_home->selectedPage();
    const int topicTabs = static_cast<int>(m_tabs.size()) - 1;
    const int stripWidth = m_strip->width();
    int start = 0;
    int end = 0;
    for (int page = 0; page < m_tabs.size(); ++page) {
        const int width = tabWidth(page, selected, stripWidth, topicTabs);
        m_tabs.at(page)->setSelected(page == selected);
        m_tabs.at(page)->setTargetWidth(width, animate && isVisible());
        if (page < selected)
            start += width;
        if (page <= selected)
            end += width;
    }
    // The row takes the tabs' target widths at once, so the strip scrolls to where the selected
    // tab will stand; the selected tab comes into view aligned to the strip's end edge (as far
    // as the strip scrolls: the first tabs stay where they are).
    int total = 0;
    for (int page = 0; page < m_tabs.size(); ++page)
        total += tabWidth(page, selected, stripWidth, topicTabs);
    m_row->resize(std::max(total, m_strip->viewport()->width()), m_strip->viewport()->height());
    QScrollBar *bar = m_strip->horizontalScrollBar();
    bar->setValue(std::min(std::max(end - stripWidth, 0), start));
    updateButtons();
}

void TabBar::updateButtons()
{
    m_back->setEnabled(m_home->canTopicGoBack());
    m_forward->setEnabled(m_home->canTopicGoForward());
    m_previous->setEnabled(m_home->canGoToPreviousTab());
    m_next->setEnabled(m_home->canGoToNextTab());
}

bool TabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip->viewport() && event->type() == QEvent::Resize)
        showSelection(false);
    if (watched == m_strip->viewport() && event->type() == QEvent::Wheel) {
        // The strip only scrolls sideways: an ordinary wheel turn moves it too.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar *bar = m_strip->horizontalScrollBar();
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qly
