// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QByteArray>
#include <QCache>
#include <QMutex>
#include <QString>

#include "providers/task.h"

#include <memory>
#include <optional>

namespace qly {

// Reads the application's assets ("assets/logo.png") from the installed asset folder, and keeps
// what it read for the next time, up to a budget of bytes (the least recently used go first: the
// pictures of every topic a reader opens would otherwise stay for good). Owned by a shared_ptr: a
// read in progress keeps it alive.
class AssetLoader final : public std::enable_shared_from_this<AssetLoader> {
public:
    explicit AssetLoader(QString assetDirectory, qsizetype cacheBytes = defaultCacheBytes);
    static constexpr qsizetype defaultCacheBytes = 24 * 1024 * 1024;
    // What the kept assets take.
    qsizetype cachedBytes() const;

    // The folder that holds the asset folder's content ("<dir>/logo.png" for "assets/logo.png").
    const QString &directory() const { return m_directory; }
    QString pathOf(const QString &asset) const;

    // Fails with an AppException naming the asset when it cannot be read. Large files are read on
    // a worker thread; pass cache = false for assets read only once (the content database).
    QCoro::Task<QByteArray> load(QString asset, bool cache = true);
    QCoro::Task<QString> loadString(QString asset);
    // Reads at once, for small assets that views need while they are built.
    QByteArray loadNow(const QString &asset);
    // A picture that page content names ("assets/Images/x.png"): read at once (from any thread)
    // from inside the asset folder only. Nothing (never a failure) for a path that leaves the folder (`..`, an
    // absolute path, a scheme, a link out), for anything but a file, and above the size limit.
    std::optional<QByteArray> loadContentPicture(const QString &asset);
    static constexpr qint64 contentPictureLimit = 8 * 1024 * 1024;

    // Where assets live next to an installed or built executable.
    static QString defaultDirectory();

private:
    std::optional<QByteArray> cached(const QString &asset);
    void remember(const QString &asset, const QByteArray &bytes);

    QString m_directory;
    mutable QMutex m_cacheLock;          // pages are prepared on workers: their pictures come from here too
    QCache<QString, QByteArray> m_cache; // cost: bytes
};

extern const Provider<AssetLoader> assetLoaderProvider;

} // namespace qly
