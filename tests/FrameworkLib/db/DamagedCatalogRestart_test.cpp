// A catalog damaged while the program runs, and the program's next start.
#include "CatalogDamage.h"
#include "CatalogTestSupport.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readerProgram()
{
    const QByteArray folder = qgetenv("LV_TEST_PROGRAM_DIR");
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(folder);
    return QDir(dir).filePath(QStringLiteral("FrameworkDb_DamagedCatalogReader"));
}

int countLines(const QByteArray& log, const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& line : log.split('\n'))
        count += line.contains(text) ? 1 : 0;
    return count;
}

// One run finds the catalog damaged while it reads: of its 500 failed reads
// the log has one line saying the file is damaged and one line of SQLite's
// error, not one per read. The next start keeps the damaged file aside, as
// it was, and opens a new catalog.
TEST(DamagedCatalogRestart, OneRunSaysItOnceAndTheNextBuildsANewCatalog)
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

    // The run's own home, with the log file the program writes to.
    const QString home = QDir(dir.path()).filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    QFile(home + QStringLiteral("/lumivane.log")).open(QIODevice::WriteOnly);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(readerProgram(), { file });
    ASSERT_TRUE(run.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(waitFor([&] {
        run.waitForReadyRead(50);
        output += run.readAllStandardOutput();
        return output.contains("open");
    }, 30000)) << output.constData() << run.readAllStandardError().constData();
    ASSERT_TRUE(overwritePageStarts(file, 40));
    const QByteArray damaged = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    run.write("go\n");
    ASSERT_TRUE(run.waitForFinished(120000));
    output += run.readAllStandardOutput();
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    EXPECT_TRUE(output.contains("failed 500")) << output.constData();

    QFile logFile(home + QStringLiteral("/lumivane.log"));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray log = logFile.readAll();
    EXPECT_EQ(countLines(log, "is damaged"), 1) << log.constData();
    EXPECT_LE(countLines(log, "malformed"), 3) << log.constData();
    EXPECT_TRUE(CatalogDamage::isMarked(file));

    // The next start.
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    ASSERT_TRUE(database.initialize(false));
    EXPECT_TRUE(database.created());
    const QString backup = database.backupPath();
    ASSERT_FALSE(backup.isEmpty());
    database.shutdown();
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_FALSE(CatalogDamage::isMarked(file));
    CatalogInspector fresh(file);
    EXPECT_EQ(fresh.value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

} // namespace
