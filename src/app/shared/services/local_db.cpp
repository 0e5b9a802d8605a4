// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "local_db_p.h"
#include "asset_loader.h"
#include "content_update.h"
#include "database_repair.h"
#include "sqlite_statements.h"
#include "stored_topic_titles.h"
#include "plugin_providers.h"
#include "app/shared/services/package_info_providers.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"
#include "app/utils/navigation_event.h"
#include "app/utils/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QCoreApplication>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <sqlite3.h>

namespace qly {

namespace {

const QString databaseFolder = QStringLiteral("QLY");
const QString databaseFile = QStringLiteral("radon0.12");
const QString databaseAsset = QStringLiteral("assets/radon0.12");

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A failure that means the file itself cannot be read as it should: a damaged page, or a file
// cut short underneath the program.
bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB || code == SQLITE_IOERR_SHORT_READ;
}

struct OpenResult {
    sqlite3 *db = nullptr;
    QString error;        // a message for the user
    bool damaged = false; // the file failed its check and may be restored
};

// Why a write to the file failed, told after its real cause: SQLite writes a journal beside the
// file, so a folder that takes no new files stops every write as surely as a read-only file.
QString describeWriteFailure(const QString &path, const QString &reason)
{
    const QFileInfo file(path);
    const QString where = QDir::toNativeSeparators(path);
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral(
                   "Open failed: the folder %1 is read-only, so the content database %2 cannot be updated (%3)")
            .arg(QDir::toNativeSeparators(file.absolutePath()), where, reason);
    if (!file.isWritable())
        return QStringLiteral("Open failed: the content database %1 is read-only and cannot be updated (%2)")
            .arg(where, reason);
    return QStringLiteral("Open failed: %1 could not be updated (%2)").arg(where, reason);
}

// What the file looked like when this program last closed it: its size and modification time.
// Kept beside it; a file that still looks so has been changed by nothing but this program's own
// transactions since it was last checked whole.
QString closedFingerprintPath(const QString &path)
{
    return path + QStringLiteral(".closed");
}

QString fingerprintOf(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    return QStringLiteral("%1 %2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
}

bool closedAsItIs(const QString &path)
{
    QFile stored(closedFingerprintPath(path));
    if (!stored.open(QIODevice::ReadOnly))
        return false;
    const QString fingerprint = fingerprintOf(path);
    return !fingerprint.isEmpty() && QString::fromUtf8(stored.read(256)).trimmed() == fingerprint;
}

// Opens the file (no create), checks that it is whole (`wholeCheck`: every page; otherwise its
// header and schema) and has the tables, and records the build number when it changed. Nothing
// is written before the checks pass. Worker thread.
OpenResult openDatabase(sqlite3 *db, const QString &path, int buildNumber, const QStringList &required, bool wholeCheck)
{
    auto fail = [&](const QString &message) {
        // Damage met on the way (the schema read by a pragma, say) counts as the check's.
        const bool damaged = db && isDamage(sqlite3_extended_errcode(db)) && mayRepair(path);
        sqlite3_close_v2(db);
        return OpenResult{nullptr, message, damaged};
    };
    const QString where = QDir::toNativeSeparators(path);
    if (!db) {
        sqlite3 *opened = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
        db = opened;
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                            .arg(where, QString::fromUtf8(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(rc))));
    }
    // Defensive: no statement may write the storage of the search index (or the schema) directly.
    if (const int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr); rc != SQLITE_OK)
        return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                        .arg(where, QString::fromUtf8(sqlite3_errstr(rc))));
    if (!addOwnFunctions(db))
        return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                        .arg(where, QString::fromUtf8(sqlite3_errmsg(db))));
    if (const int rc = sqlite3_busy_timeout(db, 5000); rc != SQLITE_OK)
        return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                        .arg(where, QString::fromUtf8(sqlite3_errstr(rc))));
    // Never through a memory map: the file's pages a map touched count as the program's own in
    // every system monitor (one search at 30,000 topics showed 400 MB against 82 MB read), and a
    // file cut short underneath a map ends the process with SIGBUS where a read gives an error.
    // Reading costs a system call a page: scanning every topic takes about 40 % longer than
    // mapped, which the search index spares all but the first minutes of a first start.
    if (const int rc = sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                        .arg(where, QString::fromUtf8(sqlite3_errmsg(db))));
    // Room in SQLite's page cache for what a search through the index reads of a common phrase
    // at 30,000 topics (the index's pages, the candidates' rows and their bodies up to the
    // first match, about 45 MB): with less, every repeat of it reads all of that again one page
    // at a time. The cache grows only as pages are read, and bounds what the file adds to the
    // program's resident memory (about 100 MB in all with the workspace open).
    if (const int rc = sqlite3_exec(db, "PRAGMA cache_size = -49152", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return fail(QStringLiteral("Open failed: %1 could not be opened (%2)")
                        .arg(where, QString::fromUtf8(sqlite3_errmsg(db))));
    // Read first: a file that is not a content database, or a damaged one, must be left exactly
    // as it was.
    const auto check = wholeCheck
                           ? runStatement(db, QStringLiteral("PRAGMA quick_check"), {})
                           : runStatement(db, QStringLiteral("SELECT 'ok' AS quick_check FROM sqlite_master LIMIT 1"),
                                          {});
    QStringList problems;
    for (const DbRow &row : check.rows)
        problems << row.value(QStringLiteral("quick_check")).toString();
    if (check.failure || problems != QStringList{QStringLiteral("ok")}) {
        int code = 0;
        try {
            if (check.failure)
                std::rethrow_exception(check.failure);
        } catch (const DatabaseException &e) {
            code = e.resultCode() & 0xff;
        } catch (...) {
        }
        const QString reason = check.failure ? errorText(check.failure) : problems.mid(0, 3).join(QStringLiteral("; "));
        OpenResult failed =
            code == SQLITE_NOTADB
                ? fail(QStringLiteral("Open failed: %1 is not a usable content database (%2)").arg(where, reason))
                : fail(QStringLiteral("Open failed: the content database %1 is damaged (%2)").arg(where, reason));
        // A file this program did not make is left to the reader; one it did is restored.
        failed.damaged = mayRepair(path);
        return failed;
    }
    const auto tables = runStatement(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {});
    if (tables.failure)
        return fail(QStringLiteral("Open failed: %1 is not a usable content database (%2)")
                        .arg(where, errorText(tables.failure)));
    QStringList present;
    for (const DbRow &row : tables.rows)
        present << row.value(QStringLiteral("name")).toString();
    QStringList missing;
    for (const QString &table : required)
        if (!present.contains(table))
            missing << table;
    if (!missing.isEmpty())
        return fail(QStringLiteral("No such table: the content database %1 lacks %2").arg(where, missing.join(", ")));
    if (const QString error = keepStoredTopicTitles(db); !error.isEmpty())
        return fail(describeWriteFailure(path, error));
    const auto stored = runStatement(db, QStringLiteral("PRAGMA user_version"), {});
    if (stored.failure)
        return fail(QStringLiteral("Open failed: %1 is not a usable content database (%2)")
                        .arg(where, errorText(stored.failure)));
    if (stored.rows.value(0).value(QStringLiteral("user_version")).toLongLong() == buildNumber)
        return {db, {}}; // already current: a read-only file opens as well
    const QString version = QStringLiteral("PRAGMA user_version = %1").arg(buildNumber); // a whole number
    char *message = nullptr;
    if (sqlite3_exec(db, version.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return fail(describeWriteFailure(path, reason));
    }
    return {db, {}};
}

} // namespace

QString tableName(LocalDbTableNames table)
{
    switch (table) {
    case LocalDbTableNames::annotation:
        return QStringLiteral("xenon_annotation");
    case LocalDbTableNames::bookmark:
        return QStringLiteral("xenon_bookmark");
    case LocalDbTableNames::note:
        break;
    }
    return QStringLiteral("xenon_note");
}

DatabaseException::DatabaseException(QString message, int resultCode, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_resultCode(resultCode), m_kind(kind)
{
}

QString damagedDatabaseMessage()
{
    return QStringLiteral("The encyclopedia file is damaged. Quit and start Quillory again to restore it; your notes, "
                          "bookmarks and highlights are kept.");
}

QString mapDatabaseFailure(const DatabaseException &failure)
{
    const QString &m = failure.message();
    if (failure.kind() == DatabaseException::Kind::closed)
        return QStringLiteral("Database is closed");
    if ((failure.resultCode() & 0xff) == SQLITE_FULL)
        return QStringLiteral("The disk is full");
    if (isDamage(failure.resultCode()))
        return damagedDatabaseMessage();
    if (m.contains(QLatin1String("duplicate column name: ")))
        return QStringLiteral("Duplicate column");
    if (m.contains(QLatin1String("no such table: ")))
        return QStringLiteral("No such table");
    if (m.contains(QLatin1String("NOT NULL constraint failed: "), Qt::CaseInsensitive))
        return QStringLiteral("Not null constraint");
    if (failure.kind() == DatabaseException::Kind::openFailed)
        return QStringLiteral("Open failed");
    if (m.contains(QLatin1String("readonly")))
        return QStringLiteral("Read only");
    if (m.contains(QLatin1String("syntax error")))
        return QStringLiteral("Syntax error");
    if (m.contains(QLatin1String("UNIQUE constraint failed: "), Qt::CaseInsensitive))
        return QStringLiteral("Data already exists");
    return QStringLiteral("Unknown error");
}

LocalDbSqliteImpl::LocalDbSqliteImpl(Options options) : m_options(std::move(options))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1); // the connection stays with one thread
    // A running update's own coroutine keeps this object alive, so quitting cannot wait for the
    // destructor to stop it.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_quitWatch, [this] { stopUpdates(); });
}

void LocalDbSqliteImpl::stopUpdates()
{
    const std::lock_guard<std::mutex> lock(m_updateLock);
    m_closing = true;
    if (m_updating && m_db)
        sqlite3_interrupt(m_db);
}

LocalDbSqliteImpl::~LocalDbSqliteImpl()
{
    stopUpdates();
    m_worker.waitForDone();
    if (!m_db)
        return;
    if (m_damaged) {
        // Left without the clean-close fingerprint: the next start reads every page (and restores
        // the file, as asked).
        sqlite3_close_v2(m_db);
        return;
    }
    if (sqlite3_close_v2(m_db) != SQLITE_OK) {
        logError(QStringLiteral("The content database did not close: ") + QString::fromUtf8(sqlite3_errmsg(m_db)));
        return;
    }
    // Closed cleanly: the next start may skip reading every page. (Not written after a crash, so
    // the start after one checks the whole file.)
    QSaveFile stored(closedFingerprintPath(m_path));
    if (stored.open(QIODevice::WriteOnly) && stored.write(fingerprintOf(m_path).toUtf8()) >= 0)
        stored.commit();
}

QStringList LocalDbSqliteImpl::requiredTables()
{
    return {QStringLiteral("xenon_data"),     QStringLiteral("xenon_reference"), QStringLiteral("xenon_index"),
            QStringLiteral("xenon_bookmark"), QStringLiteral("xenon_note"),      QStringLiteral("xenon_annotation"),
            QStringLiteral("xenon_config")};
}

QCoro::Task<> LocalDbSqliteImpl::init()
{
    const auto self = shared_from_this(); // `this` stays valid across every suspension below
    const QString base = m_options.baseFolder();
    if (base.isEmpty())
        throw AppException(QStringLiteral("Open failed: the system reports no folder for the application's data"));
    const QString folder = QDir(base).filePath(databaseFolder);
    const QString path = QDir(folder).filePath(databaseFile);
    co_await QtConcurrent::run(&m_worker, finishInterruptedRepair, path);
    const bool exists = QFileInfo(path).isFile();
    const int build = co_await m_options.buildNumber();

    if (exists) {
        logInfo(QStringLiteral("---Opening existing db---"));
    } else {
        logInfo(QStringLiteral("---Creating new db from asset---"));
        if (!QDir().mkpath(folder))
            throw AppException(
                QStringLiteral("Open failed: the folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
        QFile::remove(repairRequestPath(path)); // it spoke of a file that is gone
        const QByteArray bytes = co_await m_options.loadAsset();
        const QString error = co_await QtConcurrent::run(&m_worker, writeFileDurably, path, bytes);
        if (!error.isEmpty())
            throw AppException(QStringLiteral("Open failed: the content database could not be written to %1 (%2)")
                                   .arg(QDir::toNativeSeparators(path), error));
    }

    // Every page is read on the first start, after a crash and after anything else changed the
    // file; a file this program closed cleanly and nothing touched since has only its header and
    // schema checked, so that starting does not take longer as the content grows. (Pages damaged
    // later fail the statements that read them; those ask the next start to restore the file.)
    m_checkedWhole = !exists || !closedAsItIs(path);
    QFile::remove(closedFingerprintPath(path)); // until this run closes the file cleanly
    // An empty file is what a copy cut short by a crash or a full disk of an older version left.
    bool restore = exists && (QFileInfo(path).size() == 0 || QFileInfo::exists(repairRequestPath(path)));
    if (restore && !mayRepair(path)) {
        // No longer a file of this program's: it is left to the reader, as the check finds it.
        QFile::remove(repairRequestPath(path));
        restore = false;
    }
    OpenResult opened;
    if (!restore) {
        opened = co_await QtConcurrent::run(&m_worker, openDatabase, openWithPlugin(path), path, build,
                                            requiredTables(), m_checkedWhole);
        restore = !opened.db && opened.damaged;
        if (!opened.db && !restore)
            throw AppException(opened.error);
    }
    if (restore) {
        logWarning(QStringLiteral("The content database is being restored: ") +
                   (opened.error.isEmpty() ? QStringLiteral("it is empty or was found damaged") : opened.error));
        const QByteArray bytes = co_await m_options.loadAsset();
        const RepairOutcome repaired = co_await QtConcurrent::run(&m_worker, repairDatabase, path, bytes,
                                                                  m_options.carryMarks);
        if (!repaired.report)
            throw AppException(
                QStringLiteral("Open failed: the content database %1 is damaged and could not be restored (%2)")
                    .arg(QDir::toNativeSeparators(path), repaired.error));
        m_checkedWhole = true;
        opened = co_await QtConcurrent::run(&m_worker, openDatabase, openWithPlugin(path), path, build,
                                            requiredTables(), true);
        if (!opened.db)
            throw AppException(opened.error);
    }
    m_db = opened.db;
    m_path = path;
    // The report of a restore, told once (also when the process that restored ended before).
    QFile report(repairReportPath(path));
    if (report.open(QIODevice::ReadOnly)) {
        m_startNotice = QString::fromUtf8(report.read(64 * 1024));
        report.close();
        report.remove();
    }
}

sqlite3 *LocalDbSqliteImpl::openWithPlugin(const QString &path)
{
    if (!m_options.platformUtils || m_options.platformUtils->databaseBackend() != DatabaseBackend::hostPlugin ||
        !m_options.openWithPlugin)
        return nullptr;
    QString error;
    sqlite3 *db = m_options.openWithPlugin(path, &error);
    if (!db)
        throw AppException(QStringLiteral("Open failed: %1 could not be opened (%2)").arg(path, error));
    return db;
}

void LocalDbSqliteImpl::noteFailure(const DatabaseException &failure)
{
    if (!isDamage(failure.resultCode()) || std::exchange(m_damaged, true))
        return;
    logWarning(QStringLiteral("The content database is damaged; the next start restores it"));
    if (m_options.damageFound)
        m_options.damageFound(damagedDatabaseMessage());
    // Asked of the next start in a file of its own: a damaged page that the whole check does not
    // see is restored all the same.
    m_worker.start([path = m_path] {
        if (const QString error = writeFileDurably(repairRequestPath(path), QByteArray("restore\n")); !error.isEmpty())
            logError(QStringLiteral("The request to restore the content database could not be kept: ") + error);
    });
}

QCoro::Task<LocalDbSqliteImpl::Outcome> LocalDbSqliteImpl::execute(QString sql, QVariantList arguments, bool asTable)
{
    // Awaited only by runOnDb, whose frame keeps the connection's owner alive.
    co_return co_await QtConcurrent::run(&m_worker, runStatement, m_db, sql, arguments, asTable);
}

QCoro::Task<LocalDbSqliteImpl::Outcome> LocalDbSqliteImpl::runOnDb(QString name, QString sql, QVariantList arguments,
                                                                   bool asTable)
{
    const QString where = className() + QLatin1Char('.') + name;
    if (!m_db) {
        // Used before init: an error of the programming kind.
        logError(QStringLiteral("Unknown error in ") + where,
                 std::make_exception_ptr(std::logic_error("the content database is not open yet")));
        throw AppException(QStringLiteral("Unknown error"));
    }
    const auto self = shared_from_this();
    Outcome outcome = co_await execute(std::move(sql), std::move(arguments), asTable);
    if (!outcome.failure)
        co_return outcome;
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const DatabaseException &failure) {
        logError(QStringLiteral("Error in ") + where, outcome.failure);
        noteFailure(failure);
        logWarning(QStringLiteral("code: ") +
                   (failure.resultCode() ? QString::number(failure.resultCode()) : QStringLiteral("null")));
        throw AppException(mapDatabaseFailure(failure));
    } catch (const std::logic_error &) {
        logError(QStringLiteral("Unknown error in ") + where, outcome.failure);
        throw AppException(QStringLiteral("Unknown error"));
    } catch (...) {
        logError(QStringLiteral("Exception in ") + where, outcome.failure);
        throw AppException(errorText(outcome.failure));
    }
}

QCoro::Task<> LocalDbSqliteImpl::runUpdate(QStringList statements, QString newKey,
                                           std::function<void(int position, int total)> progress, UpdateLimits limits,
                                           ContentUpdateHook hook)
{
    const QString where = className() + QStringLiteral(".runUpdate");
    if (!m_db)
        throw AppException(QStringLiteral("Unknown error"));
    const auto self = shared_from_this();
    // Progress is told on the thread that asked, as the statements go.
    auto context = std::make_shared<QObject>();
    std::function<void(int, int)> report = [context = std::weak_ptr<QObject>(context), progress](int position,
                                                                                                 int total) {
        if (!progress)
            return;
        auto alive = context.lock();
        if (!alive)
            return;
        QMetaObject::invokeMethod(
            alive.get(), [progress, position, total] { progress(position, total); }, Qt::QueuedConnection);
    };
    auto update = [this, statements, newKey, report, limits, hook] {
        {
            const std::lock_guard<std::mutex> lock(m_updateLock);
            m_updating = true;
        }
        ContentUpdateOutcome outcome = runContentUpdate(m_db, statements, newKey, report, limits, hook, &m_closing);
        const std::lock_guard<std::mutex> lock(m_updateLock);
        m_updating = false;
        return outcome;
    };
    QFuture<ContentUpdateOutcome> job = QtConcurrent::run(&m_worker, update);
    const ContentUpdateOutcome outcome = co_await job;
    // Progress reports still queued arrive before the outcome is handled.
    QCoreApplication::sendPostedEvents(context.get());
    if (!outcome.failure)
        co_return;
    logError(QStringLiteral("Error in ") + where, outcome.failure);
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const DatabaseException &e) {
        noteFailure(e);
    } catch (...) {
    }
    throw AppException(outcome.message);
}

QCoro::Task<> LocalDbSqliteImpl::transaction(QString name, std::function<bool(DbTransaction &)> work)
{
    const QString where = className() + QLatin1Char('.') + name;
    if (!m_db)
        throw AppException(QStringLiteral("Unknown error"));
    const auto self = shared_from_this();
    const std::exception_ptr failure = co_await QtConcurrent::run(&m_worker, runInTransaction, m_db, where, work);
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &) {
        throw; // meant for the reader as it is
    } catch (const DatabaseException &e) {
        logError(QStringLiteral("Error in ") + where, failure);
        noteFailure(e);
        throw AppException(mapDatabaseFailure(e));
    } catch (...) {
        logError(QStringLiteral("Exception in ") + where, failure);
        throw AppException(QStringLiteral("Unknown error"));
    }
}
QCoro::Task<DbRows> LocalDbSqliteImpl::rawQuery(QString sql, QVariantList arguments)
{
    co_return (co_await runOnDb(QStringLiteral("rawQuery"), sql, arguments)).rows;
}

QCoro::Task<DbTable> LocalDbSqliteImpl::rawTable(QString sql, QVariantList arguments)
{
    co_return (co_await runOnDb(QStringLiteral("rawTable"), sql, arguments, true)).table;
}

QCoro::Task<DbRows> LocalDbSqliteImpl::getRows(LocalDbTableNames table, QString where, QVariantList arguments)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(tableName(table)), where);
    co_return (co_await runOnDb(QStringLiteral("get"), sql, arguments)).rows;
}

QCoro::Task<qint64> LocalDbSqliteImpl::insert(LocalDbTableNames table, QVariantMap record)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        columns << quoted(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(tableName(table)))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(tableName(table)), columns.join(", "), marks.join(", "));
    co_return (co_await runOnDb(QStringLiteral("insert"), sql, values)).lastInsertId;
}

QCoro::Task<int> LocalDbSqliteImpl::remove(LocalDbTableNames table, QString where, QVariantList arguments)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(tableName(table)), where);
    co_return (co_await runOnDb(QStringLiteral("delete"), sql, arguments)).changes;
}

namespace {
QCoro::Task<int> buildNumberOf(std::weak_ptr<Ref> weakRef)
{
    auto ref = weakRef.lock();
    if (!ref)
        throw std::logic_error("the content database outlived its provider");
    const PackageInfo info = co_await ref->container().future(packageInfoProvider);
    bool ok = false;
    const int number = info.buildNumber.toInt(&ok);
    if (!ok)
        throw AppException(
            QStringLiteral("Open failed: the build number \"%1\" is not a whole number").arg(info.buildNumber));
    co_return number;
}

QString baseFolderFor(PlatformUtils &utils, const PluginRegistry &registry)
{
    auto directories = registry.get<DirectoriesPlugin>(PluginRegistry::directories);
    return utils.doIfPlatform<QString>(
        [&](PlatformUtils &) {
            switch (currentOS().value_or(OS::linux)) {
            case OS::windows:
                return directories->applicationSupportDirectory();
            case OS::macos:
                return directories->libraryDirectory();
            default:
                return directories->dataDirectory(); // the XDG data folder on Linux
            }
        },
        [](PlatformUtils &) -> QString { throw std::logic_error("no mobile database folder on this build"); });
}
} // namespace

const Provider<LocalDb> localDbProvider{
    QStringLiteral("localDbProvider"), [](Ref &ref) {
        auto platform = ref.watch(platformUtilsProvider);
        auto registry = ref.watch(pluginRegistryProvider);
        auto assets = ref.watch(assetLoaderProvider);
        auto carrier = ref.read(markCarrierProvider);
        std::weak_ptr<Ref> weakRef = ref.weak_from_this();
        LocalDbSqliteImpl::Options options;
        options.platformUtils = platform;
        options.baseFolder = [platform, registry] { return baseFolderFor(*platform, *registry); };
        options.buildNumber = [weakRef] { return buildNumberOf(weakRef); };
        options.loadAsset = [assets]() { return assets->load(databaseAsset, false); };
        options.damageFound = [bus = ref.read(eventBusProvider)](const QString &message) {
            bus->emit(NavigationEvent::snackBar(
                std::make_shared<const Snackbar>(message, std::nullopt, std::chrono::seconds(20))));
        };
        options.openWithPlugin = [registry](const QString &path, QString *error) {
            return registry->get<SqlitePlugin>(PluginRegistry::sqlite)->open(path, error);
        };
        if (carrier)
            options.carryMarks = *carrier;
        return std::make_shared<LocalDbSqliteImpl>(std::move(options));
    }};

const Provider<MarkCarrier> markCarrierProvider{QStringLiteral("markCarrierProvider"),
                                                [](Ref &) { return std::make_shared<MarkCarrier>(); }};

} // namespace qly
