// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/topic.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

namespace qly {

// The browse tree's rows: the five roots and, below each expanded topic, its children as the
// database gives them. Children of collapsed topics are never asked for. Each topic row knows
// whether it has children once the database has said so.
class BrowseModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { TopicIdRole = Qt::UserRole + 1, KindRole, HasChildrenRole, ExpandedRole };
    enum class Kind { topic, loading };

    explicit BrowseModel(ProviderContainer container, QObject *parent = nullptr);
    ~BrowseModel() override;

    static const QList<Topic> &roots();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override;

    bool isExpanded(qint64 topicId) const { return m_expanded.contains(topicId); }
    // Expands or collapses every row of the topic.
    void toggle(qint64 topicId);
    // Whether a row is still waiting for the database (a busy row or an unanswered question).
    bool anyBusy() const;

Q_SIGNALS:
    // Rows of the topic were expanded or collapsed; the view follows.
    void expansionChanged(const QModelIndex &index, bool expanded);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;
    void watch(Node *node);
    void setChildren(Node *node, std::vector<std::unique_ptr<Node>> children);
    void showChildren(Node *node);
    template <typename F>
    void forEachNode(F &&f);

    ProviderContainer m_container;
    std::unique_ptr<Node> m_root;
    QSet<qint64> m_expanded;
};

// Draws a row: the leading box (a busy ring, or a chevron for a topic with children) and the
// topic's name cut with an ellipsis; a busy row is a larger ring.
class BrowseDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int leadingSize = 30;
    void setPhase(qreal phase) { m_phase = phase; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    qreal m_phase = 0;
};

// The "Browse topics" panel: the encyclopedia as a tree, 20 px per level. A tap on a name opens
// the topic, a double tap or a long press opens it on a new tab; the chevron expands or collapses.
class BrowseView final : public QWidget {
    Q_OBJECT
public:
    explicit BrowseView(ProviderContainer container, QWidget *parent = nullptr);

    QTreeView *tree() const { return m_tree; }
    BrowseModel *model() const { return m_model; }
    // The chevron's box of a row, in the tree's viewport.
    QRect leadingRect(const QModelIndex &index) const;

private:
    BrowseModel *m_model;
    QTreeView *m_tree;
    BrowseDelegate *m_delegate;
    QTimer *m_spin;
};

} // namespace qly
