// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Opens a content database as the application does, stores what it is asked to, says "stored"
// once the store has reported success, and then waits to be killed.
//
//   durability_child <asset file> <home folder> bookmark|note|annotation <topic id>
//   durability_child <asset file> <home folder> open 0   (only opens it, restoring a damaged file)

#include "app/features/annotations/annotations_service.h"
#include "app/features/bookmarks/bookmarks_service.h"
#include "app/features/notes/notes_service.h"
#include "app/shared/services/local_db_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace qly;

namespace {
QCoro::Task<int> buildTwelve()
{
    co_return 12;
}
QCoro::Task<QByteArray> readAsset(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no asset");
    co_return file.readAll();
}
QCoro::Task<> store(QStringList args)
{
    LocalDbSqliteImpl::Options options;
    const QString asset = args.at(1);
    const QString home = args.at(2);
    options.baseFolder = [home] { return home; };
    options.buildNumber = &buildTwelve;
    options.loadAsset = [asset] { return readAsset(asset); };
    auto db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
    std::fputs("opening\n", stdout); // from here on the file may be restored
    std::fflush(stdout);
    co_await db->init();
    const qint64 topic = args.at(4).toLongLong();
    if (args.at(3) == QLatin1String("open")) {
        // Opening is all: a damaged file has been restored by now.
    } else if (args.at(3) == QLatin1String("bookmark")) {
        LocalDbBookmarkServiceImpl bookmarks(db);
        co_await bookmarks.addBookmark(topic);
    } else if (args.at(3) == QLatin1String("note")) {
        LocalDbNotesServiceImpl notes(db);
        co_await notes.addNote(NoteAddState(topic, QStringLiteral("kept after a kill")));
    } else if (args.at(3) == QLatin1String("annotation")) {
        // Both halves of a mark: its row, and the body that carries it.
        LocalDbAnnotationsServiceImpl annotations(db);
        Annotation mark{std::nullopt, QStringLiteral("Kale"), AnnotationType::bold, topic, QDateTime::currentDateTime()};
        const qint64 id = co_await annotations.addAnnotation(mark);
        co_await db->rawQuery(
            QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"),
            QVariantList() << QStringLiteral("<p><span class=\"bold\" data-annotation=\"%1\">Kale</span></p>").arg(id)
                           << topic);
    }
    std::fputs("stored\n", stdout);
    std::fflush(stdout);
    // Keep the database open until the process is killed.
    QTimer *hold = new QTimer(qApp);
    hold->start(1000);
    QObject::connect(hold, &QTimer::timeout, [db] {});
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fputs("usage: durability_child <asset> <home> bookmark <topic id>\n", stderr);
        return 2;
    }
    QTimer::singleShot(0, [args] {
        [](QStringList a) -> QCoro::Task<> {
            try {
                co_await store(a);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "failed: %s\n", e.what());
                QCoreApplication::exit(1);
            }
        }(args);
    });
    return app.exec();
}
