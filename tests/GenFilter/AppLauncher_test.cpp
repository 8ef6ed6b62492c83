#include "AppLauncher.h"

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class AppLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record = dir.filePath("opened.txt");
        qputenv("LV_RECORD_FILE", record.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("LV_RECORD_FILE"); }

    QStringList opened() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // Runs the event loop until the launcher has deleted itself.
    bool runUntilGone(QPointer<AppLauncher>& launcher)
    {
        QDeadlineTimer deadline(30000);
        while (launcher && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return launcher.isNull();
    }

    bool waitForOpened(int count)
    {
        QDeadlineTimer deadline(30000);
        while (opened().size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return opened().size() >= count;
    }

    QTemporaryDir dir;
    QString record;
};

TEST_F(AppLauncherTest, OpensFilesOneAfterTheOtherThenDeletesItself)
{
    QPointer<AppLauncher> launcher = new AppLauncher;
    launcher->setLaunchDelay(10);
    QSignalSpy launched(launcher.data(), &AppLauncher::fileLaunched);
    const QStringList files{dir.filePath("a b.jpg"), dir.filePath("c;rm -rf x.jpg"), dir.filePath("e.jpg")};
    launcher->launch(ChildProgram::helper("RecordOpenedFile"), files);
    EXPECT_TRUE(runUntilGone(launcher));
    ASSERT_EQ(launched.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(launched.at(i).at(0).toString(), files.at(i));
        EXPECT_TRUE(launched.at(i).at(1).toBool());
    }
    // Each file arrives as one argument, untouched by any shell.
    ASSERT_TRUE(waitForOpened(3));
    QStringList sortedOpened = opened();
    sortedOpened.sort();
    QStringList sortedFiles = files;
    sortedFiles.sort();
    EXPECT_EQ(sortedOpened, sortedFiles);
}

TEST_F(AppLauncherTest, AnApplicationThatCannotStartDoesNotStopTheRest)
{
    QPointer<AppLauncher> launcher = new AppLauncher;
    launcher->setLaunchDelay(10);
    QSignalSpy launched(launcher.data(), &AppLauncher::fileLaunched);
    launcher->launch(dir.filePath("no-such-application"), {"one.jpg", "two.jpg"});
    EXPECT_TRUE(runUntilGone(launcher));
    ASSERT_EQ(launched.size(), 2);
    EXPECT_FALSE(launched.at(0).at(1).toBool());
    EXPECT_FALSE(launched.at(1).at(1).toBool());
}

TEST_F(AppLauncherTest, LaunchWithoutFilesDoesNothing)
{
    QPointer<AppLauncher> launcher = new AppLauncher;
    launcher->launch(ChildProgram::helper("RecordOpenedFile"), {});
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(launcher.isNull());
    delete launcher.data();
}

TEST_F(AppLauncherTest, ASecondLaunchWhileRunningIsIgnored)
{
    QPointer<AppLauncher> launcher = new AppLauncher;
    launcher->setLaunchDelay(10);
    QSignalSpy launched(launcher.data(), &AppLauncher::fileLaunched);
    launcher->launch(ChildProgram::helper("RecordOpenedFile"), {"first.jpg"});
    launcher->launch(ChildProgram::helper("RecordOpenedFile"), {"second.jpg", "third.jpg"});
    EXPECT_TRUE(runUntilGone(launcher));
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched.at(0).at(0).toString(), QStringLiteral("first.jpg"));
}

TEST(AppLauncherResolve, FindsExecutablesByPathOrName)
{
    EXPECT_EQ(AppLauncher::resolveApplication("sh"), QStandardPaths::findExecutable("sh"));
    EXPECT_TRUE(AppLauncher::resolveApplication("/no/such/app").isEmpty());
    EXPECT_TRUE(AppLauncher::resolveApplication("").isEmpty());
}

} // namespace
