// Opens a catalog file as the program does and says "open", waits for a line
// on its standard input (the test damages the file meanwhile), then reads the
// folders 500 times through the catalog's reader thread, says "failed N" for
// the reads that failed, and ends.
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "DBQueryWatcher.h"
#include "Database.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(QString::fromLocal8Bit(argv[1]));
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    if (!database.initialize(false) || database.created())
        return 3;
    database.createReader(QStringLiteral("main_dbReader"));
    std::printf("open\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);

    const int reads = 500;
    int failed = 0;
    // A read ends failed or with its one row fetched.
    int ended = 0;
    for (int i = 0; i < reads; ++i) {
        DBQuery query(QStringLiteral("SELECT COUNT(*), SUM(LENGTH(Path)) FROM Folders"));
        auto* watcher = new DBQueryWatcher(query, &app);
        QObject::connect(watcher, &DBQueryWatcher::failed, [&] {
            ++failed;
            if (++ended == reads)
                app.quit();
        });
        QObject::connect(watcher, &DBQueryWatcher::resultsFetched, [&] {
            if (++ended == reads)
                app.quit();
        });
        DBQueryGroup group;
        group.addQuery(query);
        group.mode = 1;
        database.execQueryGroup(group);
    }
    app.exec();
    database.shutdown();
    std::printf("failed %d\n", failed);
    std::fflush(stdout);
    return 0;
}
