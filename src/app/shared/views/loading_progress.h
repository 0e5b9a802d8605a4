// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/navigation_event.h"

#include <QFrame>

class QLabel;
class QVariantAnimation;

namespace qly {

class CircularProgressIndicator;

// The card of the loading overlay: a progress ring (determinate with its percentage when a
// progress is known, else spinning) and the message, or "Please wait".
class LoadingProgress final : public QFrame {
    Q_OBJECT
public:
    LoadingProgress(std::shared_ptr<ProgressObservable> progress, std::shared_ptr<MessageObservable> message,
                    QWidget *parent = nullptr);
    // With two fresh observables that stay empty.
    static LoadingProgress *simple(QWidget *parent = nullptr);

    CircularProgressIndicator *indicator() const { return m_indicator; }
    QString messageText() const;

    QSize sizeHint() const override;
    // The size the card moves to when its content changes (over `resizeMs`).
    QSize targetSize() const { return m_target; }
    static constexpr int resizeMs = 300;

private:
    void refresh();

    std::shared_ptr<ProgressObservable> m_progress;
    std::shared_ptr<MessageObservable> m_message;
    Subscription m_progressSubscription;
    Subscription m_messageSubscription;
    CircularProgressIndicator *m_indicator;
    QLabel *m_label;
    QSize m_shown;  // the size shown now (the card's hint)
    QSize m_target; // the size its content asks for
    QVariantAnimation *m_resize;
};

} // namespace qly
