// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "exception.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace qly {

// The element at the index, or nothing when the index is negative or past the end.
template <typename List>
auto maybeElementAt(const List &list, qsizetype index) -> std::optional<std::decay_t<decltype(*std::begin(list))>>
{
    if (index < 0 || index >= static_cast<qsizetype>(std::size(list)))
        return std::nullopt;
    return *(std::begin(list) + index);
}

// A new list of f(index, element) for each element in order.
template <typename List, typename F>
auto indexedMap(const List &list, F &&f)
{
    using R = std::decay_t<decltype(f(qsizetype{}, *std::begin(list)))>;
    std::vector<R> result;
    result.reserve(std::size(list));
    qsizetype index = 0;
    for (const auto &element : list)
        result.push_back(f(index++, element));
    return result;
}

// "#" and the colour's RGB in lower-case hexadecimal ("#424242").
QString toHex(const QColor &color);

// The text with its first character upper-cased; an empty text is a programming error.
QString capitalizeFirst(const QString &text);

// Nothing for an empty text, else the number; a text that is not a number fails.
std::optional<double> toDouble(const QString &text);

// The bytes of Base64 text, or nothing when the text is not valid Base64.
std::optional<QByteArray> maybeDecodeImage(const QString &text);

} // namespace qly
