// Console log lines as they reach "$HOME/lumivane.log"; a process of its own
// because the library opens the log file once, when it first starts.
#include "BFDebugUtil.h"
#include "LogToConsole.h"
#include "SharedSettings.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QThread>

namespace {

// Lets a test see just the lines it caused, although the log file is shared by all tests of the
// process and never emptied between them.
class ConsoleLogTest : public ::testing::Test
{
protected:
    // Opening for append creates the file if it is missing, before the library is told to follow
    // it. Its size then marks where this test's lines begin. The thread name is cleared because
    // tests here set it, and it would prefix later lines.
    void SetUp() override
    {
        path_ = TestApplication::testHome() + "/lumivane.log";
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::Append));
        offset_ = file.size();
        file.close();
        DebugUtil::instance().FollowHomeConsoleLog();
        ASSERT_TRUE(DebugUtil::instance().HasConsoleLogFile());
        QThread::currentThread()->setObjectName(QString());
    }

    // The lines written since SetUp, without their process id and time stamp
    // (checked here for every line).
    QStringList newMessages() const
    {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The offset counts bytes, so the seek comes before the text is decoded.
        file.seek(offset_);
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression prefix(
            QStringLiteral("^\\[(\\d+)\\]\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "));
        QStringList messages;
        for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = prefix.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            // A different process id would mean that another process wrote to the same log.
            EXPECT_EQ(match.captured(1).toLongLong(), QCoreApplication::applicationPid());
            messages << line.mid(match.capturedLength());
        }
        return messages;
    }

    QString path_;
    qint64 offset_ = 0;
};

TEST_F(ConsoleLogTest, ThreadNameIsPrefixedWithoutBlank)
{
    LogToConsole("unnamed");
    QThread::currentThread()->setObjectName("MAIN_THREAD");
    LogToConsole("FilterWindow::show: ready");
    // The name is set before the thread starts, so it is in place when the line is logged. Waiting
    // ensures the line is written before it is read back, and a QThread must not be deleted while
    // it runs.
    QThread* worker = QThread::create([] { LogToConsole("from pool"); });
    worker->setObjectName("BFTP: MediaCache0");
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(newMessages(),
              (QStringList{"unnamed", "MAIN_THREAD:FilterWindow::show: ready", "BFTP: MediaCache0:from pool"}));
}

TEST_F(ConsoleLogTest, TextOutsideLatin1ArrivesAsUtf8)
{
    LogToConsole(QStringLiteral("Gr\u00FC\u00DFe \u2713 \u5199\u771F"));
    EXPECT_EQ(newMessages(), QStringList{QStringLiteral("Gr\u00FC\u00DFe \u2713 \u5199\u771F")});
}

TEST_F(ConsoleLogTest, DebugOnlyLinesNeedDebugLevelOne)
{
    // Nothing here lowers the level again, so the hidden line can be tested just while the process
    // is still below level one.
    if (DebugUtil::instance().DebugLevel() < 1) {
        LogToConsoleIfDebug("hidden");
        EXPECT_TRUE(newMessages().isEmpty());
    }
    DebugUtil::instance().RaiseDebugLevel(1);
    LogToConsoleIfDebug("shown");
    EXPECT_EQ(newMessages(), QStringList{"shown"});
}

TEST_F(ConsoleLogTest, SpeedTimingSettingIsReadOnce)
{
    QSettings().setValue("User Folder", TestApplication::testHome() + "/user");
    SharedSettings::updateFilePath();
    {
        // The block destroys the settings object before LogSpeedTiming looks the value up.
        SharedSettings settings;
        settings.setValue("SpeedTiming/SpeedTimingEnabled", 1);
    }
    QThread::currentThread()->setObjectName("MAIN_THREAD");
    LogSpeedTiming("UI_is_shown", 1834);
    {
        SharedSettings settings;
        settings.setValue("SpeedTiming/SpeedTimingEnabled", 0);
    }
    // Still logged although the setting is now 0: the value found by the first call is kept. The
    // first LogSpeedTiming call of the process therefore has to come after the setting was made 1.
    LogSpeedTiming("UI_is_shown", 12);
    EXPECT_EQ(newMessages(), (QStringList{"MAIN_THREAD:SpeedTiming [UI_is_shown] [1834 ms]",
                                          "MAIN_THREAD:SpeedTiming [UI_is_shown] [12 ms]"}));
}

} // namespace
