#pragma once

#include "providers/provider.h"

#include <QString>

#include "providers/task.h"

#include <optional>

namespace qly {

// What the topic pages ask of the workspace (its tabs, side menu and search state). The
// workspace controller implements it; until a workspace exists the provider holds none and the
// requests have no effect.
class WorkspaceActions {
public:
    virtual ~WorkspaceActions() = default;
    // A single tap opens in the tab that already holds the topic, else the main tab.
    virtual void openTopic(qint64 topicId, bool newTab) = 0;
    virtual void removeTopicTabById(qint64 topicId) = 0;
    virtual void search(const QString &text) = 0;
    virtual void toggleNotesSidebar() = 0;
    // The term to mark in shown topics: the search query while the side menu's "Search" is selected.
    virtual std::optional<QString> highlightTerm() const = 0;
    // The code of the chosen target language of translations, if any.
    virtual std::optional<QString> translationCode() const = 0;
};

// Translates a topic's HTML into another language.
class TranslationService {
public:
    virtual ~TranslationService() = default;
    virtual QCoro::Task<QString> translate(QString languageCode, QString html) = 0;
};

extern const Provider<WorkspaceActions> workspaceActionsProvider;
extern const Provider<TranslationService> translationServiceProvider;

} // namespace qly
