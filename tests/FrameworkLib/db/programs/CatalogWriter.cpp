// Writes to a catalog file until it is killed: ten committed groups, each
// reported on stdout once its watcher heard the commit, then one group that
// stops half-way through its transaction and waits there. With "direct" as
// its second argument, that group's statements run through SQLite itself.
// With "burst", a run of large transactions is queued at once, and the stuck
// group behind its tail once 100 of its 120 groups are in: the writer stops
// within a run whose checkpoints it leaves for later. "burst committed N"
// says N groups of the run are in.
#include "DBQueryGroup.h"
#include "DBQueryWatcher.h"
#include "Database.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

const QStringList kHalfDone { QStringLiteral("INSERT INTO Folders (Path) VALUES ('/uncommitted/')"),
                              QStringLiteral("SELECT 1") };

// After the insert, says so and waits for the kill.
int waitAfterFirst(int index)
{
    if (index == 0) {
        std::printf("inside\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    return index + 1;
}

int waitAfterFirstDirect(DBDirectRun&, int index)
{
    return waitAfterFirst(index);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(QString::fromLocal8Bit(argv[1]));
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    if (!database.initialize(false))
        return 3;
    database.createWriter(QStringLiteral("main_dbWriter"));

    const bool burst = argc > 2 && qstrcmp(argv[2], "burst") == 0;
    int committed = 0;
    QList<DBQueryWatcher*> watchers;
    if (burst) {
        // 120 groups of 50 inserts of about 1 kB, queued at once: the writer
        // joins them into transactions of up to 2000 queries, each past the
        // size at which a commit folds the log back. Once 100 groups are in,
        // the stuck group goes behind the rest.
        const QString padding(1000, QLatin1Char('p'));
        for (int g = 0; g < 120; ++g) {
            DBQueryGroup group;
            for (int r = 0; r < 50; ++r) {
                DBQuery query(QStringLiteral("INSERT INTO Folders (Path) VALUES (:path)"));
                if (r == 49) {
                    auto* watcher = new DBQueryWatcher(query, &app);
                    QObject::connect(watcher, &DBQueryWatcher::commited, [&] {
                        std::printf("burst committed %d\n", ++committed);
                        std::fflush(stdout);
                        if (committed == 100) {
                            DBQueryGroup stuck;
                            stuck.addQuery(DBQuery(kHalfDone, [](BasicQueryGroup&, int index, QHash<QString, QVariant>&) {
                                return waitAfterFirst(index);
                            }));
                            database.execQueryGroup(stuck);
                        }
                    });
                }
                group.addQuery(query, { { QStringLiteral(":path"),
                                          QStringLiteral("/burst/%1/%2/%3").arg(g).arg(r).arg(padding) } });
            }
            database.execQueryGroup(group);
        }
        return app.exec();
    }
    auto queueHalfDone = [&] {
        const bool direct = argc > 2 && qstrcmp(argv[2], "direct") == 0;
        DBQuery stuck = direct ? DBQuery(kHalfDone, &waitAfterFirstDirect)
                               : DBQuery(kHalfDone, [](BasicQueryGroup&, int index, QHash<QString, QVariant>&) {
                                     return waitAfterFirst(index);
                                 });
        DBQueryGroup group;
        group.addQuery(stuck);
        database.execQueryGroup(group);
    };
    for (int i = 0; i < 10; ++i) {
        DBQuery query(QStringLiteral("INSERT INTO Folders (Path) VALUES (:path)"));
        auto* watcher = new DBQueryWatcher(query, &app);
        QObject::connect(watcher, &DBQueryWatcher::commited, [&, i] {
            std::printf("committed %d\n", i);
            std::fflush(stdout);
            if (++committed == 10)
                queueHalfDone();
        });
        watchers << watcher;
        DBQueryGroup group;
        group.addQuery(query, { { QStringLiteral(":path"), QStringLiteral("/c%1/").arg(i) } });
        database.execQueryGroup(group);
    }
    return app.exec();
}
