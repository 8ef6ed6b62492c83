/*
 * Checks how the helper's printed output becomes a result, and how the uninstaller window moves
 * from confirming to finished or failed. The window tests run a shell script in place of the real
 * helper, so its text alone decides the outcome and nothing is removed. They build a window on a
 * temporary prefix, replace the running check, then click the two buttons and read state and
 * message in between. Without a written record the window fails before the helper's answer
 * matters.
 */
#include "HelperResult.h"
#include "InstallRecord.h"
#include "PlugInFilesModel.h"
#include "UninstallerWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(HelperResult, TheFirstResultLineDecides)
{
    const HelperResult done = HelperResult::parse("note refreshing\nkept /p/a: changed since it was installed\n"
                                                  "UninstallerHelperSuccess\nUninstallerHelperFailure 2\n");
    EXPECT_TRUE(done.succeeded());
    EXPECT_EQ(done.kept, QStringList{"/p/a: changed since it was installed"});
    EXPECT_EQ(HelperResult::parse("UninstallerHelperFailure 2\nUninstallerHelperSuccess\n").code, 2);
    // A failure with code 0 breaks the contract; no result line at all is a failure too.
    EXPECT_EQ(HelperResult::parse("UninstallerHelperFailure 0\n").code, HelperResult::kNoResult);
    EXPECT_EQ(HelperResult::parse("note only\n").code, HelperResult::kNoResult);
    // Success is compared as a whole line, so a longer word that merely begins with it is no
    // result line.
    EXPECT_EQ(HelperResult::parse("UninstallerHelperSuccessful\n").code, HelperResult::kNoResult);
}

class UninstallerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prefix = QFileInfo(dir.path()).canonicalFilePath() + "/local";
        helper = dir.path() + "/helper";
        QDir().mkpath(prefix + "/bin");
    }
    void writeRecord()
    {
        InstallRecord record;
        record.prefix = prefix;
        // The program file is never created: only its path matters, which the window passes to the
        // running check.
        record.add(InstallRecord::Kind::File, prefix + "/bin/lumivane", QByteArray(64, '0'));
        const PlugInFilesModel files(prefix);
        QDir().mkpath(files.companyAppSupportPath());
        QString error;
        ASSERT_TRUE(record.write(files.installerLogPath(), files.checksumListPath(), &error));
    }
    // A stand-in helper that says what the test wants.
    void writeHelper(const QByteArray& output)
    {
        QFile file(helper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text is printf's format inside single quotes, so it must hold no quote or percent
        // sign; callers write a doubled backslash before n so that the shell's printf makes the
        // line break.
        file.write("#!/bin/sh\nprintf '" + output + "'\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QTemporaryDir dir;
    QString prefix;
    QString helper;
    // What the first window test's running check answers; it is read at call time, so changing it
    // between clicks starts or quits the program.
    QStringList running;
};

TEST_F(UninstallerWindowTest, ConfirmsWaitsForRunningProgramsRemovesAndNamesWhatItKept)
{
    writeRecord();
    writeHelper("kept /p/a.png: changed since it was installed\\nUninstallerHelperSuccess\\n");
    UninstallerWindow window(prefix, helper);
    window.setRunningCheck([this](const QStringList& programs) {
        EXPECT_EQ(programs, QStringList{prefix + "/bin/lumivane"});
        return running;
    });
    window.show();
    EXPECT_EQ(window.state(), UninstallerWindow::State::Confirm);
    EXPECT_EQ(window.message(), "Remove Lumivane X7 from " + prefix + "?");
    EXPECT_EQ(window.previousButton()->text(), "Cancel");
    EXPECT_EQ(window.nextButton()->text(), "Uninstall");

    running = QStringList{prefix + "/bin/lumivane"};
    click(window.nextButton());
    EXPECT_EQ(window.state(), UninstallerWindow::State::HostsRunning);
    EXPECT_EQ(window.message(), "Quit lumivane to go on.");
    EXPECT_FALSE(window.nextButton()->isEnabled());
    // Back while it runs, then again: the program quits while the window waits.
    click(window.previousButton());
    EXPECT_EQ(window.state(), UninstallerWindow::State::Confirm);
    click(window.nextButton());
    ASSERT_EQ(window.state(), UninstallerWindow::State::HostsRunning);
    // No click follows: the window has to notice by itself that the program quit, and qWaitFor
    // keeps the event loop turning meanwhile, for up to ten seconds.
    running.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.state() == UninstallerWindow::State::Finished; }, 10000));
    EXPECT_TRUE(window.message().contains("/p/a.png: changed since it was installed"));
    EXPECT_EQ(window.nextButton()->text(), "Close");
    EXPECT_FALSE(window.previousButton()->isEnabled());
    click(window.nextButton());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(UninstallerWindowTest, AMissingLogOrAFailedHelperEndsInTheFailedState)
{
    writeHelper("UninstallerHelperFailure 0\\n");
    UninstallerWindow window(prefix, helper);
    window.setRunningCheck([](const QStringList&) { return QStringList(); });
    window.show();
    click(window.nextButton());
    // Checked without waiting, as the missing record is found during the click itself.
    EXPECT_EQ(window.state(), UninstallerWindow::State::Failed);
    EXPECT_TRUE(window.message().startsWith("The installer log could not be read")) << window.message().toStdString();
    EXPECT_TRUE(window.previousButton()->isEnabled());
    click(window.previousButton());
    EXPECT_EQ(window.state(), UninstallerWindow::State::Confirm);

    writeRecord();
    click(window.nextButton());
    // With the record there the same click gets as far as the helper, whose answer arrives through
    // the event loop; its failure code 0 becomes kNoResult, hence -1278 in the message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.state() == UninstallerWindow::State::Failed; }, 10000));
    EXPECT_EQ(window.message(), "The removal failed (code -1278).");
}

} // namespace
