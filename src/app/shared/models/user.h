// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/local_storage.h"

#include <QJsonObject>
#include <QString>

namespace qly {

// The reader's profile, so that feedback can say who sent it.
class User final : public JsonRecord {
public:
    User() = default;
    User(QString first, QString last, QString mail)
        : firstName(std::move(first)), lastName(std::move(last)), email(std::move(mail))
    {
    }

    QString firstName;
    QString lastName;
    QString email;

    // A missing or null field is the empty text; a field of another kind fails the read.
    static User fromJson(const QJsonObject &json);
    QJsonObject toJson() const override;
    User copyWith(std::optional<QString> firstName, std::optional<QString> lastName, std::optional<QString> email) const;
    QString toString() const;
    friend bool operator==(const User &a, const User &b)
    {
        return a.firstName == b.firstName && a.lastName == b.lastName && a.email == b.email;
    }
};

} // namespace qly
