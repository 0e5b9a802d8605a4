// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "platform/plugins.h"

#include <QSettings>

#include <memory>

namespace qly {

// The host's plug-ins, each backed by Qt.

class QtDeviceInfoPlugin final : public DeviceInfoPlugin {
public:
    QString model() const override;
};

class QtInAppReviewPlugin final : public InAppReviewPlugin {
public:
    void requestReview() override {} // desktop builds have no store to ask
};

class QtPackageInfoPlugin final : public PackageInfoPlugin {
public:
    explicit QtPackageInfoPlugin(QString buildNumber) : m_buildNumber(std::move(buildNumber)) {}
    PackageInfo packageInfo() const override;

private:
    QString m_buildNumber;
};

class QtClipboardPlugin final : public ClipboardPlugin {
public:
    QString text() const override;
    void setText(const QString &text) override;
};

class QtDirectoriesPlugin final : public DirectoriesPlugin {
public:
    QString applicationSupportDirectory() const override;
    QString libraryDirectory() const override;
    QString dataDirectory() const override;
};

class QtDeviceIdentifierPlugin final : public DeviceIdentifierPlugin {
public:
    QString deviceId() const override;
};

class QtPrintingPlugin final : public PrintingPlugin {
public:
    bool printHtml(const QString &html, const QString &title) override;
};

// The application's settings file (QSettings, INI text), read once at the start into memory and
// written through on every change. A file that cannot be used is kept aside under a name of its
// own before anything is written, and the store starts from the defaults: one that is not
// preference text (QSettings would write back only what it understood), and one too large for
// preferences (over `maximumFileBytes`, or of more than `maximumKeys` keys), which would cost the
// start seconds and the memory of its every key.
class QtPreferencesPlugin final : public PreferencesPlugin {
public:
    QtPreferencesPlugin();
    // For tests: a settings file of their own.
    explicit QtPreferencesPlugin(const QString &iniFile);

    // The file the application's user settings live in.
    static QString defaultFile();

    static constexpr qint64 maximumFileBytes = 4 * 1024 * 1024;
    static constexpr qsizetype maximumKeys = 10000;

    QVariantMap all() const override { return m_values; }
    bool set(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    QString startNotice() const override { return m_notice; }

private:
    void load(const QString &path);
    // Moves the file aside under `suffix`; false when it stays where it is.
    bool setAside(const QString &path, const QString &suffix, const QString &why);
    bool written();

    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_values; // what the file holds, as changed since
    QString m_notice;
    // A file that could not be used nor moved away: nothing is written over it.
    bool m_readOnly = false;
};

class QtSqlitePlugin final : public SqlitePlugin {
public:
    sqlite3 *open(const QString &path, QString *error) override;
};

class QtUrlLauncherPlugin final : public UrlLauncherPlugin {
public:
    bool launch(const QUrl &url) override;
};

class PluginRegistry;

// Registers the host's plug-ins, in their fixed order.
void RegisterGeneratedPlugins(PluginRegistry &registry);

} // namespace qly
