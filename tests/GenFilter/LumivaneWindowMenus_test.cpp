// The menus' own entries, chosen with real clicks on the menu bar: Quick
// Export by profile writes a file, Select Matching and Add to Quick
// Collection act on the selection, and the copy and paste commands wait for
// an image to copy from and to paste onto.
#include "ActionCatalogue.h"
#include "AutoManager.h"
#include "BackgroundComputation.h"
#include "BaseGraphicsApplication.h"
#include "CameraProfile.h"
#include "CameraProfileData.h"
#include "CameraProfileManager.h"
#include "CollectionManager.h"
#include "ContextGrabber.h"
#include "ContextGrabberTable.h"
#include "DestinationPreset.h"
#include "DestinationPresetManager.h"
#include "DngCameraProfile.h"
#include "EditWindowOverModel.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "LumivaneWindow.h"
#include "CopySettingsDialog.h"
#include "EditWatermarks.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "SequenceEditor.h"
#include "SequenceGenerator.h"
#include "ShortcutManager.h"
#include "WhenModal.h"
#include "MainButtonBar.h"
#include "PanelGroup.h"
#include "PanelMaster.h"
#include "UiGrab.h"
#include "MediaItemsModel.h"
#include "SimpleMediaItemsModel.h"
#include "TestCameraProfiles.h"
#include "TestItems.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

QAction* entryOf(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// Opens the bar's menu and the submenus of the path with clicks, as a user
// does, and clicks its last entry: false when an entry is missing, disabled
// or a menu does not open.
bool openAndChoose(QMenuBar* bar, const QStringList& path);

bool chooseFromMenus(QMenuBar* bar, const QStringList& path)
{
    const bool chosen = openAndChoose(bar, path);
    // A refused choice leaves its menus open; the user closes them.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    return chosen;
}

bool openAndChoose(QMenuBar* bar, const QStringList& path)
{
    QAction* top = entryOf(bar->actions(), path.first());
    if (!top || !top->menu())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000))
        return false;
    for (int step = 1; step < path.size(); ++step) {
        QAction* entry = entryOf(menu->actions(), path.at(step));
        if (!entry || !entry->isEnabled())
            return false;
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        if (!entry->menu())
            return step == path.size() - 1;
        menu = entry->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000))
            return false;
    }
    return false;
}

// Whether the copy's white ("CFbx", "CFby") is (x, y); an edit holds its
// registered default white until the shot's is found.
bool whiteIs(const MediaParams& params, double x, double y)
{
    return std::abs(params.value(fourCharCode("CFbx")).toDouble() - x) < 2e-4
           && std::abs(params.value(fourCharCode("CFby")).toDouble() - y) < 2e-4;
}

class LumivaneWindowMenus : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Two shot at three stars, one at one, one unrated.
        const int ratings[] = { 3, 1, 3, 0 };
        for (int row = 0; row < 4; ++row) {
            const QString name = QStringLiteral("shot%1.jpg").arg(row);
            ASSERT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#808080", folder.filePath(name) }), 0);
            auto item = scannedJpegItem(folder.path(), name, QSize(64, 48));
            item->setStarRating(ratings[row]);
            item->mediaFile().setHash(QUuid::createUuid());
            item->mediaFile().setFileSize(QFileInfo(folder.filePath(name)).size());
            model.appendMediaItem(item);
            items.push_back(item);
        }
        ASSERT_TRUE(open(window, model, QSize(1300, 850)));
    }

    // Shows the window over the model, active.
    static bool open(LumivaneWindow& shown, SimpleMediaItemsModel& over, const QSize& size)
    {
        shown.setMediaItemsModel(&over);
        shown.setBackgroundWork({});
        shown.Init();
        shown.resize(size);
        shown.show();
        QApplication::setActiveWindow(&shown);
        return QTest::qWaitForWindowActive(&shown);
    }

    void TearDown() override
    {
        if (auto* app = BaseGraphicsApplication::app())
            if (app->exporter()) {
                waitForCondition([app] { return !app->exporter()->isExporting(); });
                app->exporter()->setLaunchModeQuery({});
            }
        window.close();
    }

    QItemSelectionModel* selection() const { return model.selectionModel(); }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : selection()->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QAction* command(const char* name) const { return window.actions()->action(QLatin1String(name)); }

    QTemporaryDir folder;
    std::vector<std::shared_ptr<ImageMediaItem>> items;
    SimpleMediaItemsModel model;
    LumivaneWindow window{ nullptr, nullptr };
};

TEST_F(LumivaneWindowMenus, SelectMatchingSelectsTheImagesThatShareTheSelectionsRatingAndFreesTheDeleteKey)
{
    // Something holds the Delete key, as an open tool does.
    QObject owner;
    auto* holder = new ContextGrabber(&ContextGrabberTable::instance(), QStringLiteral("Delete"), &owner);
    holder->grab();
    ASSERT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), holder);

    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    const QString rating = MediaItemsModel::roleDisplayName(MediaItemsModel::StarRatingRole);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Select Matching", rating }));
    // Both three-star images, neither the one-star nor the unrated one.
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 2 }));
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), nullptr);

    // "Select All" from the menu frees it too.
    holder->grab();
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Select All" }));
    EXPECT_EQ(selectedRows(), (QList<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ(ContextGrabberTable::instance().grabber(QStringLiteral("Delete")), nullptr);
}

TEST_F(LumivaneWindowMenus, AddToQuickCollectionPutsTheSelectedImagesThere)
{
    CollectionManager* collections = window.collectionManager();
    ASSERT_NE(collections, nullptr);
    const VirtualPath quick = collections->quickCollection();
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    selection()->select(model.index(3, 0), QItemSelectionModel::Select);
    QAction* add = collections->addToQuickCollectionAction();
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->isEnabled(); }, 3000));
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Add to Quick Collection" }));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(items[row]->virtualPaths().contains(quick), row == 1 || row == 3) << row;
    }
}

// A second window of the process has the command as the first has it, in
// its Edit menu and on its key, and it acts on that window's selection.
TEST_F(LumivaneWindowMenus, ASecondWindowAddsItsOwnSelectionToTheQuickCollection)
{
    SimpleMediaItemsModel otherModel;
    std::vector<std::shared_ptr<ImageMediaItem>> others;
    for (int row = 0; row < 2; ++row) {
        auto item = scannedJpegItem(folder.path(), QStringLiteral("shot%1.jpg").arg(row), QSize(64, 48));
        item->mediaFile().setHash(QUuid::createUuid());
        otherModel.appendMediaItem(item);
        others.push_back(item);
    }
    LumivaneWindow other{ nullptr, nullptr };
    ASSERT_TRUE(open(other, otherModel, QSize(1000, 700)));
    CollectionManager* collections = other.collectionManager();
    ASSERT_NE(collections, nullptr);
    ASSERT_NE(collections, window.collectionManager());
    const VirtualPath quick = collections->quickCollection();
    const auto inQuick = [&quick](const std::shared_ptr<ImageMediaItem>& item) {
        return item->virtualPaths().contains(quick);
    };
    selection()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);

    otherModel.selectionModel()->setCurrentIndex(otherModel.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QAction* add = collections->addToQuickCollectionAction();
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->isEnabled(); }, 3000));
    QAction* editEntry = entryOf(other.menuBar()->actions(), QStringLiteral("Edit"));
    ASSERT_TRUE(editEntry && editEntry->menu());
    editEntry->menu()->popup(other.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([editEntry] { return editEntry->menu()->isVisible(); }, 3000));
    UiGrab::of(*editEntry->menu(), "second-window-edit");
    editEntry->menu()->close();
    ASSERT_TRUE(chooseFromMenus(other.menuBar(), { "Edit", "Add to Quick Collection" }));
    EXPECT_TRUE(inQuick(others[1]));
    EXPECT_FALSE(inQuick(others[0]));

    // The key, pressed in the second window, takes its selection too.
    otherModel.selectionModel()->setCurrentIndex(otherModel.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QAction* keys = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("addToQuickCollection"));
    ASSERT_NE(keys, nullptr);
    EXPECT_NE(keys, add);
    // Its menu entry shows the keys.
    EXPECT_EQ(add->shortcuts(), keys->shortcuts());
    ASSERT_TRUE(QTest::qWaitFor([keys] { return keys->isEnabled(); }, 3000));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &other, Qt::Key_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inQuick(others[0]); }, 3000));
    for (const auto& item : items)
        EXPECT_FALSE(inQuick(item));
    other.close();
}

// Each window of the process has the catalogue's commands of its own: the
// second's Edit menu undoes its own edit, and the keys act in the window
// that is active.
TEST_F(LumivaneWindowMenus, ASecondWindowsCommandsActOnItsOwnImagesAndUndo)
{
    // Each window's own undo over its model's ratings.
    const auto undoOver = [](LumivaneWindow& shown, SimpleMediaItemsModel& over, Undoer& undoer) {
        recordChanges(over, undoer);
        shown.setUndoer(&undoer);
    };
    Undoer firstUndo;
    undoOver(window, model, firstUndo);
    SimpleMediaItemsModel otherModel;
    auto shot = scannedJpegItem(folder.path(), QStringLiteral("shot0.jpg"), QSize(64, 48));
    shot->mediaFile().setHash(QUuid::createUuid());
    otherModel.appendMediaItem(shot);
    LumivaneWindow other{ nullptr, nullptr };
    ASSERT_TRUE(open(other, otherModel, QSize(1000, 700)));
    Undoer otherUndo;
    undoOver(other, otherModel, otherUndo);
    ASSERT_NE(other.actions(), nullptr);
    EXPECT_NE(other.actions()->action("undo"), nullptr);
    EXPECT_NE(other.actions()->action("undo"), command("undo"));
    const auto pressIn = [](QWidget& shown, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(&shown);
        if (!QTest::qWaitForWindowActive(&shown))
            return false;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &shown ? focus : &shown, key, modifiers);
        return true;
    };

    // A rating key in the second window rates its image, and Undo from its
    // Edit menu takes that back through its own undo.
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    otherModel.selectionModel()->setCurrentIndex(otherModel.index(0, 0), QItemSelectionModel::ClearAndSelect);
    const int firstSteps = firstUndo.undoCount();
    ASSERT_TRUE(pressIn(other, Qt::Key_5));
    EXPECT_EQ(shot->starRating(), 5);
    EXPECT_EQ(items[1]->starRating(), 1);
    QAction* editEntry = entryOf(other.menuBar()->actions(), QStringLiteral("Edit"));
    ASSERT_TRUE(editEntry && editEntry->menu());
    for (const char* text : { "Undo", "Redo" })
        EXPECT_NE(entryOf(editEntry->menu()->actions(), QLatin1String(text)), nullptr) << text;
    // The automatic adjustments there are its own too.
    ASSERT_TRUE(other.autoManager() && window.autoManager());
    QAction* autoEnhance = other.autoManager()->autoEnhanceAction();
    ASSERT_NE(autoEnhance, nullptr);
    EXPECT_NE(autoEnhance, window.autoManager()->autoEnhanceAction());
    EXPECT_TRUE(editEntry->menu()->actions().contains(autoEnhance));
    ASSERT_TRUE(chooseFromMenus(other.menuBar(), { "Edit", "Undo" }));
    EXPECT_EQ(shot->starRating(), 0);
    EXPECT_EQ(otherUndo.redoCount(), 1);
    EXPECT_EQ(firstUndo.undoCount(), firstSteps);
    EXPECT_EQ(firstUndo.redoCount(), 0);

    // The same keys in the first window act there: its rating and its undo.
    ASSERT_TRUE(pressIn(window, Qt::Key_4));
    EXPECT_EQ(items[1]->starRating(), 4);
    EXPECT_EQ(shot->starRating(), 0);
    ASSERT_TRUE(pressIn(window, Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(items[1]->starRating(), 1);
    EXPECT_EQ(otherUndo.redoCount(), 1);

    // The second window's Redo key, pressed there, redoes its rating.
    ASSERT_TRUE(pressIn(other, Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(shot->starRating(), 5);
    EXPECT_EQ(items[1]->starRating(), 1);
    EXPECT_EQ(firstUndo.redoCount(), 1);
    other.close();
}

TEST_F(LumivaneWindowMenus, CopyAndPasteWaitForAnImageAndACopy)
{
    QAction* copySome = command("copySettings");
    QAction* copyAll = command("copyAllSettings");
    QAction* paste = command("pasteSettings");
    QAction* previous = command("pasteSettingsFromPrevious");
    ASSERT_TRUE(copySome && copyAll && paste && previous);
    // Nothing current: nothing to copy from, nothing copied. A run may
    // bring back the last current image; leaving it leaves it behind.
    const bool leftOne = selection()->currentIndex().isValid();
    selection()->clear();
    for (QAction* action : { copySome, copyAll, paste })
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(previous->isEnabled(), leftOne);
    EXPECT_FALSE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));

    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(copySome->isEnabled());
    EXPECT_TRUE(copyAll->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(previous->isEnabled(), leftOne);

    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    EXPECT_TRUE(paste->isEnabled());
    // Moving on leaves an image behind to paste from.
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_TRUE(paste->isEnabled());
}

TEST_F(LumivaneWindowMenus, AQuickExportEntryWritesTheSelectedImageWithItsProfile)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    auto* profiles = window.presets()->managerOf<ExportPresetManager>();
    auto* destinations = window.presets()->managerOf<DestinationPresetManager>();
    ASSERT_TRUE(profiles && destinations);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    auto* destination = qobject_cast<DestinationPreset*>(destinations->createPreset(true));
    ASSERT_NE(destination, nullptr);
    destination->settings().setBaseLocation(DestinationSettings::DestinationOtherLocation);
    destination->settings().setDestinationPath(out.path());
    auto* profile = qobject_cast<ExportPreset*>(profiles->createPreset(true));
    ASSERT_NE(profile, nullptr);
    profile->setPresetName(QStringLiteral("To the Test Folder"));
    profile->setPresetUuid(ExportPresetType::Destination, destination->uuid());
    ASSERT_TRUE(profiles->isPresetValid(profiles->indexOf(profile)));

    // The catalog program's run, which writes without asking.
    app->exporter()->setLaunchModeQuery([] { return int(Exporter::Standalone); });
    selection()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QAction* exporting = command("export");
    ASSERT_TRUE(QTest::qWaitFor([exporting] { return exporting->isEnabled(); }, 3000));
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "File", "Quick Export", "To the Test Folder" }));
    ASSERT_TRUE(waitForCondition([&] {
        return QDir(out.path()).entryList(QDir::Files).size() == 1 && !app->exporter()->isExporting();
    })) << QDir(out.path()).entryList(QDir::Files).join(", ").toStdString();
    const QString written = QDir(out.path()).filePath(QDir(out.path()).entryList(QDir::Files).first());
    // The profile's file type and the image's own name and size.
    EXPECT_EQ(QFileInfo(written).fileName(), "shot2.tif");
    QProcess identify;
    identify.start("identify", { "-format", "%m %wx%h", written });
    ASSERT_TRUE(identify.waitForFinished(10000));
    EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()), "TIFF 64x48");
    // The source stays as it was.
    EXPECT_EQ(QFileInfo(folder.filePath("shot2.jpg")).size(), items[2]->mediaFile().fileSize());
}

// "Copy Settings..." copies what the dialog keeps; refused, nothing is
// copied and there is still nothing to paste.
TEST_F(LumivaneWindowMenus, CopySettingsCopiesWhatTheDialogKeepsAndARefusalNothing)
{
    const int exposure = fourCharCode("CFex");
    MediaParams edit = items[1]->params();
    edit.setValue(exposure, 0.75);
    items[1]->setParams(edit);
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QAction* paste = command("pasteSettings");
    const QVariant before = window.copiedParams().value(exposure);
    ASSERT_NE(before.toDouble(), 0.75);

    whenModal<CopySettingsDialog>([](CopySettingsDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy Settings..." }));
    QTest::qWait(100);
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(window.copiedParams().value(exposure), before);

    whenModal<CopySettingsDialog>([](CopySettingsDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("selectAllButton"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy Settings..." }));
    ASSERT_TRUE(QTest::qWaitFor([paste] { return paste->isEnabled(); }, 5000));
    EXPECT_DOUBLE_EQ(window.copiedParams().value(exposure).toDouble(), 0.75);
}

// Both copies, and the edit of the image left for "Paste Settings from
// Previous" when it is pasted, carry the white of the shot under its camera
// profile: through a camera whose colour matrix is the identity, a neutral
// at the XYZ of D65 is D65's white (0.3127, 0.3290). An image without a
// neutral gives the default white (0.3324, 0.3474), not the edit's own.
TEST_F(LumivaneWindowMenus, CopiesCarryTheShotsWhitePointUnderItsCameraProfile)
{
    CameraProfileManager profiles;
    addIdentityCamera(profiles);
    const ProfilesInstalled installed(profiles);
    shotWithTheIdentityCamera(*items[1]);

    // The white follows the copy once found: waited for, then shown.
    const auto expectWhite = [&](const MediaParams& params, double x, double y, const char* what) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return whiteIs(params, x, y); }, 5000))
            << what << ": " << params.value(fourCharCode("CFbx")).toDouble() << ", "
            << params.value(fourCharCode("CFby")).toDouble();
    };
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return command("pasteSettings")->isEnabled(); }, 5000));
    expectWhite(window.copiedParams(), 0.3127, 0.3290, "Copy All Settings");

    window.setCopiedParams(MediaParams());
    whenModal<CopySettingsDialog>([](CopySettingsDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy Settings..." }));
    expectWhite(window.copiedParams(), 0.3127, 0.3290, "Copy Settings...");

    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Paste Settings from Previous" }));
    expectWhite(window.previousItemParams(), 0.3127, 0.3290, "previous image");

    window.setCopiedParams(MediaParams());
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    expectWhite(window.copiedParams(), 0.3324, 0.3474, "no neutral");
}

// Arrowing through images while the camera profiles still load neither waits
// for them nor loads them; a copy taken meanwhile gets its shot's white once
// they are there.
TEST_F(LumivaneWindowMenus, MovingThroughImagesWhileTheProfilesLoadNeverWaitsForThem)
{
    LoadingProfiles profiles;
    shotWithTheIdentityCamera(*items[1]);
    ASSERT_FALSE(profiles.cameras.isLoaded());

    // A thread that waits for the load runs it itself when it has not started.
    for (int row : { 1, 0, 1, 2, 1 })
        selection()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(profiles.held.releasedByWatchdog());
    EXPECT_FALSE(profiles.cameras.isLoaded()) << "the interface thread loaded the profiles";

    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    profiles.held.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return whiteIs(window.copiedParams(), 0.3127, 0.3290); }, 10000));
}

// A paste asked for while the copy's white point is still coming waits for
// it, and Paste Settings from Previous for the previous image's: once the
// profiles load, the pasted edit carries the shot's white, D65's through
// the identity camera.
TEST_F(LumivaneWindowMenus, APasteWhileTheWhiteIsComingWaitsForItAndCarriesIt)
{
    for (const bool previous : { false, true }) {
        SCOPED_TRACE(previous ? "paste settings from previous" : "paste settings");
        LoadingProfiles profiles;
        shotWithTheIdentityCamera(*items[1]);
        const int target = previous ? 3 : 2;
        selection()->setCurrentIndex(model.index(target, 0), QItemSelectionModel::ClearAndSelect);
        items[target]->setParams(MediaParams());

        selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        if (!previous)
            QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
        selection()->setCurrentIndex(model.index(target, 0), QItemSelectionModel::ClearAndSelect);
        if (previous)
            QTest::keyClick(&window, Qt::Key_Slash);
        else
            QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FALSE(whiteIs(items[target]->params(), 0.3127, 0.3290));
        EXPECT_FALSE(profiles.cameras.isLoaded()) << "the interface thread loaded the profiles";

        profiles.held.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return whiteIs(items[target]->params(), 0.3127, 0.3290); }, 10000));
        EXPECT_FALSE(profiles.held.releasedByWatchdog());
    }
}

// "Sequence..." sets where the main naming sequence goes on and whether it
// returns there after each run; a start below 1 is kept as 0.
TEST_F(LumivaneWindowMenus, SequenceSetsTheMainSequencesStartAndReset)
{
    SequenceGenerator* generator = window.presets()->sequenceGenerator();
    ASSERT_NE(generator, nullptr);
    struct Case
    {
        QString typed;
        bool reset;
        int stored;
    };
    const Case cases[] = { { "250", true, 250 }, { "0", false, 0 } };
    for (const Case& c : cases) {
        whenModal<SequenceEditor>([&c](SequenceEditor* editor) {
            auto* start = editor->findChild<QLineEdit*>("startingNumberLineEdit");
            auto* reset = editor->findChild<QCheckBox*>("autoResetCheckBox");
            start->selectAll();
            QTest::keyClicks(start, c.typed);
            if (reset->isChecked() != c.reset)
                QTest::mouseClick(reset, Qt::LeftButton, Qt::NoModifier, QPoint(6, reset->height() / 2));
            QTest::mouseClick(editor->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        });
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Sequence..." }));
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        // The default sequence: the one a naming rule without an id uses.
        EXPECT_EQ(generator->startingNumber(QString()), c.stored) << c.typed.toStdString();
        EXPECT_EQ(generator->isAutoReset(QString()), c.reset) << c.typed.toStdString();
    }
    generator->revert();
}

// "Watermarks..." opens the watermark editor over the selection, its
// accepting button saying "Save".
TEST_F(LumivaneWindowMenus, WatermarksOpensTheEditorWithASaveButton)
{
    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    QString accepting;
    whenModal<EditWatermarks>([&accepting](EditWatermarks* editor) {
        if (auto* save = editor->findChild<QPushButton*>("selectButton"))
            accepting = save->text();
        editor->reject();
    });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Watermarks..." }));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 8000));
    EXPECT_EQ(accepting, "Save");
}

// The main buttons close the right dock's upper panels, inside the dock,
// not a column of their own beside or below it.
TEST_F(LumivaneWindowMenus, TheMainButtonsSitInTheFooterOfTheRightDocksUpperPanels)
{
    MainButtonBar* buttons = window.mainButtons();
    PanelGroup* group = window.panelMaster()->group(DockTopRight);
    ASSERT_TRUE(buttons && group);
    ASSERT_TRUE(QTest::qWaitFor([buttons] { return buttons->isVisible(); }, 3000));
    EXPECT_EQ(buttons->parentWidget(), group->footer());
    EXPECT_TRUE(group->isAncestorOf(buttons));
    // Under the group's panels, across the group's width.
    const QRect panels(group->scrollArea()->mapTo(&window, QPoint()), group->scrollArea()->size());
    const QRect bar(buttons->mapTo(&window, QPoint()), buttons->size());
    EXPECT_GE(bar.top(), panels.bottom());
    EXPECT_LE(bar.bottom(), group->mapTo(&window, QPoint(0, group->height())).y());
    EXPECT_GE(bar.width(), group->width() - 2);
    EXPECT_TRUE(buttons->previousButton()->isVisible());
    EXPECT_TRUE(buttons->resetButton()->isVisible());
    UiGrab::of(window, "footer");
    UiGrab::of(*group, "right-group");
}

} // namespace
