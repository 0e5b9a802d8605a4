#pragma once

#include "app/utils/navigation_event.h"

#include <QFrame>

class QLabel;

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

private:
    void refresh();

    std::shared_ptr<ProgressObservable> m_progress;
    std::shared_ptr<MessageObservable> m_message;
    Subscription m_progressSubscription;
    Subscription m_messageSubscription;
    CircularProgressIndicator *m_indicator;
    QLabel *m_label;
};

} // namespace qly
