// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Everything QTextDocument holds of a page, written out as text, so that two documents can be
// compared: what the view shows against what setHtml of the same HTML gives.

#include <QDebug>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <functional>

namespace qly::test {

// A QTextFormat's properties. Object indices (QTextFormat::ObjectIndex) are QTextDocument's
// handles, given in the order it made the objects: they are shown renumbered in the order they are
// met, `objects` keeping the count.
inline QString describeFormat(const QTextFormat &format, QHash<int, int> &objects)
{
    QString out;
    QDebug d(&out);
    d.nospace();
    const auto properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex) {
            // setHtml gives each image a QTextFormat::ObjectIndex with no object behind it; an
            // image is drawn by its format's kind and name.
            if (!format.isImageFormat()) {
                const int index = it.value().toInt();
                d << "object=" << objects.value(index, -1 - int(objects.size()));
                if (!objects.contains(index))
                    objects.insert(index, int(objects.size()));
                d << " ";
            }
            continue;
        }
        d << Qt::hex << it.key() << Qt::dec << "=" << it.value() << " ";
    }
    return out;
}

// Everything a QTextDocument holds: its frames and tables, blocks (with their userState) and
// fragments, with every property of every format.
inline QString describe(const QTextDocument &document)
{
    QStringList lines;
    QHash<int, int> objects;
    auto describeFormat = [&objects](const QTextFormat &format) { return test::describeFormat(format, objects); };
    std::function<void(QTextFrame *, int)> frame = [&](QTextFrame *f, int depth) {
        const QString indent(depth * 2, QLatin1Char(' '));
        lines << indent + "frame " + describeFormat(f->frameFormat());
        if (auto *table = qobject_cast<QTextTable *>(f))
            lines << indent + QString("table %1x%2").arg(table->rows()).arg(table->columns());
        for (auto it = f->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                frame(child, depth + 1);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            lines << indent +
                         QString("block state=%1 list=%2 ")
                             .arg(block.userState())
                             .arg(block.textList() ? describeFormat(block.textList()->format()) : "-") +
                         describeFormat(block.blockFormat()) + "| " + describeFormat(block.charFormat());
            for (auto f2 = block.begin(); !f2.atEnd(); ++f2)
                lines << indent + "  [" + f2.fragment().text() + "] " + describeFormat(f2.fragment().charFormat());
        }
    };
    frame(document.rootFrame(), 0);
    return lines.join('\n');
}

// The first line where two descriptions differ, with the line before it.
inline QString firstDifference(const QString &a, const QString &b)
{
    const QStringList x = a.split('\n'), y = b.split('\n');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        if (x.value(i) != y.value(i))
            return QString("line %1:\n  before: %4\n  first:  %2\n  second: %3")
                .arg(i)
                .arg(x.value(i), y.value(i), x.value(i - 1));
    return {};
}

} // namespace qly::test
