// The window in an external editor's and a plug-in host's launch: no
// catalog services, no imports or cards, Escape and the last used edit of a
// plug-in run.
#include "FilterWindow.h"

#include "BFDebugUtil.h"

#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "SettingsManager.h"
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "LaunchModeHost.h"
#include "TestGraphicsApplication.h"
#include "TestItems.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");

TEST(FilterWindowLaunchModes, APluginLaunchHasNoCatalogServicesImportsOrCards)
{
    LaunchModeHost host(IHostAdapter::PluginServer);
    FilterWindow window(nullptr, nullptr);
    window.Init();
    EXPECT_FALSE(window.isStandaloneLaunch());
    EXPECT_TRUE(window.fileManager());
    EXPECT_TRUE(window.diskArrivalHelper());
    EXPECT_FALSE(window.sidecarUpdater());
    EXPECT_FALSE(window.scanningStatus());
    window.Init2();
    EXPECT_FALSE(window.passedOverSteps().contains(QStringLiteral("Metadatapanel.setModel")));

    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("card/DCIM/100CANON"))));
    QFile command(root.filePath(QStringLiteral("run.lumivaneCommand")));
    ASSERT_TRUE(command.open(QIODevice::WriteOnly));
    command.close();
    EXPECT_FALSE(window.importFiles({ root.path() }));
    EXPECT_FALSE(window.importFiles({ command.fileName() }));
    int offers = 0;
    window.setRemovableTest([](const QString&) { return true; });
    window.setCardOffer([&](const QStringList&) { ++offers; });
    window.OnDiskArrival({ QFileInfo(root.filePath(QStringLiteral("card"))) });
    EXPECT_EQ(offers, 0);
}

// Files handed over from outside (the command line, the system) wait for
// their batch only in the catalog program; other launches pass them by.
TEST(FilterWindowLaunchModes, HandedOverFilesWaitForABatchOnlyInTheCatalogProgram)
{
    const struct
    {
        int mode;
        bool batched;
    } cases[] = {
        { IHostAdapter::Standalone, true },
        { IHostAdapter::ExternalEditor, false },
        { IHostAdapter::PluginServer, false },
    };
    for (const auto& c : cases) {
        LaunchModeHost host(c.mode);
        FilterWindow window(nullptr, nullptr);
        auto* timer = window.findChild<QTimer*>(QStringLiteral("batchImportTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 200);
        window.batchImportFiles({ QStringLiteral("/nowhere/1.jpg"), QStringLiteral("/nowhere/2.jpg") });
        window.batchImportFile(QStringLiteral("/nowhere/3.jpg"));
        EXPECT_EQ(timer->isActive(), c.batched) << c.mode;
        timer->stop();
    }
}

// Files handed over once the close has begun (its one cancel, told by
// closeStarted) start no import, which nothing would cancel; they are kept,
// and a close the user takes back takes them.
TEST(FilterWindowLaunchModes, FilesHandedOverDuringTheCloseWaitForItsEnd)
{
    LaunchModeHost host(IHostAdapter::Standalone);
    FilterWindow window(nullptr, nullptr);
    QSignalSpy closeStarted(&window, &FilterWindow::closeStarted);
    auto* timer = window.findChild<QTimer*>(QStringLiteral("batchImportTimer"));
    ASSERT_NE(timer, nullptr);
    window.cancelAllProcessingNoWait();
    window.cancelAllProcessingNoWait();
    EXPECT_EQ(closeStarted.count(), 1);
    window.batchImportFiles({ QStringLiteral("/nowhere/1.jpg") });
    timer->setInterval(0);
    for (int i = 0; i < 100 && timer->isActive(); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(timer->isActive());
    EXPECT_FALSE(window.importFiles({ QStringLiteral("/nowhere/2.jpg") }));
    window.resumeProcessing();
    EXPECT_TRUE(timer->isActive()) << "the files kept during the close";
    timer->stop();
}

// Files handed over while the close is under way and never taken (the close
// goes through) are named in the log, not dropped without a word.
TEST(FilterWindowLaunchModes, FilesHeldThroughACloseThatGoesThroughAreLoggedByName)
{
    const QString logPath = QString::fromStdString(ConsoleLogFilePath());
    ASSERT_FALSE(logPath.isEmpty());
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::Append));
    const qint64 before = log.size();
    log.close();
    DebugUtil::instance().FollowHomeConsoleLog();
    ASSERT_TRUE(DebugUtil::instance().HasConsoleLogFile());

    LaunchModeHost host(IHostAdapter::Standalone);
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.cancelAllProcessingNoWait();
    window.batchImportFiles({ QStringLiteral("/nowhere/held-1.jpg"), QStringLiteral("/nowhere/held-2.jpg") });
    window.reject();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));

    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(before);
    const QString written = QString::fromUtf8(log.readAll());
    for (const char* file : { "/nowhere/held-1.jpg", "/nowhere/held-2.jpg" })
        EXPECT_TRUE(written.contains(QStringLiteral("%1 not opened: the program was quitting").arg(file)))
            << file << "\n" << written.toStdString();
}

// A close that waits on background work arms the slow-exit notice for ten
// seconds, except in a plug-in run; resumed work disarms it, and its end
// tells the application.
TEST(FilterWindowLaunchModes, ASlowExitIsNoticedExceptInAPluginRun)
{
    const struct { int mode; bool armed; } cases[] = {
        { IHostAdapter::Standalone, true },
        { IHostAdapter::ExternalEditor, true },
        { IHostAdapter::PluginServer, false },
    };
    auto* app = qobject_cast<TestGraphicsApplication*>(BaseGraphicsApplication::app());
    ASSERT_NE(app, nullptr);
    for (const auto& c : cases) {
        LaunchModeHost host(c.mode);
        FilterWindow window(nullptr, nullptr);
        bool busy = true;
        window.setBackgroundWork({ { [] {}, [&busy] { return busy; }, {}, QStringLiteral("held") } });
        auto* timer = window.findChild<QTimer*>(QStringLiteral("exitDelayTimer"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 10000);
        window.cancelAllProcessingNoWait();
        EXPECT_EQ(timer->isActive(), c.armed) << c.mode;
        window.resumeProcessing();
        EXPECT_FALSE(timer->isActive()) << c.mode;
        if (!c.armed)
            continue;
        const int before = app->exitDelays();
        window.cancelAllProcessingNoWait();
        // Its end, without the ten seconds' wait.
        timer->start(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return app->exitDelays() == before + 1; }, 30000)) << c.mode;
        busy = false;
        window.resumeProcessing();
    }
}

// The first Escape of a plug-in run fits the image, the second leaves the
// window without an image.
TEST(FilterWindowLaunchModes, InAPluginRunEscapeFitsAndThenCancels)
{
    LaunchModeHost host(IHostAdapter::PluginServer);
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    window.ZoomStepped(2.0);
    ASSERT_FALSE(window.fitAction()->isChecked());
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.backOut();
    EXPECT_TRUE(window.fitAction()->isChecked());
    EXPECT_EQ(closed.count(), 0);
    window.backOut();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
    EXPECT_TRUE(window.wasRejected());
}

// Without stored parameters from its host a plug-in run starts from the
// last used edit (exposure 0.5), written into the host's image.
TEST(FilterWindowLaunchModes, APluginRunStartsFromTheLastUsedEdit)
{
    registerEditParameters();
    LaunchModeHost host(IHostAdapter::PluginServer);
    MediaParams last;
    last.setValue(Exposure, QVariant(0.5));
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(FilterWindow::lastUsedKey(), QString::fromUtf8(last.toJson(QString(), false)));
    SimpleMediaItemsModel model;
    auto item = makeItem(QStringLiteral("/host/"), QStringLiteral("layer.tif"));
    item->setFilled(true);
    model.appendMediaItem(item);
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model);
    window.RestoreSettings();
    EXPECT_EQ(window.currentParams().value(Exposure), QVariant(0.5));
    EXPECT_EQ(item->params().value(Exposure), QVariant(0.5));
    settings.remove(FilterWindow::lastUsedKey());
}

// The edit of a run ended with OK is in the file as soon as the window has
// stored it, even inside a quit's batch that may never end.
TEST(FilterWindowLaunchModes, TheLastUsedEditReachesItsFileInsideAQuitsBatch)
{
    LaunchModeHost host(IHostAdapter::PluginServer);
    const QString key = QStringLiteral("FilterDialog/") + FilterWindow::lastUsedKey();
    SharedSettings().remove(key);
    FilterWindow window(nullptr, nullptr);
    SettingsWriteBatch batch;
    window.SaveSettings(true);
    EXPECT_TRUE(QSettings(SharedSettings::filePath(), QSettings::IniFormat).contains(key));
    SharedSettings().remove(key);
}

// A plug-in run ended with OK leaves its edit among the Recently Used
// presets, named after the preset it was based on; a cancelled run leaves
// none.
TEST(FilterWindowLaunchModes, AnEditEndedWithOkJoinsTheRecentlyUsedPresets)
{
    registerEditParameters();
    LaunchModeHost host(IHostAdapter::PluginServer);
    QTemporaryDir folders;
    const QString factory = folders.filePath(QStringLiteral("factory"));
    const QString user = folders.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(factory) && QDir().mkpath(user));
    SettingsManager library(factory, user);
    SettingsManager::setInstance(&library);
    // The run starts from an edit based on the preset "Warm".
    MediaParams warm;
    warm.setSettingInfo(QStringLiteral("Warm"), QStringLiteral("Portraits"), QString());
    SharedSettings().setValue(QStringLiteral("FilterDialog/") + FilterWindow::lastUsedKey(),
                              QString::fromUtf8(warm.toJson(QString(), false)));
    const QDir recent(user + QStringLiteral("/Recently Used"));
    for (const bool ok : { false, true }) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SimpleMediaItemsModel model;
        auto item = makeItem(QStringLiteral("/host/"), QStringLiteral("layer.tif"));
        item->setFilled(true);
        model.appendMediaItem(item);
        FilterWindow window(nullptr, nullptr);
        window.setBackgroundWork({});
        window.setMediaItemsModel(&model);
        window.RestoreSettings();
        ASSERT_EQ(window.currentParams().value(EditKey::SettingName).toString(), QStringLiteral("Warm"));
        window.show();
        QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
        if (ok)
            window.OnOk();
        else
            window.reject();
        EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
        EXPECT_EQ(recent.entryList({ QStringLiteral("*.r1o") }, QDir::Files).size(), ok ? 1 : 0);
    }
    EXPECT_FALSE(library.findSettingKey(QStringLiteral("Recently Used"), QStringLiteral("Warm"), false).isEmpty());
    // The program's filter names no creative modes: the mode is stored empty.
    const QSettings file(SharedSettings::filePath(), QSettings::IniFormat);
    EXPECT_TRUE(file.contains(QStringLiteral("FilterDialog/Last Mode")));
    EXPECT_EQ(file.value(QStringLiteral("FilterDialog/Last Mode")).toString(), QString());
    SettingsManager::setInstance(nullptr);
    SharedSettings().remove(QStringLiteral("FilterDialog/") + FilterWindow::lastUsedKey());
}

// An external editor's export keeps the window open for more.
TEST(FilterWindowLaunchModes, AnExternalEditorsExportKeepsTheWindowOpen)
{
    LaunchModeHost host(IHostAdapter::ExternalEditor);
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.onExport();
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

// A plug-in run's OK (and its export) ends the run with the image.
TEST(FilterWindowLaunchModes, APluginRunsExportEndsItWithOk)
{
    LaunchModeHost host(IHostAdapter::PluginServer);
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.onExport();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
    EXPECT_FALSE(window.wasRejected());
}

} // namespace
