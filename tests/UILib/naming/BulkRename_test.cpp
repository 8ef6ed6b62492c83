// The rename dialog: what it shows for a batch, and that "Rename" goes on
// only with a usable template and destination.
#include "BulkRename.h"
#include "DestinationSettings.h"
#include "FileBatch.h"
#include "FileNamingSettings.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MediaList.h"
#include "StyleManager.h"
#include "WhenModal.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// Kept at namespace scope because recordWarning is a free function with no fixture to write to.
// SetUp empties it, so a test sees just its own warnings.
QStringList warnings;

// Joins title and text with ": ", so a test can tell from the start of an entry which check raised
// the warning.
void recordWarning(QWidget*, const QString& title, const QString& text)
{
    warnings << title + ": " + text;
}

// Gives each test a fresh batch of twelve paths, IMG_1.jpg to IMG_12.jpg, below a temporary
// folder. The fixture writes no files there, it only names them.
class BulkRenameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        warnings.clear();
        FileNamingSettings::setWarner(recordWarning);
        DestinationSettings::setWarner(recordWarning);
        MediaList items;
        for (int i = 1; i <= 12; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i);
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
            item->setFolder(folder.path());
            item->setFileName(name);
            item->setMediaFile(MediaFile(FilePathString(folder.path() + "/" + name)));
            items << item;
        }
        // The fixture owns the batch and the dialogs get a bare pointer to it. The dialogs are
        // locals of the tests, so they are gone before the batch is.
        batch.reset(FileBatch::createRenameBatch(items));
        FileNamingSettings trip;
        // The two parts are joined in the order they are appended: IMG_1.jpg gives IMG_1 and then
        // _trip, which the example label shows as IMG_1_trip.jpg.
        trip.appendComponent(FileNamingSettings::originalNameComponent());
        trip.appendComponent(FileNamingSettings::customTextComponent("_trip"));
        batch->fileNamingSettings.setJson(trip.toJson());
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    }
    void TearDown() override
    {
        // The warners are static and would outlast the fixture, so the recorder is taken out after
        // each test.
        FileNamingSettings::setWarner(nullptr);
        DestinationSettings::setWarner(nullptr);
    }

    // Presses Rename in the running dialog and reports whether it stayed open.
    static void pressRename(BulkRename* dialog, bool* stayedOpen)
    {
        // click() runs the connected code before it returns, so visibility on the next line
        // already reflects the dialog's decision.
        dialog->findChild<QPushButton*>("renameButton")->click();
        *stayedOpen = dialog->isVisible();
        // A dialog left open must be closed here, or the exec() in the test would not return.
        if (*stayedOpen)
            dialog->reject();
    }

    QTemporaryDir folder;
    std::unique_ptr<FileBatch> batch;
};

TEST_F(BulkRenameTest, ShowsTheBatchAndRenamesWithReturn)
{
    BulkRename dialog(batch.get(), nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Bulk Rename");
    EXPECT_EQ(dialog.findChild<QLabel*>("countLabel")->text(), "12 Selected Files");
    EXPECT_EQ(dialog.findChild<QLabel*>("exampleLabel")->text(), "Example: IMG_1_trip.jpg");
    EXPECT_TRUE(batch->useNamingSettings);
    // A rename has no after-completion choice and no folder asked for later.
    EXPECT_TRUE(dialog.findChild<QWidget*>("askLaterWidget")->isHidden());
    EXPECT_TRUE(dialog.findChild<QWidget*>("completionActionWidget")->isHidden());
    bool shot = false;
    // Has to be set up before exec(), which blocks until the dialog closes.
    whenModal<BulkRename>([&shot](BulkRename* shown) {
        UiGrab::of(*shown, QStringLiteral("bulk-rename"));
        shot = true;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the dialog itself and not to a focused child, so this exercises the
        // dialog's own handling of Return.
        QApplication::sendEvent(shown, &enter);
        // If Return did not accept, rejecting turns a hang into a failed check on the exec()
        // result.
        if (shown->isVisible())
            shown->reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

TEST_F(BulkRenameTest, AnUnusableTemplateOrDestinationKeepsTheDialogOpen)
{
    // Template and destination are both made unusable at once, so the number of warnings shows
    // which check comes first and that it ends the attempt.
    batch->fileNamingSettings.setJson(QJsonObject());
    batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    batch->destinationSettings.setDestinationPath(folder.path() + "/missing");
    {
        // The inner scope destroys this dialog before a second one is built on the same batch.
        BulkRename dialog(batch.get(), nullptr, nullptr);
        bool stayedOpen = false;
        whenModal<BulkRename>([&stayedOpen](BulkRename* shown) { pressRename(shown, &stayedOpen); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(stayedOpen);
        // The destination is not looked at while the template is unusable.
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().startsWith("Empty Naming Template: ")) << warnings.first().toStdString();
    }
    warnings.clear();
    // With one component the template is usable again while the folder is still missing, so the
    // same press now gets as far as the destination check.
    FileNamingSettings photo;
    photo.appendComponent(FileNamingSettings::customTextComponent("Photo"));
    batch->fileNamingSettings.setJson(photo.toJson());
    BulkRename dialog(batch.get(), nullptr, nullptr);
    bool stayedOpen = false;
    whenModal<BulkRename>([&stayedOpen](BulkRename* shown) { pressRename(shown, &stayedOpen); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(warnings, QStringList{"Destination: The destination folder does not exist"});
}

TEST_F(BulkRenameTest, AnEmptyBatchShowsNoExample)
{
    std::unique_ptr<FileBatch> empty(FileBatch::createRenameBatch(MediaList()));
    BulkRename dialog(empty.get(), nullptr, nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>("countLabel")->text(), "0 Selected Files");
    // The built-in sample named by the default template.
    EXPECT_TRUE(dialog.findChild<QLabel*>("exampleLabel")->text().startsWith("Example: Photo_"));
}

} // namespace
