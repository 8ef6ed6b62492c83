#include "CatalogTestSupport.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

void killMidTransactionAndCheck(const QString& way)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("lumivane.db"));
    QProcess child;
    child.start(writerProgram(), { file, way });
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(waitFor([&] {
        child.waitForReadyRead(50);
        output += child.readAllStandardOutput();
        return output.contains("inside");
    }, 20000)) << output.constData();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(output.contains("committed 9"));

    Database database(QStringLiteral("main_db"), DBOperationParams::catalogParams());
    database.setFilePath(file);
    database.setScripts(QStringLiteral(":/sql/main_init.sql"), QStringLiteral(":/sql/main_preload.sql"));
    ASSERT_TRUE(database.initialize(false));
    EXPECT_FALSE(database.created());
    EXPECT_TRUE(database.backupPath().isEmpty());
    database.shutdown();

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
