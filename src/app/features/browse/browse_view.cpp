// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "browse_view.h"
#include "app/shared/workspace/topic_opener.h"
#include "app/features/topic/topic_service.h"
#include "app/utils/theme.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/shared/views/icon_button.h"

namespace qly {

namespace {
enum HasChildren { unknown = 0, yes = 1, no = 2 };
}

struct BrowseModel::Node {
    Kind kind = Kind::topic;
    Topic topic;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    HasChildren hasChildren = unknown;
    Subscription hasChildrenWatch;
    Subscription childrenWatch;

    int row() const
    {
        if (!parent)
            return 0;
        for (std::size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                return static_cast<int>(i);
        return 0;
    }
};

const QList<Topic> &BrowseModel::roots()
{
    static const QList<Topic> topics{
        Topic(830, QStringLiteral("Nutrients & other Substances"), {}),
        Topic(6, QStringLiteral("Plant Foods"), {}),
        Topic(3245, QStringLiteral("The Human Body and its Ailments"), {}),
        Topic(5229, QStringLiteral("Toxins"), {}),
        Topic(6309, QStringLiteral("Biochemical Pathways"), {}),
    };
    return topics;
}

BrowseModel::BrowseModel(ProviderContainer container, QObject *parent)
    : QAbstractItemModel(parent), m_container(std::move(container)), m_root(std::make_unique<Node>())
{
    std::vector<std::unique_ptr<Node>> nodes;
    for (const Topic &topic : roots()) {
        auto node = std::make_unique<Node>();
        node->topic = topic;
        nodes.push_back(std::move(node));
    }
    setChildren(m_root.get(), std::move(nodes));
}

BrowseModel::~BrowseModel() = default;

BrowseModel::Node *BrowseModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex BrowseModel::indexOf(Node *node) const
{
    return node == m_root.get() ? QModelIndex() : createIndex(node->row(), 0, node);
}

QModelIndex BrowseModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex BrowseModel::parent(const QModelIndex &child) const
{
    Node *node = nodeOf(child);
    return !child.isValid() || !node->parent ? QModelIndex() : indexOf(node->parent);
}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    return static_cast<int>(nodeOf(parent)->children.size());
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->kind == Kind::topic ? node->topic.name() : QVariant();
    case Qt::ToolTipRole:
        return node->kind == Kind::topic ? node->topic.name() : QVariant();
    case TopicIdRole:
        return node->kind == Kind::topic ? QVariant(node->topic.id()) : QVariant();
    case KindRole:
        return static_cast<int>(node->kind);
    case HasChildrenRole:
        return static_cast<int>(node->hasChildren);
    case ExpandedRole:
        return node->kind == Kind::topic && m_expanded.contains(node->topic.id());
    default:
        return {};
    }
}

void BrowseModel::setChildren(Node *node, std::vector<std::unique_ptr<Node>> children)
{
    const QModelIndex parentIndex = indexOf(node);
    if (!node->children.empty()) {
        beginRemoveRows(parentIndex, 0, static_cast<int>(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    if (children.empty())
        return;
    beginInsertRows(parentIndex, 0, static_cast<int>(children.size()) - 1);
    for (auto &child : children)
        child->parent = node;
    node->children = std::move(children);
    endInsertRows();
    // Watched only once they are rows: an answer may come at once.
    std::vector<Node *> added;
    for (auto &child : node->children)
        added.push_back(child.get());
    for (Node *child : added)
        watch(child);
}

void BrowseModel::watch(Node *node)
{
    if (node->kind != Kind::topic)
        return;
    const qint64 id = node->topic.id();
    node->hasChildrenWatch = m_container.listen(
        topicHaveChildrenProvider(id),
        [this, node](const AsyncValue<bool> &value) {
            const HasChildren answer = value.isLoading() ? unknown : (value.hasValue() && value.value() ? yes : no);
            if (answer == node->hasChildren)
                return;
            node->hasChildren = answer;
            const QModelIndex at = indexOf(node);
            Q_EMIT dataChanged(at, at);
        },
        true);
    if (m_expanded.contains(id))
        showChildren(node);
}

void BrowseModel::showChildren(Node *node)
{
    const qint64 id = node->topic.id();
    node->childrenWatch = m_container.listen(
        topicsByParentProvider(id),
        [this, node](const AsyncValue<QList<Topic>> &value) {
            std::vector<std::unique_ptr<Node>> children;
            if (value.isLoading()) {
                auto busy = std::make_unique<Node>();
                busy->kind = Kind::loading;
                children.push_back(std::move(busy));
            } else if (value.hasValue()) {
                for (const Topic &topic : value.value()) {
                    auto child = std::make_unique<Node>();
                    child->topic = topic;
                    children.push_back(std::move(child));
                }
            } // a failed query leaves the topic without children and without a message
            setChildren(node, std::move(children));
            Q_EMIT expansionChanged(indexOf(node), true);
        },
        true);
}

template <typename F>
void BrowseModel::forEachNode(F &&f)
{
    std::vector<Node *> pending{m_root.get()};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        if (node != m_root.get())
            f(node);
        for (auto &child : node->children)
            pending.push_back(child.get());
    }
}

void BrowseModel::toggle(qint64 topicId)
{
    const bool expand = !m_expanded.contains(topicId);
    if (expand)
        m_expanded.insert(topicId);
    else
        m_expanded.remove(topicId);
    std::vector<Node *> rows;
    forEachNode([&](Node *node) {
        if (node->kind == Kind::topic && node->topic.id() == topicId)
            rows.push_back(node);
    });
    // Deepest first: a collapse above takes the rows below with it.
    std::reverse(rows.begin(), rows.end());
    for (Node *node : rows) {
        const QModelIndex at = indexOf(node);
        if (expand) {
            showChildren(node);
        } else {
            node->childrenWatch.cancel(); // expanding again reads the children again
            setChildren(node, {});
            Q_EMIT expansionChanged(at, false);
        }
        Q_EMIT dataChanged(at, at);
    }
}

bool BrowseModel::anyBusy() const
{
    bool busy = false;
    const_cast<BrowseModel *>(this)->forEachNode(
        [&](Node *node) { busy = busy || node->kind == Kind::loading || node->hasChildren == unknown; });
    return busy;
}

// ------------------------------------------------------------------ BrowseDelegate

namespace {
void drawRing(QPainter *painter, QRectF box, qreal phase, qreal stroke)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(AppTheme::scheme().primary, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter->drawArc(ring, qRound(-phase * 360 * 16), 270 * 16);
    painter->restore();
}
} // namespace

QSize BrowseDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), leadingSize + 2};
}

void BrowseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, AppTheme::tintAlpha(AppTheme::scheme().onSurface, 0.05));
    if (option.state & QStyle::State_HasFocus) { // the keyboard's row
        painter->save();
        painter->setPen(QPen(AppTheme::scheme().primary, 2));
        painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
        painter->restore();
    }
    if (index.data(BrowseModel::KindRole).toInt() == static_cast<int>(BrowseModel::Kind::loading)) {
        drawRing(painter, QRectF(row.left() + 5, row.top() + (row.height() - 20) / 2.0, 20, 20), m_phase, 2);
        return;
    }
    const QRectF leading(row.left(), row.top() + (row.height() - leadingSize) / 2.0, leadingSize, leadingSize);
    switch (index.data(BrowseModel::HasChildrenRole).toInt()) {
    case unknown:
        drawRing(painter, QRectF(leading.center() - QPointF(5, 5), QSizeF(10, 10)), m_phase, 2);
        break;
    case yes:
        painter->save();
        painter->setFont(iconFont(20));
        painter->setPen(AppTheme::scheme().onSurfaceVariant);
        // As desktop trees draw them: pointing right while collapsed, down once open.
        painter->drawText(leading, Qt::AlignCenter,
                          index.data(BrowseModel::ExpandedRole).toBool() ? QStringLiteral("expand_more")
                                                                         : QStringLiteral("chevron_right"));
        painter->restore();
        break;
    default:
        break;
    }
    const QRect text = row.adjusted(leadingSize + 4, 0, -4, 0);
    painter->setPen(AppTheme::scheme().onSurface);
    painter->setFont(option.font);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
}

// ------------------------------------------------------------------ BrowseView

namespace {
// Presses on a chevron expand or collapse its topic and are not taps on the row.
class ChevronClicks final : public QObject {
public:
    explicit ChevronClicks(BrowseView *view) : QObject(view), m_view(view) {}

    bool onChevron(const QModelIndex &index, QPoint at) const
    {
        return index.data(BrowseModel::HasChildrenRole).toInt() == yes && m_view->leadingRect(index).contains(at);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_view->tree()->indexAt(at);
        if (mouse->button() != Qt::LeftButton || !index.isValid() || !onChevron(index, at))
            return false;
        m_view->model()->toggle(index.data(BrowseModel::TopicIdRole).toLongLong());
        return true;
    }

private:
    BrowseView *m_view;
};
} // namespace

BrowseView::BrowseView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_model(new BrowseModel(container, this)), m_tree(new QTreeView(this)),
      m_delegate(new BrowseDelegate(this)), m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("browseView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setObjectName(QStringLiteral("browseTree"));
    m_tree->setModel(m_model);
    m_tree->setItemDelegate(m_delegate);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setIndentation(20);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setMouseTracking(true);
    m_tree->setStyleSheet(
        QStringLiteral("QTreeView { background: transparent; } QTreeView::branch { image: none; border: none; }"));
    connect(m_model, &BrowseModel::expansionChanged, this,
            [this](const QModelIndex &index, bool expanded) { m_tree->setExpanded(index, expanded); });

    auto *chevrons = new ChevronClicks(this);
    new TopicOpener(
        m_tree, container,
        [](const QModelIndex &index) -> std::optional<qint64> {
            const QVariant id = index.data(BrowseModel::TopicIdRole);
            return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        },
        [chevrons](const QModelIndex &index, QPoint at) { return chevrons->onChevron(index, at); });
    m_tree->viewport()->installEventFilter(chevrons); // after the opener's: it sees presses first

    // The busy rings turn while something is still being read.
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        if (!m_model->anyBusy()) {
            m_spin->stop();
            return;
        }
        m_delegate->setPhase(std::fmod(QTime::currentTime().msecsSinceStartOfDay() / 1000.0, 1.0));
        m_tree->viewport()->update();
    });
    auto restart = [this] {
        if (!m_spin->isActive())
            m_spin->start();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, restart);
    connect(m_model, &QAbstractItemModel::dataChanged, this, restart);
    restart();
}

QRect BrowseView::leadingRect(const QModelIndex &index) const
{
    const QRect row = m_tree->visualRect(index);
    return QRect(row.left(), row.top() + (row.height() - BrowseDelegate::leadingSize) / 2, BrowseDelegate::leadingSize,
                 BrowseDelegate::leadingSize);
}

} // namespace qly
