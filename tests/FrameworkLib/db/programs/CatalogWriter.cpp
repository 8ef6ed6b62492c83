// Writes to a catalog file until it is killed: ten committed groups, each
// reported on stdout once its watcher heard the commit, then one group that
// stops half-way through its transaction and waits there. With "direct" as
// its second argument, that group's statements run through SQLite itself.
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

    int committed = 0;
    QList<DBQueryWatcher*> watchers;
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
