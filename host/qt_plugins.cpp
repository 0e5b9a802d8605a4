#include "qt_plugins.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextDocument>

#include <sqlite3.h>

namespace qly {

QString QtDeviceInfoPlugin::model() const
{
    return QSysInfo::currentCpuArchitecture() + QLatin1Char(' ') + QSysInfo::prettyProductName();
}

PackageInfo QtPackageInfoPlugin::packageInfo() const
{
    return {QCoreApplication::applicationName(), QCoreApplication::organizationDomain(),
            QCoreApplication::applicationVersion(), qApp->property("buildNumber").toString()};
}

QString QtClipboardPlugin::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboardPlugin::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtDirectoriesPlugin::applicationSupportDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString QtDirectoriesPlugin::libraryDirectory() const
{
    // macOS: ~/Library; elsewhere the closest per-user equivalent.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
#ifdef Q_OS_MACOS
    return home + QStringLiteral("/Library");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString QtDirectoriesPlugin::dataDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString QtDeviceIdentifierPlugin::deviceId() const
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

bool QtPrintingPlugin::printHtml(const QString &, const QString &)
{
    // Topics are printed through their print page in the browser.
    return false;
}

QtPreferencesPlugin::QtPreferencesPlugin() : m_settings(std::make_unique<QSettings>()) {}

QtPreferencesPlugin::QtPreferencesPlugin(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QVariantMap QtPreferencesPlugin::all() const
{
    QVariantMap values;
    for (const QString &key : m_settings->allKeys())
        values.insert(key, m_settings->value(key));
    return values;
}

bool QtPreferencesPlugin::set(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool QtPreferencesPlugin::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

sqlite3 *QtSqlitePlugin::open(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        return db;
    if (error)
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return nullptr;
}

bool QtUrlLauncherPlugin::launch(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void RegisterGeneratedPlugins(PluginRegistry &registry)
{
    registry.registerPlugin(PluginRegistry::deviceInfo, std::make_shared<QtDeviceInfoPlugin>());
    registry.registerPlugin(PluginRegistry::inAppReview, std::make_shared<QtInAppReviewPlugin>());
    registry.registerPlugin(PluginRegistry::packageInfo, std::make_shared<QtPackageInfoPlugin>());
    registry.registerPlugin(PluginRegistry::clipboard, std::make_shared<QtClipboardPlugin>());
    registry.registerPlugin(PluginRegistry::directories, std::make_shared<QtDirectoriesPlugin>());
    registry.registerPlugin(PluginRegistry::deviceIdentifier, std::make_shared<QtDeviceIdentifierPlugin>());
    registry.registerPlugin(PluginRegistry::printing, std::make_shared<QtPrintingPlugin>());
    registry.registerPlugin(PluginRegistry::preferences, std::make_shared<QtPreferencesPlugin>());
    registry.registerPlugin(PluginRegistry::sqlite, std::make_shared<QtSqlitePlugin>());
    registry.registerPlugin(PluginRegistry::urlLauncher, std::make_shared<QtUrlLauncherPlugin>());
}

} // namespace qly
