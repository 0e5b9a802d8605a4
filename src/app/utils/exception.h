// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace qly {

// A recoverable failure with a message meant for the user.
class AppException : public std::exception {
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    // The text form is the message itself, so it reads well wherever an error is shown.
    virtual QString toString() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A value that is not in the expected format (a text that is not a number, ...).
class FormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text form of any failure: an AppException's message, a standard exception's what(),
// or "Unknown error" for anything else.
QString errorText(const std::exception_ptr &error);

} // namespace qly
