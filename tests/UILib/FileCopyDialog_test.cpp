// Copying photos from a card: the camera folders of a card, the dialog's
// counts and OK, and the entry that copies what was ticked and shows the
// dialog again after a stop at a conflict.
#include "DestinationSettings.h"
#include "DestinationWidget.h"
#include "FileBatchController.h"
#include "FileCopyDialog.h"
#include "FileCopySettings.h"
#include "FileItemsModel.h"
#include "FileItemsProxyModel.h"
#include "FileManager.h"
#include "FileNamingPresetManager.h"
#include "Preset.h"
#include "StyleManager.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// One temporary folder plays both the card and the destination. The tests that call copyFromCard
// hand it no settings object, so the fixture reaches it through the stored QSettings.
class FileCopyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file contains its own name, so a copied file can be told from an older one already
        // at the destination.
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
        // Removing a group removes the keys below it, so this must come before the destination is
        // stored under the same group. The second group holds the recent folders that a test reads
        // back.
        settings.remove("FileCopySettings");
        settings.remove("FileCopyDialog");
        settings.setValue("FileCopySettings/DestinationSettings", QJsonDocument(json).toJson(QJsonDocument::Compact));
    }
    void TearDown() override
    {
        // Copying can go on after copyFromCard has returned, so the fixture waits before its
        // manager and folder are destroyed.
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
        // The dialogs are shared by the whole process, so answers left here would reach the next
        // test.
        FileBatchController::setDialogs({});
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    static QString status(FileCopyDialog* dialog) { return dialog->findChild<QLabel*>("statusLabel")->text(); }
    static QPushButton* ok(FileCopyDialog* dialog) { return dialog->findChild<QPushButton*>("okButton"); }

    QTemporaryDir dir;
    // Declared after dir, so the manager is destroyed before the folder is removed.
    FileManager manager{FileOpAllKinds, nullptr};
};

TEST_F(FileCopyDialogTest, CameraFoldersAreTheDcfFoldersOfARemovableVolume)
{
    // A camera folder has three digits and then five characters, and lies in DCIM in either case.
    // 100ABCDE1 has six characters after the digits, 10ABCDEF has just two digits, and the last
    // one is well named but lies outside DCIM.
    for (const char* folder : {"DCIM/100CANON", "DCIM/999_____", "DCIM/100ABCDE1", "DCIM/10ABCDEF", "dcim/101NIKON",
                               "PRIVATE/100CANON"})
        QDir().mkpath(path(QStringLiteral("volume/") + folder));
    // The check for a removable volume is passed in, so a plain folder can pass for a card.
    const auto removable = [](const QString&) { return true; };
    QStringList found = FileCopyDialog::findCameraFolders(QFileInfo(path("volume")), removable);
    // Sorting makes the comparison independent of the order in which folders are found; DCIM comes
    // before dcim.
    found.sort();
    // The found paths are canonical, and the temporary folder may be reached through a link.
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
    FileCopyDialog dialog(nullptr, nullptr, nullptr, &proxy, &settings);
    // The dialog counts as open from its construction, before it is shown.
    EXPECT_TRUE(FileCopyDialog::isOpen());
    EXPECT_EQ(dialog.windowTitle(), "Copy Photos From Card");
    EXPECT_TRUE(dialog.findChild<QLabel*>("statusLabel")->isHidden());
    EXPECT_FALSE(ok(&dialog)->isEnabled());

    dialog.show();
    dialog.selectSourceFolder(path("card/DCIM/100CANON"));
    // The files arrive in the model some time after the folder is chosen. The steps below index
    // into the list, so the test ends here if they do not come.
    ASSERT_TRUE(waitFor([&] { return model.numToCopy() == 3; }));
    EXPECT_EQ(status(&dialog), "3 Source Files / 3 To Be Copied / 0 To Be Deleted");
    EXPECT_TRUE(ok(&dialog)->isEnabled());
    // The tick goes straight into the settings object, and the third count follows it.
    dialog.findChild<QCheckBox*>("deleteOriginalsCheckBox")->click();
    EXPECT_TRUE(settings.deleteOriginals);
    EXPECT_EQ(status(&dialog), "3 Source Files / 3 To Be Copied / 3 To Be Deleted");

    // Unticking a file in the list leaves it out.
    auto* list = dialog.findChild<QTreeView*>("fileListView");
    // The top row is the folder and the files are its children, so a file's index needs the folder
    // as parent.
    const QModelIndex folder = list->model()->index(0, 0);
    ASSERT_EQ(list->model()->rowCount(folder), 3);
    EXPECT_EQ(folder.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // With one of three files unticked the folder becomes partly checked, and all three counts
    // fall to 2.
    list->model()->setData(list->model()->index(0, 0, folder), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(folder.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_EQ(status(&dialog), "2 Source Files / 2 To Be Copied / 2 To Be Deleted");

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
    EXPECT_TRUE(dialog.dngConfigurationRequested());
    // The result is the same as for a cancel, so dngConfigurationRequested is what tells the two
    // apart.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FileCopyDialogTest, TheEntryCopiesTheTickedFilesAndComesBackAfterAStop)
{
    // This file makes IMG_2 the one conflict; the other two names are free at the destination.
    writeFile(path("photos/IMG_2.JPG"), "older two");
    int shown = 0;
    bool stop = true;
    FileBatchController::Dialogs dialogs;
    // stop is captured by reference, so changing it later switches the answer from Stop to Skip
    // without setting the dialogs again.
    dialogs.resolveConflict = [&stop](const QFileInfo&, const QFileInfo&, bool) {
        FileConflictDisposition answer;
        answer.option = stop ? FileConflictDisposition::Stop : FileConflictDisposition::Skip;
        return answer;
    };
    FileBatchController::setDialogs(dialogs);
    // Each showing presses the next button of the plan.
    QStringList plan;
    // The function hands itself to whenModal for the next showing, so it needs a named type. It
    // captures by reference and must live until the last dialog has closed.
    std::function<void(FileCopyDialog*)> answer = [&](FileCopyDialog* dialog) {
        ++shown;
        // takeFirst needs a list that is not empty, so an empty plan means cancel.
        const QString button = plan.isEmpty() ? QStringLiteral("cancelButton") : plan.takeFirst();
        if (button == "cancelButton") {
            dialog->findChild<QPushButton*>("cancelButton")->click();
            return;
        }
        // OK stays disabled until files are listed, and a click on a disabled button would do
        // nothing.
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        // Return in a text field does not start the copy.
        QLineEdit* field = dialog->findChild<QLineEdit*>("folderLineEdit");
        field->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        EXPECT_TRUE(dialog->isVisible());
        ok(dialog)->click();
        // The next showing, if the entry shows the dialog again.
        if (!plan.isEmpty())
            whenModal<FileCopyDialog>(answer);
    };
    // The first showing presses OK, the conflict on IMG_2 answers Stop, and the second showing
    // presses Cancel, which makes shown 2.
    plan = QStringList{"okButton", "cancelButton"};
    whenModal<FileCopyDialog>(answer);
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
    // A stop copies nothing and shows the dialog again.
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(FileCopyDialog::isOpen());
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
    // IMG_1 has no conflict and still is not copied, so the conflict is settled before any file is
    // written.
    EXPECT_FALSE(QFileInfo::exists(path("photos/IMG_1.JPG")));

    // Now the conflict is skipped: IMG_1 and IMG_3 are copied and IMG_2 keeps its older content.
    stop = false;
    shown = 0;
    plan = QStringList{"okButton"};
    whenModal<FileCopyDialog>(answer);
    FileCopyDialog::copyFromCard({path("card/DCIM/100CANON")}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(shown, 1);
    // The copy runs on after the entry returns. A file that exists may still be incomplete, so the
    // contents are read after the operations have ended too.
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("photos/IMG_3.JPG")); }));
    ASSERT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "IMG_1.JPG");
    EXPECT_EQ(readFile(path("photos/IMG_2.JPG")), "older two");
    // Deleting originals was not ticked, so the card keeps its file.
    EXPECT_TRUE(QFileInfo::exists(path("card/DCIM/100CANON/IMG_1.JPG")));
    // The chosen folder heads the recent folders.
    EXPECT_EQ(QSettings().value("FileCopyDialog/recents").toStringList().value(0),
              QFileInfo(path("card/DCIM/100CANON")).canonicalFilePath());
}

TEST_F(FileCopyDialogTest, TheChosenWorkspaceIsSwitchedToAfterTheRun)
{
    QTemporaryDir presetFolder;
    // A naming preset manager serves as the list of workspaces here.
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
        auto* picklist = dialog.findChild<QToolButton*>("workspacePicklist");
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("workspaceCheckBox")->isChecked());
        EXPECT_EQ(picklist->text(), "None");
        for (QAction* action : picklist->menu()->actions()) {
            if (action->text() == "Editing")
                action->trigger();
        }
        EXPECT_EQ(settings.workspacePreset, editing->uuid());
        EXPECT_EQ(picklist->text(), "Editing");
        // copyFromCard is given no settings object, so the choice has to be stored for it to be
        // found. The block then ends this dialog before the entry opens its own.
        settings.save();
    }
    // The run ends without a copy; the workspace is chosen all the same.
    QSignalSpy switched(editing->action(), &QAction::triggered);
    whenModal<FileCopyDialog>([](FileCopyDialog* dialog) {
        EXPECT_TRUE(waitFor([dialog] { return ok(dialog)->isEnabled(); }));
        // Unticking everything disables OK, so the top row is ticked again to bring the files back
        // before the click.
        dialog->findChild<QToolButton*>("uncheckAllButton")->click();
        dialog->findChild<QTreeView*>("fileListView")
            ->model()
            ->setData(dialog->findChild<QTreeView*>("fileListView")->model()->index(0, 0), Qt::Checked,
                      Qt::CheckStateRole);
        ok(dialog)->click();
    });
    // All three names now exist at the destination, so every file meets a conflict and is skipped,
    // leaving nothing to copy.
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
    // Checked without waiting: the workspace has been switched to, once, by the time the entry
    // returns.
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(readFile(path("photos/IMG_1.JPG")), "older");
}

} // namespace
