// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "extensions.h"

namespace qly {

QString toHex(const QColor &color)
{
    return QStringLiteral("#%1").arg(color.rgba() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toLower();
}

QString capitalizeFirst(const QString &text)
{
    if (text.isEmpty())
        throw std::invalid_argument("capitalizeFirst of an empty text");
    return text.left(1).toUpper() + text.mid(1);
}

std::optional<double> toDouble(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw FormatException(("Invalid double: " + text).toStdString());
    return value;
}

std::optional<QByteArray> maybeDecodeImage(const QString &text)
{
    // A picture written into a page is small; a larger text is not decoded at all.
    constexpr qsizetype maximumText = 4 * 1024 * 1024;
    if (text.size() > maximumText)
        return std::nullopt;
    const QString compact = text.simplified().remove(QLatin1Char(' '));
    auto result = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || compact.isEmpty())
        return std::nullopt;
    return *result;
}

} // namespace qly
