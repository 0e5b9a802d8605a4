// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QJsonObject>
#include <QVariant>

#include "providers/task.h"

#include <functional>
#include <optional>

namespace qly {

class PreferencesPlugin;

// The keys of the preference store; callers never use free texts.
enum class LocalStorageKeys {
    currentUser,
    sawTutorial,
    deviceId,
    textSize,
    fullWidth,
    reopenTabs,
    openTabs,
    theme,
    sideBarWidth
};
QString storedKey(LocalStorageKeys key);

// A record that is stored as the JSON text of its JSON form.
class JsonRecord {
public:
    virtual ~JsonRecord() = default;
    virtual QJsonObject toJson() const = 0;
};

// Small per-user settings outside the content database.
class LocalStorage {
public:
    virtual ~LocalStorage() = default;

    virtual QCoro::Task<> init() = 0;
    // The stored value, else the default (an invalid QVariant when neither exists).
    virtual QCoro::Task<QVariant> get(LocalStorageKeys key, QVariant defaultValue = {}) = 0;
    // A stored boolean; a value of another kind counts as not stored.
    virtual QCoro::Task<bool> getBool(LocalStorageKeys key, bool defaultValue) = 0;
    // Stores a boolean; any other kind of value fails with "Unsupported type".
    virtual QCoro::Task<bool> set(LocalStorageKeys key, QVariant value) = 0;
    // Stores the record's JSON text.
    QCoro::Task<bool> set(LocalStorageKeys key, const JsonRecord &record) { return setJson(key, encode(record)); }
    virtual QCoro::Task<bool> setJson(LocalStorageKeys key, QString json) = 0;
    virtual QCoro::Task<bool> remove(LocalStorageKeys key) = 0;
    // What the reader is to be told about the store as it was found at the start (its file set
    // aside), once: later calls yield nothing.
    virtual QString takeStartNotice() { return {}; }

    // The stored JSON text decoded and made into a record; nothing when nothing is stored.
    // Text that is not a JSON object, or that fromJson rejects, fails.
    template <typename T>
    QCoro::Task<std::optional<T>> getRecord(LocalStorageKeys key, std::function<T(const QJsonObject &)> fromJson)
    {
        const QVariant stored = co_await get(key);
        if (!stored.isValid() || stored.isNull())
            co_return std::nullopt;
        co_return fromJson(decodeObject(stored));
    }

protected:
    static QJsonObject decodeObject(const QVariant &stored);
    static QString encode(const JsonRecord &record);
};

class LocalStoragePrefsImpl final : public LocalStorage {
public:
    explicit LocalStoragePrefsImpl(std::function<std::shared_ptr<PreferencesPlugin>()> preferences);

    QCoro::Task<> init() override;
    QCoro::Task<QVariant> get(LocalStorageKeys key, QVariant defaultValue = {}) override;
    QCoro::Task<bool> getBool(LocalStorageKeys key, bool defaultValue) override;
    using LocalStorage::set;
    QCoro::Task<bool> set(LocalStorageKeys key, QVariant value) override;
    QCoro::Task<bool> setJson(LocalStorageKeys key, QString json) override;
    QCoro::Task<bool> remove(LocalStorageKeys key) override;
    QString takeStartNotice() override;

private:
    PreferencesPlugin &handle() const;

    std::function<std::shared_ptr<PreferencesPlugin>()> m_obtain;
    std::shared_ptr<PreferencesPlugin> m_handle;
    bool m_noticeTaken = false;
};

extern const Provider<LocalStorage> localStorageProvider;

} // namespace qly
