// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qly {

// One encyclopedia topic. `children` is always empty when read by the topic queries.
class Topic final {
public:
    Topic() = default;
    Topic(qint64 id, QString name, QString body, QList<Topic> children = {})
        : m_id(id), m_name(std::move(name)), m_body(std::move(body)), m_children(std::move(children))
    {
    }

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &body() const { return m_body; }
    const QList<Topic> &children() const { return m_children; }

    Topic copyWith(std::optional<qint64> id = {}, std::optional<QString> name = {}, std::optional<QString> body = {},
                   std::optional<QList<Topic>> children = {}) const
    {
        return Topic(id.value_or(m_id), name.value_or(m_name), body.value_or(m_body), children.value_or(m_children));
    }

    QString toString() const;
    // Compact JSON text with the keys in the order "id", "name", "body", "children" (an object
    // of Qt's would sort them); the children in the same form.
    QByteArray toJson() const;
    friend bool operator==(const Topic &a, const Topic &b)
    {
        return a.m_id == b.m_id && a.m_name == b.m_name && a.m_body == b.m_body && a.m_children == b.m_children;
    }

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_body;
    QList<Topic> m_children;
};
size_t qHash(const Topic &topic, size_t seed = 0);

// A light list item: search results and note lists.
class RawTopic final {
public:
    RawTopic() = default;
    RawTopic(qint64 id, QString title) : m_id(id), m_title(std::move(title)) {}

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    RawTopic copyWith(std::optional<qint64> id = {}, std::optional<QString> title = {}) const
    {
        return RawTopic(id.value_or(m_id), title.value_or(m_title));
    }

    // The letter group of the title: its first letter upper-cased when that is A to Z, else "#".
    QString firstLetter() const;
    QString toString() const;
    QJsonObject toJson() const;
    // Fails with a type error (std::invalid_argument) without an integer "id" or a text "text".
    static RawTopic fromJson(const QJsonObject &json);

    friend bool operator==(const RawTopic &, const RawTopic &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
};
size_t qHash(const RawTopic &topic, size_t seed = 0);

// A bibliographic reference shown in a dialog.
class Reference final {
public:
    Reference() = default;
    Reference(qint64 id, QString name, QString body) : m_id(id), m_name(std::move(name)), m_body(std::move(body)) {}

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &body() const { return m_body; }
    Reference copyWith(std::optional<qint64> id = {}, std::optional<QString> name = {},
                       std::optional<QString> body = {}) const
    {
        return Reference(id.value_or(m_id), name.value_or(m_name), body.value_or(m_body));
    }
    QString toString() const;
    friend bool operator==(const Reference &, const Reference &) = default;

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_body;
};
size_t qHash(const Reference &reference, size_t seed = 0);

} // namespace qly
