/*
 * Runs DNG conversions from start to end against a shell script that stands in for the converter,
 * and checks what the user is told and which files are scanned. The fixture wires a manager to
 * that script, to a notification manager on a hidden main window, and to two handlers that record
 * scanned paths and locked folders. Conversions finish asynchronously, so a test starts one with
 * convert, picks up its notice at once, and then waits for the operationEnded signal before it
 * checks results. The last test builds its own manager around a converter with no path set.
 */
#include "DNGConversionManager.h"
#include "DNGConverter.h"
#include "MediaLock.h"
#include "NotificationManager.h"
#include "NotificationWindows.h"
#include "ProgressNotification.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

// The window pointer is null until SetUp assigns it, which happens before the notification manager
// is built. With no secondary window, notices can only appear under the main one, where lastNotice
// searches.
class OneWindow : public NotificationWindows
{
public:
    QWidget* notificationPrimaryWindow() const override { return window; }
    QWidget* notificationSecondaryWindow() const override { return nullptr; }
    bool showsSecondaryDisplay() const override { return false; }
    QMainWindow* window = nullptr;
};

// A converter of our own: it writes x.DNG beside x.NEF, fails for a name
// with "bad" in it and sleeps for one with "slow" in it.
class DngRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears stored converter settings so that a value left by an earlier run can't influence
        // this one. TearDown repeats it for whatever the test stored.
        QSettings().remove(QStringLiteral("DNGConverter"));
        script = dir.filePath(QStringLiteral("fake-converter.sh"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The loop keeps the argument after -o as the output name and the last argument as the
        // source, so the script relies on the source coming last. The output lands in the source's
        // folder as an empty file. Exit code 3 and the echoed text both reappear in the failure
        // summary that the first test checks.
        f.write("#!/bin/sh\n"
                "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; src=\"$a\"; done\n"
                "case \"$(basename \"$src\")\" in\n"
                "  *bad*) echo 'cannot read this raw file'; exit 3;;\n"
                "  *slow*) sleep 20;;\n"
                "esac\n"
                ": > \"$(dirname \"$src\")/$out\"\n");
        // Closing writes out the buffered script and releases the file before anything tries to
        // execute it.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        window.window = &mainWindow;
        notifications = std::make_unique<NotificationManager>(&window);
        converter = std::make_unique<DNGConverter>();
        converter->setPath(script);
        manager = std::make_unique<DNGConversionManager>(converter.get(), notifications.get());
        manager->setScanHandler([this](const QString& path) { scanned.append(path); });
        // No reconciler runs here: a lock without targets holds at once,
        // and folders named "102C" refuse.
        manager->setFolderLocker([this](const QString& folder, QObject* parent) -> MediaLock* {
            // Recorded before the refusal below, so the list counts requested folders, including
            // those that got no lock.
            locked.append(folder);
            if (folder.contains(QStringLiteral("102C")))
                return nullptr;
            return new MediaLock(QVector<MediaLock::Target>{}, parent);
        });
    }
    void TearDown() override { QSettings().remove(QStringLiteral("DNGConverter")); }

    // Creates an empty file, which is enough because the script looks only at the name. A
    // subfolder is created on demand, which lets a test spread its files over several folders to
    // lock.
    QString raw(const QString& name, const QString& sub = QString())
    {
        const QString folder = sub.isEmpty() ? files.path() : files.path() + QLatin1Char('/') + sub;
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }
    // Takes the last child found as the newest notice, so call it right after the run of interest
    // has started. It returns null when no notice exists yet.
    ProgressNotification* lastNotice() const
    {
        const auto notices = mainWindow.findChildren<ProgressNotification*>();
        return notices.isEmpty() ? nullptr : notices.last();
    }

    QTemporaryDir dir;
    QTemporaryDir files;
    QString script;
    QMainWindow mainWindow;
    OneWindow window;
    // Members are destroyed in reverse order, so the manager goes before the converter and
    // notifications it holds raw pointers to, and those go before the windows. Keep this order
    // when adding members.
    std::unique_ptr<NotificationManager> notifications;
    std::unique_ptr<DNGConverter> converter;
    std::unique_ptr<DNGConversionManager> manager;
    QStringList scanned;
    QStringList locked;
};

TEST_F(DngRunTest, SummarisesFailuresAndScansWhatWasConverted)
{
    // The summary is compared only when failures is above zero; the clean case checks progress
    // instead.
    struct Case {
        QStringList names;
        int failures;
        const char* summaryStart;
    };
    const Case cases[] = {
        {{"a.NEF", "bad.NEF", "c.NEF", "d.NEF"}, 1, "Successfully converted 3 files, but 1 failed\nFailed files:\nbad.NEF: "},
        {{"bad1.NEF", "bad2.NEF"}, 2, "DNG conversion failed\nFailed files:\nbad1.NEF: "},
        {{"e.NEF"}, 0, ""},
    };
    for (const Case& c : cases) {
        QStringList paths;
        for (const QString& name : c.names)
            paths.append(raw(name));
        // The fixture lives through all three cases, so the list has to be emptied, while the
        // signal spies start fresh in each pass.
        scanned.clear();
        QSignalSpy began(manager.get(), &DNGConversionManager::operationBegan);
        QSignalSpy ended(manager.get(), &DNGConversionManager::operationEnded);
        QSignalSpy done(converter.get(), &DNGConverter::done);
        manager->convert(paths);
        ASSERT_TRUE(manager->isConverting());
        ProgressNotification* notice = lastNotice();
        ASSERT_TRUE(notice);
        ASSERT_TRUE(waitFor([&] { return ended.size() == 1; })) << c.names.join(',').toStdString();
        EXPECT_EQ(began.size(), 1);
        EXPECT_EQ(began[0][0].toString(), QStringLiteral("DNGConversion"));
        // Only converted files reach the scan handler: four names with one failure give 3 paths,
        // and two names that both fail give 0.
        EXPECT_EQ(scanned.size(), paths.size() - c.failures);
        for (const QString& path : scanned)
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        const QString extended = notice->findChild<QTextEdit*>()->toPlainText();
        if (c.failures == 0) {
            EXPECT_DOUBLE_EQ(notice->progress(), 1.0);
        } else {
            EXPECT_TRUE(extended.startsWith(QString::fromLatin1(c.summaryStart))) << extended.toStdString();
            // Each failed file must contribute one line with the script's message and its exit
            // code, so the number of matches equals the number of failures.
            EXPECT_EQ(extended.count(QStringLiteral(".NEF: Error from DNG Converter: cannot read this raw file (3)")),
                      c.failures)
                << extended.toStdString();
            EXPECT_FALSE(extended.contains(QStringLiteral("catalog scanner")));
        }
        EXPECT_FALSE(manager->isConverting());
    }
}

TEST_F(DngRunTest, RequestsDuringARunWaitAndEveryFolderIsLocked)
{
    const QString first = raw(QStringLiteral("slow.NEF"), QStringLiteral("100A"));
    const QString second = raw(QStringLiteral("b.NEF"), QStringLiteral("101B"));
    const QString later = raw(QStringLiteral("c.NEF"), QStringLiteral("102C"));
    QSignalSpy ended(manager.get(), &DNGConversionManager::operationEnded);
    manager->convert({first, second});
    // Both folders are requested within the convert call itself, before any event loop has run.
    EXPECT_EQ(locked.size(), 2) << "the folders of both files";
    manager->convert({later});
    // The second request neither joins the running conversion nor gets dropped; it waits as a run
    // of its own.
    EXPECT_EQ(manager->queuedRunCount(), 1);
    // Cancelling the slow run ends it; the queued one runs after it.
    ProgressNotification* notice = lastNotice();
    ASSERT_TRUE(notice);
    // The script would sleep for 20 seconds on this file, so the cancel is what lets both runs end
    // within the wait below.
    notice->cancelClicked();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 2; }, 20000));
    // The pointer still refers to the first run's notice, which must outlive its run; the queued
    // run has a separate one.
    EXPECT_EQ(notice->findChild<QLabel*>()->text(), QStringLiteral("DNG conversion cancelled"));
    // The folder's lock was refused, yet the file is converted: a missing lock is reported but
    // does not stop the run.
    EXPECT_TRUE(QFile::exists(files.path() + QStringLiteral("/102C/c.DNG")));
    // Two folders from the first run plus the refused one from the queued run.
    EXPECT_EQ(locked.size(), 3);
    // No lock could be taken: the notice says so.
    const QString text = lastNotice()->findChild<QTextEdit*>()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("102C"))) << text.toStdString();
}

TEST_F(DngRunTest, WithoutAConverterItOnlyAsks)
{
    DNGConverter missing;
    QSettings().remove(QStringLiteral("DNGConverter"));
    DNGConversionManager idle(&missing, notifications.get());
    int asked = 0;
    int configured = 0;
    // Answers yes to the first question and no to the second, so two requests lead to two prompts
    // but only one call of the configure handler.
    idle.setMissingConverterPrompt([&] { return ++asked == 1; });
    idle.setConfigureHandler([&] { ++configured; });
    QSignalSpy began(&idle, &DNGConversionManager::operationBegan);
    // An empty request must return before the converter is even looked for, so this check holds
    // whether or not one is installed.
    idle.convert({});
    EXPECT_EQ(asked, 0);
    // With a real converter present, the calls below would start conversions instead of asking.
    if (missing.installationFound())
        GTEST_SKIP() << "a converter is configured on this machine";
    idle.convert({raw(QStringLiteral("a.NEF"))});
    idle.convert({raw(QStringLiteral("a.NEF"))});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(configured, 1);
    // Even after the user agrees to configure, the request that prompted the question does not
    // start a run.
    EXPECT_EQ(began.size(), 0);
    EXPECT_FALSE(idle.isConverting());
}

} // namespace
