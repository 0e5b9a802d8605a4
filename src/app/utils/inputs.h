// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

#include <optional>

namespace qly {

// The validation failure of a form input.
struct InputError {
    QString message;
    friend bool operator==(const InputError &, const InputError &) = default;
};

// An immutable form input: its value, whether the user has changed it yet, and whether an
// empty value is an error.
template <typename T>
class Input {
public:
    Input() = default;
    explicit Input(std::optional<T> value, bool required = false, bool pure = true)
        : m_value(std::move(value)), m_pure(pure), m_required(required)
    {
    }

    const std::optional<T> &value() const { return m_value; }
    bool pure() const { return m_pure; }
    bool required() const { return m_required; }

    friend bool operator==(const Input &, const Input &) = default;

protected:
    std::optional<T> m_value;
    bool m_pure = true;
    bool m_required = false;
};

class StringInput final : public Input<QString> {
public:
    using Input::Input;

    // The same input when the value is equal, else a changed (not pure) input.
    StringInput copyWith(const QString &value) const
    {
        if (m_value == value)
            return *this;
        return StringInput(value, m_required, false);
    }

    // "This field is required" for a required input that is empty.
    std::optional<InputError> error() const
    {
        if (m_required && (!m_value || m_value->isEmpty()))
            return InputError{QStringLiteral("This field is required")};
        return std::nullopt;
    }
    bool isValid() const { return !error().has_value(); }
};

} // namespace qly
