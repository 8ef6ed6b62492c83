#include "CatalogTestSupport.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

namespace {

QString writerProgram()
{
    const QByteArray folder = qgetenv("LV_TEST_PROGRAM_DIR");
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(folder);
    return QDir(dir).filePath(QStringLiteral("FrameworkDb_CatalogWriter"));
}

void killMidTransactionAndCheck(const QString& way);

// A writer killed in the middle of a transaction: the catalog opens as it
// is, with every committed write and nothing of the unfinished one, whether
// that one ran through the Qt driver or through SQLite itself.
TEST(KilledWriter, CatalogKeepsEveryCommittedWrite)
{
    for (const char* way : { "qt", "direct" }) {
        SCOPED_TRACE(way);
        killMidTransactionAndCheck(QString::fromLatin1(way));
    }
}

// Runs the writer program on `file` until it has said every one of
// `marks`, then kills it; its output.
QByteArray runUntilAndKill(const QString& file, const QString& way, const QList<QByteArray>& marks)
{
    QProcess child;
    child.start(writerProgram(), { file, way });
    EXPECT_TRUE(child.waitForStarted());
    QByteArray output;
    EXPECT_TRUE(waitFor([&] {
        child.waitForReadyRead(50);
        output += child.readAllStandardOutput();
        return std::all_of(marks.begin(), marks.end(), [&](const QByteArray& mark) { return output.contains(mark); });
    }, 60000)) << output.constData();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    EXPECT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    return output;
}

// Opens the catalog as the program does after a crash: it must open as it
// is, neither made anew nor restored from a backup.
void reopenAsItIs(const QString& file)
{
    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    ASSERT_TRUE(database.initialize(false));
    EXPECT_FALSE(database.created());
    EXPECT_TRUE(database.backupPath().isEmpty());
    database.shutdown();
}

// A writer killed within a run of transactions whose checkpoints it leaves
// for later: every group it reported committed is in the catalog, whole,
// and nothing of the transaction it was in.
TEST(KilledWriter, ARunOfTransactionsKilledMidwayKeepsEveryCommittedRow)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    const QByteArray output = runUntilAndKill(file, QStringLiteral("burst"), { "inside" });
    const int at = output.lastIndexOf("burst committed ");
    ASSERT_GE(at, 0) << output.constData();
    const int reported = output.mid(at + 16).split('\n').first().toInt();
    EXPECT_GE(reported, 100);
    reopenAsItIs(file);

    CatalogInspector inspector(file);
    const int rows = inspector.value(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path LIKE '/burst/%'")).toInt();
    EXPECT_GE(rows, reported * 50);
    EXPECT_EQ(rows % 50, 0) << "a group was kept in part";
    EXPECT_EQ(inspector.value(QStringLiteral("SELECT COUNT(*) FROM Folders WHERE Path = '/uncommitted/'")).toInt(), 0);
    EXPECT_EQ(inspector.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void killMidTransactionAndCheck(const QString& way)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    const QByteArray output = runUntilAndKill(file, way, { "inside" });
    EXPECT_TRUE(output.contains("committed 9"));
    reopenAsItIs(file);

    CatalogInspector inspector(file);
    QStringList paths;
    for (const QVariant& v : inspector.column(QStringLiteral("SELECT Path FROM Folders ORDER BY Id")))
        paths << v.toString();
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("/c%1/").arg(i);
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(inspector.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
