// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "user_rows.h"

#include <QRegularExpression>

namespace qly {

QCoro::Task<TakenRows> takeRows(std::shared_ptr<LocalDb> db, LocalDbTableNames table, QString where,
                                QVariantList arguments)
{
    auto taken = std::make_shared<TakenRows>(TakenRows{table, {}});
    const QString name = tableName(table);
    std::function<bool(DbTransaction &)> work = [taken, name, where, arguments](DbTransaction &transaction) {
        taken->rows = transaction.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(name, where), arguments);
        transaction.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where), arguments);
        return true;
    };
    co_await db->transaction(QStringLiteral("takeRows"), std::move(work));
    co_return std::move(*taken);
}

QCoro::Task<> putRowsBack(std::shared_ptr<LocalDb> db, TakenRows taken)
{
    if (taken.rows.isEmpty())
        co_return;
    const QString name = tableName(taken.table);
    std::function<bool(DbTransaction &)> work = [taken, name](DbTransaction &transaction) {
        // The column names are the table's own, as SELECT * gave them; checked all the same, as
        // names cannot be bound.
        static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
        for (const DbRow &row : taken.rows) {
            QStringList columns, marks;
            QVariantList values;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                if (!plainName.match(it.key()).hasMatch())
                    throw std::invalid_argument("a stored column with an unexpected name");
                columns << it.key();
                marks << QStringLiteral("?");
                values << it.value();
            }
            transaction.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                                    .arg(name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                values);
        }
        return true;
    };
    co_await db->transaction(QStringLiteral("putRowsBack"), std::move(work));
}

} // namespace qly
