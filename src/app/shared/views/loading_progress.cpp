#include "loading_progress.h"
#include "circular_progress_indicator.h"
#include "app/utils/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace qly {

LoadingProgress::LoadingProgress(std::shared_ptr<ProgressObservable> progress,
                                 std::shared_ptr<MessageObservable> message, QWidget *parent)
    : QFrame(parent), m_progress(std::move(progress)), m_message(std::move(message)),
      m_indicator(new CircularProgressIndicator(80, 2, this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("loadingCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#loadingCard { background: %1; border-radius: 12px; }")
                      .arg(AppTheme::scheme().surface.name()));
    setMaximumSize(400, 100);
    m_indicator->setShowPercentage(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 16, 10);
    layout->setSpacing(8);
    layout->addWidget(m_indicator);
    m_label->setWordWrap(true);
    m_label->setFont(AppTheme::font(11));
    layout->addWidget(m_label, 1);
    m_progressSubscription = m_progress->subscribe([this](const auto &) { refresh(); });
    m_messageSubscription = m_message->subscribe([this](const auto &) { refresh(); });
    refresh();
}

LoadingProgress *LoadingProgress::simple(QWidget *parent)
{
    return new LoadingProgress(std::make_shared<ProgressObservable>(), std::make_shared<MessageObservable>(), parent);
}

QString LoadingProgress::messageText() const
{
    return m_label->text();
}

QSize LoadingProgress::sizeHint() const
{
    return {400, 100};
}

void LoadingProgress::refresh()
{
    m_indicator->setValue(m_progress->value());
    const QString text = m_message->value().value_or(QStringLiteral("Please wait"));
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(m_label->font());
    const int width = 400 - 80 - 8 - 26;
    QString shown = text;
    if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() > 2 * metrics.lineSpacing())
        shown = metrics.elidedText(text, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 4);
    m_label->setText(shown);
    m_label->setToolTip(shown == text ? QString() : text);
}

} // namespace qly
