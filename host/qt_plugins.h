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

// The application's settings file (QSettings, native format). A file that cannot be read is
// kept aside under a name of its own before anything is written (QSettings would write back only
// what it understood), and the store starts empty.
class QtPreferencesPlugin final : public PreferencesPlugin {
public:
    QtPreferencesPlugin();
    // For tests: a settings file of their own.
    explicit QtPreferencesPlugin(const QString &iniFile);

    QVariantMap all() const override;
    bool set(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;

private:
    void setAsideIfDamaged(const std::function<std::unique_ptr<QSettings>()> &open);
    bool written();

    std::unique_ptr<QSettings> m_settings;
    // A damaged file that could not be moved away: nothing is written over it.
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
