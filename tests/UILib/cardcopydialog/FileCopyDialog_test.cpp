// Copying photos from a card: the camera folders of a card, the dialog's
// columns, review modes, sections, counts and OK, and the entry that copies
// what was ticked (adopting what the precopier copied ahead, deleting only
// verified originals) and shows the dialog again after a stop at a conflict.
#include "DestinationSettings.h"
#include "DestinationWidget.h"
#include "CollapsableSection.h"
#include "FileBatchController.h"
#include "FileCopyDialog.h"
#include "FileCopySettings.h"
#include "ClickableGraphicsWidget.h"
#include "EditableGraphicsTextItem.h"
#include "FileControlFrame.h"
#include "FileGraphicsView.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "FilePrecopier.h"
#include "LvMessageBox.h"
#include "MetadataWidget.h"
#include "Preset.h"
#include "StyleManager.h"
#include "TestFiles.h"
#include "VolumePaths.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "UiGrab.h"
#include "UiInput.h"

namespace {

// Tests either build a dialog over their own model, proxy and settings, or go through
// copyFromCard. That call blocks while the dialog shows, so its answers are registered with
// whenModal beforehand.
class FileCopyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each photo contains its own name, so the content of a copy tells which original it came
        // from, whatever the copy is called.
        for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"})
            writeFile(path(QStringLiteral("card/DCIM/100CANON/") + name), name);
        QDir().mkpath(path("photos"));
        // The copies go to the test's own folder.
        DestinationSettings destination;
        destination.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        destination.setDestinationPath(path("photos"));
        QJsonObject json;
        destination.toJson(json);
        QSettings settings;
        // Both groups go first, so that recent folders, column widths and options of an earlier
        // test do not carry over. Removing a group also removes the keys below it, so the
        // destination has to be written after this, not before.
        settings.remove("FileCopySettings");
        settings.remove("FileCopyDialog");
        settings.setValue("FileCopySettings/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    void TearDown() override
    {
        // Copies go on after copyFromCard has returned. The temporary folder is deleted after
        // TearDown, so running operations have to end first.
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        // The dialogs installed by a test may hold references to its locals, which are gone by
        // now.
        FileBatchController::setDialogs({});
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    static QString status(FileCopyDialog* dialog) { return dialog->findChild<QLabel*>("statusLabel")->text(); }
    static QPushButton* ok(FileCopyDialog* dialog) { return dialog->findChild<QPushButton*>("okButton"); }
    // The first arrow makes the first file current; Space flips its mark.
    static void flipFirstFile(FileCopyDialog* dialog)
    {
        // The keys go to the grid itself, so this takes the same way as a user at the keyboard,
        // not a call on the model.
        FileGraphicsView* grid = dialog->gridView();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Space);
    }
    static QStringList hiddenFiles(const QString& folder)
    {
        // Lists ordinary files together with hidden ones, so callers either filter for the
        // precopier's names or expect a folder with no files at all.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it.
    FileManager manager{FileOpAllKinds, nullptr};
};

namespace {

// The machine's own disk may be nearly full: the precopier's free-space
// rule is tested on its own, so these tests give it room.
void givePlentyOfSpace(FilePrecopier& precopier)
{
    // The precopier keeps 5 % of the volume free, here 10 of 200 GiB, which leaves 90 GiB for
    // copies.
    precopier.setSpaceProbe([](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
}

} // namespace

TEST_F(FileCopyDialogTest, CameraFoldersAreTheDcfFoldersOfARemovableVolume)
{
    // A camera folder has three digits and five more characters and lies in DCIM, in capitals or
    // not. 100ABCDE1 is one character too long, 10ABCDEF has only two digits, and 100CANON under
    // PRIVATE has the wrong parent. DCIM and dcim stand side by side here, which takes a file
    // system that tells case apart.
    for (const char* folder : {"DCIM/100CANON", "DCIM/999_____", "DCIM/100ABCDE1", "DCIM/10ABCDEF", "dcim/101NIKON",
                               "PRIVATE/100CANON"})
        QDir().mkpath(path(QStringLiteral("volume/") + folder));
    // Replaces the question whether the volume is removable, which a temporary folder could not
    // answer with yes.
    const auto removable = [](const QString&) { return true; };
    QStringList found = FileCopyDialog::findCameraFolders(QFileInfo(path("volume")), removable);
    // Sorted so that the order of the search does not matter; capitals sort before small letters,
    // so DCIM comes before dcim.
    found.sort();
    // The temporary folder may be reached through a symbolic link, and the paths found are
    // canonical.
    const QString root = QFileInfo(path("volume")).canonicalFilePath();
    EXPECT_EQ(found, QStringList({root + "/DCIM/100CANON", root + "/DCIM/999_____", root + "/dcim/101NIKON"}));
    EXPECT_TRUE(FileCopyDialog::findCameraFolders(QFileInfo(path("volume")), [](const QString&) { return false; })
                    .isEmpty());
    // The test's folder is not on a card.
    EXPECT_TRUE(FileCopyDialog::findCameraFolders(QFileInfo(path("volume"))).isEmpty());
}

TEST_F(FileCopyDialogTest, TheStatusLineCountsTheTickedFilesAndOkNeedsOne)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    // The model, proxy and settings are only lent to the dialog, so they are declared before it
    // and outlive it.
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    // The dialog counts as open from its construction, before it is shown.
    EXPECT_TRUE(FileCopyDialog::isOpen());
    EXPECT_EQ(dialog.windowTitle(), "Copy Photos From Card");
    EXPECT_TRUE(dialog.findChild<QLabel*>("statusLabel")->isHidden());
    EXPECT_FALSE(ok(&dialog)->isEnabled());

    dialog.show();
    dialog.selectSourceFolder(path("card/DCIM/100CANON"));
    // The folder is read in the background, so the count arrives some time after the selection.
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 3; }));
    EXPECT_EQ(status(&dialog), "3 Source Files / 3 To Be Copied / 0 To Be Deleted");
    EXPECT_TRUE(ok(&dialog)->isEnabled());
    dialog.findChild<QCheckBox*>("deleteOriginalsCheckBox")->click();
    // The dialog writes into the caller's settings object at once, without waiting for OK.
    EXPECT_TRUE(settings.deleteOriginals);
    EXPECT_EQ(status(&dialog), "3 Source Files / 3 To Be Copied / 3 To Be Deleted");

    // Unticking a file in the grid leaves it out.
    flipFirstFile(&dialog);
    // The first number counts ticked files too, not all files on the card: with one of three
    // unticked it drops to 2 like the others.
    EXPECT_EQ(status(&dialog), "2 Source Files / 2 To Be Copied / 2 To Be Deleted");

    QTest::qWait(100); // the grid reveals its cells a moment after a change
    UiGrab::of(dialog, QStringLiteral("file-copy-dialog"));
    dialog.findChild<QToolButton*>("uncheckAllButton")->click();
    EXPECT_FALSE(ok(&dialog)->isEnabled());
    EXPECT_EQ(status(&dialog), "0 Source Files / 0 To Be Copied / 0 To Be Deleted");

    // Asking to configure the DNG converter closes the dialog.
    dialog.findChild<DestinationWidget*>("destinationWidget")->setConvertToDngEnabled(true);
    settings.destinationSettings.setConvertToDng(true);
    auto* configure = dialog.findChild<QToolButton*>("dngConverterWarningWidget");
    ASSERT_FALSE(configure->isHidden());
    configure->click();
    // The request stays readable after the dialog has closed as rejected, so a caller can tell it
    // from a plain cancel.
    EXPECT_TRUE(dialog.dngConfigurationRequested());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FileCopyDialogTest, TheEntryCopiesTheTickedFilesAndComesBackAfterAStop)
{
    // This file shares its name with one on the card and so causes the conflict that the run stops
    // at.
    writeFile(path("photos/IMG_2.JPG"), "older two");
    int shown = 0;
    bool stop = true;
    FileBatchController::Dialogs dialogs;
    // Reads stop through a reference, so the second run gets Skip without installing new dialogs.
    dialogs.resolveConflict = [&stop](const QFileInfo&, const QFileInfo&, bool) {
        FileConflictDisposition answer;
        answer.option = stop ? FileConflictDisposition::Stop : FileConflictDisposition::Skip;
        return answer;
    };
    FileBatchController::setDialogs(dialogs);
    // Each showing presses the next button of the plan.
    QStringList plan;
    // A std::function, because it passes itself to whenModal again for the next showing.
    std::function<void(FileCopyDialog*)> answer = [&](FileCopyDialog* dialog) {
        ++shown;
        // With nothing left in the plan it cancels, so a showing the test did not expect ends
        // instead of blocking.
        const QString button = plan.isEmpty() ? QStringLiteral("cancelButton") : plan.takeFirst();
        if (button == "cancelButton") {
            dialog->findChild<QPushButton*>("cancelButton")->click();
            return;
        }
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        // Return in a text field does not start the copy.
        QLineEdit* field = dialog->findChild<QLineEdit*>("folderLineEdit");
        field->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes straight to the field, and the dialog must still be there afterwards: only
        // the OK button may start the copy.
        QApplication::sendEvent(field, &enter);
        EXPECT_TRUE(dialog->isVisible());
        ok(dialog)->click();
        // The next showing, if the entry shows the dialog again.
        if (!plan.isEmpty())
            whenModal<FileCopyDialog>(answer);
    };
    // The first showing takes okButton, leaves cancelButton in the plan and registers itself
    // again. The copy stops at IMG_2, the dialog returns, and the second showing cancels, which
    // makes two.
    plan = QStringList{"okButton", "cancelButton"};
    whenModal<FileCopyDialog>(answer);
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
    // A stop copies nothing and shows the dialog again.
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(FileCopyDialog::isOpen());
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
    // IMG_1 has no conflict and is still not copied: a stop at one file holds back the whole
    // batch.
    EXPECT_FALSE(QFileInfo::exists(path("photos/IMG_1.JPG")));

    stop = false;
    shown = 0;
    plan = QStringList{"okButton"};
    whenModal<FileCopyDialog>(answer);
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(shown, 1);
    // copyFromCard returns before the copies are done. The last new file is awaited first, then
    // the end of all operations, before contents are compared.
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("photos/IMG_3.JPG")); }));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "IMG_1.JPG");
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
    // Deleting originals was not ticked, so the card keeps its files.
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/100CANON/IMG_1.JPG")));
    // The chosen folder heads the recent folders.
    EXPECT_EQ(QSettings().value("FileCopyDialog/recents").toStringList().value(0),
              QFileInfo(path("card/DCIM/100CANON")).canonicalFilePath());
}

TEST_F(FileCopyDialogTest, TheChosenWorkspaceIsSwitchedToAfterTheRun)
{
    QTemporaryDir presetFolder;
    FileNamingPresetManager workspaces(nullptr);
    workspaces.load(true, presetFolder.path(), QString());
    Preset* editing = workspaces.createPreset(true);
    editing->setPresetName("Editing");
    {
        // A stored workspace that no preset carries leaves "None" chosen.
        QSettings().setValue("FileCopySettings/WorkspacePreset", QUuid::createUuid().toString());
        FileItemsModel model;
        FileItemsProxyModel proxy(&model);
        FileCopySettings settings;
        settings.load();
        FileCopyDialog dialog(nullptr, nullptr, &workspaces, &proxy, &settings);
        auto* picklist = dialog.findChild<QPushButton*>("workspacePicklist");
        // The box stays ticked even though the stored id matches no preset; only the picklist
        // falls back to "None".
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("workspaceCheckBox")->isChecked());
        EXPECT_EQ(picklist->text(), "None");
        // Triggers the menu entry by its text, as a user would choose it.
        for (QAction* action : picklist->menu()->actions()) {
            if (action->text() == "Editing")
                action->trigger();
        }
        EXPECT_EQ(settings.workspacePreset, editing->uuid());
        EXPECT_EQ(picklist->text(), "Editing");
        // Stores the choice, because copyFromCard below works from the saved settings and not from
        // this object.
        settings.save();
    }
    // The run ends without a copy; the workspace is chosen all the same.
    QSignalSpy switched(editing->action(), &QAction::triggered);
    whenModal<FileCopyDialog>([](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        // Unticks and ticks everything again, so the run starts from a full selection made with
        // the buttons.
        dialog->findChild<QToolButton*>("uncheckAllButton")->click();
        dialog->findChild<QToolButton*>("checkAllButton")->click();
        ok(dialog)->click();
    });
    // All three names are already taken in the destination, and the answer below skips each
    // conflict, so the run ends with nothing copied.
    writeFile(path("photos/IMG_1.JPG"), "older");
    writeFile(path("photos/IMG_2.JPG"), "older");
    writeFile(path("photos/IMG_3.JPG"), "older");
    FileBatchController::Dialogs dialogs;
    dialogs.resolveConflict = [](const QFileInfo&, const QFileInfo&, bool) {
        FileConflictDisposition skip;
        skip.option = FileConflictDisposition::Skip;
        return skip;
    };
    FileBatchController::setDialogs(dialogs);
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, nullptr, nullptr, &workspaces, nullptr, nullptr,
                                 nullptr, nullptr);
    // Switching to a workspace shows as its action being triggered, and that has to happen exactly
    // once per run.
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "older");
}

TEST_F(FileCopyDialogTest, SideColumnsFoldAwayAndComeBackWithTheirWidth)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    // Kept outside the block: the widths are compared with the stored ones after the first dialog
    // has been destroyed.
    QList<int> opened;
    {
        FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
        dialog.resize(1400, 500);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* splitter = dialog.findChild<QSplitter*>("copyControls");
        auto* left = dialog.findChild<QToolButton*>("leftLatchButton");
        auto* right = dialog.findChild<QToolButton*>("rightLatchButton");
        splitter->setSizes({300, 600, 460});
        // The splitter may adjust the sizes it is asked for, so the ones it really took are the
        // reference.
        opened = splitter->sizes();
        EXPECT_TRUE(left->isChecked());
        QTest::mouseClick(left, Qt::LeftButton);
        EXPECT_EQ(splitter->sizes()[0], 0);
        // The width of the folded column goes to the middle one, and the right column does not
        // move.
        EXPECT_EQ(splitter->sizes()[1], opened[0] + opened[1]);
        EXPECT_FALSE(left->isChecked());
        QTest::mouseClick(left, Qt::LeftButton);
        EXPECT_EQ(splitter->sizes(), opened);
        EXPECT_TRUE(left->isChecked());
        // Saved while folded: the width it comes back with, not 0.
        QTest::mouseClick(right, Qt::LeftButton);
        EXPECT_EQ(splitter->sizes()[2], 0);
        EXPECT_FALSE(right->isChecked());
        UiGrab::of(dialog, QStringLiteral("file-copy-dialog-folded"));
    }
    // Both stored widths are those of the open columns, although the right one was folded when the
    // dialog went. A stored 0 would leave nothing to unfold to.
    EXPECT_EQ(QSettings().value("FileCopyDialog/leftColumnWidth").toInt(), opened[0]);
    EXPECT_EQ(QSettings().value("FileCopyDialog/rightColumnWidth").toInt(), opened[2]);

    // Reopening beside a narrow middle column takes the rest from the other side.
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    dialog.resize(1200, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* splitter = dialog.findChild<QSplitter*>("copyControls");
    // Left folded, the middle just above its minimum and the right column wide. If the splitter
    // grants these sizes, the middle can give at most 400 - 330 = 70, so at least 180 of the 250
    // for the left column have to come from the right.
    splitter->setSizes({0, 400, 700});
    const QList<int> before = splitter->sizes();
    ASSERT_EQ(before[0], 0);
    dialog.onToggleLeft();
    const QList<int> after = splitter->sizes();
    EXPECT_GE(after[0], 250);
    EXPECT_GE(after[1], 330) << "the middle column keeps its minimum";
    EXPECT_LT(after[2], before[2]) << "the right column gives up the shortfall";
    // Unfolding only shares the width out differently; the total stays the same.
    EXPECT_EQ(after[0] + after[1] + after[2], before[0] + before[1] + before[2]);
    EXPECT_TRUE(dialog.findChild<QToolButton*>("leftLatchButton")->isChecked());
}

TEST_F(FileCopyDialogTest, TheColumnSliderJumpsWhereClickedAndLeavesTheWheelAlone)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    dialog.resize(1200, 500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* slider = dialog.findChild<QSlider*>("columnSlider");
    ASSERT_TRUE(slider);
    int const start = slider->value();
    QPoint const middle = slider->rect().center();
    // 120 is one notch of a usual mouse wheel.
    UiInput::wheel(slider, middle, QPoint(0, 120));
    EXPECT_EQ(slider->value(), start) << "the wheel scrolls the panel, not the slider";
    // Fewer columns (larger thumbnails) lie to the right.
    struct Case { int x; int columns; } const cases[] = {{2, slider->maximum()}, {slider->width() - 3, slider->minimum()}};
    for (auto const& c : cases)
    {
        // One click has to reach the end of the range directly, not go one page step towards it.
        // The left end gives the most columns, so the values run against the usual direction.
        UiInput::click(slider, QPoint(c.x, middle.y()));
        EXPECT_EQ(slider->value(), c.columns) << c.x;
    }
    UiGrab::of(dialog, QStringLiteral("file-copy-dialog-column-slider"));
}

TEST_F(FileCopyDialogTest, TheReviewShowsOneFileAndEscapeGoesBackToTheGrid)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* toggle = dialog.findChild<QToolButton*>("gridSingleButton");
    auto* stack = dialog.findChild<QStackedWidget*>("gridSingleStack");
    // Nothing to show: the grid stays.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The text of the button names the mode that is showing, not the one a click would lead to.
    EXPECT_EQ(toggle->text(), "Grid");
    EXPECT_EQ(stack->currentWidget()->objectName(), "gridPage");

    dialog.selectSourceFolder(path("card/DCIM/100CANON"));
    // The single view needs a file to show, so the toggle only works once the folder has been
    // read.
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 3; }));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->text(), "Single");
    EXPECT_EQ(stack->currentWidget()->objectName(), "singlePage");
    auto* include = dialog.findChild<QCheckBox*>("singleIncludeCheckBox");
    EXPECT_EQ(include->text(), "IMG_1.JPG");
    EXPECT_TRUE(include->isChecked());
    EXPECT_EQ(dialog.findChild<QLabel*>("navLabel")->text(), "1 of 3");
    QTest::mouseClick(dialog.findChild<QToolButton*>("nextButton"), Qt::LeftButton);
    EXPECT_EQ(include->text(), "IMG_2.JPG");
    EXPECT_EQ(dialog.findChild<QLabel*>("navLabel")->text(), "2 of 3");
    // The check box under the picture is the file's mark.
    QTest::mouseClick(include, Qt::LeftButton);
    EXPECT_FALSE(include->isChecked());
    // The box and the grid share one mark, so unticking it here lowers the number to copy from 3
    // to 2.
    EXPECT_EQ(model.numToCopy(), 2);
    UiGrab::of(dialog, QStringLiteral("file-copy-dialog-single"));

    // Escape goes back one step at a time: the first leaves the single view, the second closes the
    // dialog as rejected.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(toggle->text(), "Grid");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(FileCopyDialogTest, SectionSummariesTellTheDestinationNamingAndMetadata)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    // Starts from blank metadata, so the summaries depend only on what is typed below.
    settings.ingestMetadata = IngestMetadata();
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    EXPECT_EQ(dialog.section("Destination")->summary(), QDir::toNativeSeparators(path("photos")));
    EXPECT_EQ(dialog.section("File Naming")->summary(), "");
    auto* rename = dialog.findChild<QCheckBox*>("renameCheckBox");
    rename->click();
    EXPECT_TRUE(settings.shouldRename);
    EXPECT_FALSE(dialog.section("File Naming")->summary().isEmpty());

    auto* apply = dialog.findChild<QCheckBox*>("metadataCheckBox");
    EXPECT_TRUE(dialog.findChild<MetadataWidget*>("metadataWidget")->isHidden());
    apply->click();
    EXPECT_TRUE(settings.ingestMetadata.alterMetadata);
    // Ticking the box alone applies nothing; the summary names fields only once they hold text.
    EXPECT_EQ(dialog.section("Metadata")->summary(), "") << "nothing filled in";
    auto* caption = dialog.findChild<QLineEdit*>("captionLineEdit");
    QTest::keyClicks(caption, "Harbour at dawn");
    // Return commits the text to the settings, which are checked directly afterwards.
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(settings.ingestMetadata.description, "Harbour at dawn");
    EXPECT_EQ(dialog.section("Metadata")->summary(), "Applying Caption");
    auto* copyright = dialog.findChild<QLineEdit*>("copyrightLineEdit");
    QTest::keyClicks(copyright, "(c) Me");
    QTest::keyClick(copyright, Qt::Key_Return);
    // The fields are listed in a fixed order, not in the order they were filled in: the caption
    // came first but is named last.
    EXPECT_EQ(dialog.section("Metadata")->summary(), "Applying Copyright, Caption");

    // Return that commits a keyword does not also start the copy.
    dialog.show();
    dialog.selectSourceFolder(path("card/DCIM/100CANON"));
    ASSERT_TRUE(waitFor([&] { return ok(&dialog)->isEnabled(); }));
    auto* keywords = dialog.findChild<QLineEdit*>("keywordsLineEdit");
    QTest::keyClicks(keywords, "Sea");
    QTest::keyClick(keywords, Qt::Key_Return);
    // This click comes straight after the Return of the keyword and must not be acted on: the
    // dialog stays open and the keyword is stored once.
    ok(&dialog)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings.ingestMetadata.keywords.size(), 1);
    // The metadata editor in view, with its chip.
    dialog.findChild<QScrollArea*>("sectionsScrollArea")->ensureWidgetVisible(keywords);
    QTest::qWait(50);
    UiGrab::of(dialog, QStringLiteral("file-copy-dialog-sections"));
}

// The full road: the precopier copies ahead while the dialog shows, one
// existing file meets a copy, the originals go only once their copies were
// verified, and no precopier temporary is left behind.
TEST_F(FileCopyDialogTest, ACardIsCopiedAheadThenAdoptedAndOnlyCopiedOriginalsDeleted)
{
    writeFile(path("photos/IMG_2.JPG"), "older two");
    FilePrecopier precopier;
    precopier.setPauseInterval(5);
    givePlentyOfSpace(precopier);
    FileBatchController::Dialogs dialogs;
    int asked = 0;
    dialogs.resolveConflict = [&asked](const QFileInfo&, const QFileInfo&, bool) {
        // Only IMG_2 exists in the destination already, so exactly one question is expected.
        ++asked;
        FileConflictDisposition answer;
        answer.option = FileConflictDisposition::KeepBoth;
        return answer;
    };
    FileBatchController::setDialogs(dialogs);
    // Answers message boxes with Yes as soon as they appear, so that none waits for a user. The
    // earlier answerer is kept and put back at the end.
    const auto previous = LvMessageBox::setAnswerer([](LvMessageBox& box) {
        box.button(QMessageBox::Yes)->click();
    });
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        dialog->findChild<QCheckBox*>("deleteOriginalsCheckBox")->click();
        // Ahead of OK, every ticked file is copied into the destination.
        EXPECT_TRUE(waitFor([&] { return precopier.precopiedSources().size() == 3 && !precopier.isCopying(); }));
        // A source is also listed when its copy failed, so each one is checked for a real copy as
        // well.
        for (const QString& source : precopier.precopiedSources())
            EXPECT_TRUE(precopier.isCopied(source)) << source.toStdString();
        EXPECT_EQ(hiddenFiles(path("photos")).filter(".filePrecopier.").size(), 3);
        ok(dialog)->click();
    });
    FileCopyDialog::Services services;
    services.precopier = &precopier;
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, services, nullptr);
    // Checked before the operations have ended: the precopier is already off when copyFromCard
    // returns.
    EXPECT_FALSE(precopier.isActive()) << "no copy ahead while the card is read";
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
    LvMessageBox::setAnswerer(previous);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "IMG_1.JPG");
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
    EXPECT_EQ(readFile(path("photos/IMG_3.JPG")), "IMG_3.JPG");
    // Keep Both puts the second IMG_2 beside the first.
    QStringList kept = QDir(path("photos")).entryList({"IMG_2*"}, QDir::Files);
    // The name of the second copy is up to the controller, so it is found by pattern; after the
    // known name is taken out, the one left is the new copy.
    ASSERT_EQ(kept.size(), 2) << kept.join(", ").toStdString();
    kept.removeAll("IMG_2.JPG");
    EXPECT_EQ(readFile(path("photos/" + kept.first())), "IMG_2.JPG");
    EXPECT_TRUE(hiddenFiles(path("photos")).filter(".filePrecopier.").isEmpty());
    // Every original was copied and verified, so the card is empty of them.
    EXPECT_TRUE(QDir(path("card/DCIM/100CANON")).entryList({"*.JPG"}, QDir::Files).isEmpty());
}

TEST_F(FileCopyDialogTest, CancellingThrowsAwayWhatWasCopiedAheadAndTheCardStays)
{
    FilePrecopier precopier;
    precopier.setPauseInterval(5);
    givePlentyOfSpace(precopier);
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        // The wait runs inside the modal dialog and keeps the event loop turning, so the precopier
        // can finish all three copies before Cancel is pressed.
        EXPECT_TRUE(waitFor([&] { return precopier.precopiedSources().size() == 3 && !precopier.isCopying(); }));
        dialog->findChild<QPushButton*>("cancelButton")->click();
    });
    FileCopyDialog::Services services;
    services.precopier = &precopier;
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, services, nullptr);
    EXPECT_TRUE(precopier.precopiedSources().isEmpty());
    // The folder was empty to begin with, so no file of any kind may be left in it, hidden or not.
    EXPECT_TRUE(hiddenFiles(path("photos")).isEmpty());
    EXPECT_EQ(QDir(path("card/DCIM/100CANON")).entryList(QDir::Files).size(), 3);
}

// A naming template or subfolder that tries to climb out of the destination
// still lands every copy inside it.
TEST_F(FileCopyDialogTest, NamesThatWouldLeaveTheDestinationStayInsideIt)
{
    FileNamingSettings naming;
    naming.setJson(QJsonObject());
    // Taken literally, photos/../../escaped_IMG_1.JPG would land beside the temporary folder, two
    // levels above photos.
    naming.appendComponent(FileNamingSettings::customTextComponent("../../escaped_"));
    naming.appendComponent(FileNamingSettings::originalNameComponent());
    // Stored in the settings because copyFromCard loads its own; without ShouldRename the template
    // would not be used.
    QSettings().setValue("FileCopySettings/FileNamingSettings", QJsonDocument(naming.toJson()).toJson());
    QSettings().setValue("FileCopySettings/ShouldRename", true);
    whenModal<FileCopyDialog>([](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        ok(dialog)->click();
    });
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, FileCopyDialog::Services(), nullptr);
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
    QStringList everything;
    // Walks the whole temporary folder, so a copy that ended anywhere in it is found and named in
    // the failure message.
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        everything << QDir(dir.path()).relativeFilePath(it.next());
    EXPECT_EQ(QDir(path("photos")).entryList(QDir::Files).size(), 3) << everything.join(", ").toStdString();
    // The folder above is where the two steps up would have led.
    EXPECT_TRUE(QDir(dir.path() + "/..").entryList({"*escaped_*"}, QDir::Files).isEmpty());
    EXPECT_EQ(everything.filter("escaped_").size(), 3) << everything.join(", ").toStdString();
    for (const QString& file : everything.filter("escaped_"))
        EXPECT_TRUE(file.startsWith("photos/")) << file.toStdString();
}

// A destination that fills up: what fits is copied, what does not leaves no
// file under its name, and the card keeps the photo that did not fit while
// losing those whose copies match them. The file size limit stands in for a
// full disk.
TEST_F(FileCopyDialogTest, AFullDestinationKeepsThePhotoThatDidNotFitOnTheCard)
{
    // 256 KiB is over the 64 KiB limit set below, while the other two photos have nine bytes each
    // and fit.
    writeFile(path("card/DCIM/100CANON/IMG_2.JPG"), QByteArray(256 * 1024, 'b'));
    FilePrecopier precopier;
    precopier.setPauseInterval(5);
    givePlentyOfSpace(precopier);
    const auto previous = LvMessageBox::setAnswerer([](LvMessageBox& box) {
        // Boxes with a Yes button get Yes; boxes that only inform have none and are closed with
        // Ok.
        if (QAbstractButton* yes = box.button(QMessageBox::Yes))
            yes->click();
        else
            box.done(QMessageBox::Ok);
    });
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the copying code can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Full before the copies made ahead begin: set later, the big photo may
    // already be copied whole.
    struct rlimit full = before;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    full.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        dialog->findChild<QCheckBox*>("deleteOriginalsCheckBox")->click();
        // Three attempts, not three copies: the big photo is counted although its copy failed.
        EXPECT_TRUE(waitFor([&] { return !precopier.isCopying() && precopier.precopiedSources().size() == 3; }));
        ok(dialog)->click();
    });
    FileCopyDialog::Services services;
    services.precopier = &precopier;
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, services, nullptr);
    // The result is only kept here and asserted after the limit, the signal handler and the
    // answerer are back. A failing ASSERT returns at once and would leave them changed for the
    // tests that follow.
    const bool done = waitFor([] { return !FileManager::hasActiveOperations(); }, 20000);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    LvMessageBox::setAnswerer(previous);
    ASSERT_TRUE(done);

    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "IMG_1.JPG");
    EXPECT_EQ(readFile(path("photos/IMG_3.JPG")), "IMG_3.JPG");
    EXPECT_FALSE(QFileInfo::exists(path("photos/IMG_2.JPG"))) << "no cut-off copy under the photo's name";
    EXPECT_TRUE(hiddenFiles(path("photos")).filter(".filePrecopier.").isEmpty());
    // The two small originals are gone because their copies matched; only the photo that did not
    // fit remains, and the next check shows it at its full length.
    EXPECT_EQ(QDir(path("card/DCIM/100CANON")).entryList({"*.JPG"}, QDir::Files), QStringList{"IMG_2.JPG"});
    EXPECT_EQ(QFile(path("card/DCIM/100CANON/IMG_2.JPG")).size(), 256 * 1024);
}

// A card pulled while its photos are reviewed: the copies made ahead are
// not taken as photos, nothing is copied from the missing card, and the
// destination keeps what it had.
TEST_F(FileCopyDialogTest, ACardPulledAfterReviewCopiesNothingAndLeavesNoTemporaries)
{
    // The conflict is answered with Replace below, so this shows that an existing photo is not
    // given up when its replacement cannot be read.
    writeFile(path("photos/IMG_1.JPG"), "older one");
    FilePrecopier precopier;
    precopier.setPauseInterval(5);
    givePlentyOfSpace(precopier);
    FileBatchController::Dialogs dialogs;
    dialogs.resolveConflict = [](const QFileInfo&, const QFileInfo&, bool) {
        FileConflictDisposition answer;
        answer.option = FileConflictDisposition::Replace;
        return answer;
    };
    FileBatchController::setDialogs(dialogs);
    // Closes every box with Ok, so messages about the missing card do not hold up the run.
    const auto previous = LvMessageBox::setAnswerer([](LvMessageBox& box) { box.done(QMessageBox::Ok); });
    whenModal<FileCopyDialog>([&](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        EXPECT_TRUE(waitFor([&] { return !precopier.isCopying() && precopier.precopiedSources().size() == 3; }));
        // The card goes; the dialog has not heard yet.
        QDir(path("card")).rename("DCIM", "GONE");
        // The three copies made ahead are complete by now, but the paths of their originals no
        // longer exist when OK is pressed.
        ok(dialog)->click();
    });
    FileCopyDialog::Services services;
    services.precopier = &precopier;
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, services, nullptr);
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }, 20000));
    LvMessageBox::setAnswerer(previous);

    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "older one");
    EXPECT_FALSE(QFileInfo::exists(path("photos/IMG_2.JPG")));
    // What the import left of the copies made ahead goes once it has ended.
    EXPECT_TRUE(waitFor([this] { return hiddenFiles(path("photos")).filter(".filePrecopier.").isEmpty(); }))
        << hiddenFiles(path("photos")).join(", ").toStdString();
    // The rename stands for pulling the card, so the originals have to be complete under the new
    // name.
    EXPECT_EQ(QDir(path("card/GONE/100CANON")).entryList({"*.JPG"}, QDir::Files).size(), 3);
}

// File managers drop file:// URLs; a dropped photo selects its folder, and
// places that are not local files are passed over.
TEST_F(FileCopyDialogTest, ADroppedPhotoSelectsItsFolderAndRemotePlacesAreIgnored)
{
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QMimeData data;
    // The remote place comes first, so it must be skipped without ending the search for a usable
    // one.
    data.setUrls({QUrl("sftp://example.org/home/me/DCIM"), QUrl::fromLocalFile(path("card/DCIM/100CANON/IMG_2.JPG"))});
    // The drag has to be accepted first, as a real drop only follows an accepted enter event.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 3; }));
    // One row for the folder of the photo, and nothing for the remote place.
    EXPECT_EQ(model.rowCount(), 1) << "only the photo's own folder";
    EXPECT_EQ(QFileInfo(model.index(0, 0).data(FileItemsModel::FilePathRole).toString()).canonicalFilePath(),
              QFileInfo(path("card/DCIM/100CANON")).canonicalFilePath());
}

// The folder tree opens where a card or the last source is, not at "/":
// made current there without choosing it, and letters typed look into the
// open folder or among the current one's neighbours, never in far folders of
// the disk (/etc).
TEST_F(FileCopyDialogTest, TheFolderTreeOpensAtTheLastSourceOrTheCardsAndTypedLettersStayAmongNeighbours)
{
    // With 100CANON from SetUp this makes three neighbours, the number the wait further down
    // expects.
    QDir().mkpath(path("card/DCIM/101CANON"));
    QDir().mkpath(path("card/DCIM/200NIKON"));
    QDir().mkpath(path("media/CARD/DCIM"));
    const QString last = QFileInfo(path("card/DCIM/100CANON")).canonicalFilePath();
    const QString mounts = QFileInfo(path("media")).canonicalFilePath();
    // Lets a plain folder pass for the place where cards are mounted. The setting is shared by the
    // whole process, so it is reset at the end of the test.
    VolumePaths::setPrefixes({mounts});
    // An existing last source wins. With no recent folder, or one that is gone, the tree opens
    // where cards are mounted.
    const struct {
        QStringList recents;
        QString start;
    } cases[] = {{{last}, last}, {{}, mounts}, {{path("gone")}, mounts}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        QSettings().setValue("FileCopyDialog/recents", c.recents);
        FileItemsModel model;
        FileItemsProxyModel proxy(&model);
        FileCopySettings settings;
        settings.load();
        FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
        dialog.resize(1100, 600);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* tree = dialog.findChild<QTreeView*>("dirTreeView");
        const auto folderOfCurrent = [tree] {
            return tree->currentIndex().data(QFileSystemModel::FilePathRole).toString();
        };
        // The file system model loads folders in the background, so the current folder is reached
        // only after a while.
        ASSERT_TRUE(waitFor([&] { return folderOfCurrent() == c.start; })) << folderOfCurrent().toStdString();
        // A current row without a selection: had the folder been chosen, its files would be read
        // into the model.
        EXPECT_FALSE(tree->selectionModel()->hasSelection()) << "opened at, not chosen";
        EXPECT_EQ(model.rowCount(), 0);
        ASSERT_TRUE(waitFor([&] { return tree->visualRect(tree->currentIndex()).intersects(tree->viewport()->rect()); }));
        UiGrab::of(dialog, c.recents.isEmpty() ? QStringLiteral("cards") : QStringLiteral("last-source"));
        // The letters are tried only in the case that opens among the card's folders, where there
        // are neighbours to find.
        if (c.start != last)
            continue;

        // The neighbours are listed in the background.
        ASSERT_TRUE(waitFor([&] { return tree->model()->rowCount(tree->currentIndex().parent()) == 3; }));
        tree->setFocus();
        // "2" is the neighbour 200NIKON, chosen like a click would.
        QTest::keyClicks(tree, QStringLiteral("2"));
        EXPECT_EQ(folderOfCurrent(), QFileInfo(path("card/DCIM/200NIKON")).canonicalFilePath());
        // "10" then "1": a word typed at once finds 101CANON from there.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        // 100CANON starts with "10" as well, so it is the third character that settles on
        // 101CANON.
        QTest::keyClicks(tree, QStringLiteral("101"));
        EXPECT_EQ(folderOfCurrent(), QFileInfo(path("card/DCIM/101CANON")).canonicalFilePath());
        // No neighbour starts with "e": the tree stays, and /etc is not chosen.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(tree, QStringLiteral("e"));
        EXPECT_EQ(folderOfCurrent(), QFileInfo(path("card/DCIM/101CANON")).canonicalFilePath());
        // The current row and the selection are separate, so it is also checked that the selection
        // did not move to another folder.
        const QModelIndexList chosen = tree->selectionModel()->selectedIndexes();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.first().data(QFileSystemModel::FilePathRole).toString(),
                  QFileInfo(path("card/DCIM/101CANON")).canonicalFilePath());
        // Up to the open DCIM: letters now look into it first.
        QTest::keyClick(tree, Qt::Key_Left);
        EXPECT_EQ(folderOfCurrent(), QFileInfo(path("card/DCIM")).canonicalFilePath());
        // Letters typed within the input interval add up to one word. The wait outlasts it, so the
        // "2" starts a new search and does not extend the earlier "e".
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(tree, QStringLiteral("2"));
        EXPECT_EQ(folderOfCurrent(), QFileInfo(path("card/DCIM/200NIKON")).canonicalFilePath());
    }
    VolumePaths::setPrefixes({});
}

// The review grid's cells at the dialog's first size name each photograph by
// what tells it from the others (the end of its name), not by the extension
// all of a card's photographs share ("….JPG").
TEST_F(FileCopyDialogTest, TheReviewGridsCellsTellThePhotographsApart)
{
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"})
        writeFile(path(QStringLiteral("card/DCIM/101CANON/") + name), name);
    FileItemsModel model;
    FileItemsProxyModel proxy(&model);
    FileCopySettings settings;
    settings.load();
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.selectSourceFolder(path("card/DCIM/101CANON"));
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 3; }));
    QStringList labels;
    ASSERT_TRUE(waitFor([&] {
        // Each poll starts afresh; otherwise labels from an earlier look would be counted again.
        labels.clear();
        for (QGraphicsItem* item : dialog.gridView()->scene()->items()) {
            // The scene holds other items too, and cells without a path show no photo, so only
            // visible cells with a file count.
            auto* cell = dynamic_cast<FileControlFrame*>(item);
            if (cell && cell->isVisible() && !cell->path().isEmpty())
                labels << cell->nameItem()->textItem()->toPlainText();
        }
        return labels.size() == 3;
    }));
    UiGrab::of(dialog, QStringLiteral("review"));
    // The scene lists its items in no useful order; sorting puts label i beside photo i + 1.
    labels.sort();
    ASSERT_EQ(labels.size(), 3);
    // For i = 0 the label has to contain "001", the end of IMG_0001. The front of the name may be
    // cut off, but not these digits.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(labels.at(i).contains(QStringLiteral("00%1").arg(i + 1))) << labels.at(i).toStdString();
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 3);
}

} // namespace
