// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "platform/plugin_registry.h"

#include <QDir>
#include <QUrl>

#include <memory>

namespace qly::test {

// Per-user folders inside a test's own temporary folder.
class TempDirectories final : public DirectoriesPlugin {
public:
    explicit TempDirectories(QString base) : m_base(std::move(base)) {}
    QString applicationSupportDirectory() const override { return m_base + "/support"; }
    QString libraryDirectory() const override { return m_base + "/library"; }
    QString dataDirectory() const override { return m_base + "/data"; }

private:
    QString m_base;
};

class FixedPackageInfo final : public PackageInfoPlugin {
public:
    explicit FixedPackageInfo(QString buildNumber = "12", QString version = "1.0.0")
        : m_buildNumber(std::move(buildNumber)), m_version(std::move(version))
    {
    }
    PackageInfo packageInfo() const override
    {
        return {"Quillory", "quillory.app", m_version, m_buildNumber, QString(), QString()};
    }

private:
    QString m_buildNumber;
    QString m_version;
};

// Remembers the addresses it was asked to open instead of starting a browser.
class RecordingUrlLauncher final : public UrlLauncherPlugin {
public:
    bool launch(const QUrl &url) override
    {
        opened << url;
        return opens;
    }
    QList<QUrl> opened;
    bool opens = true; // false: as a desktop without a browser answers
};

class MemoryPreferences final : public PreferencesPlugin {
public:
    QVariantMap all() const override { return values; }
    bool set(const QString &key, const QVariant &value) override
    {
        values.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override { return values.remove(key) > 0; }
    QVariantMap values;
};

// Where the build put the assets (fonts, pictures, the content database).
inline QString buildAssetDirectory()
{
    return QStringLiteral(QLY_TEST_ASSET_DIR);
}
inline QString sourceDirectory()
{
    return QStringLiteral(QLY_TEST_SOURCE_DIR);
}

} // namespace qly::test
