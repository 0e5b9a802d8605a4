// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "asset_loader.h"
#include "app/utils/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace qly {

// Finds the asset folder near the executable and serves its files as bytes or text through a cache
// bounded in bytes. load, loadNow and loadContentPicture ask the cache first, read the file on a
// miss and then store it; load reads on a worker thread, the other two on the caller's. The mutex
// guards each cache access but not the read between them, so two callers missing the same asset
// may both read it, and the later insert replaces the earlier.
const Provider<AssetLoader> assetLoaderProvider{
    QStringLiteral("assetLoaderProvider"),
    [](Ref &) { return std::make_shared<AssetLoader>(AssetLoader::defaultDirectory()); }};

namespace {
// An empty error means success, so an empty file is a valid result with no bytes.
struct ReadResult {
    QByteArray bytes;
    QString error;
};

ReadResult readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    ReadResult result{file.readAll(), {}};
    // readAll() returns what it got before a failure, so only this check tells a cut file from a
    // whole one.
    if (file.error() != QFileDevice::NoError)
        result.error = file.errorString();
    return result;
}
} // namespace

AssetLoader::AssetLoader(QString assetDirectory, qsizetype cacheBytes)
    : m_directory(std::move(assetDirectory)), m_cache(cacheBytes)
{
}

qsizetype AssetLoader::cachedBytes() const
{
    const QMutexLocker lock(&m_cacheLock);
    return m_cache.totalCost();
}

QString AssetLoader::defaultDirectory()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // The first folder that exists wins.
    for (const QString &candidate : {exeDir + "/../assets", exeDir + "/assets", exeDir + "/../share/quillory/assets"}) {
        if (QFileInfo(candidate).isDir())
            return QDir(candidate).canonicalPath();
    }
    // No folder was found: canonicalPath() would be empty for a missing one, so the absolute path
    // is given, and the failure comes when an asset is loaded.
    return QDir(exeDir + "/../assets").absolutePath();
}

namespace {
// "assets/Images/x.png" -> "Images/x.png": where an asset lies inside the asset folder.
QString insideAssets(const QString &asset)
{
    return asset.startsWith(QLatin1String("assets/")) ? asset.mid(7) : asset;
}
} // namespace

QString AssetLoader::pathOf(const QString &asset) const
{
    return QDir::cleanPath(m_directory + QLatin1Char('/') + insideAssets(asset));
}

std::optional<QByteArray> AssetLoader::cached(const QString &asset)
{
    const QMutexLocker lock(&m_cacheLock);
    // The cache owns the object and may delete it at the next insert, so a copy is returned while
    // the lock is held.
    if (const QByteArray *bytes = m_cache.object(asset)) // now the most recently used
        return *bytes;
    return std::nullopt;
}

void AssetLoader::remember(const QString &asset, const QByteArray &bytes)
{
    const QMutexLocker lock(&m_cacheLock);
    // An empty file costs 1, so that entries without bytes count against the budget too.
    m_cache.insert(asset, new QByteArray(bytes), std::max<qsizetype>(bytes.size(), 1)); // more than the budget: not kept
}

QCoro::Task<QByteArray> AssetLoader::load(QString asset, bool cache)
{
    if (auto hit = cached(asset))
        co_return *hit;
    const auto self = shared_from_this(); // the cache is written after the read

    const QString path = pathOf(asset);
    const ReadResult result = co_await QtConcurrent::run(readFile, path);
    if (!result.error.isEmpty())
        throw AppException(QStringLiteral("Unable to load asset: %1 (%2)").arg(asset, result.error));
    if (cache)
        remember(asset, result.bytes);
    co_return result.bytes;
}

QCoro::Task<QString> AssetLoader::loadString(QString asset)
{
    co_return QString::fromUtf8(co_await load(std::move(asset)));
}

QByteArray AssetLoader::loadNow(const QString &asset)
{
    if (auto hit = cached(asset))
        return *hit;
    const ReadResult result = readFile(pathOf(asset));
    if (!result.error.isEmpty())
        throw AppException(QStringLiteral("Unable to load asset: %1 (%2)").arg(asset, result.error));
    remember(asset, result.bytes);
    return result.bytes;
}

std::optional<QByteArray> AssetLoader::loadContentPicture(const QString &asset)
{
    if (auto hit = cached(asset))
        return hit;
    const QString relative = insideAssets(asset);
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char('\\')) ||
        relative.contains(QLatin1Char(':')) || relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    const QFileInfo file(QDir(m_directory).filePath(relative));
    const QString root = QDir(m_directory).canonicalPath();
    const QString real = file.canonicalFilePath(); // empty when missing; links resolved
    // The slash belongs to the comparison: with the root "/app/assets", the file
    // "/app/assets-old/x.png" would otherwise count as inside.
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo target(real);
    if (!target.isFile() || target.size() > contentPictureLimit)
        return std::nullopt;
    QFile reader(real);
    if (!reader.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte over the limit, so a file that grew after its size was checked is noticed
    // and refused, not cut short.
    const QByteArray bytes = reader.read(contentPictureLimit + 1);
    if (bytes.size() > contentPictureLimit || reader.error() != QFileDevice::NoError)
        return std::nullopt;
    remember(asset, bytes);
    return bytes;
}

} // namespace qly
