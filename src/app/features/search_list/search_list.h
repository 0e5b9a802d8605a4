// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "search_list_state.h"
#include "providers/provider.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListView;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace qly {

class AppTextField;
class Workspace;
class SearchListController;

// The rows of a search list: in flat mode one row per topic; in grouped mode a heading per
// letter, at most ten topics each and "See more", or every topic of one letter.
class SearchResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // section: a run of results ("All the words"); suggestion: another spelling to search.
    enum class RowKind { heading, topic, seeMore, viewAll, section, suggestion };
    enum Role {
        KindRole = Qt::UserRole + 1,
        TopicIdRole,
        GroupRole,
        SelectedRole,
        SnippetRole,
        MarksRole,
        SuggestionRole
    };
    static constexpr int sectionRows = 10;

    explicit SearchResultsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    // `seeMore`: whether a section longer than ten rows ends in "See more" (not for rows that are
    // only there until the search answers).
    void show(const SearchListState &state, bool grouped, bool seeMore = true);
    // One flat row per topic (the matches shown while a search is on its way).
    void showTopics(const QList<RawTopic> &topics);
    // Which topics are shown in a workspace tab (their rows are marked).
    void setOpened(std::function<bool(qint64)> opened);
    bool hasOpened() const { return static_cast<bool>(m_opened); }
    // Lines of text for topic rows that had none yet.
    void addSnippets(const QHash<qint64, SearchSnippet> &snippets);
    // Whether topic rows show a line of text under their title (the search's results do).
    bool withSnippets() const { return m_withSnippets; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Row {
        RowKind kind;
        QString text;
        qint64 topicId = 0;
        int group = -1;
    };
    QList<Row> m_rows;
    bool m_withSnippets = false;
    QHash<qint64, SearchSnippet> m_snippets; // by topic
    QHash<int, QString> m_suggestions;       // by row
    std::function<bool(qint64)> m_opened;
};

class SearchResultsDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// How a group letter is shown: "#" reads "[0-9]".
QString shownLetter(const QString &letter);

// The search field pinned over a search list's body: a message, a busy ring, or the results
// (flat, or in letter sections with a letter bar while one letter is shown in full).
class SearchList final : public QWidget {
    Q_OBJECT
public:
    SearchList(ProviderContainer container, std::shared_ptr<SearchListController> controller, QWidget *parent = nullptr);

    AppTextField *field() const { return m_field; }
    QProgressBar *progress() const { return m_progress; }
    QListView *list() const { return m_list; }
    SearchResultsModel *model() const { return m_model; }
    QWidget *letterBar() const { return m_letterBar; }
    // The text shown in place of the list ("Search something", "No results found", a failure).
    QString message() const;
    bool isBusy() const;
    // Whether the rows shown are the quick matches of a search still on its way.
    bool showsProvisional() const { return m_provisional; }

    // Opens what a row stands for: a topic (on a new tab when asked), or a letter in full.
    void activate(const QModelIndex &index, bool newTab);

protected:
    // The keyboard path: Down leaves the field for the results; in them Enter opens, Ctrl+Enter
    // opens on a new tab, Escape goes back to the field.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState(const SearchListState &state);
    void rebuildLetterBar(const SearchListState &state);
    // Asks for the lines of text of the topic rows in view that have none.
    void fetchSnippets();
    void scrollToTop();
    // A new query, or its full results in place of the quick ones: the list starts at its top.
    void startAtTop(const SearchListState &state);

    std::shared_ptr<SearchListController> m_controller;
    std::shared_ptr<Workspace> m_workspace;
    QList<qint64> m_shownTopics;
    AppTextField *m_field;
    QProgressBar *m_progress;
    QStackedWidget *m_body;
    QLabel *m_message;
    QWidget *m_busy;
    QWidget *m_results;
    QListView *m_list;
    SearchResultsModel *m_model;
    QWidget *m_letterBar;
    QVBoxLayout *m_letterLayout;
    bool m_syncing = false;
    bool m_provisional = false;
    bool m_escapePressed = false; // the last key in the field was Escape: another one clears
    std::optional<QString> m_shownQuery;
    SearchListState::Kind m_shownKind = SearchListState::Kind::initial;
    Subscription m_quickSubscription;
    QSet<qint64> m_snippetsAsked;
    Subscription m_stateSubscription;
    Subscription m_workspaceSubscription;
    Subscription m_railSubscription;
};

} // namespace qly
