// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Lets GoogleTest print Qt values in its failure messages; included into every test file.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << '"' << s.toStdString() << '"';
}
inline std::ostream &operator<<(std::ostream &os, const QByteArray &b)
{
    return os << "QByteArray(" << b.toStdString() << ')';
}
inline std::ostream &operator<<(std::ostream &os, const QColor &c)
{
    return os << c.name(QColor::HexArgb).toStdString();
}
template <typename T>
std::ostream &operator<<(std::ostream &os, const QList<T> &list)
{
    os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        os << (i ? ", " : "") << list[i];
    return os << ']';
}
