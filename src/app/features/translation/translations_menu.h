// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/translation.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include <QFrame>

#include <optional>

class QListWidget;

namespace qly {

// The languages a topic can be shown in, dropped down under the control that opens it: the ones
// this machine's translation service answers for first, then the others disabled with the reason
// (each group in the list's order), the current one highlighted; while the list is read, a
// progress indicator; when it cannot be read, the reason. At most 300 px high, scrolling beyond.
// Typing a letter jumps to the languages it begins; Enter chooses.
class TranslationsMenu final : public QFrame {
    Q_OBJECT
public:
    explicit TranslationsMenu(ProviderContainer container, QWidget *parent = nullptr);

    static constexpr int maxHeight = 300;
    static constexpr int width = 220;

    // Drops down under `anchor`, its right edges aligned.
    void open(QWidget *anchor);
    QListWidget *list() const { return m_list; }
    // The entries' labels as shown (the single entry's text when the list is empty).
    QStringList labels() const;
    // The highlighted entry, or -1.
    int currentRow() const;

private:
    void rebuild();

    ProviderContainer m_container;
    QListWidget *m_list;
    QList<Translation> m_translations; // the last list received
    AsyncValue<QList<Translation>> m_value;
    std::optional<QStringList> m_available; // unknown until the service answers
    Subscription m_availableWatch;
    std::optional<Translation> m_current;
    Subscription m_translationsWatch;
    Subscription m_workspaceWatch;
};

} // namespace qly
