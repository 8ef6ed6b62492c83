#include "CatalogDamage.h"
#include "CatalogErrorLog.h"
#include "CatalogTestSupport.h"
#include "DBQuery.h"
#include "DBQueryGroup.h"
#include "Database.h"
#include "QueryRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each kind of error is written at most once a minute; the line after a
// quiet spell says how many were held back meanwhile.
TEST(CatalogErrorLog, OneLineForEachKindOfErrorAMinute)
{
    QStringList lines;
    qint64 now = 0;
    CatalogErrorLog log([&](const QString& line) { lines << line; }, [&] { return now; });
    struct Step {
        qint64 at;
        const char* kind;
        bool written;
    };
    const Step steps[] = {
        { 0, "11 malformed", true },     { 10, "11 malformed", false }, { 20, "13 full", true },
        { 59999, "11 malformed", false }, { 60000, "11 malformed", true }, { 60001, "13 full", false },
        { 200000, "13 full", true },
    };
    int n = 0;
    for (const Step& step : steps) {
        now = step.at;
        EXPECT_EQ(log.write(QString::fromLatin1(step.kind), QStringLiteral("line %1").arg(n++)), step.written)
            << step.at << " " << step.kind;
    }
    EXPECT_EQ(lines, (QStringList { "line 0", "line 2",
                                    "line 4 (2 more like it in the minute before were not logged)",
                                    "line 6 (1 more like it in the minute before were not logged)" }));
}

TEST(CatalogDamage, ResultCodesOfADamagedFile)
{
    // SQLITE_CORRUPT, SQLITE_CORRUPT_VTAB, SQLITE_CORRUPT_INDEX, SQLITE_NOTADB.
    for (int code : { 11, 267, 779, 26 })
        EXPECT_TRUE(CatalogDamage::isDamage(code)) << code;
    // SQLITE_BUSY, SQLITE_FULL, SQLITE_IOERR_READ, SQLITE_CONSTRAINT.
    for (int code : { 0, 5, 13, 266, 19 })
        EXPECT_FALSE(CatalogDamage::isDamage(code)) << code;
}

// Pages of a catalog in use turn out damaged: the first read that meets them
// reports the file once (a mark beside it, the listener told), however many
// reads fail after it.
TEST(CatalogDamage, ReadsThatMeetADamagedPageReportTheFileOnce)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    {
        Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
        database.setFilePath(file);
        database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
        ASSERT_TRUE(database.initialize(false));
    }
    ASSERT_TRUE(fillWithFolders(file, 5000));

    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    ASSERT_TRUE(database.initialize(false));
    ASSERT_FALSE(database.created());
    // Damaged after the start's check, while the program runs.
    ASSERT_TRUE(overwritePageStarts(file, 40));
    QStringList told;
    CatalogDamage::setListener([&](const QString& damaged) { told << damaged; });
    database.createReader(QStringLiteral("main_dbReader"));

    QueryRecorder recorder;
    for (int i = 0; i < 50; ++i) {
        DBQueryGroup group;
        group.addQuery(recorder.watch(DBQuery(QStringLiteral("SELECT COUNT(*), SUM(LENGTH(Path)) FROM Folders")),
                                      QStringLiteral("read%1").arg(i)));
        group.mode = 1;
        database.execQueryGroup(group);
    }
    EXPECT_TRUE(waitFor([&] { return recorder.namesWith(QStringLiteral("failed")).size() == 50; }, 30000))
        << recorder.log.join(QLatin1Char(' ')).toStdString();
    database.shutdown();
    CatalogDamage::setListener({});
    EXPECT_EQ(told, QStringList { file });
    EXPECT_TRUE(CatalogDamage::wasReported(file));
    EXPECT_TRUE(CatalogDamage::isMarked(file));
    CatalogDamage::removeMark(file);
}

} // namespace
