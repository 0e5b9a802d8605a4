// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qly::test {

// A tmpfs of its own mounted on a temporary folder while it lives, so that a disk really fills
// (or goes read-only). Mounting needs the superuser: `why` says why there is none, and is empty
// when it is mounted.
struct SmallDisk {
    // `options` are tmpfs's own, such as "size=1m,nr_inodes=3".
    explicit SmallDisk(const QString &options)
    {
        if (geteuid() != 0) {
            why = QStringLiteral("mounting a small file system needs the superuser");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.toUtf8().constData()) != 0)
            why = QStringLiteral("a small file system could not be mounted: ") +
                  QString::fromLocal8Bit(std::strerror(errno));
    }
    explicit SmallDisk(int megabytes) : SmallDisk(QStringLiteral("size=%1m").arg(megabytes)) {}
    ~SmallDisk()
    {
        if (why.isEmpty())
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString path(const QString &name) const { return dir.filePath(name); }
    bool remount(const QString &options) const
    {
        return QProcess::execute("mount", {"-o", "remount," + options, dir.path()}) == 0;
    }
    // Fills what room there is with one file, "filler", leaving `spare` bytes of it free again.
    bool fill(qint64 spare = 0) const
    {
        QFile filler(path("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        const qint64 size = filler.size();
        filler.close();
        return spare == 0 || QFile(path("filler")).resize(std::max<qint64>(0, size - spare));
    }
    void makeRoom() const { QFile::remove(path("filler")); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString why;
};

} // namespace qly::test
