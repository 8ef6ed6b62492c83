/*
 * Follows an assertion from ApplicationAssertHandler to where it is shown: a report delivered
 * through the application's event loop or, in a program without an application, an entry in a log
 * file. The tests of reports keep one order: raise the assertion, run processEvents, then collect
 * with takeAssertReports. The switches are stored in the GenFilterDebugUtil settings group, and
 * the reporting flag carries over between tests, so the fixture resets both. The case without an
 * application runs in a child process, because this one has an application.
 */
#include "DebugFrontEnd.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

namespace {

class DebugFrontEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove("GenFilterDebugUtil");
        // Reports still queued by an earlier test are delivered first and then thrown away. The
        // other way round, they would turn up in this test.
        QCoreApplication::processEvents();
        app()->takeAssertReports();
    }

    void TearDown() override
    {
        // One test turns reporting off; without this the tests after it would receive nothing.
        SetAssertionReportingEnabled(true);
        QSettings().remove("GenFilterDebugUtil");
    }

    static TestApplication* app() { return TestApplication::testInstance(); }
};

TEST_F(DebugFrontEndTest, ReportIsQueuedToTheApplicationThread)
{
    ApplicationAssertHandler("Render.cpp", 42, "Stage::run", "bad tile", nullptr);
    // Nothing is delivered until the application's event loop runs.
    EXPECT_TRUE(app()->takeAssertReports().isEmpty());
    QCoreApplication::processEvents();
    const auto reports = app()->takeAssertReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].message,
              "Assertion failed on line 42 in file Render.cpp (function Stage::run).\n\nMessage:bad tile");
    // An assertion on the application's own thread does not ask for the console write; the worker
    // thread test has the opposite case.
    EXPECT_FALSE(reports[0].needsWriteToConsole);
}

TEST_F(DebugFrontEndTest, NullOrEmptyMessageGivesTheShortReport)
{
    ApplicationAssertHandler("a.cpp", 7, "f", nullptr, nullptr);
    ApplicationAssertHandler("a.cpp", 8, "g", "", nullptr);
    // Null file and function names become empty text, which leaves the two spaces after "file" in
    // the expected message.
    ApplicationAssertHandler(nullptr, 9, nullptr, nullptr, nullptr);
    // The percent signs must come through literally: filling a template one value after another
    // would take "%1" in the function name for a marker.
    ApplicationAssertHandler("100%.cpp", 10, "%1", "%2 done", nullptr);
    QCoreApplication::processEvents();
    const auto reports = app()->takeAssertReports();
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports[0].message, "Assertion failed on line 7 in file a.cpp (function f).");
    EXPECT_EQ(reports[1].message, "Assertion failed on line 8 in file a.cpp (function g).");
    EXPECT_EQ(reports[2].message, "Assertion failed on line 9 in file  (function ).");
    EXPECT_EQ(reports[3].message, "Assertion failed on line 10 in file 100%.cpp (function %1).\n\nMessage:%2 done");
}

TEST_F(DebugFrontEndTest, WorkerThreadAssertionAsksForConsoleWrite)
{
    QThread* worker = QThread::create([] { ApplicationAssertHandler("w.cpp", 1, "work", "m", nullptr); });
    worker->start();
    // The thread must have ended before it is deleted, as destroying a running QThread aborts the
    // program. It also ensures the assertion was raised before events are processed.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    QCoreApplication::processEvents();
    const auto reports = app()->takeAssertReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].needsWriteToConsole);
}

TEST_F(DebugFrontEndTest, DisabledReportingProducesNothing)
{
    // Breaking is switched on as well, to show that disabled reporting takes precedence over it.
    SetBreakOnAssert(true);
    SetAssertionReportingEnabled(false);
    ApplicationAssertHandler("a.cpp", 1, "f", "m", nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(app()->takeAssertReports().isEmpty());
}

// With no debugger attached, the break switch must neither end the process nor swallow the report.
TEST_F(DebugFrontEndTest, BreakOnAssertWithoutDebuggerStillReports)
{
    SetBreakOnAssert(true);
    ApplicationAssertHandler("a.cpp", 1, "f", "m", nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(app()->takeAssertReports().size(), 1);
}

TEST_F(DebugFrontEndTest, WithoutAnApplicationTheMessageReachesTheLibrarysAlertAsGiven)
{
    // An empty message is still a message there: its alert is the one with a
    // message; only a missing one takes the alert without.
    QTemporaryDir home(TestApplication::testHome() + "/assert-home-XXXXXX");
    ASSERT_TRUE(home.isValid());
    QFile log(home.filePath("lumivane.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home of its own gives the child a log holding only its own two assertions.
    environment.insert("HOME", home.path());
    program.setProcessEnvironment(environment);
    program.start(QDir(QCoreApplication::applicationDirPath()).filePath("FrameworkSystem_AssertWithoutApplication"),
                  QStringList());
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Unlike the queued reports, these texts have no full stop after the function. The leading
    // bracket closes the log's prefix, whose content is not checked.
    EXPECT_TRUE(text.contains("] Assertion failed on line 8 in file empty.cpp (function withEmptyMessage)\n\nMessage:\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("] Assertion failed on line 7 in file none.cpp (function withoutMessage)\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("(function withoutMessage)\n\nMessage:")) << text.toStdString();
}

TEST_F(DebugFrontEndTest, SwitchesDefaultAndPersistInTheNativeStore)
{
    EXPECT_TRUE(ShowDebugConsoleOnAssert());
    EXPECT_FALSE(BreakOnAssert());
    EXPECT_FALSE(DisableOnAssert());

    // Each switch is set to the opposite of its default, so a setter that did nothing would be
    // noticed.
    SetShowDebugConsoleOnAssert(false);
    SetBreakOnAssert(true);
    SetDisableOnAssert(true);
    EXPECT_FALSE(ShowDebugConsoleOnAssert());
    EXPECT_TRUE(BreakOnAssert());
    EXPECT_TRUE(DisableOnAssert());

    QSettings native;
    native.beginGroup("GenFilterDebugUtil");
    EXPECT_FALSE(native.value("showDebugConsoleOnAssert").toBool());
    EXPECT_TRUE(native.value("breakOnAssert").toBool());
    EXPECT_TRUE(native.value("disableOnAssert").toBool());
}

} // namespace
