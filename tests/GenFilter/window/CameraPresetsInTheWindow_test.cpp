// Camera presets over the real window and its preset managers: arriving raw
// and DNG images of a camera with a rule get that rule's LUT or camera
// profile once the camera profiles have named their camera, with one undo
// step; images with an edit of their own, a JPEG and a just-reset image do
// not.
#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "CameraProfileManager.h"
#include "ConsoleLines.h"
#include "DCPPreset.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "EditWindowOverModel.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderMonitor.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LUTPreset.h"
#include "LumivaneWindow.h"
#include "SettingsManager.h"
#include "SimpleMediaItemsModel.h"
#include "TestCameraProfiles.h"
#include "TestItems.h"
#include "Undoer.h"
#include "WindowPresets.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

const int LutFile = fourCharCode("LutF");
const int DcpFile = fourCharCode("PCDk");

class CameraPresetsInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }

    void SetUp() override
    {
        // As in the program, the camera profiles have loaded; a camera they
        // have not looked up yet is named off the interface thread.
        ASSERT_TRUE(profilesFolder_.isValid());
        profiles_.initialize(profilesFolder_.path());
        ASSERT_TRUE(QTest::qWaitFor([this] { return profiles_.isLoaded(); }, 10000));
        attachWindow(window_, model_, undoer_);
        window_.Init();
        ASSERT_NE(window_.presets(), nullptr);
        cameras_ = qobject_cast<CameraPresetManager*>(window_.presets()->manager("CameraPreset"));
        ASSERT_NE(cameras_, nullptr);
        auto* luts = window_.presets()->manager("LUTPreset");
        auto* dcps = window_.presets()->manager("DCPPreset");
        ASSERT_TRUE(luts && dcps);
        luts->beginUpdate();
        auto* lut = qobject_cast<LUTPreset*>(luts->createPreset(true));
        ASSERT_NE(lut, nullptr);
        lut->setPresetName("Warm Film");
        lut->setFilename("warm.cube");
        luts->endUpdate();
        dcps->beginUpdate();
        auto* dcp = qobject_cast<DCPPreset*>(dcps->createPreset(true));
        ASSERT_NE(dcp, nullptr);
        dcp->setPresetName("Studio");
        dcp->setFilename("studio.dcp");
        dcps->endUpdate();
        cameras_->beginUpdate();
        addRule("Lumix G9", CameraPreset::ApplyLut, lut->uuid().toString());
        addRule("X-T5", CameraPreset::ApplyDcpProfile, dcp->uuid().toString());
        cameras_->endUpdate();
    }

    void TearDown() override
    {
        for (PresetManager* manager : { window_.presets()->manager("CameraPreset"), window_.presets()->manager("LUTPreset"),
                                        window_.presets()->manager("DCPPreset") }) {
            const QList<Preset*> all = manager->presets();
            manager->beginUpdate();
            for (Preset* preset : all)
                manager->deletePreset(preset);
            manager->endUpdate();
        }
    }

    void addRule(const QString& camera, int applyType, const QString& id)
    {
        auto* rule = qobject_cast<CameraPreset*>(cameras_->createPreset(true));
        ASSERT_NE(rule, nullptr);
        rule->setPresetName(camera);
        rule->setMatchType(CameraPreset::CameraModel);
        rule->setApplyType(applyType);
        if (applyType == CameraPreset::ApplyLut)
            rule->setLutPresetId(id);
        else
            rule->setDcpPresetId(id);
    }

    std::shared_ptr<ImageMediaItem> image(const char* name, const char* model,
                                          const QString& folder = QStringLiteral("/cameras/"))
    {
        auto item = makeItem(folder, QLatin1String(name));
        ImageMediaItemMetadata metadata = item->metadata();
        metadata.cameraMake = "Maker";
        metadata.cameraModel = QLatin1String(model);
        metadata.iso = 200;
        item->setMetadata(metadata);
        item->setFilled(true);
        return item;
    }

    QTemporaryDir profilesFolder_;
    CameraProfileManager profiles_ { QStringLiteral("camera-presets-window-test") };
    ProfilesInstalled installed_ { profiles_ };
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
    CameraPresetManager* cameras_ = nullptr;
};

TEST_F(CameraPresetsInTheWindow, ArrivingRawImagesGetTheirCamerasPresetOnceTheModelIsDone)
{
    auto dng = image("a.dng", "DC-G9 Lumix G9");
    auto raw = image("b.RAF", "X-T5");
    auto jpeg = image("c.jpg", "DC-G9 Lumix G9");
    auto edited = image("d.dng", "DC-G9 Lumix G9");
    edited->params().setValue(fourCharCode("CFex"), 0.5);
    auto reset = image("e.dng", "DC-G9 Lumix G9");
    reset->params().setValue(EditKey::ResetMarker, 1);
    auto askedAgain = image("f.dng", "DC-G9 Lumix G9");
    askedAgain->params().setValue(fourCharCode("CFex"), 0.25);
    askedAgain->params().setValue(EditKey::ResetMarker, 2);
    auto otherCamera = image("g.dng", "EOS R5");
    for (const auto& item : { dng, raw, jpeg, edited, reset, askedAgain, otherCamera })
        model_.appendMediaItem(item);

    ASSERT_NE(window_.undoer(), nullptr);
    const int steps = window_.undoer()->undoCount();
    // Nothing happens inside the model's own insertion.
    EXPECT_FALSE(dng->params().global().values.contains(LutFile) || dng->params().layer(0).values.contains(LutFile));
    // One undo step an image that got its camera's file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.undoer()->undoCount() >= steps + 3; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.undoer()->undoCount(), steps + 3);

    const struct
    {
        std::shared_ptr<ImageMediaItem> item;
        int key;
        QString file;
    } expected[] = {
        { dng, LutFile, "warm.cube" },   { raw, DcpFile, "studio.dcp" }, { jpeg, LutFile, QString() },
        { edited, LutFile, QString() },  { reset, LutFile, QString() },  { askedAgain, LutFile, "warm.cube" },
        { otherCamera, LutFile, QString() },
    };
    for (const auto& e : expected) {
        const QString name = e.item->fileName();
        const MediaParams edit = model_.data(model_.indexOfMediaItem(e.item), MediaItemsModel::MediaParamsRole)
                                     .value<MediaParams>();
        EXPECT_EQ(edit.layer(0).values.value(e.key).toString(), e.file) << name.toStdString();
        if (!e.file.isEmpty()) {
            EXPECT_TRUE(edit.layer(0).values.value(EditKey::SettingModified).toBool()) << name.toStdString();
            EXPECT_FALSE(edit.layer(0).values.contains(EditKey::ResetMarker)) << name.toStdString();
        }
    }
}

// While the folder monitor still handles an arriving image, its camera's
// file waits, looked at again every 100 ms rather than on every turn of the
// event loop (which kept a core busy all along); then it is applied once.
TEST_F(CameraPresetsInTheWindow, APresetWaitsCalmlyWhileTheFolderMonitorHoldsItsImage)
{
    // The monitor holds the image for 350 ms from its first look, however
    // long a loaded machine takes to get there.
    QElapsedTimer held;
    int looks = 0;
    window_.setFolderMonitorHold([&](const QPersistentModelIndex&) {
        if (!held.isValid())
            held.start();
        ++looks;
        return held.elapsed() < 350;
    });
    auto dng = image("held.dng", "DC-G9 Lumix G9");
    model_.appendMediaItem(dng);
    const auto lutOf = [&] {
        return model_.data(model_.indexOfMediaItem(dng), MediaItemsModel::MediaParamsRole)
            .value<MediaParams>()
            .layer(0)
            .values.value(LutFile)
            .toString();
    };
    QCoreApplication::processEvents();
    EXPECT_TRUE(lutOf().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lutOf().isEmpty(); }, 5000));
    EXPECT_GE(held.elapsed(), 350);
    EXPECT_EQ(lutOf(), "warm.cube");
    // About one look a retry interval, not thousands.
    EXPECT_LE(looks, 3 + int(held.elapsed() / LumivaneWindow::MonitorRetryMs));
    const int steps = window_.undoer()->undoCount();
    QTest::qWait(300);
    EXPECT_EQ(window_.undoer()->undoCount(), steps);
    window_.setFolderMonitorHold({});
}

} // namespace

// Images that arrive while the camera profiles load wait for them without a
// thread and without running the load here; once it has ended each gets
// the rule of its camera as the profiles name it (a model text that names
// no rule), and an image that came to hold an edit of its own meanwhile
// gets nothing.
TEST_F(CameraPresetsInTheWindow, ImagesArrivingWhileTheProfilesLoadGetTheRuleOfTheCameraTheProfilesName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CameraProfileManager profiles { QStringLiteral("camera-presets-test") };
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({ QStringLiteral("Maker"), QStringLiteral("DC-9000") });
    auto dcp = std::make_unique<DngCameraProfile>();
    data->dngCameraProfile.uniqueCameraModel = QStringLiteral("Panasonic Lumix G9");
    profiles.addProfile(std::make_shared<CameraProfile>(std::move(data), std::move(dcp)));
    const ProfilesInstalled installed(profiles);
    HeldBackgroundPool held;
    profiles.initialize(folder.path());
    ASSERT_FALSE(profiles.isLoaded());

    auto renamed = image("renamed.dng", "DC-9000");
    auto named = image("named.RAF", "X-T5");
    auto editedMeanwhile = image("edited.dng", "DC-9000");
    auto goneMeanwhile = image("gone.dng", "DC-9000");
    const int steps = window_.undoer()->undoCount();
    for (const auto& item : { renamed, named, editedMeanwhile, goneMeanwhile })
        model_.appendMediaItem(item);
    model_.removeMediaItems({ goneMeanwhile });
    const auto valueOf = [&](const std::shared_ptr<ImageMediaItem>& item, int key) {
        return model_.data(model_.indexOfMediaItem(item), MediaItemsModel::MediaParamsRole)
            .value<MediaParams>()
            .layer(0)
            .values.value(key)
            .toString();
    };
    const QModelIndex edited = model_.indexOfMediaItem(editedMeanwhile);
    MediaParams own = editedMeanwhile->params();
    own.setValue(fourCharCode("CFex"), 0.5);
    model_.setData(edited, QVariant::fromValue(own), MediaItemsModel::ReplaceParamsRole);
    QCoreApplication::processEvents();
    EXPECT_TRUE(valueOf(renamed, LutFile).isEmpty());
    EXPECT_TRUE(valueOf(named, DcpFile).isEmpty());
    // Other work of the process on the global pool ends by itself; a thread
    // of a waiting image would stay busy for as long as the load is held.
    EXPECT_TRUE(QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 20000))
        << "a waiting image holds a thread";
    EXPECT_FALSE(profiles.isLoaded()) << "the window ran the load";

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.undoer()->undoCount() == steps + 2; }, 10000));
    EXPECT_FALSE(held.releasedByWatchdog());
    EXPECT_EQ(valueOf(renamed, LutFile), "warm.cube");
    EXPECT_EQ(valueOf(named, DcpFile), "studio.dcp");
    EXPECT_TRUE(valueOf(editedMeanwhile, LutFile).isEmpty());
    EXPECT_EQ(model_.data(edited, MediaItemsModel::MediaParamsRole).value<MediaParams>().value(fourCharCode("CFex")).toDouble(),
              0.5);
    // Known now: a later arrival of that camera, and the image that went
    // coming back, are looked up at once and applied on the next turn.
    auto later = image("later.dng", "DC-9000");
    model_.appendMediaItem(later);
    model_.appendMediaItem(goneMeanwhile);
    QCoreApplication::processEvents();
    EXPECT_EQ(valueOf(later, LutFile), "warm.cube");
    EXPECT_EQ(valueOf(goneMeanwhile, LutFile), "warm.cube");
    EXPECT_EQ(window_.undoer()->undoCount(), steps + 4);
}

// An image already in the grid whose edit comes to ask for its camera's
// preset again (a setting stored with the marker 2) gets it, once: the fill
// and edit changes that follow while it waits queue nothing more.
TEST_F(CameraPresetsInTheWindow, AnEditThatAsksForThePresetAgainGetsItOnce)
{
    auto dng = image("later.dng", "DC-G9 Lumix G9");
    dng->params().setValue(fourCharCode("CFex"), 0.5);
    model_.appendMediaItem(dng);
    QCoreApplication::processEvents();
    const QModelIndex index = model_.indexOfMediaItem(dng);
    const auto lutOf = [&] {
        return model_.data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>().layer(0).values.value(LutFile)
            .toString();
    };
    ASSERT_TRUE(lutOf().isEmpty());
    const int steps = window_.undoer()->undoCount();

    MediaParams edit = dng->params();
    edit.setValue(EditKey::ResetMarker, 2);
    model_.setData(index, QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    // Further changes while the preset waits for its turn.
    emit model_.dataChanged(index, index, { MediaItemsModel::ItemFilledRole });
    emit model_.dataChanged(index, index, { MediaItemsModel::RenderParamsRole });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lutOf().isEmpty(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(lutOf(), "warm.cube");
    EXPECT_EQ(window_.undoer()->undoCount(), steps + 1);
}

// A stored rule that names no setting (the editor would not save it) takes
// its camera's image, and the image's own edit is left as it was: no room
// is made for a setting that is not there, and no undo step is added.
TEST_F(CameraPresetsInTheWindow, ARuleNamingNoSettingLeavesTheEditAsItWas)
{
    cameras_->beginUpdate();
    addRule("Z 8", CameraPreset::ApplyRenderingPreset, QString());
    cameras_->endUpdate();
    auto dng = image("again.dng", "Z 8");
    dng->params().setValue(fourCharCode("CFex"), 0.25);
    dng->params().setValue(EditKey::ResetMarker, 2);
    const MediaParams before = dng->params();
    const int steps = window_.undoer()->undoCount();
    ConsoleLines log;
    model_.appendMediaItem(dng);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count("\"Z 8\" names nothing to apply") == 1; }, 10000))
        << log.text().toStdString();
    QTest::qWait(100);
    const MediaParams edit =
        model_.data(model_.indexOfMediaItem(dng), MediaItemsModel::MediaParamsRole).value<MediaParams>();
    EXPECT_EQ(edit.layerCount(), before.layerCount());
    EXPECT_EQ(edit.layer(0).values.value(fourCharCode("CFex")).toDouble(), 0.25);
    EXPECT_EQ(window_.undoer()->undoCount(), steps);
}

// A library of one setting that moves the white balance from the white it
// was made under: written, it waits for each image's camera white.
class WarmLook : public SettingsManager
{
public:
    bool loadSetting(const QString& key, MediaParams& edit) const override
    {
        if (key != QLatin1String("warm-look"))
            return false;
        edit.setValue(EditKey::SettingName, QStringLiteral("Warm Look"));
        edit.setValue(fourCharCode("CFte"), 25.0);
        edit.setValue(fourCharCode("CFti"), 10.0);
        edit.setValue(fourCharCode("CFbx"), 0.3127);
        edit.setValue(fourCharCode("CFby"), 0.3290);
        return true;
    }
};

// The program's settings library is WarmLook for a test's length.
struct WarmLookInstalled
{
    WarmLookInstalled() { SettingsManager::setInstance(&library); }
    ~WarmLookInstalled() { SettingsManager::setInstance(before); }
    SettingsManager* const before = SettingsManager::instance();
    WarmLook library;
};

// A camera's setting that waits for the image's camera white (found off
// this thread, held here) stays queued meanwhile: the fills that come
// before it is written queue it no second time, so it is applied once,
// with one undo step.
TEST_F(CameraPresetsInTheWindow, ASettingThatWaitsForTheCameraWhiteIsAppliedOnce)
{
    const WarmLookInstalled library;
    // Its camera's lookups never answer from memory.
    UnloadableProfiles profiles;
    ASSERT_TRUE(profiles.stored && profiles.loaded);
    cameras_->beginUpdate();
    auto* rule = qobject_cast<CameraPreset*>(cameras_->createPreset(true));
    ASSERT_NE(rule, nullptr);
    rule->setPresetName("TC-1");
    rule->setMatchType(CameraPreset::CameraModel);
    rule->setApplyType(CameraPreset::ApplyRenderingPreset);
    rule->setRenderingPresetId("warm-look");
    cameras_->endUpdate();
    auto dng = image("white.dng", "TC-1");
    shotWithTheIdentityCamera(*dng);
    const int steps = window_.undoer()->undoCount();
    {
        HeldThreadPool held;
        model_.appendMediaItem(dng);
        QCoreApplication::processEvents();
        const QModelIndex index = model_.indexOfMediaItem(dng);
        emit model_.dataChanged(index, index, { MediaItemsModel::ItemFilledRole });
        QCoreApplication::processEvents();
        emit model_.dataChanged(index, index, { MediaItemsModel::ItemFilledRole });
        QCoreApplication::processEvents();
        EXPECT_EQ(window_.undoer()->undoCount(), steps) << "written before its white was found";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.undoer()->undoCount() > steps; }, 10000));
    QTest::qWait(2 * LumivaneWindow::MonitorRetryMs);
    EXPECT_EQ(window_.undoer()->undoCount(), steps + 1);
    EXPECT_NEAR(dng->params().value(fourCharCode("CFte")).toDouble(), 25.0, 0.1) << "the shot's white is D65";
}

// A setting that goes into a virtual copy of a raw lands on the camera white
// found for the raw: the copy is the same shot, and its camera's lookups
// never answer from memory.
TEST_F(CameraPresetsInTheWindow, ASettingInAVirtualCopyLandsOnTheOriginalsCameraWhite)
{
    const WarmLookInstalled library;
    UnloadableProfiles profiles;
    ASSERT_TRUE(profiles.stored && profiles.loaded);
    auto dng = image("copied.dng", "TC-1");
    shotWithTheIdentityCamera(*dng);
    model_.appendMediaItem(dng);
    const int rows = model_.rowCount();
    window_.onSelectSetting({ model_.indexOfMediaItem(dng) }, { QStringLiteral("warm-look") }, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model_.rowCount() == rows + 1; }, 10000));
    const QModelIndex copy = model_.index(model_.rowCount() - 1, 0);
    const auto temperature = [&] {
        const MediaParams edit = model_.data(copy, MediaItemsModel::MediaParamsRole).value<MediaParams>();
        return edit.value(fourCharCode("CFte")).toDouble();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return temperature() != 0.0; }, 10000));
    EXPECT_NEAR(temperature(), 25.0, 0.1);
    EXPECT_EQ(dng->params().value(fourCharCode("CFte")).toDouble(), 0.0) << "the original keeps its edit";
    // The copy lives in the shared item pool: the tests after never see it.
    EXPECT_TRUE(model_.deleteVirtualCopy(copy));
}

// A raw file that arrives in a monitored folder is the monitor's until its
// scan is done: an item of that file showing up meanwhile (the catalog knew
// it already) waits for its camera's file until the monitor lets it go.
TEST_F(CameraPresetsInTheWindow, APresetWaitsWhileTheMonitorStillScansItsFile)
{
    FolderMonitor* monitor = window_.folderMonitor();
    ASSERT_NE(monitor, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir::cleanPath(dir.path()) + QLatin1Char('/');
    // A scanner that is not running: the file stays pending.
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    monitor->setReconciler(&reconciler);
    ASSERT_TRUE(monitor->startMonitoring(folder));
    QFile file(folder + QStringLiteral("arriving.dng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("raw bytes");
    file.close();
    bool processed = false;
    emit window_.fileSystemWatcher()->monitorFileAdded(FilePathString(folder, QStringLiteral("arriving.dng")), processed);
    ASSERT_TRUE(processed);

    auto dng = image("arriving.dng", "DC-G9 Lumix G9", folder);
    model_.appendMediaItem(dng);
    const QPersistentModelIndex index(model_.indexOfMediaItem(dng));
    EXPECT_TRUE(window_.folderMonitorHolds(index));
    const auto lutOf = [&] {
        return model_.data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>().layer(0).values.value(LutFile).toString();
    };
    QTest::qWait(3 * LumivaneWindow::MonitorRetryMs);
    EXPECT_TRUE(lutOf().isEmpty());

    monitor->stopMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lutOf().isEmpty(); }, 5000));
    EXPECT_EQ(lutOf(), "warm.cube");
    monitor->setReconciler(nullptr);
}

// A plain reset of an edited raw image gives it its camera's file again; a
// total reset leaves it with nothing.
TEST_F(CameraPresetsInTheWindow, APlainResetGivesTheCamerasDefaultsAgain)
{
    const struct
    {
        const char* what;
        bool total;
        QString lut;
    } cases[] = {
        { "reset", false, QStringLiteral("warm.cube") },
        { "total reset", true, QString() },
    };
    for (const auto& c : cases) {
        auto dng = image(c.total ? "total.dng" : "plain.dng", "DC-G9 Lumix G9");
        dng->params().setValue(fourCharCode("CFex"), 0.5);
        model_.appendMediaItem(dng);
        QCoreApplication::processEvents();
        const QModelIndex index = model_.indexOfMediaItem(dng);
        model_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        const auto lutOf = [&] {
            return model_.data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>().layer(0).values.value(LutFile)
                .toString();
        };
        ASSERT_TRUE(lutOf().isEmpty()) << c.what;
        if (c.total)
            window_.onTotalReset();
        else
            window_.onReset();
        if (!c.lut.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !lutOf().isEmpty(); }, 30000)) << c.what;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(lutOf(), c.lut) << c.what;
    }
}
