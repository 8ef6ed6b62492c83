// A catalog whose disk fills while the program writes to it: the writer's
// refused changes report the file once as on a full disk, which the window
// tells the user. On a small disk of the test's own (SmallDisk; root only).
#include "CatalogDiskFull.h"
#include "CatalogTestSupport.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "Database.h"
#include "QueryRecorder.h"
#include "SmallDisk.h"

#include <QDir>
#include <QSqlError>

#include <gtest/gtest.h>

namespace {

TEST(CatalogDiskFull, OnlySqlitesFullDiskCodesCount)
{
    // SQLITE_FULL; then SQLITE_CORRUPT, SQLITE_IOERR_WRITE, SQLITE_BUSY.
    EXPECT_TRUE(CatalogDiskFull::isFull(QSqlError(QString(), QString(), QSqlError::StatementError, QStringLiteral("13"))));
    // A commit refused by Qt's driver comes without its code.
    EXPECT_TRUE(CatalogDiskFull::isFull(QSqlError(QStringLiteral("Unable to commit transaction"),
                                                  QStringLiteral("database or disk is full"), QSqlError::TransactionError)));
    for (const char* code : { "11", "778", "5", "" })
        EXPECT_FALSE(CatalogDiskFull::isFull(
            QSqlError(QString(), QString(), QSqlError::StatementError, QString::fromLatin1(code))))
            << code;
}

TEST(CatalogDiskFull, WritesRefusedByAFullDiskReportTheCatalogOnce)
{
    const QString disk = SmallDisk::folder();
    if (disk.isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun(QStringLiteral("CatalogDiskFull.WritesRefused*"), 4096);
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const QString file = QDir(disk).filePath(QStringLiteral("lumivane.db"));
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    ASSERT_TRUE(database.initialize(false));
    database.createWriter(QStringLiteral("main_dbWriter"));
    QStringList told;
    CatalogDiskFull::setListener([&](const QString& full) { told << full; });
    SmallDisk::fill(disk);

    // More than the disk could hold even empty: some must be refused.
    const QString padding(20000, QLatin1Char('p'));
    QueryRecorder recorder;
    for (int turn = 0; turn < 5; ++turn) {
        DBQueryGroup group;
        for (int i = 0; i < 100; ++i)
            group.addQuery(recorder.watch(
                DBQuery(QStringLiteral("INSERT INTO Folders(Path) VALUES ('/%1/%2/%3')").arg(turn).arg(i).arg(padding)),
                QStringLiteral("w%1-%2").arg(turn).arg(i)));
        database.execQueryGroup(group);
    }
    const auto settled = [&] {
        return recorder.namesWith(QStringLiteral("failed")).size() + recorder.namesWith(QStringLiteral("commited")).size();
    };
    EXPECT_TRUE(waitFor([&] { return settled() >= 500; }, 60000))
        << recorder.log.join(QLatin1Char(' ')).toStdString();
    database.shutdown();
    CatalogDiskFull::setListener({});
    EXPECT_FALSE(recorder.namesWith(QStringLiteral("failed")).isEmpty());
    EXPECT_EQ(told, QStringList { file });
    EXPECT_TRUE(CatalogDiskFull::reportedFiles().contains(file));
}

} // namespace
