#include "ProcessLifecycle.h"

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <utility>

namespace {

QByteArray sessions(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "[1] " + consoleLogSessionSeparator().toLatin1() + "\nsession " + QByteArray::number(i) + "\n";
    return text;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(TrimConsoleLog, KeepsTheLastFourSessions)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    write(log, "prologue\n" + sessions(6));
    trimConsoleLog(log, 0);
    const QByteArray kept = readAll(log);
    EXPECT_TRUE(kept.startsWith(consoleLogSessionSeparator().toLatin1() + "\nsession 3\n")) << kept.constData();
    EXPECT_FALSE(kept.contains("session 2"));
    EXPECT_TRUE(kept.endsWith("session 6\n"));
}

TEST(TrimConsoleLog, FourSessionsOrFewerStayUnchanged)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    for (int count : {0, 1, 4}) {
        const QByteArray content = "head\n" + sessions(count);
        write(log, content);
        trimConsoleLog(log, 5);
        EXPECT_EQ(readAll(log), content) << count;
    }
}

TEST(TrimConsoleLog, AMissingLogIsCreatedOnlyFromDebugLevelTwo)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("lumivane.log");
    trimConsoleLog(log, 1);
    EXPECT_FALSE(QFileInfo::exists(log));
    trimConsoleLog(log, 2);
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_EQ(QFileInfo(log).size(), 0);
}

TEST(ConsoleLogBanner, HasItsFourLines)
{
    const QStringList banner = consoleLogBanner(buildNumber());
    ASSERT_EQ(banner.size(), 4);
    EXPECT_EQ(banner.at(0), QStringLiteral("8< 8< 8< 8< 8<") + QString(10, '\n'));
    EXPECT_EQ(banner.at(1), QString(109, '='));
    EXPECT_EQ(banner.at(3), QStringLiteral("Build 7.2.0.25"));
}

TEST(CapThreadPool, LimitsToSixteen)
{
    for (const auto& [before, after] : {std::pair<int, int>{4, 4}, {16, 16}, {17, 16}, {24, 16}}) {
        QThreadPool pool;
        pool.setMaxThreadCount(before);
        capThreadPool(pool);
        EXPECT_EQ(pool.maxThreadCount(), after) << before;
    }
}

// Each run is a process of its own, as the debug level is process-wide.
class CrashSentinels : public ::testing::Test
{
protected:
    QString folder() const { return crashSentinelFolder(dataFolder()); }
    QString dataFolder() const { return root.filePath("data"); }

    // "<highest earlier number> <debug level>" of one run's step.
    QString run(const char* step)
    {
        QProcess process;
        process.setProcessEnvironment(ChildProgram::environmentIn(root.path()));
        process.start(ChildProgram::helper("CrashSentinelRun"), {dataFolder(), QString::fromLatin1(step)});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    }

    QStringList sentinels() const
    {
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }

    void touch(const QString& name)
    {
        QDir().mkpath(folder());
        write(QDir(folder()).filePath(name), QByteArray());
    }

    QTemporaryDir root;
};

TEST_F(CrashSentinels, UncleanRunsRaiseTheDebugLevel)
{
    EXPECT_EQ(run("start"), QStringLiteral("0 0"));
    EXPECT_EQ(sentinels(), QStringList{"sentinel1"});
    // The first run never ended: the second finds it.
    EXPECT_EQ(run("start"), QStringLiteral("1 1"));
    EXPECT_EQ(run("start"), QStringLiteral("2 2"));
    EXPECT_EQ(sentinels(), (QStringList{"sentinel1", "sentinel2", "sentinel3"}));
    // Level 2 opened the console log in the run's home.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("lumivane.log")));

    run("end");
    EXPECT_TRUE(sentinels().isEmpty());
    EXPECT_EQ(run("start"), QStringLiteral("0 0"));
}

TEST_F(CrashSentinels, TheHighestNumberCountsAndOtherNamesCountAsZero)
{
    touch("sentinel2");
    touch("sentinel5");
    touch("sentinelX");
    EXPECT_EQ(run("start"), QStringLiteral("5 5"));
    EXPECT_TRUE(sentinels().contains("sentinel6"));
}

} // namespace
