// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/inputs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAction;
class QToolButton;

namespace qly {

// The application's text field: an outlined field with its label above, an optional clear
// button, and the validator's message below.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString labelText;
        QString hintText;
        std::function<void(const QString &)> onChanged;
        std::function<void(const QString &)> onSubmitted;
        std::function<void()> onClear;
        std::function<std::optional<QString>(const QString &)> validator;
        bool showClear = false;
        int maxLines = 1;
        int minLines = 1;
        QStringList autofillHints;
        // An icon button at the end of the field (a Material Icons ligature), and its action.
        QString suffixIcon;
        QString suffixTooltip;
        std::function<void()> onSuffix;
    };

    explicit AppTextField(Options options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Runs the validator and shows its message; yields whether there was none.
    bool validate();
    QString errorText() const;
    bool clearButtonVisible() const;
    void clear();
    QWidget *editor() const;
    QToolButton *suffixButton() const { return m_suffix; }
    const QString &labelText() const { return m_options.labelText; }

private:
    void textChanged();

    Options m_options;
    QLabel *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_suffix = nullptr;
    QLabel *m_error;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A text field bound to a StringInput: it follows the input's value, and shows the input's
// error with "This field" replaced by its label.
class AppTextFieldInput final : public AppTextField {
    Q_OBJECT
public:
    struct InputOptions {
        QString labelText;
        std::function<void(const QString &)> onChanged;
        bool ignoreValidation = false;
        int maxLines = 1;
        int minLines = 1;
        QStringList autofillHints;
    };

    AppTextFieldInput(const StringInput &input, InputOptions options, QWidget *parent = nullptr);

    // Shows a new state of the input; the field's text follows when it differs. The field
    // validates as the reader changes it and when validate() is called (the form is submitted),
    // never just because it was made or given a value.
    void setInput(const StringInput &input);
    const StringInput &input() const { return m_input; }

    static std::optional<QString> messageFor(const StringInput &input, const QString &label, bool ignoreValidation);

private:
    StringInput m_input;
    bool m_ignoreValidation;
    bool m_quiet = false;   // the field's text is being set from the input, not typed
    bool m_touched = false; // the reader has changed the text
};

} // namespace qly
