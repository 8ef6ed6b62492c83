// The folder monitor with the real file-system watcher's signal, a
// reconciler that is not started (its on-demand answers are given by hand),
// real files renamed on disk and a live item model.
#include "FakeLockTarget.h"
#include "FileBatchController.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FilterSortSettings.h"
#include "FolderMonitor.h"
#include "UiGrab.h"
#include "FileNamingWidget.h"
#include "FolderMonitorDialog.h"
#include "SequenceGenerator.h"
#include "FileNamingPresetManager.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "ImageMediaItem.h"
#include "LiteMediaItemsModel.h"
#include "MediaLock.h"
#include "MetadataPreset.h"
#include "MetadataPresetManager.h"
#include "PresetEditor.h"
#include "MediaItemPropertyID.h"
#include "TestItems.h"
#include "UiTestApplication.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FolderMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().clear();
        folder = QDir::cleanPath(dir.path()) + QLatin1Char('/');
        watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
        monitor.setFileSystemWatcher(watcher);
        monitor.setReconciler(&reconciler);
        monitor.setMediaModel(&model);
        FolderMonitor::Options options;
        options.renameFiles = true;
        options.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Trip-")));
        options.naming.appendComponent(FileNamingSettings::originalNameComponent());
        options.applyMetadata = true;
        options.metadata.alterMetadata = true;
        options.metadata.keywords = { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Studio" }) };
        options.metadata.copyright = QStringLiteral("(c) Test");
        options.metadata.presets = { QStringLiteral("warm") };
        monitor.setOptions(options);
        ASSERT_TRUE(monitor.startMonitoring(folder));
    }

    void TearDown() override { QSettings().clear(); }

    // A new file as the watcher reports it; whether the monitor took it.
    bool arrive(const QString& name)
    {
        QFile file(folder + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("jpeg bytes");
        file.close();
        bool processed = false;
        emit watcher->monitorFileAdded(FilePathString(folder, name), processed);
        return processed;
    }

    // The reconciler's answer to the on-demand scan of a file.
    std::shared_ptr<ImageMediaItem> answer(const QString& name, bool success = true)
    {
        auto item = makeItem(folder, name);
        MediaFile file(FilePathString(folder, name));
        emit reconciler.ondemandScanFinished(file, success ? VirtualMediaItem({ item }) : VirtualMediaItem(), success);
        QApplication::processEvents();
        return item;
    }

    // The item as the catalog files it once renamed: same id, new name.
    static MediaItemPtr renamedCopy(const std::shared_ptr<ImageMediaItem>& item, const QString& folder, const QString& name)
    {
        auto copy = makeItem(folder, name);
        auto same = std::make_shared<ImageMediaItem>(item->id(), 1, 1, QSize(600, 400));
        same->setMasterId(item->id());
        same->setMediaFile(copy->mediaFile());
        same->setFolder(folder);
        same->setFileName(name);
        same->setFilled(true);
        return same;
    }

    static KeywordPaths keywordsOf(const QModelIndex& index)
    {
        const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        return item ? item->property(MPR_Keywords).value<KeywordPaths>() : KeywordPaths();
    }

    QTemporaryDir dir { UiTestApplication::testHome() + QStringLiteral("/monitor-XXXXXX") };
    QString folder;
    std::shared_ptr<Brackenfold::FileSystemWatcher> watcher;
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    LiteMediaItemsModel model;
    FolderMonitor monitor;
};

} // namespace

TEST_F(FolderMonitorTest, EveryFileOfOneInsertIsRenamedTaggedAndSelectedOnce)
{
    // The keywords go through the browser's keyword manager, which keeps
    // them among the recent ones.
    KeywordManager keywords(QDir(dir.path()).filePath(QStringLiteral("keywords")), &model);
    monitor.setKeywordManager(&keywords);
    QSignalSpy handled(&monitor, &FolderMonitor::fileHandled);
    QSignalSpy presets(&monitor, &FolderMonitor::presetsRequested);
    // An older image of the folder, already shown.
    auto old = makeItem(folder, QStringLiteral("old.jpg"));
    old->setFilled(true);
    model.appendMediaItem(old);

    // Names differing only in case are two files, each scanned.
    const QStringList names { "IMG_1.JPG", "img_1.jpg", "IMG_2.JPG" };
    for (const QString& name : names)
        ASSERT_TRUE(arrive(name)) << name.toStdString();
    EXPECT_EQ(monitor.pendingFiles().size(), 3);
    // Reported twice, scanned once.
    ASSERT_TRUE(arrive(QStringLiteral("IMG_2.JPG")));
    EXPECT_EQ(monitor.pendingFiles().size(), 3);
    // A file still being written is the monitor's until scanned; an older
    // file's change goes on to the scanner.
    bool changing = false;
    emit watcher->monitorFileChanged(FilePathString(folder, "IMG_1.JPG"), changing);
    EXPECT_TRUE(changing);
    bool oldChange = false;
    emit watcher->monitorFileChanged(FilePathString(folder, "old.jpg"), oldChange);
    EXPECT_FALSE(oldChange);
    // A file gone again before its report is the monitor's, and not scanned.
    bool gone = false;
    emit watcher->monitorFileAdded(FilePathString(folder, "IMG_tmp.JPG"), gone);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(monitor.pendingFiles().contains(folder + QStringLiteral("IMG_tmp.JPG")));
    // A file of another folder is not the monitor's.
    bool processed = false;
    emit watcher->monitorFileAdded(FilePathString(QDir::cleanPath(dir.path()) + QStringLiteral("/sub/"), "x.jpg"), processed);
    EXPECT_FALSE(processed);

    QList<std::shared_ptr<ImageMediaItem>> scanned;
    for (const QString& name : names)
        scanned << answer(name);
    EXPECT_TRUE(monitor.pendingFiles().isEmpty());
    // The template puts its text first and writes the extension in lower case.
    const QStringList renamed { "Trip-IMG_1.jpg", "Trip-img_1.jpg", "Trip-IMG_2.jpg" };
    for (const QString& name : renamed)
        EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
    for (const QString& name : names) {
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
    }
    EXPECT_EQ(monitor.awaitedItems().size(), 3);
    // The renamed files reported as new are not scanned and renamed again.
    for (const QString& name : renamed) {
        bool taken = false;
        emit watcher->monitorFileAdded(FilePathString(folder, name), taken);
        EXPECT_TRUE(taken);
    }
    EXPECT_TRUE(monitor.pendingFiles().isEmpty());

    // The three come into the browser in one insert.
    MediaList arrived;
    for (int i = 0; i < names.size(); ++i)
        arrived << renamedCopy(scanned.at(i), folder, renamed.at(i));
    model.addMediaItems(arrived);
    // The metadata is written once the insert's notification is over; the
    // window's own presets wait for it meanwhile.
    EXPECT_EQ(handled.size(), 0);
    EXPECT_TRUE(monitor.hasPendingPresets(QPersistentModelIndex(model.indexForUuid(arrived.first()->id()))));
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return handled.size() == 3; }, 30000));
    EXPECT_FALSE(monitor.hasPendingPresets(QPersistentModelIndex(model.indexForUuid(arrived.first()->id()))));
    // Each new image's presets go to the main window once.
    ASSERT_EQ(presets.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(presets.at(i).at(0).value<QSet<QString>>(), QSet<QString> { QStringLiteral("warm") });
        EXPECT_EQ(presets.at(i).at(1).toUuid(), arrived.at(i)->id());
    }
    const VirtualPath studio(VirtualPath::KeywordScheme, QStringList { "Studio" });
    for (const MediaItemPtr& item : arrived) {
        const QModelIndex row = model.indexForUuid(item->id());
        ASSERT_TRUE(row.isValid());
        EXPECT_TRUE(keywordsOf(row).contains(studio));
        EXPECT_EQ(row.data(MediaItemsModel::CopyrightStringRole).toString(), QStringLiteral("(c) Test"));
    }
    EXPECT_TRUE(keywords.recents().contains(studio));
    // The last one handled is the current, selected image.
    const QModelIndex current = model.selectionModel()->currentIndex();
    EXPECT_EQ(current, model.indexForUuid(arrived.last()->id()));
    EXPECT_TRUE(monitor.awaitedItems().isEmpty());

    // Editing the older image, or one just handled, triggers nothing.
    const QModelIndex oldRow = model.indexForUuid(old->id());
    model.setData(oldRow, 4, MediaItemsModel::StarRatingRole);
    model.setData(model.indexForUuid(arrived.first()->id()), 3, MediaItemsModel::StarRatingRole);
    QApplication::processEvents();
    EXPECT_EQ(handled.size(), 3);
    EXPECT_FALSE(keywordsOf(oldRow).contains(studio));
    EXPECT_EQ(model.selectionModel()->currentIndex(), model.indexForUuid(arrived.last()->id()));
}

// A card's worth of files landing at once: 200 real files, scanned back in
// reverse order, reaching the browser in one insert of which every fourth
// row is still being read; each is renamed, tagged and handed on once.
TEST_F(FolderMonitorTest, TwoHundredFilesArrivingTogetherAreEachHandledOnce)
{
    QSignalSpy handled(&monitor, &FolderMonitor::fileHandled);
    QSignalSpy presets(&monitor, &FolderMonitor::presetsRequested);
    constexpr int kFiles = 200;
    QStringList names;
    for (int i = 0; i < kFiles; ++i)
        names << QStringLiteral("DSC_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
    for (const QString& name : names)
        ASSERT_TRUE(arrive(name)) << name.toStdString();
    ASSERT_EQ(monitor.pendingFiles().size(), kFiles);

    QVector<std::shared_ptr<ImageMediaItem>> scanned(kFiles);
    for (int i = kFiles - 1; i >= 0; --i)
        scanned[i] = std::dynamic_pointer_cast<ImageMediaItem>(answer(names.at(i)));
    EXPECT_TRUE(monitor.pendingFiles().isEmpty());
    EXPECT_EQ(monitor.awaitedItems().size(), kFiles);
    QStringList onDisk = QDir(folder).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (const QString& name : names)
        expected << QStringLiteral("Trip-") + name.left(name.size() - 4) + QStringLiteral(".jpg");
    EXPECT_EQ(onDisk, expected);

    MediaList arrived;
    QList<int> stillReading;
    for (int i = 0; i < kFiles; ++i) {
        MediaItemPtr copy = renamedCopy(scanned.at(i), folder, expected.at(i));
        if (i % 4 == 3) {
            copy->setFilled(false);
            stillReading << i;
        }
        arrived << copy;
    }
    model.addMediaItems(arrived);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return handled.size() == kFiles - stillReading.size(); }, 30000));
    EXPECT_EQ(monitor.awaitedItems().size(), stillReading.size());
    // The window holds its own presets back for a row still being read,
    // and only for it.
    const QPersistentModelIndex reading(model.indexForUuid(arrived.at(stillReading.first())->id()));
    const QPersistentModelIndex done(model.indexForUuid(arrived.first()->id()));
    EXPECT_TRUE(monitor.hasPendingPresets(reading));
    EXPECT_FALSE(monitor.hasPendingPresets(done));
    EXPECT_FALSE(monitor.hasPendingPresets(QPersistentModelIndex()));

    // The rest are read: one change over the whole range.
    for (int i : stillReading)
        arrived.at(i)->setFilled(true);
    const QModelIndex first = model.indexForUuid(arrived.first()->id());
    const QModelIndex last = model.indexForUuid(arrived.last()->id());
    emit model.dataChanged(first, last);
    emit model.dataChanged(first, last);
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return handled.size() == kFiles; }, 30000));
    QApplication::processEvents();
    EXPECT_EQ(handled.size(), kFiles);
    EXPECT_EQ(presets.size(), kFiles);
    EXPECT_TRUE(monitor.awaitedItems().isEmpty());
    EXPECT_FALSE(monitor.hasPendingPresets(reading));
    QSet<QString> paths;
    for (const QList<QVariant>& signal : handled)
        paths.insert(signal.at(0).toString());
    EXPECT_EQ(paths.size(), kFiles);
    const VirtualPath studio(VirtualPath::KeywordScheme, QStringList { "Studio" });
    int tagged = 0;
    for (const MediaItemPtr& item : arrived)
        tagged += keywordsOf(model.indexForUuid(item->id())).contains(studio) ? 1 : 0;
    EXPECT_EQ(tagged, kFiles);
    // The last one handled is current: the last of those still being read.
    EXPECT_EQ(model.selectionModel()->currentIndex(), model.indexForUuid(arrived.at(stillReading.last())->id()));
}

// A bad template is told in its own words over the dialog when a file
// arrives to be renamed; files that arrive while that box is open raise no
// second one. Every file keeps its name and still goes to the catalog.
TEST_F(FolderMonitorTest, ABadTemplateIsToldOverTheDialogOneBoxAtATime)
{
    FolderMonitorDialog dialog(&monitor);
    FolderMonitor::Options options = monitor.options();
    options.renameFiles = true;
    while (options.naming.numComponents() > 0)
        options.naming.removeComponent(0);
    monitor.setOptions(options);
    ASSERT_TRUE(monitor.options().renameFiles);
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        ASSERT_TRUE(arrive(QLatin1String(name)));

    static QStringList warnings;
    static std::function<void()> whileOpen;
    warnings.clear();
    // b and c are answered while the box for a is open.
    whileOpen = [this] {
        whileOpen = nullptr;
        answer(QStringLiteral("b.jpg"));
        answer(QStringLiteral("c.jpg"));
    };
    FileNamingSettings::setWarner([](QWidget* parent, const QString& title, const QString&) {
        warnings << title + (parent && parent->objectName() == QLatin1String("FolderMonitorDialog")
                                 ? QStringLiteral(" over the dialog") : QString());
        if (whileOpen)
            whileOpen();
    });
    answer(QStringLiteral("a.jpg"));
    EXPECT_EQ(warnings, QStringList{"Empty Naming Template over the dialog"});
    // Closed: the next file tells it again.
    answer(QStringLiteral("d.jpg"));
    FileNamingSettings::setWarner(nullptr);
    EXPECT_EQ(warnings, QStringList({"Empty Naming Template over the dialog", "Empty Naming Template over the dialog"}));
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(name))) << name;
    EXPECT_EQ(monitor.awaitedItems().size(), 4);

    // A failed scan leaves the file alone and nothing awaited.
    ASSERT_TRUE(arrive(QStringLiteral("e.jpg")));
    answer(QStringLiteral("e.jpg"), false);
    EXPECT_TRUE(monitor.pendingFiles().isEmpty());
    EXPECT_EQ(monitor.awaitedItems().size(), 4);
}

// A rename the file operations refuse (here a dead link holds the name) is
// told in their own words, and the file goes to the catalog under its own
// name; a template that gives the file's own name renames nothing (no "~1").
TEST_F(FolderMonitorTest, ARefusedRenameIsToldByTheFileOperationsAndTheOwnNameIsKept)
{
    struct Case
    {
        QString text;
        const char* arriving;
        QStringList messages;
        const char* after;
    };
    const QList<Case> cases = {
        { QStringLiteral("Trip-"), "a.jpg", { "Rename Failed: A file by that name already exists" }, "a.jpg" },
        { QString(), "b.jpg", {}, "b.jpg" },
        { QStringLiteral("Shoot-"), "c.jpg", {}, "Shoot-c.jpg" },
    };
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("gone.jpg"), folder + QStringLiteral("Trip-a.jpg")));
    QStringList messages;
    FileBatchController::setMessageHandler(
        [&messages](const QString& title, const QString& text) { messages << title + ": " + text; });
    for (const Case& c : cases) {
        FolderMonitor::Options options = monitor.options();
        options.naming = FileNamingSettings();
        while (options.naming.numComponents() > 0)
            options.naming.removeComponent(0);
        if (!c.text.isEmpty())
            options.naming.appendComponent(FileNamingSettings::customTextComponent(c.text));
        options.naming.appendComponent(FileNamingSettings::originalNameComponent());
        monitor.setOptions(options);
        messages.clear();
        ASSERT_TRUE(arrive(QLatin1String(c.arriving)));
        answer(QLatin1String(c.arriving));
        EXPECT_EQ(messages, c.messages) << c.arriving;
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(c.after))) << c.after;
    }
    FileBatchController::setMessageHandler(nullptr);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(monitor.awaitedItems().size(), 3);
}

TEST_F(FolderMonitorTest, TemplateNamesNeverLeaveTheFolder)
{
    auto item = FileNamingSettings::exampleMediaItem();
    ASSERT_TRUE(item);
    struct Case {
        QString text;
        bool usable;
        const char* what;
    };
    const QList<Case> cases = {
        { QStringLiteral("Trip-"), true, "plain text" },
        { QStringLiteral("../up-"), true, "a way up becomes part of the name" },
        { QStringLiteral("a/b-"), true, "a separator is replaced" },
    };
    for (const Case& c : cases) {
        FileNamingSettings naming;
        naming.appendComponent(FileNamingSettings::customTextComponent(c.text));
        naming.appendComponent(FileNamingSettings::originalNameComponent());
        const QString name = FolderMonitor::templateName(naming, QStringLiteral("IMG_1.JPG"), item);
        EXPECT_EQ(!name.isEmpty(), c.usable) << c.what;
        EXPECT_FALSE(name.contains(QLatin1Char('/'))) << c.what << " " << name.toStdString();
        EXPECT_NE(name, QStringLiteral("..")) << c.what;
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << c.what;
    }
}

TEST_F(FolderMonitorTest, TheDialogKeepsItsChoicesAndStopsMonitoring)
{
    QSignalSpy changes(&monitor, &FolderMonitor::monitoringChanged);
    {
        FolderMonitorDialog dialog(&monitor);
        dialog.autoSelectBox()->setChecked(false);
        EXPECT_FALSE(monitor.options().autoSelect);
        EXPECT_FALSE(QSettings().value("FolderMonitorDialog/autoSelect").toBool());
    }
    FolderMonitorDialog again(&monitor);
    EXPECT_FALSE(again.autoSelectBox()->isChecked());
    // The fields of the metadata and its presets button show while its box
    // is checked; the template shows an example.
    EXPECT_FALSE(again.keywordsEdit()->isVisibleTo(&again));
    auto* presets = again.findChild<QToolButton*>(QStringLiteral("metadataActionButton"));
    ASSERT_NE(presets, nullptr);
    EXPECT_FALSE(presets->isVisibleTo(&again));
    again.applyMetadataBox()->setChecked(true);
    EXPECT_TRUE(again.keywordsEdit()->isVisibleTo(&again));
    EXPECT_TRUE(presets->isVisibleTo(&again));
    EXPECT_TRUE(monitor.options().applyMetadata);
    // The words the user reads, as the program has them.
    struct Text
    {
        const char* objectName;
        const char* text;
        const char* toolTip;
    };
    const Text texts[] = {
        { "autoSelectCheckBox", "Auto-Select Latest", "Change the selection to each new image as they arrive" },
        { "applyMetadataCheckBox", "Apply Metadata", "As each new image is detected, apply the specified metadata to it" },
        { "renameFilesCheckBox", "Rename Files",
          "As each new image is detected, rename the file according to the specified File Naming Template" },
        { "stopButton", "Stop", "Stop monitoring this folder for new images" },
    };
    for (const Text& t : texts) {
        auto* button = again.findChild<QAbstractButton*>(QLatin1String(t.objectName));
        ASSERT_NE(button, nullptr) << t.objectName;
        EXPECT_EQ(button->text(), QLatin1String(t.text));
        EXPECT_EQ(button->toolTip(), QLatin1String(t.toolTip));
    }
    again.show();
    UiGrab::of(again, QStringLiteral("folder-monitor-dialog"));
    QMetaObject::invokeMethod(&monitor, "stopMonitoring");
    EXPECT_FALSE(monitor.isMonitoring());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.first().at(0).toBool());
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(QSettings().value("FolderMonitorDialog/geometry").toByteArray().isEmpty());
    // Not monitoring: arrivals are left to the scanner.
    bool processed = false;
    emit watcher->monitorFileAdded(FilePathString(folder, "late.jpg"), processed);
    EXPECT_FALSE(processed);
}

// A scanner that never grants the folder lock: the start returns at once and
// gives up within its bound with a reason; a second start made during the
// wait is refused, and nothing is monitored. Once the lock is granted the
// folder stays locked until monitoring stops.
TEST(FolderMonitorLock, AStartWaitsForTheLockWithoutHoldingTheCallerAndIsBounded)
{
    QTemporaryDir dir(UiTestApplication::testHome() + QStringLiteral("/monitor-lock-XXXXXX"));
    const QString folder = QDir::cleanPath(dir.path()) + QLatin1Char('/');
    auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    FileReconcilerThread reconciler { QStringLiteral("1.0") };
    FakeLockTarget scanner(true, FakeLockTarget::HoldLocks);
    FolderMonitor monitor;
    monitor.setFileSystemWatcher(watcher);
    monitor.setReconciler(&reconciler);
    monitor.setLockMaker([&](FileReconcilerThread*, QObject* parent) {
        return new MediaLock(QVector<MediaLock::Target> { scanner.target() }, parent);
    });
    monitor.setLockTimeout(300);
    QSignalSpy changed(&monitor, &FolderMonitor::monitoringChanged);
    QSignalSpy failed(&monitor, &FolderMonitor::startFailed);

    // The scanner holds the folder: the start returns at once and waits.
    ASSERT_TRUE(monitor.startMonitoring(folder));
    EXPECT_TRUE(monitor.isStarting());
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_FALSE(monitor.startMonitoring(folder)) << "a second start while one waits";
    bool processed = false;
    emit watcher->monitorFileAdded(FilePathString(folder, "IMG_1.JPG"), processed);
    EXPECT_FALSE(processed);

    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(monitor.lastProblem(), failed.at(0).at(0).toString());
    EXPECT_FALSE(monitor.isStarting());
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_TRUE(changed.isEmpty());

    // Called off while it waits: nothing starts, and nothing is told.
    failed.clear();
    ASSERT_TRUE(monitor.startMonitoring(folder));
    monitor.stopMonitoring();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(monitor.isStarting());
    EXPECT_EQ(monitor.folderLock(), nullptr);

    scanner.setMode(FakeLockTarget::ConfirmAtOnce);
    ASSERT_TRUE(monitor.startMonitoring(folder));
    QTRY_VERIFY_WITH_TIMEOUT(monitor.isMonitoring(), 5000);
    EXPECT_TRUE(monitor.lastProblem().isEmpty());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    ASSERT_NE(monitor.folderLock(), nullptr);
    EXPECT_EQ(monitor.folderLock()->state(), MediaLock::Locked);
    const int unlocksBefore = scanner.unlockCalls;
    monitor.stopMonitoring();
    EXPECT_EQ(monitor.folderLock(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(scanner.unlockCalls > unlocksBefore, 5000);
}

// The dialog edits the template in place: a first run names files
// "Photo_" and a four-digit sequence; emptying the template in the editor
// opens no box while editing and leaves the box checked and the editor
// open to mend it; the next arriving file tells it in the template's own
// words. The template is kept for the next run.
TEST_F(FolderMonitorTest, TheDialogsNamingEditorChangesTheTemplateAndABadOneIsSaidWhenAFileArrives)
{
    auto dialog = std::make_unique<FolderMonitorDialog>(&monitor);
    FileNamingSettings* naming = dialog->namingSettings();
    ASSERT_EQ(naming->numComponents(), 2);
    EXPECT_EQ(monitor.options().naming.toJson(), naming->toJson());
    QString text;
    bool prompt = false;
    QString prompted;
    FileNamingSettings::customTextValues(naming->component(0), text, prompt, prompted);
    EXPECT_EQ(text, QStringLiteral("Photo_"));
    int digits = 0;
    QString sequence;
    FileNamingSettings::sequenceValues(naming->component(1), digits, sequence);
    EXPECT_EQ(digits, 4);

    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_FALSE(dialog->fileNamingHolder()->isVisible());
    // On the box's indicator.
    QTest::mouseClick(dialog->renameFilesBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, dialog->renameFilesBox()->height() / 2));
    ASSERT_TRUE(dialog->renameFilesBox()->isChecked());
    EXPECT_TRUE(dialog->fileNamingHolder()->isVisible());
    EXPECT_TRUE(monitor.options().renameFiles);

    // Every component removed in the editor's list with the Delete key.
    auto* components = dialog->fileNamingWidget()->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(components, nullptr);
    components->setFocus();
    for (int left = naming->numComponents(); left > 0 && naming->numComponents() > 0; --left) {
        components->setCurrentIndex(components->model()->index(0, 0));
        QTest::keyClick(components, Qt::Key_Delete);
    }
    EXPECT_EQ(naming->numComponents(), 0);
    // Nothing is said while editing; the next file to rename says it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialog->renameFilesBox()->isChecked());
    EXPECT_TRUE(dialog->fileNamingHolder()->isVisible());
    static QStringList warnings;
    warnings.clear();
    FileNamingSettings::setWarner(
        [](QWidget*, const QString& title, const QString&) { warnings << title; });
    ASSERT_TRUE(arrive(QStringLiteral("IMG_3.JPG")));
    answer(QStringLiteral("IMG_3.JPG"));
    FileNamingSettings::setWarner(nullptr);
    EXPECT_EQ(warnings, QStringList{"Empty Naming Template"});
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("IMG_3.JPG")));

    // Mended: the template is kept.
    naming->appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Shoot-")));
    naming->appendComponent(FileNamingSettings::originalNameComponent());
    EXPECT_TRUE(monitor.options().renameFiles);
    dialog.reset();
    EXPECT_TRUE(QSettings().value("FolderMonitorDialog/renameFiles").toBool());
    FolderMonitorDialog again(&monitor);
    ASSERT_EQ(again.namingSettings()->numComponents(), 2);
    FileNamingSettings::customTextValues(again.namingSettings()->component(0), text, prompt, prompted);
    EXPECT_EQ(text, QStringLiteral("Shoot-"));
    EXPECT_TRUE(again.renameFilesBox()->isChecked());
}

// The batch's texts typed in the dialog reach a new image; a field left
// empty keeps what the file says. A virtual copy of the awaited file that
// shows first is not taken for it.
// With the dialog's default template ("Photo_" and a four-digit sequence)
// each arriving file takes the next number, a name already taken gets "~1"
// before its extension, and the examples the dialog shows use up none.
TEST_F(FolderMonitorTest, RenamedArrivalsTakeTheNextNumbersAndATakenNameGetsATilde)
{
    SequenceGenerator sequences(QUuid::createUuid().toString(QUuid::WithoutBraces));
    FileNamingPresetManager presets(&sequences);
    monitor.setFileNamingPresetManager(&presets);
    auto dialog = std::make_unique<FolderMonitorDialog>(&monitor);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(dialog->renameFilesBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, dialog->renameFilesBox()->height() / 2));
    ASSERT_TRUE(monitor.options().renameFiles);
    QFile taken(folder + QStringLiteral("Photo_0002.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    const QStringList names { "IMG_7.JPG", "IMG_8.JPG", "IMG_9.JPG" };
    for (const QString& name : names) {
        ASSERT_TRUE(arrive(name)) << name.toStdString();
        answer(name);
    }
    for (const char* expected : { "Photo_0001.jpg", "Photo_0002.jpg", "Photo_0002~1.jpg", "Photo_0003.jpg" })
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(expected))) << expected;
    for (const QString& name : names)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
}

TEST_F(FolderMonitorTest, TypedMetadataReachesTheNewImageAndEmptyFieldsKeepTheFilesOwn)
{
    FolderMonitorDialog dialog(&monitor);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.applyMetadataBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, dialog.applyMetadataBox()->height() / 2));
    ASSERT_TRUE(dialog.applyMetadataBox()->isChecked());
    // Texts go as typed, their spaces included.
    const QStringList typed { "Studio, Portrait", "", "(c) Ann", "Ann Author", "ann@example.org", "", " Session  ", "" };
    const QList<QLineEdit*> edits = dialog.metadataEdits();
    ASSERT_EQ(edits.size(), typed.size());
    for (int i = 0; i < edits.size(); ++i) {
        ASSERT_TRUE(edits.at(i)->isEnabled());
        edits.at(i)->clear();
        QTest::keyClicks(edits.at(i), typed.at(i));
        QTest::keyClick(edits.at(i), Qt::Key_Return);
    }
    EXPECT_EQ(monitor.options().metadata.name, QStringLiteral("Ann Author"));
    // Return in a field ends no monitoring.
    EXPECT_TRUE(monitor.isMonitoring());

    ASSERT_TRUE(arrive(QStringLiteral("IMG_5.JPG")));
    auto scanned = answer(QStringLiteral("IMG_5.JPG"));
    // The file already has an address and a caption of its own.
    auto master = std::make_shared<ImageMediaItem>(scanned->id(), 1, 1, QSize(600, 400));
    master->setMasterId(scanned->id());
    master->setMediaFile(scanned->mediaFile());
    master->setFolder(folder);
    master->setFileName(QStringLiteral("IMG_5.JPG"));
    master->setFilled(true);
    auto copy = std::dynamic_pointer_cast<ImageMediaItem>(master->createVirtualCopy(QStringLiteral("Copy 1")));
    ASSERT_TRUE(copy);
    copy->setFilled(true);
    model.addMediaItems({ copy });
    EXPECT_EQ(monitor.awaitedItems().size(), 1);
    model.addMediaItems({ master });
    const QModelIndex row = model.indexForUuid(master->id());
    ASSERT_TRUE(row.isValid());
    model.setData(row, QStringLiteral("Old Street 1"), MediaItemsModel::ContactAddressRole);
    EXPECT_TRUE(monitor.awaitedItems().isEmpty());
    ASSERT_TRUE(UiTestApplication::waitUntil([&] { return !monitor.hasPendingPresets(QPersistentModelIndex(row)); },
                                             30000));
    EXPECT_EQ(row.data(MediaItemsModel::CopyrightStringRole).toString(), QStringLiteral("(c) Ann"));
    EXPECT_EQ(row.data(MediaItemsModel::ContactNameRole).toString(), QStringLiteral("Ann Author"));
    EXPECT_EQ(row.data(MediaItemsModel::ContactEMailRole).toString(), QStringLiteral("ann@example.org"));
    EXPECT_EQ(row.data(MediaItemsModel::TitleRole).toString(), QStringLiteral(" Session  "));
    EXPECT_EQ(row.data(MediaItemsModel::ContactAddressRole).toString(), QStringLiteral("Old Street 1"));
    EXPECT_TRUE(keywordsOf(row).contains(VirtualPath(VirtualPath::KeywordScheme, QStringList { "Portrait" })));
    // The copy was neither tagged nor selected.
    const QModelIndex copyRow = model.indexForUuid(copy->id());
    ASSERT_TRUE(copyRow.isValid());
    EXPECT_TRUE(copyRow.data(MediaItemsModel::ContactNameRole).toString().isEmpty());
    EXPECT_EQ(model.selectionModel()->currentIndex(), row);

    // Kept for the next run.
    FolderMonitorDialog again(&monitor);
    EXPECT_EQ(again.metadataEdits().at(3)->text(), QStringLiteral("Ann Author"));
    EXPECT_EQ(again.findChild<KeywordFlowWidget*>(QStringLiteral("keywordFlowWidget"))->keywords(),
              (QSet<VirtualPath>{ VirtualPath(VirtualPath::KeywordScheme, QStringList { "Portrait" }),
                                  VirtualPath(VirtualPath::KeywordScheme, QStringList { "Studio" }) }));
}

// A reset of the browser's model ends monitoring once the browser shows
// another folder; the browser reloading the monitored folder keeps it.
TEST_F(FolderMonitorTest, MonitoringEndsWhenTheBrowserIsResetToAnotherFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QSignalSpy changed(&monitor, &FolderMonitor::monitoringChanged);
    const struct {
        QString shown;
        bool monitoring;
    } cases[] = { { folder, true }, { QDir::cleanPath(elsewhere.path()) + QLatin1Char('/'), false } };
    for (const auto& c : cases) {
        model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(c.shown) });
        model.resetModel();
        EXPECT_EQ(monitor.isMonitoring(), c.monitoring) << c.shown.toStdString();
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
}

// A metadata preset chosen from the dialog's gear menu fills the batch; the
// menu holds the presets and the manager's entries.
TEST_F(FolderMonitorTest, AMetadataPresetFromTheGearMenuFillsTheBatch)
{
    MetadataPresetManager presets;
    auto* studio = qobject_cast<MetadataPreset*>(presets.createPreset(true));
    ASSERT_TRUE(studio);
    studio->setPresetName(QStringLiteral("Studio Day"));
    studio->setCopyright(QStringLiteral("(c) Studio"));
    studio->setCreatorName(QStringLiteral("Sam"));
    studio->setKeywords({ VirtualPath(VirtualPath::KeywordScheme, QStringList { "Tethered" }) });
    monitor.setMetadataPresetManager(&presets);
    FolderMonitorDialog dialog(&monitor);
    dialog.applyMetadataBox()->setChecked(true);
    dialog.show();
    EXPECT_TRUE(dialog.metadataPresetsButton()->isVisible());
    QMenu* menu = dialog.metadataPresetsMenu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().value<Preset*>() == studio)
            chosen = action;
    ASSERT_TRUE(chosen);
    // The manager's own entries come with its presets.
    for (QAction* entry : { presets.saveNewAction(), presets.saveExistingAction(), presets.editAction(),
                            presets.deleteAction(), presets.hideAction(), presets.manageAction() })
        EXPECT_TRUE(menu->actions().contains(entry)) << entry->text().toStdString();
    chosen->trigger();
    EXPECT_EQ(dialog.copyrightEdit()->text(), QStringLiteral("(c) Studio"));
    EXPECT_EQ(dialog.metadataEdits().at(3)->text(), QStringLiteral("Sam"));
    EXPECT_EQ(monitor.options().metadata.copyright, QStringLiteral("(c) Studio"));
    EXPECT_TRUE(monitor.options().metadata.keywords.contains(VirtualPath(VirtualPath::KeywordScheme, QStringList { "Tethered" })));
    EXPECT_TRUE(monitor.options().metadata.alterMetadata);
}

// The options sit in a scroll area of at least 500 x 180 that never
// scrolls sideways, inset 20 on the left, 40 on the right and 20 below;
// when the dialog is made small they scroll instead of being squeezed.
TEST_F(FolderMonitorTest, TheOptionsScrollInsideTheirInsetArea)
{
    FolderMonitorDialog dialog(&monitor);
    QScrollArea* area = dialog.optionsArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->objectName(), QStringLiteral("optionsScrollArea"));
    EXPECT_EQ(area->minimumSize(), QSize(500, 180));
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(area->widgetResizable());
    EXPECT_TRUE(dialog.optionsHolder()->isAncestorOf(dialog.findChild<QWidget*>(QStringLiteral("renameFilesCheckBox"))));
    EXPECT_TRUE(area->widget()->isAncestorOf(dialog.optionsHolder()));
    const QMargins margins = dialog.optionsHolder()->layout()->contentsMargins();
    EXPECT_EQ(margins.left(), 20);
    EXPECT_EQ(margins.right(), 40);
    EXPECT_EQ(margins.bottom(), 20);
    auto* holder = dialog.findChild<QWidget*>(QStringLiteral("holder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->property("FolderMonitor").toBool());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(524, 298);
    // With the metadata and the naming template open the options outgrow it.
    for (const char* name : {"applyMetadataCheckBox", "renameFilesCheckBox"}) {
        auto* box = dialog.findChild<QCheckBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr);
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->maximum() > 0; }, 2000))
        << area->widget()->sizeHint().height() << " in " << area->viewport()->height();
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        dialog.grab().save(shots + QStringLiteral("/folder-monitor-dialog-full.png"));
    QTest::mouseClick(dialog.monitoringButton(), Qt::LeftButton);
    EXPECT_FALSE(area->isVisible());
}

// Raised from the folder view's button, the dialog comes to the front
// active, its stop button ready for the keyboard.
TEST_F(FolderMonitorTest, ARaisedDialogIsActiveWithItsStopButtonFocused)
{
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    FolderMonitorDialog dialog(&monitor);
    monitor.raiseDialog();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_NE(dialog.focusWidget(), nullptr);
    EXPECT_EQ(dialog.focusWidget()->objectName(), QStringLiteral("stopButton"));
}

// The compact form: the header row alone, its own stop button working; a
// template that cannot name files keeps the full form; a dialog closed
// compact opens full again at its full size.
TEST_F(FolderMonitorTest, TheCompactFormKeepsAStopButtonAndReopensFull)
{
    QSize fullSize;
    {
        FolderMonitorDialog dialog(&monitor);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(640, 560);
        QApplication::processEvents();
        fullSize = dialog.size();
        EXPECT_FALSE(dialog.shortStopButton()->isVisible());

        QTest::mouseClick(dialog.monitoringButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.monitoringButton()->isChecked());
        EXPECT_FALSE(dialog.optionsHolder()->isVisible());
        EXPECT_TRUE(dialog.shortStopButton()->isVisible());
        EXPECT_EQ(dialog.fullFormSize(), fullSize);
        auto* shortPath = dialog.findChild<QLabel*>(QStringLiteral("shortPathLabel"));
        ASSERT_NE(shortPath, nullptr);
        EXPECT_EQ(shortPath->text(), QFileInfo(dir.path()).fileName());
        QTRY_VERIFY(dialog.height() < fullSize.height());
        const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            dialog.grab().save(shots + QStringLiteral("/folder-monitor-dialog-compact.png"));

        // Back to full, then a template with no components: compact refused.
        QTest::mouseClick(dialog.monitoringButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.optionsHolder()->isVisible());
        QTRY_COMPARE(dialog.size(), fullSize);
        const FileNamingSettings kept = *dialog.namingSettings();
        while (dialog.namingSettings()->numComponents() > 0)
            dialog.namingSettings()->removeComponent(0);
        static QStringList warnings;
        warnings.clear();
        FileNamingSettings::setWarner([](QWidget* parent, const QString& title, const QString&) {
            warnings << title + (parent && parent->objectName() == QLatin1String("FolderMonitorDialog")
                                     ? QStringLiteral(" over the dialog") : QString());
        });
        QTest::mouseClick(dialog.monitoringButton(), Qt::LeftButton);
        FileNamingSettings::setWarner(nullptr);
        EXPECT_TRUE(dialog.monitoringButton()->isChecked());
        EXPECT_TRUE(dialog.optionsHolder()->isVisible());
        EXPECT_EQ(warnings, QStringList{"Empty Naming Template over the dialog"});
        dialog.namingSettings()->setJson(kept.toJson());

        // Closed compact.
        QTest::mouseClick(dialog.monitoringButton(), Qt::LeftButton);
        ASSERT_FALSE(dialog.monitoringButton()->isChecked());
        QTRY_VERIFY(dialog.height() < fullSize.height());
        dialog.hide();
    }
    FolderMonitorDialog again(&monitor);
    EXPECT_TRUE(again.monitoringButton()->isChecked());
    EXPECT_EQ(again.size(), fullSize);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_TRUE(again.optionsHolder()->isVisible());
    QTest::mouseClick(again.monitoringButton(), Qt::LeftButton);
    QTest::mouseClick(again.shortStopButton(), Qt::LeftButton);
    EXPECT_FALSE(monitor.isMonitoring());
}

// The batch as typed becomes a preset of its own once the editor has named
// it, and the chosen preset takes the batch on "Save"; other families' new
// presets are not the dialog's.
TEST_F(FolderMonitorTest, TheBatchIsSavedAsANewOrTheChosenMetadataPreset)
{
    MetadataPresetManager presets;
    PresetEditor editor;
    monitor.setMetadataPresetManager(&presets);
    monitor.setPresetEditor(&editor);
    FolderMonitorDialog dialog(&monitor);
    dialog.applyMetadataBox()->setChecked(true);
    dialog.show();
    QMenu* menu = dialog.metadataPresetsMenu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(menu->actions().contains(presets.saveNewAction()));

    QLineEdit* copyright = dialog.copyrightEdit();
    copyright->setFocus();
    QTest::keyClicks(copyright, QStringLiteral("(c) Tether"));
    QTest::keyClick(copyright, Qt::Key_Tab);
    const int before = presets.presets().size();
    emit editor.saveNewRequested(QStringLiteral("SomeOtherFamily"), QStringLiteral("Shoot"), QString(), QString());
    EXPECT_EQ(presets.presets().size(), before);
    emit editor.saveNewRequested(presets.name(), QStringLiteral("Shoot"), QStringLiteral("Studio"),
                                 QStringLiteral("Tethered days"));
    ASSERT_EQ(presets.presets().size(), before + 1);
    MetadataPreset* shoot = nullptr;
    for (Preset* preset : presets.presets())
        if (preset->presetName() == QLatin1String("Shoot"))
            shoot = qobject_cast<MetadataPreset*>(preset);
    ASSERT_TRUE(shoot);
    EXPECT_EQ(shoot->copyright(), QStringLiteral("(c) Tether"));
    EXPECT_EQ(shoot->presetCategory(), QStringLiteral("Studio"));
    EXPECT_EQ(presets.selectedPreset(), shoot);

    copyright->selectAll();
    QTest::keyClicks(copyright, QStringLiteral("(c) Later"));
    QTest::keyClick(copyright, Qt::Key_Tab);
    emit presets.saveExistingRequested();
    EXPECT_EQ(shoot->copyright(), QStringLiteral("(c) Later"));
    EXPECT_EQ(presets.presets().size(), before + 1);
}

// Dragging anywhere on the dialog moves it by as much as the pointer went;
// after the release a bare move does nothing.
TEST_F(FolderMonitorTest, DraggingTheDialogMovesIt)
{
    FolderMonitorDialog dialog(&monitor);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(100, 80);
    QApplication::processEvents();
    const QPoint start = dialog.frameGeometry().topLeft();
    const QPoint local(6, 6);
    const QPoint global = dialog.mapToGlobal(local);
    const auto send = [&dialog](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, dialog.mapFromGlobal(at), at, button, held, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, global + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), start + QPoint(40, 30));
    send(QEvent::MouseButtonRelease, global + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, global + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), start + QPoint(40, 30));
}
