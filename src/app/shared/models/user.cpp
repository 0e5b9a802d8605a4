// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "user.h"
#include "app/utils/exception.h"

namespace qly {

User User::fromJson(const QJsonObject &json)
{
    auto field = [&json](const char *name) {
        const QJsonValue value = json.value(QLatin1String(name));
        if (value.isUndefined() || value.isNull())
            return QString();
        if (!value.isString())
            throw FormatException(
                QStringLiteral("The stored profile's \"%1\" is not text").arg(QLatin1String(name)).toStdString());
        return value.toString();
    };
    return User(field("firstName"), field("lastName"), field("email"));
}

QJsonObject User::toJson() const
{
    return QJsonObject{{QStringLiteral("firstName"), firstName},
                       {QStringLiteral("lastName"), lastName},
                       {QStringLiteral("email"), email}};
}

User User::copyWith(std::optional<QString> first, std::optional<QString> last, std::optional<QString> mail) const
{
    return User(first.value_or(firstName), last.value_or(lastName), mail.value_or(email));
}

QString User::toString() const
{
    return QStringLiteral("User(firstName: %1, lastName: %2, email: %3)").arg(firstName, lastName, email);
}

} // namespace qly
