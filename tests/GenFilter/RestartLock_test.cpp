#include "RestartLock.h"

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// One key per test: tests may run in parallel processes, and a killed holder
// leaves its segment behind, which the next run of the same test reuses.
QString uniqueKey()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("lvtest_restart_") + QString::fromLatin1(info->name());
}

// The lock's key files go to the temporary folder of the processes that use
// it; one whose holder is killed stays there. The children of a test keep
// theirs in a folder of the test's own.
void useTemporaryFolder(QProcess& process, const QTemporaryDir& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), folder.path());
    process.setProcessEnvironment(env);
}

// Reads lines of a child's output until one starts with `prefix`.
QString waitForLine(QProcess& process, const QString& prefix)
{
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromLatin1(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (!process.waitForReadyRead(30000))
            return QString();
    }
}

TEST(RestartLock, HandOverWithoutPredecessorGoesOnAtOnce)
{
    const QString key = uniqueKey();
    const QStringList once{"lumivane", "--restart"};
    EXPECT_EQ(RestartLock::takeHandOver(once, key), 1);
    // Every "--restart" runs the hand-over once; the program path and other
    // arguments do not.
    EXPECT_EQ(RestartLock::takeHandOver({"--restart", "--restart", "x", "--restart"}, key), 2);
    EXPECT_EQ(RestartLock::takeHandOver({"lumivane", "-no-ui"}, key), 0);
}

TEST(RestartLock, LockCanBeTakenAgainAfterRelease)
{
    const QString key = uniqueKey();
    RestartLock first(key);
    ASSERT_TRUE(first.acquire()) << first.errorString().toStdString();
    first.release();
    RestartLock second(key);
    EXPECT_TRUE(second.acquire()) << second.errorString().toStdString();
}

TEST(RestartLock, SuccessorWaitsUntilThePredecessorReleases)
{
    const QString key = uniqueKey();
    QTemporaryDir keyFiles;
    QProcess old;
    useTemporaryFolder(old, keyFiles);
    old.start(ChildProgram::helper("RestartHandOver"), {"hold", key});
    ASSERT_EQ(waitForLine(old, "held"), QStringLiteral("held"));

    QProcess successor;
    useTemporaryFolder(successor, keyFiles);
    successor.start(ChildProgram::helper("RestartHandOver"), {"successor", key});
    ASSERT_EQ(waitForLine(successor, "waiting"), QStringLiteral("waiting"));
    // Still blocked while the old process holds the lock.
    EXPECT_FALSE(successor.waitForReadyRead(300));

    old.write("go\n");
    old.closeWriteChannel();
    EXPECT_EQ(waitForLine(old, "released"), QStringLiteral("released"));
    EXPECT_EQ(waitForLine(successor, "handed-over"), QStringLiteral("handed-over 1"));
    EXPECT_TRUE(successor.waitForFinished(30000));
    EXPECT_TRUE(old.waitForFinished(30000));
}

TEST(RestartLock, ACrashedPredecessorDoesNotBlockTheSuccessor)
{
    const QString key = uniqueKey();
    QTemporaryDir keyFiles;
    QProcess old;
    useTemporaryFolder(old, keyFiles);
    old.start(ChildProgram::helper("RestartHandOver"), {"hold", key});
    ASSERT_EQ(waitForLine(old, "held"), QStringLiteral("held"));

    QProcess successor;
    useTemporaryFolder(successor, keyFiles);
    successor.start(ChildProgram::helper("RestartHandOver"), {"successor", key});
    ASSERT_EQ(waitForLine(successor, "waiting"), QStringLiteral("waiting"));
    old.kill();
    old.waitForFinished(30000);
    EXPECT_EQ(waitForLine(successor, "handed-over"), QStringLiteral("handed-over 1"));
    successor.waitForFinished(30000);
}

} // namespace
