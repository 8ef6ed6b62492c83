/*
 * Starts the application's main window and checks how its parts are joined: preset managers,
 * settings library, docks, file operations, dialogs, tips, scanning, debug banners and timing
 * marks. The fixture tests get a started window from StartedWindowSession and act on it through
 * its accessors, often by emitting a signal by hand and looking for the effect in another part.
 * The scanning and timing tests build a LumivaneWindow themselves, because they need control over
 * when it is made, initialised and destroyed. Much of what is checked is shared by the whole
 * process, such as the settings library, the scanner service, the media cache and the event trace.
 * Tests that install something process-wide therefore do so before the window exists and take it
 * away after the window has gone.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QAction>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QPointer>
#include <QThread>

#include "StartedWindowSession.h"
#include <QSettings>
#include <QToolButton>
#include <QMenu>
#include "SharedSettings.h"
#include "SystemTrace.h"
#include <QJsonArray>
#include <QJsonObject>
#include "ShortcutManager.h"
#include "Banner.h"
#include "UiGrab.h"
#include "WindowTestItems.h"
#include "BannerWidget.h"
#include "BaseGraphicsApplication.h"
#include "BulkRename.h"
#include "CameraProfileFiles.h"
#include "CameraProfileManager.h"
#include "DCPPresetManager.h"
#include "DngCameraProfile.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileConflictDispositionView.h"
#include "FileCopyDialog.h"
#include "IngestProgress.h"
#include "WhenModal.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "FileReconcilerThread.h"
#include "FileTypePresetManager.h"
#include "ImageSizingPresetManager.h"
#include "LumivaneWindow.h"
#include "CopyPaster.h"
#include "MediaCache.h"
#include "WindowPresets.h"
#include "ActionCatalogue.h"
#include "LaunchModeHost.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "PresetValuesEditor.h"
#include "ProductFolders.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "ScanningStatus.h"
#include "SettingsLibraryPrompter.h"
#include "SettingsManager.h"
#include "UserInterfaceSession.h"
#include "DockMaster.h"
#include "PanelMaster.h"
#include "WorkspacePresetManager.h"
#include "ImageMediaItem.h"
#include "Notification.h"
#include "NotificationManager.h"
#include "SimpleMediaItemsModel.h"
#include "Tip.h"
#include "TipManager.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>

namespace {

// An export editor that only counts what it is asked to store.
class CountingEditor : public PresetValuesEditor
{
public:
    void loadFromPreset(Preset*) override { ++loads; }
    void saveToPreset(Preset*) override { ++saves; }
    int loads = 0;
    int saves = 0;
};

// Keeps the order of the managers, so comparing the result with an expected list checks the
// sequence as well as the members.
QStringList namesOf(const QList<PresetManager*>& managers)
{
    QStringList names;
    for (PresetManager* manager : managers)
        names << manager->name();
    return names;
}

// The managers of the window's assembly, in its order.
const QStringList kWindowManagers = {
    "MetadataPreset",   "LensPreset",      "ColorConstraintPreset", "ColorEditPreset",      "DefringePreset",
    "DefringeColorPreset", "SharpeningPreset", "TransformPreset",    "NoiseReductionPreset", "DestinationPreset",
    "FileTypePreset",   "WatermarkPreset", "MetadataExportPreset",  "ImageSizingPreset",    "PrintPreset",
    "FileNamingPreset", "ExportPreset",    "CameraPreset",          "DCPPreset",            "LUTPreset",
    "RangePreset",      "AspectRatioPreset", "BrushPreset",         "WorkspacePreset"};

// GoogleTest names a suite after its fixture class, so this empty subclass gives the tests here a
// suite name of their own while the behaviour stays that of StartedWindowSession.
class StartedSession : public StartedWindowSession
{
};

// The application's camera profile manager, there before the window starts.
class StartedSessionWithProfiles : public StartedSession
{
protected:
    // The accessor has to be installed before the base SetUp, because the base starts the window
    // and the window should already find the manager then.
    void SetUp() override
    {
        // The lambda captures this plain pointer by value. It stays valid because the manager is a
        // member of the fixture, which outlives TearDown().
        CameraProfileManager* installed = &profiles;
        CameraProfileManager::setApplicationManagerAccessor([installed] { return installed; });
        StartedSession::SetUp();
    }

    // Reverse order of SetUp(): the base tears its session down while the accessor still answers,
    // and the accessor is cleared before the fixture object, and the manager with it, is
    // destroyed.
    void TearDown() override
    {
        StartedSession::TearDown();
        CameraProfileManager::setApplicationManagerAccessor(nullptr);
    }

    // Constructed with the fixture, so it exists before SetUp() hands out its address.
    CameraProfileManager profiles{QStringLiteral("window")};
};

TEST_F(StartedSessionWithProfiles, TheCameraProfilePresetsAreFoundInTheirPresetFolders)
{
    ASSERT_TRUE(window);
    // qobject_cast gives null both for a missing manager and for one of another class, so the
    // single check that follows covers both cases.
    auto* dcp = qobject_cast<DCPPresetManager*>(window->presets()->manager(QStringLiteral("DCPPreset")));
    ASSERT_NE(dcp, nullptr);
    // With an empty folder the path built next would be "/Portrait.dcp", at the root of the file
    // system, so the test stops here instead.
    ASSERT_FALSE(dcp->userDcpFolder().isEmpty());
    // The profile is written after the window has started, so the lookup below has to find a file
    // that was not there during start-up.
    ASSERT_TRUE(CameraProfileFiles::writeFile(dcp->userDcpFolder() + QStringLiteral("/Portrait.dcp"),
                                              CameraProfileFiles::dcpBytes(QStringLiteral("Nikon D1"),
                                                                           QStringLiteral("Portrait"))));
    // The lookup goes by file name, "Portrait.dcp", while the name checked at the end is the one
    // stored inside the profile data.
    const CameraProfilePtr profile = profiles.profileForDcp(QStringLiteral("Portrait.dcp"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->dngProfile()->name, "Portrait");
}

TEST_F(StartedSession, TheWindowMakesLoadsAndRegistersItsPresetManagers)
{
    ASSERT_TRUE(window);
    ASSERT_NE(window->presets()->editor(), nullptr);
    // The whole list is compared in order, so adding, dropping or moving a manager in the window
    // needs the same change in kWindowManagers.
    EXPECT_EQ(namesOf(window->presets()->managers()), kWindowManagers);
    // The shortcut sets are the shortcut manager's; the editor serves them
    // first, and the filter and sort presets, registered when the browser's
    // settings are wired, last.
    EXPECT_EQ(namesOf(window->presets()->editor()->presetManagers()),
              QStringList{"ShortcutsPreset"} + kWindowManagers + QStringList{"FilterSortPreset"});

    const QString user = userProductFolder();
    const QString system = BaseGraphicsApplication::applicationSupportProductFolder();
    struct Case
    {
        // The store name selects the manager. The two flags say whether it has a default preset,
        // and whether its factory folder is the system product folder or empty.
        const char* store;
        bool hasDefault;
        bool readsSystemFolder;
    };
    // The sample covers the four combinations of the flags: MetadataPreset has only a default,
    // DefringeColorPreset has neither, DestinationPreset has both and WatermarkPreset reads only
    // the system folder.
    const Case cases[] = {{"MetadataPreset", true, false},  {"DefringeColorPreset", false, false},
                          {"DestinationPreset", true, true}, {"WatermarkPreset", false, true},
                          {"ExportPreset", false, true},     {"BrushPreset", false, true},
                          {"WorkspacePreset", true, true}};
    for (const Case& c : cases) {
        PresetManager* manager = window->presets()->manager(c.store);
        ASSERT_NE(manager, nullptr) << c.store;
        // A QObject parent deletes its children, so this check ties the life of the manager to the
        // window.
        EXPECT_EQ(manager->parent(), window.data()) << c.store;
        // Turns the pointer into a yes or no before comparing, so a default is wrong both when it
        // is missing and when it is there unexpectedly.
        EXPECT_EQ(manager->defaultPreset() != nullptr, c.hasDefault) << c.store;
        EXPECT_EQ(manager->userFolder(), user) << c.store;
        // For example, DestinationPreset must report the system folder here, while MetadataPreset
        // must report an empty string.
        EXPECT_EQ(manager->factoryFolder(), c.readsSystemFolder ? system : QString()) << c.store;
    }
}

TEST_F(StartedSession, TheWindowsSettingsLibraryIsTheProcessWideOneWhileTheWindowLives)
{
    ASSERT_TRUE(window);
    SettingsManager* library = window->presets()->settingsLibrary();
    ASSERT_NE(library, nullptr);
    // Compares addresses: the process-wide accessor must return the window's own library, not
    // another one with the same folders.
    EXPECT_EQ(SettingsManager::instance(), library);
    EXPECT_EQ(library->userSettingsFolder(), SettingsManager::defaultUserSettingsFolder());
    EXPECT_EQ(library->factorySettingsFolder(), SettingsManager::defaultFactorySettingsFolder());
    // The library asks its questions with the window's dialogs.
    EXPECT_NE(dynamic_cast<SettingsLibraryPrompter*>(library->prompter()), nullptr);
    window->close();
    // Closing alone is not relied on to destroy the window. The session gives up its hold here,
    // and the guarded window pointer then reads as null.
    session.releaseMainWindow();
    EXPECT_FALSE(window);
    // The old pointer is only compared, never followed, since the library may have been destroyed
    // together with the window.
    EXPECT_NE(SettingsManager::instance(), library);
}

// Checks the links in both directions: the panel master must know the same workspace manager and
// dock master as the window, and the dock master must be the central widget. After that it drives
// the manager through the editor's signal and looks for the visible notice.
TEST_F(StartedSession, TheWorkspacesWorkOnTheWindowsDocksAndPanels)
{
    ASSERT_TRUE(window);
    WorkspacePresetManager* workspaces = window->workspacePresetManager();
    ASSERT_NE(workspaces, nullptr);
    EXPECT_EQ(window->panelMaster()->workspacePresetManager(), workspaces);
    EXPECT_EQ(window->panelMaster()->dockMaster(), window->dockMaster());
    EXPECT_EQ(window->centralWidget(), window->dockMaster());
    // The window's pages now sit in the middle of the docks, the banners under them.
    QWidget* centre = window->dockMaster()->centerWidget();
    ASSERT_NE(centre, nullptr);
    // Object names are the handles by which this test finds widgets, so renaming "centralColumn",
    // "centralPages" or one of the banners breaks it.
    EXPECT_EQ(centre->objectName(), "centralColumn");
    EXPECT_EQ(window->findChild<QWidget*>("centralPages")->parentWidget(), centre);
    ASSERT_NE(window->bannerWidget(), nullptr);
    EXPECT_EQ(window->bannerWidget()->parentWidget(), centre);
    for (const char* name : { "analyticsBanner", "whatsNewBanner", "updateBanner" })
        EXPECT_NE(window->bannerWidget()->banner(QLatin1String(name)), nullptr) << name;

    // A workspace named in the editor is saved and becomes the current one;
    // stepping shows the name of the workspace it goes to.
    emit window->presets()->editor()->saveNewRequested("WorkspacePreset", "Print", QString(), QString());
    // Two workspaces are saved so that there is somewhere to step to. Browse comes second, so it
    // must be both the last in the list and the selected one.
    emit window->presets()->editor()->saveNewRequested("WorkspacePreset", "Browse", QString(), QString());
    Preset* browse = workspaces->presets().last();
    EXPECT_EQ(workspaces->selectedPreset(), browse);
    // The step starts at Browse, the workspace just saved, and has to land on Print.
    workspaces->next();
    EXPECT_EQ(workspaces->selectedPreset()->presetName(), "Print");
    // Fetches the shown notifications afresh on each call, so it can be polled while notices come
    // and go. A label counts only if its whole text equals the wanted text.
    const auto noticeSays = [&](const QString& text) {
        for (Notification* notice : window->notificationManager()->shownNotifications())
            for (const QLabel* label : notice->findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
        return false;
    };
    // qWaitFor keeps the event loop running between tries, so a notice that is shown by a later
    // event can still appear. It returns as soon as the text is found and fails after 3000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return noticeSays(QStringLiteral("Print")); }, 3000));

    // A fixed size keeps the picture comparable from run to run. Pending resize and layout events
    // are processed before the window is grabbed.
    window->resize(960, 600);
    QCoreApplication::processEvents();
    const QPixmap shot = window->grab();
    // The result of the save is checked too, so the test also fails when the picture cannot be
    // written.
    EXPECT_TRUE(shot.save(UiGrab::keptPath(QStringLiteral("appui-assembled-window-started"))));
}

TEST_F(StartedSession, ExportProfilesResolveTheirPartsThroughTheWindowsPartManagers)
{
    ASSERT_TRUE(window);
    auto* profiles = qobject_cast<ExportPresetManager*>(window->presets()->manager("ExportPreset"));
    ASSERT_NE(profiles, nullptr);
    // Pairs each part of an export profile with the store whose manager must serve it. The loop
    // compares pointers, so a second manager for the same store would not pass.
    const QPair<ExportPresetType, const char*> parts[] = {{ExportPresetType::Destination, "DestinationPreset"},
                                                          {ExportPresetType::FileNaming, "FileNamingPreset"},
                                                          {ExportPresetType::FileType, "FileTypePreset"},
                                                          {ExportPresetType::MetadataExport, "MetadataExportPreset"},
                                                          {ExportPresetType::ImageSizing, "ImageSizingPreset"}};
    for (const auto& [type, store] : parts)
        EXPECT_EQ(profiles->partManager(type), window->presets()->manager(store)) << store;
    // A new profile names the five default parts, which every part manager has.
    profiles->createPreset(true);
    // The new profile is expected at the end of the list, for example at index 3 when there are
    // now four.
    EXPECT_TRUE(profiles->isPresetValid(profiles->presets().size() - 1));
}

// Every manager is served by one editor signal that carries a store name. The test therefore
// counts the presets of all window managers before and after a request, to show that only the
// named store grows.
TEST_F(StartedSession, ANewPresetNamedInTheEditorGoesToTheManagerOfItsStoreOnly)
{
    ASSERT_TRUE(window);
    auto* fileTypes = qobject_cast<FileTypePresetManager*>(window->presets()->manager("FileTypePreset"));
    auto* imageSizes = qobject_cast<ImageSizingPresetManager*>(window->presets()->manager("ImageSizingPreset"));
    ASSERT_NE(fileTypes, nullptr);
    ASSERT_NE(imageSizes, nullptr);
    // The export dialog's editors, attached as the dialog attaches them.
    CountingEditor fileTypeEditor;
    // Two counting editors are attached so that a request for the wrong store would show as a save
    // in the second one.
    CountingEditor imageSizeEditor;
    fileTypes->setFileTypeWidget(&fileTypeEditor);
    imageSizes->setImageSizingWidget(&imageSizeEditor);
    // Preset counts by manager name, taken before the request. Differences are measured against
    // these, so it does not matter how many presets the managers start with.
    QHash<QString, int> before;
    for (PresetManager* manager : window->presets()->managers())
        before.insert(manager->name(), manager->presets().size());

    // Emitted by hand in place of the editor's own user interface. "FileTypePreset" picks the
    // manager, "Web" becomes the preset's name and "Sharing" its category.
    emit window->presets()->editor()->saveNewRequested("FileTypePreset", "Web", "Sharing", "Small files");
    // Fatal on purpose: last() below needs a list that is not empty, and it is the new preset only
    // if the list grew by exactly one.
    ASSERT_EQ(fileTypes->presets().size(), before.value("FileTypePreset") + 1);
    Preset* made = fileTypes->presets().last();
    EXPECT_EQ(made->presetName(), "Web");
    EXPECT_EQ(made->presetCategory(), "Sharing");
    EXPECT_EQ(fileTypes->selectedPreset(), made);
    // Exactly one save means that the new preset took its values from the attached editor, and
    // took them once.
    EXPECT_EQ(fileTypeEditor.saves, 1);
    EXPECT_EQ(imageSizeEditor.saves, 0);
    for (PresetManager* manager : window->presets()->managers()) {
        // The manager that was addressed is left out, since it has grown by one. Every other
        // manager must still have its old count.
        if (manager != fileTypes) {
            EXPECT_EQ(manager->presets().size(), before.value(manager->name())) << manager->name().toStdString();
        }
    }

    // The shortcut sets save new ones through the same request.
    PresetManager* shortcutSets = window->presets()->editor()->presetManagers().first();
    // Counted separately, because the shortcut manager is served by the editor but is not among
    // the window's own managers, so the table above has no entry for it.
    const int shortcutCount = shortcutSets->presets().size();
    emit window->presets()->editor()->saveNewRequested("ShortcutsPreset", "Mine", QString(), QString());
    ASSERT_EQ(shortcutSets->presets().size(), shortcutCount + 1);
    EXPECT_EQ(shortcutSets->presets().last()->presetName(), "Mine");
    // The managers live on in the window while the two editors end with this function, so the
    // pointers to them are withdrawn here.
    fileTypes->setFileTypeWidget(nullptr);
    imageSizes->setImageSizingWidget(nullptr);
}

} // namespace

#include "DiskArrivalHelper.h"
#include "ExportProgress.h"
#include "FOExport.h"
#include "FileManager.h"
#include "FileOperationMinder.h"
#include "NotificationManager.h"
#include "WaitFor.h"

namespace {

// Covers three links in turn: file operations report through a notification, the window hands out
// one lasting export progress, and the minder turns that progress into a single busy signal at
// each end.
TEST_F(StartedSession, TheWindowRunsFileOperationsWithProgressNotifications)
{
    ASSERT_TRUE(window);
    ASSERT_NE(window->fileManager(), nullptr);
    EXPECT_EQ(FileManager::instance(), window->fileManager());
    ASSERT_NE(window->diskArrivalHelper(), nullptr);
    ASSERT_NE(window->notificationManager(), nullptr);

    // An export of nothing still reports, in a notification of the window.
    window->fileManager()->startFileOp(FileManager::createExport(ImageSaveOptions(), ExportBatch()));
    // Checked straight after the start with no events processed in between, so the notification
    // has to be up by the time startFileOp() returns. The exact count also means that no other
    // notification may be open at this point.
    EXPECT_EQ(window->notificationManager()->shownNotifications().size(), 1);
    // Waits until the empty export is over, so that the progress steps below begin with no
    // operation running.
    EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));

    // One export progress for the window's life.
    const std::shared_ptr<ExportProgress> progress = window->exportProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(window->exportProgress(), progress);

    // Views learn from the minder that an export runs, from its first
    // status to its end.
    FileOperationMinder* minder = window->fileManager()->minder();
    // The spy is connected before the progress is touched, so that the very first change is
    // recorded.
    QSignalSpy minded(minder, &FileOperationMinder::inProgressChanged);
    progress->reset(2);
    // The minder must report the export as running from this first status on.
    progress->setStatus("Exporting 2 files...");
    EXPECT_TRUE(minder->inProgress());
    progress->advance();
    // Only one of the two announced files has been advanced, yet finish() has to end the operation
    // all the same.
    progress->finish();
    EXPECT_FALSE(minder->inProgress());
    // Two signals for the whole run, one at the start and one at the end. The calls in between
    // must not add any. The count is fatal because both entries are read next.
    ASSERT_EQ(minded.count(), 2);
    EXPECT_EQ(minded[0], (QVariantList{true, QString("export")}));
    EXPECT_EQ(minded[1], (QVariantList{false, QString("export")}));
}

// The dialogs are modal, so each handler is set up before the call that opens its dialog. The call
// returns only when the handler has clicked a button.
TEST_F(StartedSession, TheWindowAsksTheFileQuestionsInItsDialogs)
{
    ASSERT_TRUE(window);
    ASSERT_NE(window->ingestProgress(), nullptr);
    const FileBatchController::Dialogs dialogs = FileBatchController::dialogs();
    // Both entries are called below, so they must have been filled in by now.
    ASSERT_TRUE(dialogs.resolveConflict && dialogs.bulkRename);

    // A conflict is asked in the conflict question.
    whenModal<FileConflictDispositionView>(
        [](FileConflictDispositionView* view) { view->findChild<QPushButton*>("skipButton")->click(); });
    // The Skip button clicked by the handler must come back as the Skip option of the answer.
    EXPECT_EQ(dialogs.resolveConflict(QFileInfo("/card/a.jpg"), QFileInfo("/photos/a.jpg"), false).option,
              FileConflictDisposition::Skip);

    // A rename in the rename dialog; cancelled, nothing goes on.
    std::unique_ptr<FileBatch> batch(FileBatch::createRenameBatch(MediaList()));
    // A false result alone could also mean that no dialog came up. This flag shows that the cancel
    // button really was reached.
    bool renameShown = false;
    whenModal<BulkRename>([&renameShown](BulkRename* dialog) {
        renameShown = true;
        dialog->findChild<QPushButton*>("cancelButton")->click();
    });
    EXPECT_FALSE(dialogs.bulkRename(batch.get(), nullptr, nullptr));
    EXPECT_TRUE(renameShown);

    // The window's command opens the copy dialog over the window.
    QWidget* copyParent = nullptr;
    // The parent is noted while the dialog exists, because it is closed by the time trigger()
    // returns. The pointer starts as null, so the comparison below also fails if no dialog was
    // opened.
    whenModal<FileCopyDialog>([&copyParent](FileCopyDialog* dialog) {
        copyParent = dialog->parentWidget();
        dialog->findChild<QPushButton*>("cancelButton")->click();
    });
    // Goes through the action catalogue by name, which tests the command as a menu or shortcut
    // would run it.
    window->actions()->action("copyPhotosFromCard")->trigger();
    EXPECT_EQ(copyParent, window.data());
    EXPECT_FALSE(FileCopyDialog::isOpen());
}

// A cut or copy in the grid that leaves virtual copies out says so with
// the window's tip.
TEST_F(StartedSession, TheGridsCopyShowsTheVirtualCopiesTip)
{
    ASSERT_TRUE(window);
    ASSERT_NE(window->copyPaster(), nullptr);
    // The tip must be closed beforehand, otherwise the check after the signal would prove nothing.
    EXPECT_FALSE(window->tipManager()->isTipOpen("VirtualCopiesIgnored"));
    // The signal is emitted directly, so this covers the link from the copy paster to the tip
    // manager and not the copying itself.
    emit window->copyPaster()->tipRequested(QStringLiteral("VirtualCopiesIgnored"));
    EXPECT_TRUE(window->tipManager()->isTipOpen("VirtualCopiesIgnored"));
}

TEST_F(StartedSession, TheBrowsersModelsShowTheWindowsTipsAndRenameThroughTheFileManager)
{
    ASSERT_TRUE(window);
    ASSERT_NE(window->tipManager(), nullptr);
    // The tip must still be due to be shown, since the copy below counts on it appearing.
    EXPECT_TRUE(window->tipManager()->shouldShowTip("VirtualCopiesIgnored"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The closing slash matters, because file names are appended directly to this string.
    const QString folder = dir.path() + "/";
    SimpleMediaItemsModel model;
    // Empties whatever rows the model starts with, so that the row numbers used below are known.
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    for (const QString name : {"a.jpg", "b.jpg"}) {
        QFile file(folder + name);
        // Opening for writing creates the empty file on disk, which the rename needs later. The
        // file is closed at the end of each round.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(60, 40));
        item->setMediaFile(MediaFile(FilePathString(folder, name)));
        item->setFilled(true);
        model.appendMediaItem(item);
    }
    // The rows are now a.jpg at 0, b.jpg at 1 and a virtual copy of a.jpg at 2.
    model.appendMediaItem(model.mediaItem(model.index(0, 0))->createVirtualCopy());
    // The Select flag adds to the selection instead of replacing it, so all three rows are
    // selected after the loop.
    for (int row = 0; row < 3; ++row)
        model.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select);

    // Copying a selection with a virtual copy leaves it out, and says so.
    model.copySelectedToDir(dir.path() + "/elsewhere/");
    // Looks for a Tip among the widgets of the shown notifications. Notices with other content
    // give null in the cast and are passed over.
    const Tip* shown = nullptr;
    for (Notification* notification : window->notificationManager()->shownNotifications())
        if (auto* tip = qobject_cast<Tip*>(notification->widget()))
            shown = tip;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->identifier(), "VirtualCopiesIgnored");
    EXPECT_EQ(shown->text(), "Virtual copies are ignored when performing file operations.");
    EXPECT_TRUE(window->tipManager()->isTipOpen("VirtualCopiesIgnored"));

    // Renaming goes to the file on disk.
    EXPECT_TRUE(model.renameItemFile(model.index(1, 0), "c.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "c.jpg"));
    // Together with the line before, this shows that the file was moved to its new name and not
    // copied.
    EXPECT_FALSE(QFile::exists(folder + "b.jpg"));

    // Once the window is gone the models have no tips to show.
    window->close();
    session.releaseMainWindow();
    // The tip shower is shared by all models through a static, and the model above still exists
    // here. It must be empty once the window is gone, so that no model calls into a deleted
    // window.
    EXPECT_FALSE(MediaItemsModel::tipShower());
}

} // namespace

// The window follows background scanning in the catalog program: its quit
// stops the scanner without waiting, and the window counts as busy until
// the scanner's thread has ended. A plug-in run has no first scan.
TEST(LumivaneWindowScanning, TheWindowIsBusyUntilTheScannerItStoppedHasEnded)
{
    // As the program does before its first window: the adjustment lists
    // are built once per process from the registered parameters.
    prepareForWindows();
    auto service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.test"));
    // Installed before the window is made, because the window's scanning status is expected to
    // exist right after Init().
    Scanner::installService(service);
    {
        // The inner block destroys this window before the scanner is shut down and its service
        // withdrawn.
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        ASSERT_NE(window.scanningStatus(), nullptr);
        EXPECT_EQ(window.scanningStatus()->quietTime(), 30000);
        EXPECT_FALSE(window.scanningStatus()->virginScan());
        EXPECT_TRUE(window.scanningText().isEmpty());

        Scanner::start();
        QElapsedTimer clock;
        clock.start();
        // Looks for the scanner's own entry in the list of busy work. The text has to match the
        // whole entry exactly.
        const auto scanning = [&] { return window.busyWork().contains(QStringLiteral("the folder scanner")); };
        // Waits up to ten seconds for the scan to begin. No events are processed here, so the
        // entry has to show without the help of the window's event loop.
        while (!scanning() && clock.elapsed() < 10000)
            QThread::msleep(10);
        EXPECT_TRUE(scanning());
        window.cancelAllProcessingNoWait();
        // Gives the stopping ten seconds of its own instead of what the first wait left over.
        clock.restart();
        // As the quit waits: the work's ends reach the window through its
        // event loop (a job an earlier window left in the process's cache).
        while (window.isProcessing() && clock.elapsed() < 10000) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
        // The message lists what is still running, so a timeout tells which piece of work did not
        // end.
        EXPECT_FALSE(window.isProcessing()) << "still busy: " << window.busyWork().join(", ").toStdString();
    }
    // The scanner is shut down while its service is still installed, and only then is the service
    // taken away.
    Scanner::shutdown();
    Scanner::installService(nullptr);

    // The cancel stopped the process's media cache; the next window (a
    // plug-in server's next launch) gets it taking work again.
    EXPECT_TRUE(MediaCache::instance()->isStopped());
    // Declared before the window, so the plug-in launch mode is in force when the window is built
    // and is still there when it is destroyed.
    LaunchModeHost host(IHostAdapter::PluginServer);
    LumivaneWindow notScanning(nullptr, nullptr);
    // Checked between the constructor and Init(), so it is the constructor that must set the cache
    // working again.
    EXPECT_FALSE(MediaCache::instance()->isStopped());
    notScanning.Init();
    EXPECT_EQ(notScanning.scanningStatus(), nullptr);
    EXPECT_TRUE(notScanning.scanningText().isEmpty());
}

// A run with the Debug menu and both debug banners switched on: each banner
// carries the Debug menu's submenu it is made with, "Rendering" for the GPU
// strip, "Actions" for the performance strip; "Reload Style" can be bound.
class StartedSessionWithDebugBanners : public StartedSession
{
protected:
    // The settings must be written before the base SetUp starts the window, since the menu and the
    // banners are set up with it. The banner switches go into QSettings, the menu switch into
    // SharedSettings.
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("Debug/GPUBanner"), true);
        QSettings().setValue(QStringLiteral("Debug/PerformanceBanner"), true);
        SharedSettings().setValue(QStringLiteral("FilterWindow/DebugMenu"), true);
        StartedSession::SetUp();
    }

    // The keys are removed once the session has been torn down, so later tests start without the
    // menu and the banners.
    void TearDown() override
    {
        StartedSession::TearDown();
        QSettings().remove(QStringLiteral("Debug/GPUBanner"));
        QSettings().remove(QStringLiteral("Debug/PerformanceBanner"));
        SharedSettings().remove(QStringLiteral("FilterWindow/DebugMenu"));
    }
};

TEST_F(StartedSessionWithDebugBanners, TheDebugBannersCarryTheDebugMenusSubmenus)
{
    // When the variable is unset this is empty, and the test runs without saving pictures.
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    ASSERT_TRUE(window);
    auto* debug = window->findChild<QMenu*>(QStringLiteral("debugMenu"));
    ASSERT_NE(debug, nullptr);
    const struct {
        const char* banner;
        const char* submenu;
    } cases[] = { { "gpuBanner", "Rendering" }, { "performanceBanner", "Actions" } };
    for (const auto& c : cases) {
        // Adds the banner's name to every failure message inside the loop.
        SCOPED_TRACE(c.banner);
        Banner* banner = window->bannerWidget()->banner(QLatin1String(c.banner));
        ASSERT_NE(banner, nullptr);
        // Stays null if no button of the banner has a menu, and the check after the loop then
        // stops the test.
        QMenu* carried = nullptr;
        for (auto* button : banner->findChildren<QToolButton*>())
            if (button->menu())
                carried = button->menu();
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->title(), QLatin1String(c.submenu));
        // The submenu must still belong to the Debug menu, which shows that the banner carries the
        // menu's own submenu.
        EXPECT_EQ(carried->parent(), debug);
        // Takes the larger value for width and height separately: a hint of 400 by 40 becomes 900
        // by 40.
        banner->resize(banner->sizeHint().expandedTo(QSize(900, 30)));
        if (!shots.isEmpty())
            banner->grab().save(shots + QStringLiteral("/%1.png").arg(QLatin1String(c.banner)));
    }
    QAction* reload = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("reloadStyle"));
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->text(), QStringLiteral("Reload Style"));
    // The action can be bound, but starts with no shortcut.
    EXPECT_TRUE(reload->shortcuts().isEmpty());
    // The Developer Sandbox's own entry, not a copy.
    bool inSandbox = false;
    // An action knows the widgets it was added to. One of them has to be a menu directly under the
    // Debug menu.
    for (QWidget* holder : reload->associatedWidgets())
        inSandbox = inSandbox || (qobject_cast<QMenu*>(holder) && holder->parent() == debug);
    EXPECT_TRUE(inSandbox);
}

// The assembly's start-up timing marks carry the names those who time a
// start look for, in the order the steps run.
TEST(LumivaneWindowAssemblyMarks, TheTimingMarksAreWrittenUnderTheirOwnNamesInOrder)
{
    // The trace is shared by the process and may already hold events of earlier tests. With 200
    // events so far, reading begins at index 200.
    const int before = SystemTrace::events().size();
    {
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
    }
    QStringList marks;
    const QJsonArray events = SystemTrace::events();
    for (int i = before; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        const QString name = event.value(QStringLiteral("name")).toString();
        // Keeps start-up events with the wanted prefix only, so other events written meanwhile do
        // not matter.
        if (event.value(QStringLiteral("type")).toString() == QLatin1String("startup")
            && name.startsWith(QLatin1String("FilterWindow::InitControls")))
            marks << name;
    }
    // The names are compared character by character, so the doubled blanks, the trailing blanks
    // and the mixed case here are part of the expected text.
    const QStringList expected = {
        QStringLiteral("FilterWindow::InitControls Begin "),
        QStringLiteral("FilterWindow::InitControls Before new MetadataPresetManager"),
        QStringLiteral("FilterWindow::InitControls Before  new ExportPresetManager"),
        QStringLiteral("FilterWindow::InitControls Before new CachePurger"),
        QStringLiteral("FilterWindow::InitControls Before CreateActions()"),
        QStringLiteral("FilterWindow::InitControls before  UndoRedoModel"),
        QStringLiteral("FilterWindow::InitControls before _miModel"),
        QStringLiteral("FilterWindow::InitControls after  _miModel"),
        QStringLiteral("FilterWindow::InitControls Before setFileNamingPresetManager"),
        QStringLiteral("FilterWindow::InitControls Before  HistogramRenderer"),
        QStringLiteral("FilterWindow::InitControls Before  navigatorPanel"),
        QStringLiteral("FilterWindow::InitControls Before histogramPanel"),
        QStringLiteral("FilterWindow::InitControls Before  InitParameterControls"),
        QStringLiteral("FilterWindow::InitControls After  InitParameterControls"),
        QStringLiteral("FilterWindow::InitControls Before Settings Preview "),
        QStringLiteral("FilterWindow::InitControls After Settings Preview "),
        QStringLiteral("FilterWindow::InitControls After CopyCurrentParametersToControls"),
        QStringLiteral("FilterWindow::InitControls After History Panel"),
        QStringLiteral("FilterWindow::InitControls Before PrintManager"),
        QStringLiteral("FilterWindow::InitControls After setCentralWidget"),
        QStringLiteral("FilterWindow::InitControls Before  MetadataPanel"),
        QStringLiteral("FilterWindow::InitControls After  MetadataPanel"),
        QStringLiteral("FilterWindow::InitControls before deployPanels"),
        QStringLiteral("FilterWindow::InitControls End "),
    };
    // Each expected mark, in this order (others may come between them).
    int at = 0;
    // Each search begins just after the previous hit. With marks A, X, B and expected A, B, the
    // first is found at 0, the second is sought from 1 and found at 2. A missing mark leaves the
    // position alone, so the later ones are still checked.
    for (const QString& mark : expected) {
        const int found = marks.indexOf(mark, at);
        EXPECT_GE(found, 0) << mark.toStdString() << " among " << marks.join(QStringLiteral(" | ")).toStdString();
        if (found >= 0)
            at = found + 1;
    }
    // No generic "Before <step name>" marks any more.
    for (const QString& mark : marks)
        EXPECT_FALSE(mark.contains(QLatin1String("Before preferences manager"))) << mark.toStdString();
}

// The marks of the components made on the way are all written, each once
// at least, with their doubled blanks.
TEST(LumivaneWindowAssemblyMarks, TheComponentsMarksAreWritten)
{
    // Taken before the window is built, so marks left by earlier windows cannot satisfy the
    // checks.
    const int before = SystemTrace::events().size();
    {
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
    }
    QStringList marks;
    const QJsonArray events = SystemTrace::events();
    for (int i = before; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        if (event.value(QStringLiteral("type")).toString() == QLatin1String("startup"))
            marks << event.value(QStringLiteral("name")).toString();
    }
    // The common prefix is added in the check. Only presence is tested, not order, and each name
    // must match a whole mark, blanks included.
    for (const char* mark :
         { "Before  setPrimaryWindow", "Before create centralWidget", "Before setCenterWidget",
           "Before new ThumbnailRenderer", "Before addWidget pMainWidget", "Before PixelPickHandler",
           "After  KeywordManager", "After  setKeywordManager", "After initialize Folders Panel",
           "After setup Folder View", "After setup Undo", "Before FilterSortDock", "After FilterSortDock",
           "before new PreCacheSpeculator", "After Toolbar", "After Layers Panel" })
        EXPECT_TRUE(marks.contains(QStringLiteral("FilterWindow::InitControls ") + QLatin1String(mark))) << mark;
}

// The panels' construction marks name the step each one times, in order:
// the panels over the others within the window's start, the rest after it.
TEST(LumivaneWindowAssemblyMarks, ThePanelConstructionMarksNameTheirSteps)
{
    const int before = SystemTrace::events().size();
    {
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        // Builds the panels that Init() left for later. Their marks are expected after "End ",
        // from "Before ColorPanel" on.
        window.buildPendingPanels();
    }
    QStringList marks;
    const QJsonArray events = SystemTrace::events();
    const QString prefix = QStringLiteral("LumivaneWindow::InitParameterControls ");
    for (int i = before; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        const QString name = event.value(QStringLiteral("name")).toString();
        // The prefix ends with a blank, so cutting it off leaves just the step, for example
        // "Before LUTPanel".
        if (event.value(QStringLiteral("type")).toString() == QLatin1String("startup") && name.startsWith(prefix))
            marks << name.mid(prefix.size());
    }
    const QStringList expected = {
        "Begin ", "Before CreateToolbarPanel", "After CreateToolbarPanel", "End ", "Before ColorPanel",
        "Before CreateToneTab", "Before LUTPanel", "Before CreateStripTab", "Before VignettePanel",
        "Before OverlayPanel", "Before CreateFocusTab", "Before CreateGrainTab", "Before CreateIRTab",
        "Before CreateBokehTab", "Before LensCorrectionPanel", "Before DefringePanel", "Before TransformPanel",
    };
    int at = 0;
    // Searches onward from the previous hit, so a panel built out of turn is reported as missing
    // even if its mark exists earlier in the list.
    for (const QString& mark : expected) {
        const int found = marks.indexOf(mark, at);
        EXPECT_GE(found, 0) << mark.toStdString() << " among " << marks.join(QStringLiteral(" | ")).toStdString();
        if (found >= 0)
            at = found + 1;
    }
    // No mark named after a panel's identifier.
    for (const char* generic : { "Before Basic", "Before Tone Curve", "Before Test" })
        EXPECT_FALSE(marks.contains(QLatin1String(generic))) << generic;
}
