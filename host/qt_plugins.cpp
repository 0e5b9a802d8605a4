#include "qt_plugins.h"
#include "app/utils/env.h"
#include "app/utils/logger.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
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
            QCoreApplication::applicationVersion(), m_buildNumber, QString(), QString()};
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

QtPreferencesPlugin::QtPreferencesPlugin()
{
    setAsideIfDamaged([] { return std::make_unique<QSettings>(); });
}

QtPreferencesPlugin::QtPreferencesPlugin(const QString &iniFile)
{
    setAsideIfDamaged([iniFile] { return std::make_unique<QSettings>(iniFile, QSettings::IniFormat); });
}

void QtPreferencesPlugin::setAsideIfDamaged(const std::function<std::unique_ptr<QSettings>()> &open)
{
    m_settings = open();
    if (m_settings->status() != QSettings::FormatError)
        return;
    const QString path = m_settings->fileName();
    m_settings.reset(); // before the move: the object writes on destruction otherwise
    QString aside = path + QStringLiteral(".damaged");
    if (QFile::exists(aside))
        aside += QLatin1Char('-') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (QFile::rename(path, aside)) {
        logWarning(QStringLiteral("The preference file %1 could not be read; it was kept as %2 and the preferences "
                                  "start empty").arg(path, aside));
    } else {
        logWarning(QStringLiteral("The preference file %1 could not be read nor moved aside; preferences are not "
                                  "saved this time").arg(path));
        m_readOnly = true;
    }
    m_settings = open();
}

bool QtPreferencesPlugin::written()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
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
    if (m_readOnly)
        return false;
    m_settings->setValue(key, value);
    return written();
}

bool QtPreferencesPlugin::remove(const QString &key)
{
    if (m_readOnly)
        return false;
    m_settings->remove(key);
    return written();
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
    registry.registerPlugin(PluginRegistry::packageInfo, std::make_shared<QtPackageInfoPlugin>(buildNumber()));
    registry.registerPlugin(PluginRegistry::clipboard, std::make_shared<QtClipboardPlugin>());
    registry.registerPlugin(PluginRegistry::directories, std::make_shared<QtDirectoriesPlugin>());
    registry.registerPlugin(PluginRegistry::deviceIdentifier, std::make_shared<QtDeviceIdentifierPlugin>());
    registry.registerPlugin(PluginRegistry::printing, std::make_shared<QtPrintingPlugin>());
    registry.registerPlugin(PluginRegistry::preferences, std::make_shared<QtPreferencesPlugin>());
    registry.registerPlugin(PluginRegistry::sqlite, std::make_shared<QtSqlitePlugin>());
    registry.registerPlugin(PluginRegistry::urlLauncher, std::make_shared<QtUrlLauncherPlugin>());
}

} // namespace qly
