// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace qly {

class HomeController;

// The notes side panel: dark and translucent, its header, and the notes and the note field of the
// topic of the selected tab. It follows the selection while open; on the navigator page only the
// header shows.
class HomeViewNotesSidebar final : public QWidget {
    Q_OBJECT
public:
    explicit HomeViewNotesSidebar(ProviderContainer container, QWidget *parent = nullptr);

    // The topic whose notes are shown, if any.
    std::optional<qint64> shownTopic() const { return m_topic; }
    // Opaque, in the theme's surface colours: a panel of its own beside the page, with the
    // theme's text on it.
    static QColor background();
    static QColor textColour();
    static QColor dividerColour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    QVBoxLayout *m_layout;
    QWidget *m_holder = nullptr; // fills the space below the header
    QPointer<QWidget> m_topicContent;
    QPointer<QWidget> m_entry; // made once, told each new topic
    std::optional<qint64> m_topic;
    bool m_followed = false;
    Subscription m_stateSubscription;
    Subscription m_pageSubscription;
};

} // namespace qly
