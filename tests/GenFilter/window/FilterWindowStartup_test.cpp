// The window's start-up in a standalone launch (the test application has no
// host), the settings it starts with, and the cards that arrive while it
// runs.
#include "FilterWindow.h"
#include <QAbstractButton>
#include <QCheckBox>
#include "LvMessageBox.h"
#include "PastePreviousManager.h"

#include "BackgroundComputation.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfileFiles.h"
#include "CameraProfileManager.h"
#include "DiskArrivalHelper.h"
#include "DiskCache.h"
#include "EditWindowOverModel.h"
#include "Exporter.h"
#include "EditParameterTable.h"
#include "FileManager.h"
#include "HeldBackgroundPool.h"
#include "HeldFileOperation.h"
#include "IntSliderControl.h"
#include "ClickableLabel.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemInspector.h"
#include "MediaItemPropertyID.h"
#include "MediaCompressor.h"
#include "MediaItemsPool.h"
#include "NoticeTexts.h"
#include "ParameterRegistry.h"
#include "RecordingRenderServer.h"
#include "SharedSettings.h"
#include "SidecarUpdater.h"
#include "SidecarWriter.h"
#include "SimpleMediaItemsModel.h"
#include "TestGraphicsApplication.h"
#include "TestFiles.h"
#include "TestItems.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QDir>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FirstRenderWarmUp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

constexpr int Exposure = fourCharCode("CFex");

// A flat model that takes an items watcher, as the standalone browser's does.
class WatchedMediaItemsModel : public SimpleMediaItemsModel
{
public:
    bool acceptsItemsWatcher(QObject*) const override { return true; }
};

MediaParams editOf(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item)->params();
}

TEST(FilterWindowStartup, InitMakesTheStandaloneServicesAndNamesEveryStepItPassesOver)
{
    FilterWindow window(nullptr, nullptr);
    window.Init();
    EXPECT_TRUE(window.isInitialised());
    EXPECT_TRUE(window.fileManager());
    EXPECT_TRUE(window.diskArrivalHelper());
    EXPECT_TRUE(window.sidecarUpdater());
    EXPECT_TRUE(window.scanningStatus());
    EXPECT_TRUE(window.isStandaloneLaunch());
    EXPECT_TRUE(window.findChild<PastePreviousManager*>());
    EXPECT_EQ(window.passedOverSteps(), QStringList({ QStringLiteral("MediaItemInspector") }));
    // Init2 comes from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.passedOverSteps().size() > 1; }, 2000));
    EXPECT_EQ(window.passedOverSteps().mid(1),
              QStringList({ QStringLiteral("MainWidget models"), QStringLiteral("Metadatapanel.setModel"),
                            QStringLiteral("deployPanels"), QStringLiteral("SecondaryWindow") }));
}

// The window starts while the camera profiles load: Init neither waits for
// them nor runs their load, and holds no thread meanwhile. Once they have
// loaded their change check has run, the item inspector carries their
// checksums, and an item the pool loaded meanwhile is inspected then.
TEST(FilterWindowStartup, TheWindowStartsWhileTheCameraProfilesLoadAndChecksThemOnceLoaded)
{
    using namespace CameraProfileFiles;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A factory database, so that the profiles' checksums are not empty.
    const QString sources = folder.filePath(QStringLiteral("sources"));
    ASSERT_TRUE(CameraProfileFiles::writeFile(sources + QStringLiteral("/k3.cameraProfile"),
                          profileXml({ { "Pentax", "K-3" } }, QStringLiteral("Pentax K-3"), QStringLiteral("Standard"))));
    ASSERT_TRUE(CameraProfileFiles::writeFile(sources + QStringLiteral("/DCP/k3.dcp"),
                          dcpBytes(QStringLiteral("Pentax K-3"), QStringLiteral("Standard"))));
    {
        CameraProfileManager builder(QStringLiteral("startup-builder"));
        builder.initialize(folder.path());
        ASSERT_EQ(builder.rebuildFactoryDatabase(sources, sources), 0);
    }
    CameraProfileManager profiles(QStringLiteral("startup-test"));
    const QString checksumKey = profiles.objectName() + QStringLiteral("/checksum");
    QSettings().remove(profiles.objectName());
    auto* app = static_cast<TestGraphicsApplication*>(BaseGraphicsApplication::app());
    ASSERT_TRUE(app);
    app->setCameraProfileManager(&profiles);
    const auto restore = qScopeGuard([app] { app->setCameraProfileManager(nullptr); });
    WatchedMediaItemsModel model;
    Undoer undoer;
    FilterWindow window(nullptr, nullptr);
    attachWindow(window, model, undoer);
    auto stale = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 0, 1, QSize(10, 10));
    stale->setProperty(MPR_FileValidity, MediaItemInspector::kNoCameraProfile);
    stale->setProperty(MPR_CameraProfileVersion, QStringLiteral("an older set"));
    MediaItemInspector* inspector = nullptr;
    {
        HeldBackgroundPool held;
        profiles.initialize(folder.path());
        window.Init();
        EXPECT_TRUE(window.isInitialised());
        inspector = qobject_cast<MediaItemInspector*>(model.pool()->inspector());
        ASSERT_NE(inspector, nullptr);
        EXPECT_FALSE(inspector->hasSignature());
        inspector->inspect({ stale });
        QCoreApplication::processEvents();
        EXPECT_EQ(stale->property(MPR_FileValidity).toInt(), MediaItemInspector::kNoCameraProfile);
        EXPECT_FALSE(profiles.isLoaded()) << "the window ran the load";
        // The media cache's first-render warm-up takes a pooled thread for a
        // moment; beyond it the start holds none. The warm-up says it ended
        // just before its runnable returns, so its thread is given a moment.
        FirstRenderWarmUp::waitForEnd(30000);
        EXPECT_TRUE(QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 2000))
            << "the start holds a thread";
        EXPECT_FALSE(QSettings().contains(checksumKey)) << "the profiles were checked before they loaded";

        held.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->hasSignature() && QSettings().contains(checksumKey); },
                                    10000));
        EXPECT_FALSE(held.releasedByWatchdog());
    }
    EXPECT_FALSE(window.passedOverSteps().contains(QStringLiteral("MediaItemInspector")));
    const QString checksums = profiles.profileChecksums();
    EXPECT_EQ(inspector->signature(), checksums);
    ASSERT_FALSE(checksums.isEmpty());
    EXPECT_EQ(stale->property(MPR_CameraProfileVersion).toString(), checksums);
    EXPECT_EQ(stale->property(MPR_FileValidity).toInt(), MediaItemInspector::kNewRecord);

    // The lite model of a host's run takes no inspector.
    SimpleMediaItemsModel lite;
    Undoer liteUndoer;
    FilterWindow hosted(nullptr, nullptr);
    attachWindow(hosted, lite, liteUndoer);
    hosted.Init();
    EXPECT_EQ(lite.pool()->inspector(), nullptr);
    EXPECT_FALSE(hosted.passedOverSteps().contains(QStringLiteral("MediaItemInspector")));
    QSettings().remove(profiles.objectName());
}

// Rasters an earlier run left in the disk cache were made with the profiles
// of that run. A start after the camera profiles changed serves none of
// them, neither while the check runs nor after it, which clears the cache;
// a start without a change serves them once the check has answered.
TEST(FilterWindowStartup, AStartAfterAProfileChangeServesNoRasterCachedBeforeIt)
{
    using namespace CameraProfileFiles;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sources = folder.filePath(QStringLiteral("sources"));
    auto buildFactory = [&](const QString& model) {
        const QString name = QStringLiteral("Pentax ") + model;
        return CameraProfileFiles::writeFile(sources + QStringLiteral("/p.cameraProfile"),
                         profileXml({ { "Pentax", model } }, name, QStringLiteral("Standard")))
               && CameraProfileFiles::writeFile(sources + QStringLiteral("/DCP/p.dcp"),
                                                dcpBytes(name, QStringLiteral("Standard")))
               && [&] {
                      CameraProfileManager builder(QStringLiteral("cache-hold-builder"));
                      builder.initialize(folder.path());
                      return builder.rebuildFactoryDatabase(sources, sources) == 0;
                  }();
    };
    DiskCache* disk = DiskCache::instance();
    ASSERT_TRUE(disk->isWorking());
    const QString key = QStringLiteral("Preview");
    // Written as the run before would have left it: a file, unknown to this
    // process's status table.
    auto leftByEarlierRun = [&](const QUuid& id) {
        auto raster = std::make_shared<BFImageBuffer>(PixelOrganization(), IntRect(0, 0, 40, 30), 2, true);
        raster->maxValue = 32768;
        auto compressor = std::make_shared<MediaCompressor>();
        return compressor->compress(raster) && compressor->writeToDisk(disk->cacheFilePath(id, key)).Succeeded();
    };
    auto served = [&](const QUuid& id) {
        BFImageBufferPtr image;
        return disk->loadImage(id, key, false, image) != nullptr && image && image->Width() == 40;
    };
    auto* app = static_cast<TestGraphicsApplication*>(BaseGraphicsApplication::app());
    ASSERT_TRUE(app);
    const auto restore = qScopeGuard([app] {
        app->setCameraProfileManager(nullptr);
        QSettings().remove(QStringLiteral("cache-hold"));
    });
    // One start of the home; whileChecking runs while the profiles' load is held.
    auto start = [&](const std::function<void()>& whileChecking) {
        CameraProfileManager profiles(QStringLiteral("cache-hold"));
        app->setCameraProfileManager(&profiles);
        SimpleMediaItemsModel model;
        Undoer undoer;
        FilterWindow window(nullptr, nullptr);
        attachWindow(window, model, undoer);
        {
            HeldBackgroundPool held;
            profiles.initialize(folder.path());
            window.Init();
            whileChecking();
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return !DiskCache::readsHeld(); }, 10000)) << "the check never answered";
        app->setCameraProfileManager(nullptr);
    };

    ASSERT_TRUE(buildFactory(QStringLiteral("K-3")));
    start([] {});
    const QUuid before = QUuid::createUuid();
    ASSERT_TRUE(leftByEarlierRun(before));

    ASSERT_TRUE(buildFactory(QStringLiteral("K-1")));
    start([&] {
        EXPECT_FALSE(served(before)) << "read before the changed profiles were checked";
        EXPECT_TRUE(QFile::exists(disk->cacheFilePath(before, key)));
    });
    EXPECT_FALSE(served(before));
    EXPECT_FALSE(QFile::exists(disk->cacheFilePath(before, key))) << "the change did not clear the cache";

    const QUuid unchanged = QUuid::createUuid();
    ASSERT_TRUE(leftByEarlierRun(unchanged));
    start([&] { EXPECT_FALSE(served(unchanged)); });
    EXPECT_TRUE(served(unchanged)) << "the answer \"no change\" did not end the hold";
}

TEST(FilterWindowStartup, BothProfileDatabasesAreAskedWhateverTheFirstSays)
{
    struct Case
    {
        bool cameras;
        bool lenses;
        bool changed;
    } cases[] = { { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true } };
    for (const Case& c : cases) {
        int lensQuestions = 0;
        EXPECT_EQ(FilterWindow::profilesChanged([&] { return c.cameras; },
                                                [&] {
                                                    ++lensQuestions;
                                                    return c.lenses;
                                                }),
                  c.changed);
        EXPECT_EQ(lensQuestions, 1) << c.cameras;
    }
    // A missing manager counts as no change.
    EXPECT_FALSE(FilterWindow::profilesChanged({}, {}));
    EXPECT_TRUE(FilterWindow::profilesChanged({}, [] { return true; }));
}

// The test text "3" asks for three entries: the run count and two timings.
TEST(FilterWindowStartup, TheTimingTestRestartsUntilItHasItsRunsAndThenReportsTheirAverage)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app);
    QStringList reports;
    {
        app->setInit2TestRecord(QStringLiteral("3"));
        FilterWindow window(nullptr, nullptr);
        window.setInformationShower([&](const QString&, const QString& text) { reports << text; });
        window.Init2();
        const QStringList record = app->init2TestRecord().split(QLatin1Char(','));
        ASSERT_EQ(record.size(), 2);
        EXPECT_EQ(record.first(), QStringLiteral("3"));
        EXPECT_TRUE(app->isRestartRequested());
        EXPECT_TRUE(reports.isEmpty());
    }
    // The second run: timings 40 and (now) t; reported as their integer mean.
    app->setInit2TestRecord(QStringLiteral("3,40"));
    FilterWindow second(nullptr, nullptr);
    second.setInformationShower([&](const QString&, const QString& text) { reports << text; });
    second.Init2();
    ASSERT_EQ(reports.size(), 1);
    const QStringList runs = reports.first().section(QStringLiteral("Runs: "), 1).split(QStringLiteral(", "));
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.mid(0, 2), QStringList({ QStringLiteral("3"), QStringLiteral("40") }));
    const qint64 t = runs.at(2).toLongLong();
    // Only positive timings count (the start-up clock may not run here).
    EXPECT_TRUE(reports.first().startsWith(QStringLiteral("Init2Test\nAverage: %1\n\n").arg(t > 0 ? (40 + t) / 2 : 40)))
        << reports.first().toStdString();

    // A count beyond any real request reports at once; text that names no
    // positive timing reports nothing.
    reports.clear();
    app->setInit2TestRecord(QStringLiteral("100000,25"));
    second.Init2();
    ASSERT_EQ(reports.size(), 1);
    app->setInit2TestRecord(QStringLiteral("x,-4,y"));
    second.Init2();
    EXPECT_EQ(reports.size(), 1 + (t > 0 ? 1 : 0));
    app->setInit2TestRecord(QString());
}

TEST(FilterWindowStartup, AnEjectSaysWhetherTheSourceWent)
{
    FilterWindow window(nullptr, nullptr);
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    window.onSourceEjectFinished(true, QStringLiteral("EOS_DIGITAL"));
    EXPECT_EQ(shownNoticeTexts(notices), QStringList(QStringLiteral("Source ejected")));
    // A new notice under the same identifier replaces the open one.
    window.onSourceEjectFinished(false, QStringLiteral("EOS_DIGITAL"));
    EXPECT_EQ(shownNoticeTexts(notices), QStringList(QStringLiteral("Could not eject EOS_DIGITAL")));
    notices.closeAll();
}

// A volume with DCIM/100CANON and DCIM/101NIKON (DCF names: three digits and
// five characters) and one without camera folders.
TEST(FilterWindowCards, CameraFoldersOfAMountedCardAreOfferedWhileTheWindowWorks)
{
    QTemporaryDir root;
    const QString card = root.path() + QStringLiteral("/card");
    const QString stick = root.path() + QStringLiteral("/stick");
    for (const QString& folder : { card + "/DCIM/100CANON", card + "/DCIM/101NIKON", card + "/DCIM/misc",
                                   stick + "/Documents" })
        ASSERT_TRUE(QDir().mkpath(folder));
    FilterWindow window(nullptr, nullptr);
    window.Init();
    window.setBackgroundWork({});
    window.setRemovableTest([](const QString&) { return true; });
    QList<QStringList> offers;
    window.setCardOffer([&](const QStringList& folders) { offers << folders; });

    // The helper's signal reaches the window queued.
    emit window.diskArrivalHelper()->DrivesAdded({ QFileInfo(stick), QFileInfo(card) });
    EXPECT_TRUE(offers.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offers.isEmpty(); }, 2000));
    ASSERT_EQ(offers.size(), 1);
    QStringList found = offers.first();
    found.sort();
    const QString canonical = QDir(card).canonicalPath();
    EXPECT_EQ(found, QStringList({ canonical + "/DCIM/100CANON", canonical + "/DCIM/101NIKON" }));

    // Nothing with camera folders, copying from cards turned off, or a close
    // under way: no offer.
    window.OnDiskArrival({ QFileInfo(stick) });
    SharedSettings().setValue(QStringLiteral("FilterDialog/DisableIngest"), true);
    window.OnDiskArrival({ QFileInfo(card) });
    SharedSettings().remove(QStringLiteral("FilterDialog/DisableIngest"));
    window.cancelAllProcessingNoWait();
    window.OnDiskArrival({ QFileInfo(card) });
    EXPECT_EQ(offers.size(), 1);
    // "Continue Working" takes cards again.
    window.resumeProcessing();
    window.OnDiskArrival({ QFileInfo(card) });
    EXPECT_EQ(offers.size(), 2);
}

class FilterWindowLastSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.remove(QStringLiteral("AutoApplyPrevious"));
        MediaParams last;
        last.setValue(Exposure, QVariant(0.5));
        lastText_ = QString::fromUtf8(last.toJson(QString(), false));
        settings.setValue(FilterWindow::lastUsedKey(), lastText_);
    }
    void TearDown() override
    {
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.remove(FilterWindow::lastUsedKey());
        settings.remove(QStringLiteral("AutoApplyPrevious"));
        // A saved run also keeps its selection for the next start: a later
        // window of this program would restore it over its own.
        QSettings().remove(QStringLiteral("MediaItemsSelectionModel"));
    }

    MediaItemPtr append(const char* name)
    {
        auto item = makeItem(QStringLiteral("/last/"), QLatin1String(name));
        item->setFilled(true);
        model_.appendMediaItem(item);
        return item;
    }

    QString lastText_;
    SimpleMediaItemsModel model_;
};

// The last used edit (exposure 0.5) reaches the controls and the first rows
// that arrive; rows after those keep their own edits (the window's later
// edit never reaches them either).
TEST_F(FilterWindowLastSettings, TheLastEditReachesTheRowsThatArriveNextAndOnlyThose)
{
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model_);
    window.LoadLastSettings();
    EXPECT_EQ(window.currentParams().value(Exposure), QVariant(0.5));
    const MediaItemPtr first = append("1.jpg");
    EXPECT_EQ(editOf(first).value(Exposure), QVariant(0.5));
    const MediaItemPtr second = append("2.jpg");
    EXPECT_NE(editOf(second).value(Exposure), QVariant(0.5));
}

// The edit of a run that ended with OK comes back in the next; one that
// was cancelled leaves what was stored.
TEST_F(FilterWindowLastSettings, ARunEndedWithOkStoresItsEditForTheNext)
{
    {
        FilterWindow window(nullptr, nullptr);
        window.setMediaItemsModel(&model_);
        const MediaItemPtr item = append("1.jpg");
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        MediaParams edit;
        edit.setValue(Exposure, QVariant(-0.75));
        window.applyParamsToIndexes({ model_.index(0, 0) }, edit, MediaItemsModel::ReplaceParamsRole);
        ASSERT_EQ(window.currentParams().value(Exposure), QVariant(-0.75));
        window.SaveSettings(false);
        FilterWindow unchanged(nullptr, nullptr);
        unchanged.LoadLastSettings();
        EXPECT_EQ(unchanged.currentParams().value(Exposure), QVariant(0.5));
        window.SaveSettings(true);
    }
    FilterWindow next(nullptr, nullptr);
    next.LoadLastSettings();
    EXPECT_EQ(next.currentParams().value(Exposure), QVariant(-0.75));
}

TEST_F(FilterWindowLastSettings, WithoutAutoApplyNothingIsLoadedButArrivingRowsTakeTheCurrentEdit)
{
    SharedSettings().setValue(QStringLiteral("FilterDialog/AutoApplyPrevious"), false);
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model_);
    window.LoadLastSettings();
    EXPECT_NE(window.currentParams().value(Exposure), QVariant(0.5));
    const MediaItemPtr first = append("1.jpg");
    EXPECT_EQ(editOf(first).layerCount(), window.currentParams().layerCount());
    EXPECT_NE(editOf(first).value(Exposure), QVariant(0.5));
}

TEST_F(FilterWindowLastSettings, AnUnreadableTextLeavesTheEditAndIsLogged)
{
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(FilterWindow::lastUsedKey(), QStringLiteral("{ not an edit"));
    FilterWindow window(nullptr, nullptr);
    window.LoadLastSettings();
    EXPECT_NE(window.currentParams().value(Exposure), QVariant(0.5));
}

// A reset in the catalog program takes the selection's damaged sidecars out
// into the backup folder, which it makes; two "IMG.jpg.xmp" of different
// folders get names of their own there. A sidecar that is fine stays.
TEST(FilterWindowReset, DamagedSidecarsOfTheSelectionGoToTheBackupFolder)
{
    registerEditParameters();
    QTemporaryDir dir;
    const QString a = dir.path() + "/A/";
    const QString b = dir.path() + "/B/";
    const QString backup = dir.path() + "/backups/damaged";
    for (const QString& folder : { a, b }) {
        writeFile(folder + "IMG.jpg");
        writeFile(folder + "IMG.jpg.xmp", "broken " + folder.toUtf8());
    }
    writeFile(a + "OK.jpg");
    writeFile(a + "OK.jpg.xmp", "fine");
    SharedSettings().setValue(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath"), backup);

    SimpleMediaItemsModel model;
    for (const auto& entry : { std::make_pair(a, "IMG.jpg"), std::make_pair(b, "IMG.jpg"), std::make_pair(a, "OK.jpg") }) {
        auto item = makeItem(entry.first, QLatin1String(entry.second));
        item->setFilled(true);
        if (QLatin1String(entry.second) == QLatin1String("IMG.jpg"))
            item->mediaFile().setSidecarValidity(2);
        model.appendMediaItem(item);
    }
    FilterWindow window(nullptr, nullptr);
    window.Init();
    window.setMediaItemsModel(&model);
    model.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(2, 0)), QItemSelectionModel::Select);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::Current);
    window.onReset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(backup).entryList(QDir::Files).size() == 2; }, 5000));
    EXPECT_EQ(QDir(backup).entryList(QDir::Files, QDir::Name),
              QStringList({ QStringLiteral("IMG.jpg.xmp (1).bck"), QStringLiteral("IMG.jpg.xmp.bck") }));
    QStringList contents = { QString::fromUtf8(readFile(backup + "/IMG.jpg.xmp.bck")),
                             QString::fromUtf8(readFile(backup + "/IMG.jpg.xmp (1).bck")) };
    contents.sort();
    EXPECT_EQ(contents, QStringList({ "broken " + a, "broken " + b }));
    EXPECT_FALSE(QFileInfo::exists(a + "IMG.jpg.xmp"));
    EXPECT_FALSE(QFileInfo::exists(b + "IMG.jpg.xmp"));
    EXPECT_EQ(readFile(a + "OK.jpg.xmp"), QByteArray("fine"));
    EXPECT_TRUE(QFileInfo::exists(a + "IMG.jpg"));
    SharedSettings().remove(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath"));
}

TEST(FilterWindowReset, TheBackupFolderDefaultsToTheDesktopOrWithoutOneTheUsersData)
{
    SharedSettings().remove(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(desktop.startsWith(QDir::homePath())) << desktop.toStdString();
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(FilterWindow::corruptedSidecarBackupFolder(), QDir::cleanPath(desktop));
    ASSERT_TRUE(QDir().rmdir(desktop));
    const QString folder = FilterWindow::corruptedSidecarBackupFolder();
    EXPECT_TRUE(folder.startsWith(BaseGraphicsApplication::userProductFolder())) << folder.toStdString();
    SharedSettings().setValue(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath"), QStringLiteral("/tmp/x/../y"));
    EXPECT_EQ(FilterWindow::corruptedSidecarBackupFolder(), QStringLiteral("/tmp/y"));
    SharedSettings().remove(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath"));
}

// The writer's thread is held up for 1.5 s: a flush before a file change
// gives up after its bound (100 ms) and says so; once the writer is free the
// flush completes, and on the writer's own thread it never waits.
TEST(FilterWindowSidecars, AFlushBeforeAFileChangeWaitsABoundedTime)
{
    FilterWindow window(nullptr, nullptr);
    window.Init();
    ASSERT_TRUE(window.sidecarUpdater());
    SidecarWriter* writer = window.sidecarUpdater()->writer();
    const MediaList items { makeItem(QStringLiteral("/flush/"), QStringLiteral("1.jpg")) };
    EXPECT_TRUE(window.flushSidecarsAndWait(items, 2000));

    QMetaObject::invokeMethod(writer, [] { QThread::msleep(1500); }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(window.flushSidecarsAndWait(items, 100));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(window.flushSidecarsAndWait(items, 5000));

    std::atomic<int> onWriterThread { -1 };
    QMetaObject::invokeMethod(
        writer, [&] { onWriterThread = window.flushSidecarsAndWait(items, 100000) ? 1 : 0; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onWriterThread >= 0; }, 5000));
    EXPECT_EQ(onWriterThread, 1);
}

TEST(FilterWindowServices, TheOutOfMemoryMessageComesOnceARun)
{
    FilterWindow window(nullptr, nullptr);
    QStringList shown;
    window.setWarningShower([&](const QString& title, const QString&) { shown << title; });
    window.showOutOfMemoryMessage();
    window.showOutOfMemoryMessage();
    EXPECT_EQ(shown, QStringList(QStringLiteral("Out of memory")));
    EXPECT_TRUE(window.outOfMemoryShown());
}

TEST(FilterWindowServices, SliderLabelsOfAGroupShareOneWidthAndNoneIsClipped)
{
    const QStringList texts = { QStringLiteral("Overall Intensity"), QStringLiteral("Blend Base"),
                                QStringLiteral("Hue") };
    const int width = FilterWindow::maxLabelWidth(texts);
    EXPECT_EQ(FilterWindow::maxLabelWidth({ texts.first() }), width);
    EXPECT_GT(width, FilterWindow::maxLabelWidth({ QStringLiteral("Hue") }));
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    QList<IntSliderControl*> sliders;
    for (const QString& text : texts) {
        sliders << new IntSliderControl(0, text, QString(), 0, 100, width);
        column->addWidget(sliders.last());
    }
    holder.resize(400, 200);
    holder.show();
    QCoreApplication::processEvents();
    for (IntSliderControl* slider : sliders) {
        QLabel* label = slider->label();
        EXPECT_EQ(label->width(), sliders.first()->label()->width());
        // The text and the label's own margins fit in the width it is given.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
}

TEST(FilterWindowServices, RestartLaterChangesNothingRestartNowClosesForTheRestart)
{
    auto* app = BaseGraphicsApplication::app();
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    // The request is the process's: an earlier test of this program may
    // have made it already.
    const bool requestedBefore = app->isRestartRequested();
    window.setRestartQuestion([] { return false; });
    window.onRestartRequired();
    EXPECT_EQ(app->isRestartRequested(), requestedBefore);
    EXPECT_TRUE(window.isVisible());
    window.setRestartQuestion([] { return true; });
    window.onRestartRequired();
    EXPECT_TRUE(app->isRestartRequested());
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
}

// Turning Auto Upload in the crash history asks for the restart once: its
// Restart Now restarts without a second question from the window.
TEST(FilterWindowServices, TheCrashHistorysRestartNowRestartsWithoutASecondQuestion)
{
    auto* app = BaseGraphicsApplication::app();
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    int windowAsked = 0;
    window.setRestartQuestion([&windowAsked] { return ++windowAsked, true; });
    QStringList boxes;
    LvMessageBox::setAnswerer([&boxes](LvMessageBox& box) {
        boxes.append(box.windowTitle());
        for (QAbstractButton* button : box.buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Restart Now"))
                button->click();
    });
    window.showCrashHistory();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("CrashHistoryDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* upload = dialog->findChild<QCheckBox*>(QStringLiteral("autoUploadCheckBox"));
    ASSERT_NE(upload, nullptr);
    QTest::mouseClick(upload, Qt::LeftButton, Qt::NoModifier, upload->rect().center());
    LvMessageBox::setAnswerer({});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Restart Required")});
    EXPECT_EQ(windowAsked, 0);
    EXPECT_TRUE(app->isRestartRequested());
    EXPECT_TRUE(closed.count() == 1 || closed.wait(30000));
}

TEST(FilterWindowServices, ATurnToTheLeftInATextFieldMovesItsCursorInstead)
{
    FilterWindow window(nullptr, nullptr);
    window.show();
    QLineEdit field(&window);
    field.setText(QStringLiteral("abc"));
    field.show();
    field.setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    field.setCursorPosition(3);
    window.onRotateSelectedLeft();
    EXPECT_EQ(field.cursorPosition(), 0);
    EXPECT_FALSE(window.passedOverSteps().contains(QStringLiteral("rotate left")));
    // To the right the field does not stop the turn.
    window.onRotateSelectedRight();
    EXPECT_EQ(field.cursorPosition(), 0);
    EXPECT_TRUE(window.passedOverSteps().contains(QStringLiteral("rotate right")));
}

// The window is busy while a background computation runs, whatever the
// close asked.
TEST(FilterWindowServices, ARunningBackgroundComputationKeepsTheWindowBusy)
{
    FilterWindow window(nullptr, nullptr);
    EXPECT_FALSE(window.isProcessing());
    QSemaphore release;
    BackgroundComputation::threadPool()->start([&release] { release.acquire(); });
    ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundComputation::threadPool()->activeThreadCount() > 0; }, 2000));
    window.cancelAllProcessingNoWait();
    EXPECT_TRUE(window.isProcessing());
    release.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isProcessing(); }, 2000));
    window.resumeProcessing();
}

// The catalog program's OK and export hand the selection to the exporter
// and keep the window open.
TEST(FilterWindowServices, TheCatalogProgramsExportKeepsTheWindowOpen)
{
    FilterWindow window(nullptr, nullptr);
    window.setBackgroundWork({});
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    window.onExport();
    window.OnOk();
    QTest::qWait(50);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(window.isVisible());
}

// A close asked for while the user's own work runs: the window stays and
// says why.
void expectTheCloseRefused(FilterWindow& window, NotificationManager& notices, const QSignalSpy& closed)
{
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(shownNoticeTexts(notices),
              QStringList(QStringLiteral("Before quitting, cancel the file operation or allow it to complete.")));
    EXPECT_EQ(closed.count(), 0);
}

// While a file operation runs the window will not close and says why; a
// quit cancels it and waits for its end.
TEST(FilterWindowServices, AClosingWindowLeavesARunningFileOperationToTheUser)
{
    FilterWindow window(nullptr, nullptr);
    window.Init();
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    window.show();
    auto* operation = new HeldFileOperation;
    window.fileManager()->startFileOp(operation);
    ASSERT_TRUE(QTest::qWaitFor([] { return FileManager::hasActiveOperations(); }, 2000));
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    expectTheCloseRefused(window, notices, closed);
    operation->go = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !FileManager::hasActiveOperations(); }, 5000));
    window.setBackgroundWork({});
    window.reject();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
    notices.closeAll();
}

// An export under way keeps the window open the same way, with the same
// words; once it has written its file the window closes.
TEST(FilterWindowServices, AClosingWindowLeavesARunningExportToTheUser)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    Exporter& exporter = *app->exporter();
    RecordingRenderServer server;
    exporter.setRenderServer(&server);
    exporter.setLaunchModeQuery([] { return int(Exporter::Standalone); });
    const auto unset = qScopeGuard([&] {
        exporter.setRenderServer(nullptr);
        exporter.setLaunchModeQuery({});
    });
    QTemporaryDir folder;
    auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    image->setFolder(folder.path());
    image->setFileName(QStringLiteral("a.jpg"));
    ImageSaveOptions options;
    options.fileType = 4;
    ASSERT_TRUE(exporter.exportItemsToPaths({image}, {folder.filePath(QStringLiteral("a.tif"))}, options));
    ASSERT_TRUE(exporter.isExporting());

    FilterWindow window(nullptr, nullptr);
    window.Init();
    NotificationManager notices(nullptr);
    window.setNotificationManager(&notices);
    window.show();
    QSignalSpy closed(&window, &FilterWindow::mainWindowClosed);
    expectTheCloseRefused(window, notices, closed);

    ASSERT_EQ(server.submitted.size(), 1);
    server.deliver(0, RecordingRenderServer::greyImage(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter.isExporting(); }, 20000));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("a.tif"))));
    window.setBackgroundWork({});
    window.close();
    EXPECT_TRUE(closed.count() == 1 || closed.wait(2000));
    notices.closeAll();
}

TEST(FilterWindowServices, WithoutAPreviewNoImageIsUnderTheMouseAndNothingHoldsAFolderChange)
{
    FilterWindow window(nullptr, nullptr);
    EXPECT_TRUE(window.confirmEndAuditioning());
    EXPECT_EQ(window.imagePointAtGlobalPosition(false, 10, 10), qMakePair(-1.0, -1.0));
    EXPECT_TRUE(window.passedOverSteps().contains(QStringLiteral("image point")));
    window.runUserSettingsImport();
    EXPECT_TRUE(window.passedOverSteps().contains(QStringLiteral("user settings import")));
}

} // namespace

// The grid's file commands reach the file operations of a standalone
// window: a copy to a folder, a duplicate beside the original and a
// duplicate of the single item each leave a real file on disk.
TEST(FilterWindowFileCommands, TheModelsCopyAndDuplicateRequestsChangeTheFiles)
{
    QTemporaryDir dir;
    const QString source = dir.path() + "/shoot/";
    const QString destination = dir.path() + "/chosen";
    writeFile(source + "IMG.jpg", "pixels");
    ASSERT_TRUE(QDir().mkpath(destination));
    SimpleMediaItemsModel model;
    auto item = makeItem(source, QStringLiteral("IMG.jpg"));
    item->setFilled(true);
    model.appendMediaItem(item);
    FilterWindow window(nullptr, nullptr);
    window.Init();
    window.setMediaItemsModel(&model);

    const auto files = [&](const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    emit model.copyItemsToDir({ item }, destination, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return files(destination) == QStringList{ "IMG.jpg" }; }, 30000))
        << files(destination).join(", ").toStdString();
    EXPECT_EQ(readFile(destination + "/IMG.jpg"), QByteArray("pixels"));

    // Each copy is written under a temporary name first: the test waits for
    // the copy's own name, and asks for the second once the first is done.
    const QStringList first{ "IMG copy.jpg", "IMG.jpg" };
    emit model.duplicateItems({ item });
    EXPECT_TRUE(QTest::qWaitFor([&] { return files(source) == first; }, 30000))
        << files(source).join(", ").toStdString();
    const QStringList second{ "IMG copy 2.jpg", "IMG copy.jpg", "IMG.jpg" };
    emit model.duplicateSingleItem(item);
    EXPECT_TRUE(QTest::qWaitFor([&] { return files(source) == second; }, 30000))
        << files(source).join(", ").toStdString();
    for (const QString& name : second)
        EXPECT_EQ(readFile(source + name), QByteArray("pixels")) << name.toStdString();
}

// While another application is in front, only the visible stay-on-top tool
// dialogs that are not modal are hidden, and they come back where they were;
// one destroyed meanwhile is simply forgotten; before Init nothing hides; a
// second inactivation drops the first record.
TEST(FilterWindowActivation, FloatingToolDialogsHideWhileInactiveAndComeBackWhereTheyWere)
{
    FilterWindow window(nullptr, nullptr);
    const auto dialog = [](Qt::WindowModality modality, bool onTop) {
        auto* made = new QDialog(nullptr, onTop ? Qt::Tool | Qt::WindowStaysOnTopHint : Qt::Dialog);
        made->setWindowModality(modality);
        made->setGeometry(120, 90, 240, 160);
        made->show();
        return made;
    };
    const auto setState = [](Qt::ApplicationState state) { emit qApp->applicationStateChanged(state); };
    std::unique_ptr<QDialog> tool(dialog(Qt::NonModal, true));
    std::unique_ptr<QDialog> modal(dialog(Qt::ApplicationModal, true));
    std::unique_ptr<QDialog> plain(dialog(Qt::NonModal, false));
    QDialog* doomed = dialog(Qt::NonModal, true);

    setState(Qt::ApplicationInactive);
    EXPECT_TRUE(tool->isVisible());
    setState(Qt::ApplicationActive);

    window.Init();
    setState(Qt::ApplicationInactive);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_FALSE(doomed->isVisible());
    EXPECT_TRUE(modal->isVisible());
    EXPECT_TRUE(plain->isVisible());
    delete doomed;
    setState(Qt::ApplicationActive);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->geometry().size(), QSize(240, 160));

    setState(Qt::ApplicationInactive);
    setState(Qt::ApplicationInactive);
    setState(Qt::ApplicationActive);
    EXPECT_FALSE(tool->isVisible());
    modal->hide();
}
