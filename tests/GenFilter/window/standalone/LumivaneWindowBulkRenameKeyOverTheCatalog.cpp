// The window's "Bulk Rename..." command from the keyboard, over the real
// catalog and scanner: with a key bound to it, the key renames the selected
// photos by a naming whose text the prompt asks for, in their folder, and
// each photo's sidecar and catalog row follow its new name. A program of its
// own, since a process makes its pool once.
#include "BFXmpPathInfo.h"
#include "DestinationSettings.h"
#include "FileBatch.h"
#include "FileBatchController.h"
#include "FileNamingPrompt.h"
#include "FileNamingSettings.h"
#include "RenameOverTheCatalog.h"

#include <QLineEdit>

class LumivaneWindowBulkRenameKeyOverTheCatalog : public RenameOverTheCatalog
{
};

TEST_F(LumivaneWindowBulkRenameKeyOverTheCatalog, TheBoundKeyRenamesTheSelectionByANamingWithAPromptedText)
{
    ASSERT_NO_FATAL_FAILURE(showPhotos(QStringLiteral("c.jpg"), QStringLiteral("d.jpg")));
    LumivaneWindow& window = catalogWindow_.window;
    MediaItemsModel& model = catalogWindow_.model;
    QItemSelectionModel* selection = model.selectionModel();
    selection->setCurrentIndex(imageNamed(model, QStringLiteral("c.jpg")), QItemSelectionModel::ClearAndSelect);
    selection->select(imageNamed(model, QStringLiteral("d.jpg")), QItemSelectionModel::Select);
    ASSERT_TRUE(waitFor([&] { return selection->selectedIndexes().size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return imageNamed(model, QStringLiteral("c.jpg")).data(MediaItemsModel::StarRatingRole).toInt() == 4; }, 20000));
    const QVariant first = fileRowOf(QStringLiteral("c.jpg"));
    const QVariant second = fileRowOf(QStringLiteral("d.jpg"));
    ASSERT_TRUE(first.isValid() && second.isValid());

    // The rename dialog's stand-in chooses a prompted text before the
    // original name; the prompt's stand-in types the text.
    const FileBatchController::Dialogs installed = FileBatchController::dialogs();
    ASSERT_TRUE(installed.bulkRename && installed.promptNaming);
    FileBatchController::Dialogs answering = installed;
    int offered = 0;
    answering.bulkRename = [&](FileBatch* batch, FileNamingPresetManager*, DestinationPresetManager*) {
        offered = batch->mediaItems.size();
        // As the dialog's Rename button does.
        batch->useNamingSettings = true;
        // The photos stay in their folder.
        batch->destinationSettings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
        FileNamingSettings& naming = batch->fileNamingSettings;
        while (naming.numComponents() > 0)
            naming.removeComponent(0);
        naming.appendComponent(FileNamingSettings::customTextComponent(QString(), true));
        naming.appendComponent(FileNamingSettings::originalNameComponent());
        return true;
    };
    // A photo renamed is no conflict with itself.
    QStringList conflicts;
    answering.resolveConflict = [&](const QFileInfo& incoming, const QFileInfo& existing, bool) {
        conflicts << incoming.fileName() + QStringLiteral(" over ") + existing.fileName();
        FileConflictDisposition stop;
        stop.option = FileConflictDisposition::Stop;
        return stop;
    };
    FileBatchController::setDialogs(answering);
    int prompted = 0;
    QString typed;
    FileNamingPrompt::setDialogRunner([&](FileNamingPrompt& prompt) {
        ++prompted;
        const QList<QLineEdit*> fields = prompt.fields();
        if (fields.size() != 1)
            return int(QDialog::Rejected);
        prompt.show();
        fields.first()->setFocus();
        QTest::keyClicks(fields.first(), QStringLiteral("Porto-"));
        typed = fields.first()->text();
        prompt.accept();
        return prompt.result();
    });
    ASSERT_NO_FATAL_FAILURE(bindKey(QStringLiteral("rename"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3)));
    QTest::keyClick(&window, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier);
    FileNamingPrompt::setDialogRunner({});
    FileBatchController::setDialogs(installed);
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(prompted, 1);
    EXPECT_EQ(typed, QStringLiteral("Porto-"));

    // Moved to its new name, a photo's sidecar becomes the program's own.
    const QString ownSidecar =
        BFXmpPathInfo::xmpPathForVersion(FilePathString(shot(QStringLiteral("Porto-c.jpg"))), BFXmpPathInfo::XmpCurrentVersion)
            .toString();
    expectRenamed(QStringLiteral("c.jpg"), QStringLiteral("Porto-c.jpg"), first, shot(QStringLiteral("c.jpg.xmp")), ownSidecar);
    expectRenamed(QStringLiteral("d.jpg"), QStringLiteral("Porto-d.jpg"), second);
    EXPECT_TRUE(conflicts.isEmpty()) << conflicts.join(QStringLiteral(", ")).toStdString();
}
