// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "durable_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qly {

QString fileErrorText(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("The disk is full");
    char buffer[256] = {};
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

namespace {

// A descriptor closed on every way out unless released.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) { // no progress and no reason: not to be retried for ever
            errno = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The start of the name of every new file that replaces `fileName`.
QString temporaryPrefix(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QLatin1Char('.');
}

} // namespace

QString replaceFileDurably(const QString &path, const QByteArray &bytes)
{
    QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QByteArray targetName = QFile::encodeName(target);

    // The new file's name: hidden, beside the target, never one that exists.
    Descriptor file;
    QByteArray temporary;
    for (int attempt = 0; file.fd < 0; ++attempt) {
        temporary = QFile::encodeName(QDir(folder).filePath(
            temporaryPrefix(targetInfo.fileName()) +
            QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && (errno != EEXIST || attempt >= 100))
            return fileErrorText(errno);
    }
    auto fail = [&] {
        const int error = errno;
        if (file.fd >= 0)
            ::close(file.release());
        ::unlink(temporary.constData());
        return fileErrorText(error);
    };

    // The file it replaces keeps its permissions (the new one has the user's defaults otherwise).
    struct stat existing {};
    if (::stat(targetName.constData(), &existing) == 0)
        ::fchmod(file.fd, existing.st_mode & 07777); // at worst the defaults: not worth failing for

    if (!writeAll(file.fd, bytes.constData(), bytes.size()))
        return fail();
    // Every byte on the disk before the name moves: a crash or a full disk found only now
    // leaves the old file, never an empty or partial one in its place.
    while (::fsync(file.fd) != 0)
        if (errno != EINTR)
            return fail();
    if (::close(file.release()) != 0)
        return fail();
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail();
    // The rename itself on the disk. Some file systems cannot sync a folder; the file's bytes
    // are safe either way, so that is no failure.
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

void removeInterruptedReplacements(const QString &path)
{
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    const QString prefix = temporaryPrefix(info.fileName());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".tmp")) && name.size() == prefix.size() + 8 + 4)
            folder.remove(name);
}

} // namespace qly
