// The window's Delete key over the real catalog and scanner: once the user
// agreed, the current photo and its sidecar go to the freedesktop Trash of
// the home's data folder, each with its ".trashinfo"; the photo leaves its
// folder and the grid, and its catalog edit is marked deleted. The other
// photo stays. A program of its own, since a process makes its pool once.
#include "RenameOverTheCatalog.h"

#include <QDialog>
#include <QStandardPaths>
#include <QTimer>

class LumivaneWindowDeleteKeyOverTheCatalog : public RenameOverTheCatalog
{
};

TEST_F(LumivaneWindowDeleteKeyOverTheCatalog, AnAgreedDeleteMovesThePhotoToTheTrashAndMarksItDeletedInTheCatalog)
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    ASSERT_TRUE(trash.startsWith(TestGraphicsApplication::testHome())) << trash.toStdString();
    ASSERT_NO_FATAL_FAILURE(showPhotos(QStringLiteral("a.jpg"), QStringLiteral("b.jpg")));
    LumivaneWindow& window = catalogWindow_.window;
    MediaItemsModel& model = catalogWindow_.model;
    const QModelIndex photo = makeCurrent(QStringLiteral("a.jpg"));
    ASSERT_TRUE(photo.isValid());
    const QVariant fileId = fileRowOf(QStringLiteral("a.jpg"));
    ASSERT_TRUE(fileId.isValid());

    QStringList asked;
    model.setMessageAsker([&asked](const MediaItemsModel::MessageRequest& request) {
        asked << request.title + ": " + request.text;
        return 1; // "Move to Trash"
    });
    // The grid has the focus, so the key means its photo, not the folder
    // the tree showed.
    ASSERT_TRUE(focusGrid());
    // Any other question would hang the run: said and dismissed.
    QStringList otherDialogs;
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [&otherDialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            otherDialogs << dialog->windowTitle();
            dialog->reject();
        }
    });
    dismisser.start(50);
    QTest::keyClick(&window, Qt::Key_Delete);
    EXPECT_TRUE(otherDialogs.isEmpty()) << otherDialogs.join('|').toStdString();
    EXPECT_EQ(asked, QStringList{ "Confirm Move to Trash: Are you sure you want to move 'a.jpg' to the Trash? Any "
                                  "associated virtual copies will be deleted as well." });

    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(shot("a.jpg")); }, 20000));
    EXPECT_TRUE(QFileInfo(trash + "/files/a.jpg").isFile());
    // The information file is written once the file is in the Trash.
    EXPECT_TRUE(waitFor([&] { return trashedFrom(trash + "/info/a.jpg.trashinfo") == shot("a.jpg"); }, 20000))
        << trashedFrom(trash + "/info/a.jpg.trashinfo").toStdString();
    // Its sidecar goes with it.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(trash + "/files/a.jpg.xmp").isFile(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return trashedFrom(trash + "/info/a.jpg.xmp.trashinfo") == shot("a.jpg.xmp"); }, 20000))
        << trashedFrom(trash + "/info/a.jpg.xmp.trashinfo").toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot("a.jpg.xmp")));
    EXPECT_TRUE(QFileInfo::exists(shot("b.jpg")));

    // The catalog marks the photo's edit deleted and keeps its file row, so
    // that it can come back from the Trash; the grid lets it go.
    const QString deletedOf = QStringLiteral("SELECT Deleted FROM Edits WHERE MediaFileId = ?");
    EXPECT_TRUE(waitFor([&] { return catalogValue(deletedOf, { fileId }).toInt() == 1; }, 20000))
        << catalogValue(deletedOf, { fileId }).toString().toStdString();
    EXPECT_EQ(catalogValue(QStringLiteral("SELECT Id FROM MediaFiles WHERE Id = ?"), { fileId }), fileId);
    const QVariant other = fileRowOf(QStringLiteral("b.jpg"));
    ASSERT_TRUE(other.isValid());
    EXPECT_EQ(catalogValue(deletedOf, { other }).toInt(), 0);
    EXPECT_TRUE(waitFor([&] { return !imageNamed(model, QStringLiteral("a.jpg")).isValid(); }, 20000));
    EXPECT_TRUE(imageNamed(model, QStringLiteral("b.jpg")).isValid());
}
