// The menus' own entries, chosen with real clicks on the menu bar: Quick
// Export by profile writes a file, Select Matching and Add to Quick
// Collection act on the selection, and the copy and paste commands wait for
// an image to copy from and to paste onto.
#include "AboutBox.h"
#include <QRegularExpression>
#include "Analytics.h"
#include "ActionCatalogue.h"
#include "AutoManager.h"
#include "Banner.h"
#include "BannerWidget.h"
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
#include "ExportPreferences.h"
#include "ExportSpec.h"
#include "LvMessageBox.h"
#include "PreferencesManager.h"
#include "WindowPreferences.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "CopySettingsDialog.h"
#include "EditWatermarks.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FolderMonitor.h"
#include "FourCharCode.h"
#include "MediaCache.h"
#include "MediaParams.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "SequenceEditor.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "EditParameterKeys.h"
#include "TransformParameters.h"
#include "SequenceGenerator.h"
#include "ShortcutManager.h"
#include "WhenModal.h"
#include "Preferences.h"
#include "QuickExport.h"
#include "MainButtonBar.h"
#include "PanelGroup.h"
#include "PanelMaster.h"
#include "MainScene.h"
#include "MainView.h"
#include "MediaCache.h"
#include "MainWidget.h"
#include "PreviewItem.h"
#include "UiGrab.h"
#include "MediaItemsModel.h"
#include "SimpleMediaItemsModel.h"
#include "TestCameraProfiles.h"
#include "TestItems.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"
#include "WindowPresets.h"
#include "WhatsNewDialog.h"
#include "WindowTestItems.h"
#include "NoticeTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <atomic>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The entry of that text; "Undo" and "Redo" also find the entry that names
// its step ("Undo rating change").
QAction* entryOf(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    if (text == QLatin1String("Undo") || text == QLatin1String("Redo"))
        for (QAction* action : actions)
            if (action->text().startsWith(text + QLatin1Char(' ')))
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

// The identity camera's profiles, the application's while they live.
struct IdentityCameraProfiles
{
    IdentityCameraProfiles() { addIdentityCamera(cameras); }
    CameraProfileManager cameras;
    ProfilesInstalled installed{ cameras };
};

// Rows reset in place, as a sort, a filter or a folder change resets them.
class ResettableItemsModel : public SimpleMediaItemsModel
{
public:
    void resetRows()
    {
        beginResetModel();
        endResetModel();
    }
};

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

    // A raw of the test camera (or of one without a profile) whose neutral is
    // the XYZ of a white: its camera white is that white's chromaticity. The
    // file holds JPEG bytes; only its name makes it a raw.
    std::shared_ptr<ImageMediaItem> appendRaw(const QString& name, const float (&neutral)[3],
                                              const QString& camera = QStringLiteral("TC-1"))
    {
        EXPECT_EQ(QProcess::execute("convert", { "-size", "64x48", "xc:#808080", "jpg:" + folder.filePath(name) }),
                  0);
        auto item = scannedJpegItem(folder.path(), name, QSize(64, 48));
        item->mediaFile().setHash(QUuid::createUuid());
        shotWithTheIdentityCamera(*item);
        ImageMediaItemMetadata facts = item->metadata();
        facts.cameraModel = camera;
        std::copy(std::begin(neutral), std::end(neutral), facts.camNeutral);
        item->setMetadata(facts);
        model.appendMediaItem(item);
        items.push_back(item);
        return item;
    }
    // Selects the rows, the first current, and pastes with the menu entry.
    bool pasteOnto(const QList<int>& rows, const QStringList& entry = { "Edit", "Paste Settings" })
    {
        selection()->setCurrentIndex(model.index(rows.first(), 0), QItemSelectionModel::ClearAndSelect);
        for (int row : rows.mid(1))
            selection()->select(model.index(row, 0), QItemSelectionModel::Select);
        return chooseFromMenus(window.menuBar(), entry);
    }

    // Makes a raw shot in D65 light current and copies all its settings with
    // the menu entry: true once the copy carries D65's white.
    bool copyAllFromDaylightRaw(const std::shared_ptr<ImageMediaItem>& source)
    {
        selection()->setCurrentIndex(model.indexOfMediaItem(source), QItemSelectionModel::ClearAndSelect);
        return chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" })
               && QTest::qWaitFor([&] { return whiteIs(window.copiedParams(), 0.3127, 0.3290); }, 5000);
    }

    void pasteWhileTheProfilesLoad(bool copyWhileHeld);
    // The window's changes recorded in undo from here on, current the image.
    void recordFrom(const std::shared_ptr<ImageMediaItem>& current, Undoer& undo)
    {
        recordChanges(model, undo);
        window.setUndoer(&undo);
        selection()->setCurrentIndex(model.indexOfMediaItem(current), QItemSelectionModel::ClearAndSelect);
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
    ResettableItemsModel model;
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

// A user profile of the window's that exports into folder under name.
ExportPreset* profileInto(LumivaneWindow& window, const QString& folder, const QString& name)
{
    auto* profiles = window.presets()->managerOf<ExportPresetManager>();
    auto* destinations = window.presets()->managerOf<DestinationPresetManager>();
    if (!profiles || !destinations)
        return nullptr;
    auto* destination = qobject_cast<DestinationPreset*>(destinations->createPreset(true));
    auto* profile = qobject_cast<ExportPreset*>(profiles->createPreset(true));
    if (!destination || !profile)
        return nullptr;
    destination->settings().setBaseLocation(DestinationSettings::DestinationOtherLocation);
    destination->settings().setDestinationPath(folder);
    profile->setPresetName(name);
    profile->setPresetUuid(ExportPresetType::Destination, destination->uuid());
    return profile;
}

TEST_F(LumivaneWindowMenus, AQuickExportEntryWritesTheSelectedImageWithItsProfile)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ExportPreset* profile = profileInto(window, out.path(), QStringLiteral("To the Test Folder"));
    ASSERT_NE(profile, nullptr);
    auto* profiles = window.presets()->managerOf<ExportPresetManager>();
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

// A profile's quick export into a folder the window monitors stops the
// monitor for its run (which would take the exported file for a new shot and
// rename it); once the run has ended the monitor watches that folder again,
// and the exported file keeps its name.
TEST_F(LumivaneWindowMenus, AQuickExportIntoAMonitoredFolderStartsTheMonitorAgainAsItsRunEnds)
{
    auto* app = BaseGraphicsApplication::app();
    ASSERT_TRUE(app && app->exporter());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ASSERT_NE(profileInto(window, out.path(), QStringLiteral("Into the Shoot")), nullptr);

    FileReconcilerThread reconciler{ QStringLiteral("test") };
    auto* monitor = new FolderMonitor(&window);
    monitor->setFileSystemWatcher(std::make_shared<Brackenfold::FileSystemWatcher>());
    monitor->setReconciler(&reconciler);
    FolderMonitor::Options options;
    options.renameFiles = true;
    options.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Trip-")));
    options.naming.appendComponent(FileNamingSettings::originalNameComponent());
    monitor->setOptions(options);
    ASSERT_TRUE(monitor->startMonitoring(out.path()));
    const QString watched = monitor->monitoredFolder();

    app->exporter()->setLaunchModeQuery([] { return int(Exporter::Standalone); });
    QSignalSpy finished(app->exporter().get(), &Exporter::FinishedRendering);
    selection()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QAction* exporting = command("export");
    ASSERT_TRUE(QTest::qWaitFor([exporting] { return exporting->isEnabled(); }, 3000));
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "File", "Quick Export", "Into the Shoot" }));
    EXPECT_FALSE(monitor->isMonitoring());
    ASSERT_TRUE(waitForCondition([&finished] { return finished.count() > 0; }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(monitor->isMonitoring());
    EXPECT_EQ(monitor->monitoredFolder(), watched);
    QApplication::processEvents();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{ "shot2.tif" });
    monitor->stopMonitoring();
    delete monitor;
}

// The window's own "Quick Export..." links to the export page of its
// preferences; a profile's own entry runs without the dialog.
TEST_F(LumivaneWindowMenus, QuickExportLinksToTheExportPreferences)
{
    selection()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    bool linkShown = false;
    bool pageShown = false;
    whenModal<QuickExport>([&](QuickExport* dialog) {
        auto* link = dialog->findChild<QToolButton*>("preferencesButton");
        linkShown = link && link->isVisibleTo(dialog);
        whenModal<Preferences>([&pageShown](Preferences* preferences) {
            pageShown = preferences->currentPane() == "Export" && preferences->findChild<ExportPreferences*>();
            preferences->reject();
        });
        if (link)
            QTest::mouseClick(link, Qt::LeftButton);
        dialog->reject();
    });
    command("quickExport")->trigger();
    EXPECT_TRUE(linkShown);
    EXPECT_TRUE(pageShown);
}

// A profile's name typed in the export preferences is the profile's at once:
// the quick export menu and dialog list it while the preferences are still
// open. A blank name keeps the preferences open with the page's warning.
TEST_F(LumivaneWindowMenus, AProfileNameTypedInThePreferencesReachesQuickExportAtOnce)
{
    auto* profiles = window.presets()->managerOf<ExportPresetManager>();
    ASSERT_TRUE(profiles);
    profiles->createPreset(true)->setPresetName(QStringLiteral("Web"));
    QStringList warnings;
    const auto answerer = LvMessageBox::setAnswerer([&warnings](LvMessageBox& box) {
        warnings << box.windowTitle() + QLatin1Char('|') + box.text();
        box.done(QMessageBox::Ok);
    });
    const auto quickExportNames = [&] {
        QStringList names;
        auto* menu = window.findChild<QMenu*>("quickExportSubmenu");
        if (menu) {
            emit menu->aboutToShow();
            for (QAction* entry : menu->actions())
                names << QStringLiteral("menu:") + entry->text();
        }
        QuickExport dialog(1, profiles);
        for (QToolButton* row : dialog.findChildren<QToolButton*>())
            if (row->property("Link").toBool())
                names << QStringLiteral("row:") + row->text();
        return names;
    };
    QStringList whileTyping;
    bool openAfterBlank = false;
    whenModal<Preferences>([&](Preferences* preferences) {
        QLineEdit* name = nullptr;
        for (ExportSpec* row : preferences->findChildren<ExportSpec*>())
            if (row->name() == "Web")
                name = row->findChild<QLineEdit*>("nameLineEdit");
        if (!name) {
            preferences->reject();
            return;
        }
        QApplication::setActiveWindow(preferences);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Print");
        whileTyping = quickExportNames();

        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClick(name, Qt::Key_Escape);
        openAfterBlank = preferences->isVisible();
        QTest::keyClicks(name, "Print Large");
        QTest::keyClick(name, Qt::Key_Escape);
    });
    // Opened as "Customize Export..." opens it; the menu is refilled meanwhile.
    ASSERT_TRUE(window.preferences() && window.preferences()->manager());
    window.preferences()->manager()->showPreferences(QStringLiteral("Export"));
    EXPECT_TRUE(whileTyping.contains("menu:Print")) << whileTyping.join(", ").toStdString();
    EXPECT_TRUE(whileTyping.contains("row:Print")) << whileTyping.join(", ").toStdString();
    EXPECT_FALSE(whileTyping.contains("menu:Web"));
    EXPECT_TRUE(openAfterBlank);
    EXPECT_EQ(warnings, QStringList{ "Blank Name|Name cannot be blank" });
    EXPECT_TRUE(quickExportNames().contains("menu:Print Large"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    LvMessageBox::setAnswerer(answerer);
}

// Quick Export on its key, and the window's own slot, ask for the profiles in
// the dialog over the whole selection.
TEST_F(LumivaneWindowMenus, QuickExportAsksForTheProfilesOfTheSelectedImages)
{
    const std::function<void()> ways[] = {
        [this] {
            QApplication::setActiveWindow(&window);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == &window ? focus : &window, Qt::Key_E,
                            Qt::ControlModifier | Qt::ShiftModifier);
        },
        [this] { window.onQuickExport(); },
    };
    for (const auto& way : ways) {
        selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        selection()->select(model.index(3, 0), QItemSelectionModel::Select);
        QString count;
        whenModal<QuickExport>([&count](QuickExport* dialog) {
            count = dialog->countText();
            UiGrab::of(*dialog, "quick-export-of-the-selection");
            dialog->reject();
        });
        way();
        EXPECT_EQ(count, "2 Selected Images");
    }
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
    const IdentityCameraProfiles profiles;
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

// The XYZ of three whites, as camera neutrals of a camera whose colour
// matrix is the identity.
const float kD65Neutral[] = { 0.95047f, 1.0f, 1.08883f };
const float kD50Neutral[] = { 0.96422f, 1.0f, 0.82521f };
const float kIlluminantANeutral[] = { 1.09850f, 1.0f, 0.35585f };
const int kTemperature = fourCharCode("CFte");
const int kTint = fourCharCode("CFti");
const int kExposure = fourCharCode("CFex");
const int kEngine = fourCharCode("DPbv");

// Where a pasted white balance should land on an image.
struct Landed
{
    std::shared_ptr<ImageMediaItem> item;
    double temperature, tint, exposure;
};

void expectLanded(const Landed& l)
{
    const MediaParams& edit = l.item->params();
    const std::string name = l.item->fileName().toStdString();
    EXPECT_NEAR(edit.value(kTemperature).toDouble(), l.temperature, 0.1) << name;
    EXPECT_NEAR(edit.value(kTint).toDouble(), l.tint, 0.1) << name;
    EXPECT_DOUBLE_EQ(edit.value(kExposure).toDouble(), l.exposure) << name;
}

MediaParams warmEdit()
{
    MediaParams edit;
    edit.setValue(kTemperature, 25.0);
    edit.setValue(kTint, 10.0);
    edit.setValue(kExposure, 0.5);
    return edit;
}

// A copy of a raw shot in D65 light with +25/+10 is 10401.6 K and tint 23.79
// (worked out by hand from Robertson's table and the slider model). Pasted,
// each raw reaches them with sliders of its own: under D50 +36.54/+10.11,
// under illuminant A +57.72/+15.86. A raw whose camera has no profile has no
// camera white and is left as it was, beside the others; a JPEG takes the
// sliders as they stand, and the lens modes the raw source resolved.
TEST_F(LumivaneWindowMenus, PastedWhiteBalanceLandsOnEachRawsOwnCameraWhite)
{
    const IdentityCameraProfiles profiles;
    auto source = appendRaw(QStringLiteral("source.nef"), kD65Neutral);
    auto daylight = appendRaw(QStringLiteral("daylight.nef"), kD50Neutral);
    auto tungsten = appendRaw(QStringLiteral("tungsten.nef"), kIlluminantANeutral);
    auto unknown = appendRaw(QStringLiteral("unknown.nef"), kD50Neutral, QStringLiteral("TC-9"));
    source->setParams(warmEdit());

    ASSERT_TRUE(copyAllFromDaylightRaw(source));
    ASSERT_TRUE(pasteOnto({ 5, 6, 7, 0 }));
    // Written whole, at once unless a lookup elsewhere holds the profiles.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items[0]->params().value(kExposure).toDouble() == 0.5; }, 10000));

    const Landed landed[] = { { daylight, 36.535, 10.109, 0.5 },
                              { tungsten, 57.718, 15.862, 0.5 },
                              { unknown, 0.0, 0.0, 0.0 },
                              { items[0], 25.0, 10.0, 0.5 } };
    for (const Landed& l : landed)
        expectLanded(l);
    // Distortion and vignetting by profile, chromatic aberration off: a raw's.
    const MediaParams& jpeg = items[0]->params();
    EXPECT_EQ(jpeg.value(fourCharCode("LCep")).toInt(), 1);
    EXPECT_EQ(jpeg.value(fourCharCode("LCev")).toInt(), 1);
    EXPECT_EQ(jpeg.value(fourCharCode("LCec")).toInt(), 2);

    // A setting without white balance needs no camera white: it reaches the
    // raw without one too.
    MediaParams exposureOnly;
    exposureOnly.setValue(kExposure, 0.25);
    items[1]->setParams(exposureOnly);
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    ASSERT_TRUE(pasteOnto({ 7 }));
    EXPECT_DOUBLE_EQ(unknown->params().value(kExposure).toDouble(), 0.25);
}

// "Copy All Settings", "Copy Settings..." and the image left for "Paste
// Settings from Previous" resolve "Auto" lens modes for the source's kind of
// file: profile for a raw, off for a JPEG, chromatic aberration off for both.
TEST_F(LumivaneWindowMenus, AFullCopyAndThePreviousImageResolveTheLensModesForTheSourcesFile)
{
    auto raw = appendRaw(QStringLiteral("raw.nef"), kD65Neutral);
    struct Case
    {
        const char* what;
        int source;
        int distortion, vignette, chromatic;
    };
    const Case cases[] = { { "raw", 4, 1, 1, 2 }, { "jpeg", 1, 2, 2, 2 } };
    const auto modes = [](const MediaParams& params) {
        return QList<int>{ params.value(fourCharCode("LCep")).toInt(), params.value(fourCharCode("LCev")).toInt(),
                           params.value(fourCharCode("LCec")).toInt() };
    };
    for (const Case& c : cases) {
        const QList<int> resolved{ c.distortion, c.vignette, c.chromatic };
        selection()->setCurrentIndex(model.index(c.source, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" })) << c.what;
        EXPECT_EQ(modes(window.copiedParams()), resolved) << c.what;

        whenModal<CopySettingsDialog>([](CopySettingsDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("selectAllButton"), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>("copyButton"), Qt::LeftButton);
        });
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy Settings..." })) << c.what;
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        EXPECT_EQ(modes(window.copiedParams()), resolved) << c.what;

        selection()->setCurrentIndex(model.index(c.source == 4 ? 1 : 4, 0), QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(modes(window.previousItemParams()), resolved) << c.what;
    }
    EXPECT_EQ(modes(raw->params()), (QList<int>{ 0, 0, 0 })) << "the source's own edit keeps Auto";
}

// A paste while the camera profiles still load waits for the images' camera
// whites, and for the copy's own when it is not found yet, off the interface
// thread (the threads that find them held here), then is written whole with
// one undo step.
void LumivaneWindowMenus::pasteWhileTheProfilesLoad(bool copyWhileHeld)
{
    QTemporaryDir profileFolder;
    ASSERT_TRUE(profileFolder.isValid());
    CameraProfileManager profiles(QStringLiteral("menus-paste-test"));
    addIdentityCamera(profiles);
    const ProfilesInstalled installed(profiles);
    auto source = appendRaw(QStringLiteral("source.nef"), kD65Neutral);
    auto tungsten = appendRaw(QStringLiteral("tungsten.nef"), kIlluminantANeutral);
    source->setParams(warmEdit());
    Undoer undo;
    recordFrom(source, undo);
    const auto copy = [&] { ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" })); };
    if (!copyWhileHeld) {
        copy();
        ASSERT_TRUE(QTest::qWaitFor([&] { return whiteIs(window.copiedParams(), 0.3127, 0.3290); }, 5000));
    }

    // A thumbnail still rendering would load the profiles on its own thread.
    ASSERT_TRUE(waitForThumbnailRenders(window.gridView(), model.rowCount()));
    // Every thread that could find a white or load the profiles is held.
    HeldBackgroundPool held;
    HeldThreadPool heldGlobal;
    // A render of these images (the source's new facts bring one) would ask
    // for its camera's profile on a cache thread, and a wait there for the
    // load runs the load itself: the cache keeps off the folder meanwhile,
    // and afterwards holds whatever folder it held before.
    struct RendersKeptOff
    {
        explicit RendersKeptOff(const QString& folder)
            : earlier(MediaCache::instance()->lockedFolder())
        {
            bool aborted = false;
            MediaCache::instance()->lockFolder(folder, aborted);
        }
        ~RendersKeptOff() { release(); }
        void release()
        {
            if (released)
                return;
            released = true;
            bool aborted = false;
            MediaCache::instance()->lockFolder(earlier, aborted);
        }
        const QString earlier;
        bool released = false;
    } rendersKeptOff(folder.path());
    profiles.initialize(profileFolder.path());
    ASSERT_FALSE(profiles.isLoaded());
    if (copyWhileHeld) {
        // The white the Basic panel found for the source when it became
        // current goes with facts given again, so the copy must seek its own.
        source->setMetadata(source->metadata());
        copy();
        EXPECT_FALSE(whiteIs(window.copiedParams(), 0.3127, 0.3290));
    }

    ASSERT_TRUE(pasteOnto({ 5, 0 }));
    const int steps = undo.undoCount();
    EXPECT_EQ(tungsten->params().value(kExposure).toDouble(), 0.0);
    EXPECT_EQ(items[0]->params().value(kExposure).toDouble(), 0.0);

    heldGlobal.release();
    held.release();
    rendersKeptOff.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tungsten->params().value(kExposure).toDouble() == 0.5; }, 10000));
    EXPECT_NEAR(tungsten->params().value(kTemperature).toDouble(), 57.718, 0.1);
    EXPECT_NEAR(tungsten->params().value(kTint).toDouble(), 15.862, 0.1);
    EXPECT_DOUBLE_EQ(items[0]->params().value(kTemperature).toDouble(), 25.0);
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_FALSE(held.releasedByWatchdog());
}

TEST_F(LumivaneWindowMenus, APasteWhileTheProfilesLoadIsWrittenWholeOnceTheyHaveLoaded)
{
    pasteWhileTheProfilesLoad(false);
}

TEST_F(LumivaneWindowMenus, APasteOfACopyWhoseWhiteIsStillSoughtWaitsForIt)
{
    pasteWhileTheProfilesLoad(true);
}

// A camera the profile database names, whose stored profile does not load,
// develops through the profile made in code; its lookups never answer from
// memory. A paste onto its raws finds their whites off this thread and
// writes every image with them, with one undo step: asked again at the
// write, the whites looked missing and every raw was left out.
TEST_F(LumivaneWindowMenus, APasteOntoACameraWhoseStoredProfileWillNotLoadWritesEveryImage)
{
    UnloadableProfiles profiles;
    ASSERT_TRUE(profiles.stored && profiles.loaded);
    ASSERT_TRUE(profiles.cameras.profileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    ASSERT_FALSE(profiles.cameras.answersAtOnce(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    auto source = appendRaw(QStringLiteral("source.nef"), kD65Neutral);
    auto daylight = appendRaw(QStringLiteral("daylight.nef"), kD50Neutral);
    auto tungsten = appendRaw(QStringLiteral("tungsten.nef"), kIlluminantANeutral);
    source->setParams(warmEdit());
    Undoer undo;
    recordFrom(source, undo);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return whiteIs(window.copiedParams(), 0.3127, 0.3290); }, 5000));
    const int steps = undo.undoCount();

    ASSERT_TRUE(pasteOnto({ 5, 6 }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo.undoCount() == steps + 1; }, 10000));
    const Landed landed[] = { { daylight, 36.535, 10.109, 0.5 }, { tungsten, 57.718, 15.862, 0.5 } };
    for (const Landed& l : landed)
        expectLanded(l);
    QTest::qWait(0);
    EXPECT_EQ(undo.undoCount(), steps + 1);
}

// A constrained transform pasted onto an image is fitted to that image: a
// full 400x300 crop moved right by half its width (offset 0.5) would show
// 100 columns beyond the left edge, so it shrinks about its centre (100,
// 150) until its corner meets the edge: 200x150, the offset kept. An
// unconstrained one is pasted as it is. (Edits with a transform layer carry
// a process engine version of at least 4.)
TEST_F(LumivaneWindowMenus, APastedConstrainedTransformIsFittedToEachImage)
{
    const int transformKey = fourCharCode("CrTx");
    auto source = scannedJpegItem(folder.path(), QStringLiteral("shot1.jpg"), QSize(400, 300));
    auto target = scannedJpegItem(folder.path(), QStringLiteral("shot2.jpg"), QSize(400, 300));
    model.appendMediaItem(source);
    model.appendMediaItem(target);
    for (const bool constrained : { true, false }) {
        TransformParameters moved;
        moved.setAdjustedSize(1, QSize(400, 300));
        moved.setOffset(1, QPointF(0.5, 0.0));
        moved.setConstrained(constrained);
        MediaParams edit;
        edit.setValue(kEngine, 5);
        edit.setValue(transformKey, moved.toJsonString());
        source->setParams(edit);
        selection()->setCurrentIndex(model.indexOfMediaItem(source), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
        ASSERT_TRUE(pasteOnto({ model.indexOfMediaItem(target).row() }));

        const MediaParams& pasted = target->params();
        const int layer = pasted.findLayerWithKey(transformKey);
        ASSERT_GE(layer, 0) << constrained;
        TransformParameters landed;
        ASSERT_TRUE(landed.fromJsonString(pasted.value(transformKey, layer).toString()));
        const QSize expected = constrained ? QSize(200, 150) : QSize(400, 300);
        EXPECT_NEAR(landed.adjustedSize(1).width(), expected.width(), 1) << constrained;
        EXPECT_NEAR(landed.adjustedSize(1).height(), expected.height(), 1) << constrained;
        EXPECT_NEAR(landed.offset(1).x(), 0.5, 1e-6) << constrained;
    }
}

// Adjustments pasted onto an image whose current layer lies under its
// transform layer go on a new layer at the top, above the transform; an
// image without a transform takes them on its current layer.
TEST_F(LumivaneWindowMenus, AdjustmentsPastedUnderATransformGoOnANewTopLayer)
{
    MediaParams layered;
    layered.setValue(kEngine, 5);
    layered.setValue(kExposure, 0.1);
    layered.appendLayer();
    layered.setValue(fourCharCode("CrTx"), TransformParameters().toJsonString());
    layered.setCurrentLayer(0);
    items[2]->setParams(layered);
    MediaParams source;
    source.setValue(kEngine, 5);
    source.setValue(kExposure, 0.5);
    items[1]->setParams(source);
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    selection()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    selection()->select(model.index(3, 0), QItemSelectionModel::Select);
    // The user works on the lower layer.
    ASSERT_TRUE(model.setData(model.index(2, 0), 0, MediaItemsModel::CurrentLayerRole));
    ASSERT_EQ(items[2]->params().currentLayerIndex(), 0);
    ASSERT_NE(window.layersModel(), nullptr);
    QSignalSpy announced(window.layersModel(), &LayersTableModel::aboutToInsertLayer);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Paste Settings" }));
    // Told as the layers panel tells it, for the current image only: what
    // waits on its current layer (a pending lasso) is finished first.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().at(0).toInt(), 2);
    EXPECT_FALSE(announced.first().at(1).toBool());

    const MediaParams& underTransform = items[2]->params();
    ASSERT_EQ(underTransform.layerCount(), 3);
    EXPECT_EQ(underTransform.currentLayerIndex(), 2);
    EXPECT_DOUBLE_EQ(underTransform.value(kExposure, 0).toDouble(), 0.1);
    EXPECT_EQ(underTransform.findLayerWithKey(fourCharCode("CrTx")), 1);
    EXPECT_DOUBLE_EQ(underTransform.value(kExposure, 2).toDouble(), 0.5);
    const MediaParams& plain = items[3]->params();
    EXPECT_EQ(plain.layerCount(), 1);
    EXPECT_DOUBLE_EQ(plain.value(kExposure, 0).toDouble(), 0.5);
}

// A setting written in place of an image's edit that takes its transform
// away has everything rendered of the image dropped, on the next turn.
TEST_F(LumivaneWindowMenus, ASettingThatTakesTheTransformAwayDropsTheImagesRenders)
{
    MediaParams transformed;
    transformed.setValue(kEngine, 5);
    transformed.setValue(fourCharCode("CrTx"), TransformParameters().toJsonString());
    items[2]->setParams(transformed);
    QSignalSpy invalidated(&window, &FilterWindow::itemInvalidated);
    MediaParams plain;
    plain.setValue(kExposure, 0.5);
    window.applyParamsToIndexes({ model.index(1, 0), model.index(2, 0) }, plain, MediaItemsModel::ReplaceParamsRole);
    EXPECT_TRUE(invalidated.isEmpty()) << "queued";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !invalidated.isEmpty(); }, 3000));
    QTest::qWait(0);
    ASSERT_EQ(invalidated.size(), 1);
    EXPECT_EQ(invalidated.first().first().toUuid(), items[2]->id());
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

// A paste of an edit made from a library preset marks that preset in the
// preset browser and names it in the window title, as long as the edit is
// the preset's own; a modified one leaves the browser as it was and the
// title says it was modified.
TEST_F(LumivaneWindowMenus, APastedPresetsEditIsMarkedInTheBrowserAndNamedInTheTitle)
{
    SettingsWidget* browser = window.presetBrowser();
    SettingsManager* library = window.presets()->settingsLibrary();
    ASSERT_TRUE(browser && library);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library->isVerifying(); }, 20000));
    const QString user = SettingsManager::defaultUserSettingsFolder();
    ASSERT_TRUE(QDir().mkpath(user));
    MediaParams look;
    look.setValue(kExposure, 0.5);
    look.setSettingInfo(QStringLiteral("Pasted Look"), QStringLiteral("Looks"), QString());
    ASSERT_TRUE(look.saveToFile(user + QStringLiteral("/Looks__Pasted Look.r1o"), QStringLiteral("Lumivane")));
    library->scanForImportedSettings();
    SettingsScene* scene = browser->scene();
    QString key;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& each : scene->settingKeys())
                if (scene->thumbnail(each)->name() == QLatin1String("Pasted Look"))
                    key = each;
            return !key.isEmpty();
        },
        10000));

    for (const bool modified : { false, true }) {
        SCOPED_TRACE(modified ? "modified" : "the preset's own");
        MediaParams edit;
        ASSERT_FALSE(library->applySettingTo(key, edit).isEmpty());
        edit.setValue(EditKey::SettingModified, modified);
        items[1]->setParams(edit);
        selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
        scene->clearSelection();
        items[2]->setParams(MediaParams());
        ASSERT_TRUE(pasteOnto({ 2 }));

        EXPECT_DOUBLE_EQ(items[2]->params().value(kExposure).toDouble(), 0.5);
        EXPECT_EQ(scene->selectedKey(), modified ? QString() : key);
        EXPECT_TRUE(window.windowTitle().endsWith(modified ? QStringLiteral(" | shot2.jpg | Pasted Look (modified)")
                                                           : QStringLiteral(" | shot2.jpg | Pasted Look")))
            << window.windowTitle().toStdString();
    }
    QFile::remove(user + QStringLiteral("/Looks__Pasted Look.r1o"));
}

// The preview showing the current image follows a paste onto it: the grey
// picture brightens by the pasted exposure.
TEST_F(LumivaneWindowMenus, ThePreviewShowsAPasteOntoItsImage)
{
    MediaParams brighter;
    brighter.setValue(kExposure, 1.0);
    items[1]->setParams(brighter);
    selection()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    ASSERT_TRUE(openFirstCellInPreview(window));
    ASSERT_NEAR(settledPreviewGrey(window, 0x80), 0x80, 12);

    ASSERT_TRUE(pasteOnto({ 0 }));
    // One stop brighter: 0x80 in the display's gamma becomes about 0xAF.
    EXPECT_NEAR(settledPreviewGrey(window, 0xAF), 0xAF, 12);
}

// A paste onto the image the preview shows (of the copy or of the previous
// image's edit, alone or with others selected) and its undo each ask the
// preview for one render, of the edit that then shows: the brighter grey
// after the paste, the plain one after the undo.
TEST_F(LumivaneWindowMenus, APasteOntoTheShownImageAndItsUndoEachStartOneRender)
{
    MediaParams brighter;
    brighter.setValue(kExposure, 1.0);
    items[1]->setParams(brighter);
    Undoer undo;
    recordFrom(items[1], undo);
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Copy All Settings" }));
    ASSERT_TRUE(openFirstCellInPreview(window));
    ASSERT_NEAR(settledPreviewGrey(window, 0x80), 0x80, 12);
    PreviewItem* shown = window.previewArea()->mainView()->scene()->previewItem();
    ASSERT_NE(shown, nullptr);

    const auto undoFromMenu = [&] { return chooseFromMenus(window.menuBar(), { "Edit", "Undo" }); };
    const struct
    {
        const char* step;
        std::function<bool()> act;
        int grey;
    } steps[] = {
        { "paste onto it", [&] { return pasteOnto({ 0 }); }, 0xAF },
        { "undo", undoFromMenu, 0x80 },
        { "paste from the previous image", [&] { return pasteOnto({ 0 }, { "Edit", "Paste Settings from Previous" }); },
          0xAF },
        { "undo again", undoFromMenu, 0x80 },
        { "paste onto it and another", [&] { return pasteOnto({ 0, 2 }); }, 0xAF },
    };
    // The start-up checks show the "What's New" banner on a timer: the view
    // it shrinks redraws for it, not for a paste.
    ASSERT_NE(window.bannerWidget(), nullptr);
    Banner* whatsNew = window.bannerWidget()->banner(QStringLiteral("whatsNewBanner"));
    ASSERT_NE(whatsNew, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whatsNew->bannerShown() == WhatsNewDialog::hasUnseenPanes(); }, 5000));
    MainScene* scene = window.previewArea()->mainView()->scene();
    // Nothing of the preview's is still to come: no placement settling, no
    // redraw on a timer, no render on its way.
    const auto atRest = [&] {
        MediaCache* cache = MediaCache::instance();
        return !shown->geometrySettling() && !scene->redrawPending()
               && !cache->isRequestPending(shown, shown->backgroundId())
               && !cache->isRequestPending(shown, shown->detailId());
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_EQ(scene->previewItem(), shown);
        // The preview's own placement and renders end first: they are no paste's.
        ASSERT_TRUE(QTest::qWaitFor(atRest, 5000));
        QSignalSpy starts(shown, &PreviewItem::renderRequested);
        ASSERT_TRUE(step.act());
        EXPECT_NEAR(settledPreviewGrey(window, step.grey), step.grey, 12);
        // A second render a timer asks for after the first would show up here.
        ASSERT_TRUE(QTest::qWaitFor(atRest, 5000));
        EXPECT_EQ(starts.count(), 1);
    }
    EXPECT_DOUBLE_EQ(items[2]->params().value(kExposure).toDouble(), 1.0);
}

// "Paste Settings from Previous" after the previous image was deleted has
// nothing to paste from: the raw keeps its own edit, neither the
// gone shot's sliders nor the white another shot's paste left in them, and
// the window says why.
TEST_F(LumivaneWindowMenus, PastingFromAPreviousImageThatWentPastesNothingAndSaysSo)
{
    const IdentityCameraProfiles profiles;
    auto source = appendRaw(QStringLiteral("source.nef"), kD65Neutral);
    auto tungsten = appendRaw(QStringLiteral("tungsten.nef"), kIlluminantANeutral);
    source->setParams(warmEdit());
    ASSERT_TRUE(copyAllFromDaylightRaw(source));
    ASSERT_TRUE(pasteOnto({ 1 }));
    ASSERT_TRUE(whiteIs(items[1]->params(), 0.3127, 0.3290)) << "the JPEG keeps the source's white";

    selection()->setCurrentIndex(model.indexOfMediaItem(tungsten), QItemSelectionModel::ClearAndSelect);
    // As the catalog deletes it: marked, then its row goes.
    items[1]->setDeleted(true);
    model.removeMediaItems({ items[1] });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Paste Settings from Previous" }));

    const MediaParams& kept = tungsten->params();
    EXPECT_DOUBLE_EQ(kept.value(kExposure).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(kept.value(kTemperature).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(kept.value(kTint).toDouble(), 0.0);
    const auto saysSo = [&] {
        for (Notification* notice : window.notificationManager()->shownNotifications())
            for (const QLabel* label : notice->findChildren<QLabel*>())
                if (label->text() == QStringLiteral("Nothing to paste: the previous image is gone"))
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(saysSo, 3000));
}

// The previous image's row may go while the image stays in the catalog: a
// reset of the rows, or a filter hiding it after it was rated. Paste
// Settings from Previous still pastes its kept edit, with its shot's white.
TEST_F(LumivaneWindowMenus, PasteFromPreviousPastesTheKeptEditOnceThePreviousRowIsReset)
{
    const IdentityCameraProfiles profiles;
    auto daylight = appendRaw(QStringLiteral("daylight.nef"), kD65Neutral);
    const std::shared_ptr<ImageMediaItem> target = items[3];
    const struct
    {
        const char* what;
        std::function<void()> dropRow;
    } cases[] = {
        { "a reset", [&] { model.resetRows(); } },
        { "a filter hiding its row", [&] { model.removeMediaItems({ daylight }); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        daylight->setParams(warmEdit());
        target->setParams(MediaParams());
        selection()->setCurrentIndex(model.indexOfMediaItem(daylight), QItemSelectionModel::ClearAndSelect);
        selection()->setCurrentIndex(model.indexOfMediaItem(target), QItemSelectionModel::ClearAndSelect);
        c.dropRow();
        selection()->setCurrentIndex(model.indexOfMediaItem(target), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", "Paste Settings from Previous" }));

        EXPECT_TRUE(QTest::qWaitFor([&] { return target->params().value(kExposure).toDouble() == 0.5; }, 5000));
        EXPECT_DOUBLE_EQ(target->params().value(kTemperature).toDouble(), 25.0);
        EXPECT_DOUBLE_EQ(target->params().value(kTint).toDouble(), 10.0);
        EXPECT_TRUE(whiteIs(target->params(), 0.3127, 0.3290));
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

// The Help menu's pages are the application's translatable addresses on
// the maker's site; the support request and the crash history stay beside
// them.
TEST_F(LumivaneWindowMenus, TheHelpMenusPagesAreTheApplicationsAddresses)
{
    QStringList opened;
    window.setUrlOpener([&opened](const QString& address) { opened << address; });
    const struct
    {
        QStringList path;
        QString address;
    } cases[] = {
        { { "Help", "Tutorials" }, "https://www.lumivanesoftware.com/tutorials" },
        { { "Help", "Manual" }, "https://www.lumivanesoftware.com/help/manual" },
        { { "Help", "Keyboard Shortcuts" }, "https://www.lumivanesoftware.com/help/keyboard-shortcuts" },
        { { "Help", "Support", "Support Resources" }, "https://www.lumivanesoftware.com/support" },
    };
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->tutorialUrl(), cases[0].address);
    EXPECT_EQ(app->manualUrl(), cases[1].address);
    EXPECT_EQ(app->keyboardShortcutsUrl(), cases[2].address);
    EXPECT_EQ(app->supportUrl(), cases[3].address);
    for (const auto& c : cases) {
        opened.clear();
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), c.path)) << c.path.join(" > ").toStdString();
        EXPECT_EQ(opened, QStringList{ c.address }) << c.path.join(" > ").toStdString();
    }
}

// Help > About names the product's one version, the build's project
// version, beside "Product Version:".
TEST_F(LumivaneWindowMenus, AboutNamesTheProductsVersion)
{
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    QString shown;
    QString notice;
    bool opened = false;
    bool ownWindow = false;
    whenModal<AboutBox>([&](AboutBox* box) {
        opened = true;
        ownWindow = box->parentWidget() == nullptr;
        if (auto* value = box->findChild<QLabel*>(QStringLiteral("productVersion")))
            shown = value->text();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("copyright")))
            notice = label->text();
        UiGrab::of(*box, "about-box");
        box->accept();
    });
    ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Help", "About Lumivane..." }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, QStringLiteral(LV_PROJECT_VERSION " Release"));
    EXPECT_TRUE(ownWindow);
    // The application's legal notice: the build's year, the company and
    // the product word.
    EXPECT_EQ(notice, BaseGraphicsApplication::app()->legalNotice());
    EXPECT_TRUE(notice.contains(QRegularExpression(QStringLiteral("^Copyright \u00a9 20[0-9][0-9] Lumivane Software\\. "))))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("Lumivane and the Lumivane logo are trademarks of Lumivane Software")))
        << notice.toStdString();
    // The window's start-up checks may send their launch event meanwhile.
    QList<QVariantList> help;
    for (const QVariantList& event : qAsConst(events))
        if (event.value(0) == QStringLiteral("Help"))
            help << event;
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help.first(), QVariantList({ "Help", "About" }));
}

// A participant of the catalog undo holding one number, each change one
// step under the description it is given.
struct NumberFragment : UndoStateFragmentData
{
    int value = 0;
    UndoStateFragmentData* clone() const override { return new NumberFragment(*this); }
};

class NumberUndoable : public Undoable
{
public:
    NumberUndoable()
        : Undoable(new NumberFragment)
    {
    }
    void change(int newValue, const QString& description)
    {
        value = newValue;
        auto* fragment = writableCurrent<NumberFragment>();
        fragment->value = newValue;
        fragment->info = description;
    }
    void applyUndoState() override
    {
        const auto* fragment = committed<NumberFragment>();
        value = fragment ? fragment->value : -1;
    }
    void undoStateCommitted() override { writableCurrent<NumberFragment>()->reset(); }
    int value = 0;
};

// Edit > Undo and Redo name the step they move over, a panel's step by its
// panel, and the notice after the move names it the same; a step recorded
// without a name reads "Undo" or "Redo" alone. With nothing left to move
// over, or while a hover preview runs, the stacks stay as they are and no
// notice comes.
TEST_F(LumivaneWindowMenus, UndoAndRedoNameTheirStepAndHoldStillDuringAHoverPreview)
{
    // Made before the undo, which keeps a pointer to it.
    NumberUndoable number;
    Undoer undo;
    recordFrom(items[1], undo);
    undo.registerUndoable(&number);
    number.change(1, QStringLiteral("Basic;;Exposure"));
    ASSERT_TRUE(undo.commit(number.id()));
    number.change(2, QString());
    ASSERT_TRUE(undo.commit(number.id()));
    ASSERT_NE(window.notificationManager(), nullptr);
    NotificationManager& notices = *window.notificationManager();

    // The menu names each entry by its step before it is chosen: a panel's
    // step by its panel, an unnamed one not at all.
    const auto shownEntries = [&] {
        QAction* edit = entryOf(window.menuBar()->actions(), QStringLiteral("Edit"));
        if (!edit || !edit->menu())
            return QStringList();
        emit edit->menu()->aboutToShow();
        const QList<QAction*> entries = edit->menu()->actions();
        return QStringList { entries.value(0)->text(), entries.value(1)->text() };
    };
    const struct
    {
        const char* entry;
        QStringList shown;
        int value;
        QStringList notice;
    } steps[] = {
        { "Undo", { "Undo", "Redo" }, 1, { "Undo" } },
        { "Redo", { "Undo Basic", "Redo" }, 2, { "Redo" } },
        { "Undo", { "Undo", "Redo" }, 1, { "Undo" } },
        { "Undo", { "Undo Basic", "Redo" }, 0, { "Undo Basic" } },
        { "Undo", { "Undo", "Redo Basic" }, 0, {} },
        { "Redo", { "Undo", "Redo Basic" }, 1, { "Redo Basic" } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.entry) + " to " + std::to_string(step.value));
        notices.closeAll();
        EXPECT_EQ(shownEntries(), step.shown);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", QLatin1String(step.entry) }));
        EXPECT_EQ(number.value, step.value);
        EXPECT_EQ(shownNoticeTexts(notices), step.notice);
    }

    notices.closeAll();
    window.beginParameterPreview();
    ASSERT_TRUE(window.isPreviewing());
    for (const char* entry : { "Undo", "Redo" }) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(chooseFromMenus(window.menuBar(), { "Edit", QLatin1String(entry) }));
        EXPECT_EQ(number.value, 1);
        EXPECT_EQ(undo.undoCount(), 1);
        EXPECT_EQ(undo.redoCount(), 1);
        EXPECT_TRUE(shownNoticeTexts(notices).isEmpty());
    }
    window.endParameterPreview();
    undo.clearStack();
}

} // namespace
