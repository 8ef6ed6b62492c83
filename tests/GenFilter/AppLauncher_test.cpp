#include "AppLauncher.h"

#include "ChildProgram.h"
#include "DesktopUrlOpener.h"
#include "PlatformHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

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

    // Until the environment recorder has written all of its lines.
    bool waitForRecorded()
    {
        QDeadlineTimer deadline(30000);
        while (!opened().contains(QStringLiteral("--")) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return opened().contains(QStringLiteral("--"));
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

// A script that writes one line, its arguments, per start.
QString writeRecorder(const QString& path, const QByteArray& firstLine = "#!/bin/sh")
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(firstLine + "\necho \"$*\" >> \"$LV_RECORD_FILE\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

// What the play button, the per-image editor launches and an export's
// completion action ask for: the application is started once per file (one
// record line per start), and nothing has started when the call returns.
TEST_F(AppLauncherTest, OpeningSeveralFilesOneAfterAnotherStartsTheApplicationOncePerFile)
{
    const QString recorder = writeRecorder(dir.filePath("one-line-per-start"));
    ASSERT_FALSE(recorder.isEmpty());
    const QStringList files{dir.filePath("a.jpg"), dir.filePath("b.jpg"), dir.filePath("c.jpg")};
    ASSERT_TRUE(AppLauncher::openEach(recorder, files));
    EXPECT_TRUE(opened().isEmpty());
    ASSERT_TRUE(waitForOpened(3));
    QStringList starts = opened();
    starts.sort();
    EXPECT_EQ(starts, files);

    EXPECT_FALSE(AppLauncher::openEach(recorder, {}));
    EXPECT_FALSE(AppLauncher::openEach(dir.filePath("missing"), files));
}

// Opening files with an application is one launch request holding every
// file, and its result says whether that launch started.
TEST_F(AppLauncherTest, OpeningFilesWithAnApplicationIsOneLaunchOfAllTheFiles)
{
    const QString recorder = writeRecorder(dir.filePath("one-line-per-start"));
    ASSERT_FALSE(recorder.isEmpty());
    const QStringList files{dir.filePath("a.jpg"), dir.filePath("b.jpg"), dir.filePath("c.jpg")};
    ASSERT_TRUE(openFilesWithApplication(recorder, files));
    ASSERT_TRUE(waitForOpened(1));
    // Time for a second start, were there one.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(opened(), QStringList{files.join(' ')});

    // A bare name is found on PATH.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ":" + path);
    const bool byName = openFilesWithApplication(QStringLiteral("one-line-per-start"), files.mid(0, 1));
    qputenv("PATH", path);
    ASSERT_TRUE(byName);
    ASSERT_TRUE(waitForOpened(2));

    // An application that is there but cannot start is a failed launch.
    const QString broken = writeRecorder(dir.filePath("no-interpreter"), "#!/nonexistent/interpreter");
    ASSERT_FALSE(broken.isEmpty());
    EXPECT_FALSE(openFilesWithApplication(broken, files));
    EXPECT_FALSE(openFilesWithApplication(dir.filePath("missing"), files));
}

// The variable the OpenCL devices set for their runtime before main stays
// inside the program: the applications it opens files with do not get it,
// whichever way they start. A plain child shows the variable is there.
TEST_F(AppLauncherTest, AnOpenedApplicationDoesNotInheritTheOpenCLRuntimesVariable)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("HWLOC_PLUGINS_PATH")) << "the start-up did not set it";
    // A script: a helper program of ours would set the variable itself.
    const QString recorder = dir.filePath("record-environment");
    {
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nenv >> \"$LV_RECORD_FILE\"\necho -- >> \"$LV_RECORD_FILE\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    const auto inherited = [this] {
        QStringList found;
        for (const QString& line : opened())
            if (line.startsWith(QLatin1String("HWLOC_PLUGINS_PATH=")))
                found << line;
        return found;
    };
    ASSERT_EQ(QProcess::execute(recorder, {}), 0);
    ASSERT_EQ(inherited().size(), 1);
    QFile::remove(record);

    QPointer<AppLauncher> launcher = new AppLauncher;
    launcher->setLaunchDelay(10);
    launcher->launch(recorder, {dir.filePath("a.jpg")});
    EXPECT_TRUE(runUntilGone(launcher));
    ASSERT_TRUE(waitForRecorded());
    EXPECT_TRUE(inherited().isEmpty()) << inherited().join(' ').toStdString();
    QFile::remove(record);

    ASSERT_TRUE(openFilesWithApplication(recorder, {dir.filePath("b.jpg")}));
    ASSERT_TRUE(waitForRecorded());
    EXPECT_TRUE(inherited().isEmpty()) << inherited().join(' ').toStdString();
}

// Addresses open through "xdg-open" found on PATH, with the address as its
// one argument and without the OpenCL runtime's variable, whether the
// program asks directly or through QDesktopServices (link labels do); with
// no "xdg-open" the direct call says it failed.
TEST_F(AppLauncherTest, AddressesOpenThroughXdgOpenWithoutTheOpenCLRuntimesVariable)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("HWLOC_PLUGINS_PATH")) << "the start-up did not set it";
    QDir().mkpath(dir.filePath("bin"));
    {
        QFile script(dir.filePath("bin/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"argument=$1\" >> \"$LV_RECORD_FILE\"\nenv >> \"$LV_RECORD_FILE\"\n"
                     "echo -- >> \"$LV_RECORD_FILE\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + path);
    const auto lines = [this](const QString& prefix) {
        QStringList found;
        for (const QString& line : opened())
            if (line.startsWith(prefix))
                found << line;
        return found;
    };

    ASSERT_TRUE(openUrlInDesktop(QUrl("https://example.org/help?page=1")));
    ASSERT_TRUE(waitForRecorded());
    EXPECT_EQ(lines("argument="), QStringList { "argument=https://example.org/help?page=1" });
    EXPECT_TRUE(lines("HWLOC_PLUGINS_PATH=").isEmpty());
    QFile::remove(record);

    ASSERT_TRUE(openUrlInDesktop(QUrl::fromLocalFile(dir.filePath("a folder"))));
    ASSERT_TRUE(waitForRecorded());
    EXPECT_EQ(lines("argument="), QStringList { "argument=" + dir.filePath("a folder") });
    QFile::remove(record);

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        DesktopUrlOpener::install();
        ASSERT_TRUE(QDesktopServices::openUrl(QUrl("mailto:help@example.org")));
        ASSERT_TRUE(waitForRecorded());
        EXPECT_EQ(lines("argument="), QStringList { "argument=mailto:help@example.org" });
        EXPECT_TRUE(lines("HWLOC_PLUGINS_PATH=").isEmpty());
        for (const char* scheme : { "http", "https", "file", "mailto" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    qputenv("PATH", QFile::encodeName(dir.filePath("bin/none")));
    EXPECT_FALSE(openUrlInDesktop(QUrl("https://example.org/")));
    EXPECT_FALSE(openUrlInDesktop(QUrl()));
    qputenv("PATH", path);
}

TEST(AppLauncherResolve, FindsExecutablesByPathOrName)
{
    EXPECT_EQ(AppLauncher::resolveApplication("sh"), QStandardPaths::findExecutable("sh"));
    EXPECT_TRUE(AppLauncher::resolveApplication("/no/such/app").isEmpty());
    EXPECT_TRUE(AppLauncher::resolveApplication("").isEmpty());
}

} // namespace
