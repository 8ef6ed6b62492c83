// A catalog whose disk fills while the program writes to it: the writer's
// refused changes report the file once as on a full disk, which the window
// tells the user. On a small disk of the test's own (SmallDisk; root only).
#include "CatalogDamage.h"
#include "CatalogDiskFull.h"
#include "CatalogTestSupport.h"
#include "DBQuery.h"
#include "ConsoleLines.h"
#include "DBQueryGroup.h"
#include "Database.h"
#include "FileSizeLimit.h"
#include "QueryRecorder.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <iostream>

#include <sys/resource.h>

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

// Reruns the calling test on a small disk of its own; true when it is the
// rerun, on that disk.
bool onSmallDisk(const QString& test, int kilobytes)
{
    if (!SmallDisk::folder().isEmpty())
        return true;
    const SmallDisk::Rerun rerun = SmallDisk::rerun(test, kilobytes);
    if (!rerun.skipped.isEmpty())
        std::cout << "[  SKIPPED ] " << rerun.skipped.toStdString() << std::endl;
    else
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
    return false;
}

struct CatalogOnDisk
{
    explicit CatalogOnDisk(const QString& disk)
        : file(QDir(disk).filePath(QStringLiteral("lumivane.db")))
        , database(QStringLiteral("main_db"), DBOperationParams::catalogParams())
    {
        database.setFilePath(file);
        database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    }

    ~CatalogOnDisk() { CatalogDiskFull::setListener({}); }

    // Opens the catalog with its writer, then fills the disk.
    bool openOnAFullDisk()
    {
        if (!openWithWriter())
            return false;
        SmallDisk::fill(SmallDisk::folder());
        return true;
    }

    // Opens the catalog with its writer; what its reports tell goes into
    // `told`.
    bool openWithWriter()
    {
        if (!database.initialize(false))
            return false;
        database.createWriter(QStringLiteral("main_dbWriter"));
        CatalogDiskFull::setListener([this](const QString& full, bool isFull) {
            told << full + (isFull ? " full" : " room");
        });
        return true;
    }

    // Queues `turns` groups of `each` folder rows with long paths.
    void insert(int turns, int each, int length)
    {
        const QString padding(length, QLatin1Char('p'));
        for (int turn = 0; turn < turns; ++turn) {
            DBQueryGroup group;
            for (int i = 0; i < each; ++i)
                group.addQuery(recorder.watch(
                    DBQuery(QStringLiteral("INSERT INTO Folders(Path) VALUES ('/%1/%2/%3')").arg(turn).arg(i).arg(padding)),
                    QStringLiteral("w%1-%2").arg(turn).arg(i)));
            database.execQueryGroup(group);
        }
    }

    int heard(const char* signal) const { return recorder.namesWith(QString::fromLatin1(signal)).size(); }

    // The queries whose outcome, stored or failed, was heard; each once.
    int outcomesHeardOnce() const
    {
        QStringList ended = recorder.namesWith(QStringLiteral("commited")) + recorder.namesWith(QStringLiteral("failed"));
        const int all = ended.size();
        ended.removeDuplicates();
        return ended.size() == all ? all : -1;
    }

    const QString file;
    Database database;
    QueryRecorder recorder;
    QStringList told;
};

TEST(CatalogDiskFull, ChangesAFullDiskRefusedWaitAndFailOnlyWhenTheDiskIsStillFullAtTheEnd)
{
    if (!onSmallDisk(QStringLiteral("CatalogDiskFull.ChangesAFullDiskRefusedWait*"), 4096))
        return;
    CatalogOnDisk catalog(SmallDisk::folder());
    ASSERT_TRUE(catalog.openOnAFullDisk());
    const QStringList& told = catalog.told;
    const ConsoleLines log;

    // More than the disk could hold even empty: some are refused, reported
    // once, and wait; none is failed while the program runs.
    catalog.insert(5, 100, 20000);
    EXPECT_TRUE(waitFor([&] { return !told.isEmpty(); }, 60000));
    QTest::qWait(1000);
    EXPECT_EQ(catalog.heard("failed"), 0) << catalog.recorder.log.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(catalog.heard("commited"), 500);

    // At the end, with no room yet, each waiting change fails, once.
    catalog.database.shutdown();
    EXPECT_TRUE(waitFor([&] { return catalog.outcomesHeardOnce() == 500; }, 10000)) << catalog.outcomesHeardOnce();
    EXPECT_GT(catalog.heard("failed"), 0);
    EXPECT_EQ(told, QStringList { catalog.file + " full" });
    EXPECT_TRUE(CatalogDiskFull::reportedFiles().contains(catalog.file));
    // What is lost is said at the end, even within a minute of the last
    // error line.
    EXPECT_EQ(log.count(QStringLiteral("DBWriter: %1 catalog changes could not be stored before the end: the "
                                       "catalog's disk is full")
                            .arg(catalog.heard("failed"))),
              1)
        << log.text().toStdString();
}

TEST(CatalogDiskFull, ChangesAFullDiskRefusedAreStoredOnceItHasRoomAgain)
{
    if (!onSmallDisk(QStringLiteral("CatalogDiskFull.ChangesAFullDiskRefusedAreStored*"), 4096))
        return;
    CatalogOnDisk catalog(SmallDisk::folder());
    ASSERT_TRUE(catalog.openOnAFullDisk());
    const QStringList& told = catalog.told;

    // About 1 MB of rows: too much for the full disk, room enough once the
    // filler goes.
    catalog.insert(4, 50, 5000);
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 60000));
    QTest::qWait(300);
    EXPECT_EQ(catalog.heard("failed"), 0);
    ASSERT_LT(catalog.heard("commited"), 200);

    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
    EXPECT_TRUE(waitFor([&] { return catalog.heard("commited") == 200; }, 60000))
        << catalog.recorder.log.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(waitFor([&] { return told.size() == 2; }, 10000));
    catalog.database.shutdown();
    EXPECT_EQ(catalog.heard("failed"), 0);
    EXPECT_EQ(catalog.outcomesHeardOnce(), 200);
    EXPECT_EQ(told, (QStringList { catalog.file + " full", catalog.file + " room" }));
    EXPECT_FALSE(CatalogDiskFull::reportedFiles().contains(catalog.file));

    // Every row is in the catalog file.
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(catalog.file);
        ASSERT_TRUE(check.open());
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%/%/ppp%'"), check);
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toInt(), 200);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// The process's file-size limit 256 kB past the largest of the catalog's
// files and the log, which fails writes with EFBIG as the program does,
// until lift() or the end of the scope.
class LowFileSizeLimit
{
public:
    explicit LowFileSizeLimit(const QString& file)
    {
        ::sigaction(SIGXFSZ, nullptr, &m_handler);
        FileSizeLimit::failWritesPastIt();
        if (getrlimit(RLIMIT_FSIZE, &m_before) != 0)
            return;
        const qint64 largest = std::max({QFileInfo(file).size(), QFileInfo(file + "-wal").size(),
                                         QFileInfo(QDir::home().filePath(QStringLiteral("lumivane.log"))).size()});
        struct rlimit limit = m_before;
        limit.rlim_cur = rlim_t(largest + 256 * 1024);
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~LowFileSizeLimit() { lift(); }

    bool isSet() const { return m_set; }
    void lift()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_before);
        m_set = false;
        ::sigaction(SIGXFSZ, &m_handler, nullptr);
    }

private:
    struct sigaction m_handler {};
    struct rlimit m_before {};
    bool m_set = false;
};

// A catalog file that may not grow past the process's file-size limit
// ("ulimit -f"; the program takes SIGXFSZ, so the write fails with EFBIG)
// is refused room as on a full disk, not taken for damaged: the changes it
// refused wait, told once with that cause, and are stored once the limit
// is raised.
TEST(CatalogDiskFull, ChangesPastTheFileSizeLimitWaitAndAreStoredOnceItIsRaised)
{
    QTemporaryDir disk;
    CatalogOnDisk catalog(disk.path());
    ASSERT_TRUE(catalog.openWithWriter());
    const ConsoleLines log;
    // Room for the log to grow; about 2 MB of rows need more.
    LowFileSizeLimit limited(catalog.file);
    ASSERT_TRUE(limited.isSet());

    catalog.insert(8, 50, 5000);
    const bool told = waitFor([&] { return !catalog.told.isEmpty(); }, 60000);
    QTest::qWait(300);
    const int failedWhileLimited = catalog.heard("failed");
    const int storedWhileLimited = catalog.heard("commited");
    const bool pastLimit = CatalogDiskFull::isReportedPastSizeLimit(catalog.file);
    limited.lift();
    ASSERT_TRUE(told);
    EXPECT_EQ(failedWhileLimited, 0);
    ASSERT_LT(storedWhileLimited, 400);
    EXPECT_TRUE(pastLimit);
    EXPECT_EQ(log.count(QStringLiteral("may not grow past the file-size limit of this process (ulimit -f)")), 1)
        << log.text().toStdString();

    EXPECT_TRUE(waitFor([&] { return catalog.heard("commited") == 400; }, 60000))
        << catalog.recorder.log.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(waitFor([&] { return catalog.told.size() == 2; }, 10000));
    catalog.database.shutdown();
    EXPECT_EQ(catalog.heard("failed"), 0);
    EXPECT_EQ(catalog.told, (QStringList { catalog.file + " full", catalog.file + " room" }));
    EXPECT_FALSE(CatalogDiskFull::isReportedPastSizeLimit(catalog.file));
    EXPECT_FALSE(CatalogDamage::wasReported(catalog.file));
    EXPECT_FALSE(CatalogDamage::isMarked(catalog.file));
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        check.setDatabaseName(catalog.file);
        ASSERT_TRUE(check.open());
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/%/%/ppp%'"), check);
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toInt(), 400);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// The program quits while its catalog file still may not grow past the
// file-size limit: the changes that still wait are lost, and one line says
// how many, with the cause.
TEST(CatalogDiskFull, ChangesStillPastTheFileSizeLimitAtTheEndAreToldAsLost)
{
    QTemporaryDir disk;
    CatalogOnDisk catalog(disk.path());
    ASSERT_TRUE(catalog.openWithWriter());
    const ConsoleLines log;
    LowFileSizeLimit limited(catalog.file);
    ASSERT_TRUE(limited.isSet());

    catalog.insert(8, 50, 5000);
    const bool told = waitFor([&] { return !catalog.told.isEmpty(); }, 60000);
    QTest::qWait(300);
    catalog.database.shutdown();
    limited.lift();
    ASSERT_TRUE(told);
    EXPECT_TRUE(waitFor([&] { return catalog.outcomesHeardOnce() == 400; }, 10000)) << catalog.outcomesHeardOnce();
    const int lost = catalog.heard("failed");
    EXPECT_GT(lost, 0);
    EXPECT_EQ(log.count(QStringLiteral("DBWriter: %1 catalog changes could not be stored before the end: the "
                                       "catalog file may not grow past the file-size limit (ulimit -f)")
                            .arg(lost)),
              1)
        << log.text().toStdString();
    CatalogDiskFull::roomAgain(catalog.file);
}

} // namespace
