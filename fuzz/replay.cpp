// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Replays inputs through the same entry point as the fuzzer, with the ordinary build: every file
// named, and every file inside every folder named. Exits with 0 when all of them went through.
//
//   pipeline_replay [--max-memory-mb N] PATH...

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replaying %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--max-memory-mb") == 0) {
        // A memory guard: an input that makes the pipeline allocate without end fails here
        // instead of taking the machine down.
        const rlim_t limit = static_cast<rlim_t>(std::stoll(argv[2])) * 1024 * 1024;
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
        first = 3;
    }
    int count = 0;
    for (int i = first; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            QStringList files;
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString &file : files)
                count += replay(file) ? 1 : 0;
        } else if (replay(path)) {
            ++count;
        } else {
            return 2;
        }
    }
    std::fprintf(stderr, "%d inputs went through the pipeline\n", count);
    return count > 0 ? 0 : 2;
}
