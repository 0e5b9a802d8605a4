// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "qt_plugins.h"
#include "app/utils/env.h"
#include "app/utils/logger.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
    return {QCoreApplication::applicationName(),
            QCoreApplication::organizationDomain(),
            QCoreApplication::applicationVersion(),
            m_buildNumber,
            QString(),
            QString()};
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

namespace {

// Whether the bytes can be a settings file QSettings wrote: UTF-8 text without control
// characters other than line ends and tabs (it escapes every other one it writes). QSettings
// itself reads much of anything else without complaint, dropping what it does not understand.
bool isPreferenceText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\n' && u != '\r' && u != '\t')
            return false;
    }
    return bytes.isValidUtf8();
}

} // namespace

QString QtPreferencesPlugin::defaultFile()
{
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    const QString application = QCoreApplication::applicationName();
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where QSettings keeps the user's settings of the application on a freedesktop system,
    // found without opening them (opening reads the whole file).
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                         organization;
    return application.isEmpty() ? path + QStringLiteral(".conf")
                                 : path + QLatin1Char('/') + application + QStringLiteral(".conf");
#else
    return QSettings(QSettings::IniFormat, QSettings::UserScope, organization, application).fileName();
#endif
}

QtPreferencesPlugin::QtPreferencesPlugin() : QtPreferencesPlugin(defaultFile()) {}

QtPreferencesPlugin::QtPreferencesPlugin(const QString &iniFile)
{
    load(iniFile);
}

void QtPreferencesPlugin::load(const QString &path)
{
    const auto open = [this, &path] { m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat); };
    // Keeps the file aside and starts from the defaults in a new one, where the move succeeded.
    const auto startOver = [&](const QString &suffix, const QString &why) {
        m_settings.reset(); // before the move: the object writes on destruction otherwise
        if (setAside(path, suffix, why))
            open();
    };
    const QString unreadable = QStringLiteral("Your preferences file could not be read");
    const QFileInfo info(path);
    if (info.exists() && info.size() > maximumFileBytes) {
        const QString size = QString::number(static_cast<double>(info.size()) / (1024 * 1024), 'f', 1);
        startOver(QStringLiteral(".too-large"),
                  QStringLiteral("Your preferences file had grown far too large to read (%1 MB)").arg(size));
        return;
    }
    if (info.exists()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && !isPreferenceText(file.readAll())) {
            startOver(QStringLiteral(".damaged"), unreadable);
            return;
        }
    }
    open();
    if (m_settings->status() == QSettings::FormatError) {
        startOver(QStringLiteral(".damaged"), unreadable);
        return;
    }
    const QStringList keys = m_settings->allKeys();
    if (keys.size() > maximumKeys) {
        startOver(QStringLiteral(".too-large"),
                  QStringLiteral("Your preferences file had grown far too large to read (%1 entries)").arg(keys.size()));
        return;
    }
    for (const QString &key : keys)
        m_values.insert(key, m_settings->value(key));
}

bool QtPreferencesPlugin::setAside(const QString &path, const QString &suffix, const QString &why)
{
    QString aside = path + suffix;
    if (QFile::exists(aside))
        aside += QLatin1Char('-') + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (!QFile::rename(path, aside)) {
        logWarning(QStringLiteral("%1: %2 could not be moved aside either; the preferences start from their defaults "
                                  "and are not saved this time")
                       .arg(why, path));
        m_notice = why + QStringLiteral("; the preferences start from their defaults and are not saved this time.");
        m_readOnly = true;
        return false;
    }
    logWarning(
        QStringLiteral("%1: %2 was kept as %3 and the preferences start from their defaults").arg(why, path, aside));
    m_notice = QStringLiteral("%1; it is kept as %2 and the preferences start from their defaults.")
                   .arg(why, QFileInfo(aside).fileName());
    return true;
}

bool QtPreferencesPlugin::written()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool QtPreferencesPlugin::set(const QString &key, const QVariant &value)
{
    if (m_readOnly)
        return false;
    m_values.insert(key, value);
    m_settings->setValue(key, value);
    return written();
}

bool QtPreferencesPlugin::remove(const QString &key)
{
    if (m_readOnly)
        return false;
    m_values.remove(key);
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
