// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "textfield.h"
#include "icon_button.h"
#include "app/utils/theme.h"

#include <limits>
#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qly {

AppTextField::AppTextField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_error(new QLabel(this))
{
    const ColorScheme &scheme = AppTheme::scheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!m_options.labelText.isEmpty()) {
        m_label = new QLabel(m_options.labelText, this);
        m_label->setFont(AppTheme::font(9));
        QPalette p = m_label->palette();
        p.setColor(QPalette::WindowText, AppTheme::tintAlpha(scheme.onBackground, 0.6));
        m_label->setPalette(p);
        layout->addWidget(m_label);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_options.maxLines > 1) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setPlaceholderText(m_options.hintText);
        // Between minLines and maxLines high, growing with the text; beyond that it scrolls.
        const int lineHeight = m_multi->fontMetrics().lineSpacing();
        const int frame = 2 * static_cast<int>(m_multi->document()->documentMargin()) + 2 * m_multi->frameWidth() + 14;
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int least = lineHeight * std::max(1, m_options.minLines) + frame;
        const int most = lineHeight * m_options.maxLines + frame;
        m_multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_multi->setFixedHeight(least);
        connect(m_multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_multi,
                [this, lineHeight, frame, least, most](const QSizeF &size) {
                    // A plain text document measures its size in lines.
                    const int lines = static_cast<int>(std::ceil(size.height()));
                    m_multi->setFixedHeight(std::clamp(lines * lineHeight + frame, least, most));
                    m_multi->setVerticalScrollBarPolicy(lines > m_options.maxLines ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
                });
        connect(m_multi, &QPlainTextEdit::textChanged, this, &AppTextField::textChanged);
        // Return starts a new line; Ctrl+Return submits.
        if (m_options.onSubmitted)
            m_multi->installEventFilter(this);
        row->addWidget(m_multi);
        if (m_label)
            m_label->setBuddy(m_multi);
    } else {
        m_line = new QLineEdit(this);
        m_line->setPlaceholderText(m_options.hintText);
        // The default limit (32,767) would cut long text off without a word.
        m_line->setMaxLength(std::numeric_limits<int>::max());
        connect(m_line, &QLineEdit::textChanged, this, &AppTextField::textChanged);
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (m_options.onSubmitted)
                m_options.onSubmitted(m_line->text());
            // Finishing the edit moves on to the next control.
            focusNextChild();
        });
        row->addWidget(m_line);
        if (m_label)
            m_label->setBuddy(m_line);
    }
    if (m_options.showClear) {
        m_clear = new QToolButton(this);
        m_clear->setText(QStringLiteral("✕"));
        m_clear->setToolTip(QStringLiteral("Clear"));
        m_clear->setAutoRaise(true);
        m_clear->setCursor(Qt::ArrowCursor);
        m_clear->setFocusPolicy(Qt::NoFocus);
        m_clear->hide();
        connect(m_clear, &QToolButton::clicked, this, &AppTextField::clear);
        row->addWidget(m_clear);
    }
    if (!m_options.suffixIcon.isEmpty()) {
        m_suffix = iconButton(m_options.suffixIcon, m_options.suffixTooltip, 22, this);
        m_suffix->setCursor(Qt::PointingHandCursor);
        m_suffix->setFocusPolicy(Qt::NoFocus);
        connect(m_suffix, &QToolButton::clicked, this, [this] {
            if (m_options.onSuffix)
                m_options.onSuffix();
        });
        row->addSpacing(4);
        row->addWidget(m_suffix, 0, Qt::AlignBottom);
    }
    layout->addLayout(row);
    m_error->setFont(AppTheme::font(9));
    QPalette p = m_error->palette();
    p.setColor(QPalette::WindowText, scheme.error);
    m_error->setPalette(p);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_multi && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            if (m_options.onSubmitted)
                m_options.onSubmitted(m_multi->toPlainText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *AppTextField::editor() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

QString AppTextField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void AppTextField::setText(const QString &text)
{
    if (m_line) {
        m_line->setText(text);
        m_line->setCursorPosition(static_cast<int>(text.size()));
    } else {
        m_multi->setPlainText(text);
        m_multi->moveCursor(QTextCursor::End);
    }
}

void AppTextField::clear()
{
    setText(QString());
    if (m_options.onClear)
        m_options.onClear();
}

bool AppTextField::clearButtonVisible() const
{
    return m_clear && !m_clear->isHidden();
}

QString AppTextField::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool AppTextField::validate()
{
    const std::optional<QString> message = m_options.validator ? m_options.validator(text()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    editor()->setProperty("error", message.has_value());
    editor()->style()->unpolish(editor());
    editor()->style()->polish(editor());
    return !message;
}

void AppTextField::textChanged()
{
    if (m_clear)
        m_clear->setVisible(!text().isEmpty());
    if (m_options.onChanged)
        m_options.onChanged(text());
}

AppTextFieldInput::AppTextFieldInput(const StringInput &input, InputOptions options, QWidget *parent)
    : AppTextField(
          [&] {
              Options o;
              o.labelText = options.labelText;
              // A change by the reader validates at once; the input's own value set in the
              // field (a form filled or reset) does not.
              o.onChanged = [this, changed = options.onChanged](const QString &text) {
                  m_input = m_input.copyWith(text);
                  if (!m_quiet) {
                      m_touched = true;
                      validate();
                  }
                  if (changed)
                      changed(text);
              };
              o.maxLines = options.maxLines;
              o.minLines = options.minLines;
              o.autofillHints = options.autofillHints;
              o.validator = [this, label = options.labelText](const QString &) {
                  return messageFor(m_input, label, m_ignoreValidation);
              };
              return o;
          }(),
          parent),
      m_input(input), m_ignoreValidation(options.ignoreValidation)
{
    // Untouched, a required field shows no error until the form is submitted (validate()).
    const QScopedValueRollback quiet(m_quiet, true);
    setText(input.value().value_or(QString()));
}

std::optional<QString> AppTextFieldInput::messageFor(const StringInput &input, const QString &label,
                                                     bool ignoreValidation)
{
    if (ignoreValidation)
        return std::nullopt;
    const std::optional<InputError> error = input.error();
    if (!error)
        return std::nullopt;
    return QString(error->message).replace(QStringLiteral("This field"), label);
}

void AppTextFieldInput::setInput(const StringInput &input)
{
    m_input = input;
    const QString value = input.value().value_or(QString());
    if (value != text()) {
        // After the current event, as the form may be in the middle of a change.
        QTimer::singleShot(0, this, [this, value] {
            if (text() != value) {
                const QScopedValueRollback quiet(m_quiet, true);
                setText(value);
            }
        });
    }
    if (m_touched || !errorText().isEmpty()) // typed in, or already telling what is wrong
        validate();
}

} // namespace qly
