// The window's "Rename..." command from the keyboard, over the real catalog
// and scanner: with a key bound to it, the key renames the current photo in
// its grid cell, and its sidecar, catalog row and edit follow the new name.
// A program of its own, since a process makes its pool once.
#include "LvInputDialog.h"
#include "RenameOverTheCatalog.h"
#include "ThumbnailGroupView.h"

class LumivaneWindowRenameKeyOverTheCatalog : public RenameOverTheCatalog
{
};

TEST_F(LumivaneWindowRenameKeyOverTheCatalog, TheBoundKeyRenamesTheCurrentPhotoInItsCell)
{
    ASSERT_NO_FATAL_FAILURE(showPhotos(QStringLiteral("a.jpg"), QStringLiteral("b.jpg")));
    LumivaneWindow& window = catalogWindow_.window;
    MediaItemsModel& model = catalogWindow_.model;
    const QModelIndex photo = makeCurrent(QStringLiteral("a.jpg"));
    ASSERT_TRUE(photo.isValid());
    // The sidecar's rating reached the catalog's item.
    ASSERT_TRUE(waitFor([&] { return photo.data(MediaItemsModel::StarRatingRole).toInt() == 4; }, 20000));

    // The edit: a turn to the right from its own key, upright (1) to 6.
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return photo.data(MediaItemsModel::OrientationRole).toInt() == 6; }, 10000))
        << photo.data(MediaItemsModel::OrientationRole).toInt();
    const QVariant fileId = fileRowOf(QStringLiteral("a.jpg"));
    ASSERT_TRUE(fileId.isValid());
    const QVariant editId = catalogValue(QStringLiteral("SELECT Id FROM Edits WHERE MediaFileId = ?"), { fileId });
    ASSERT_TRUE(editId.isValid());

    // F2 crops here.
    ASSERT_NO_FATAL_FAILURE(bindKey(QStringLiteral("singleRename"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2)));
    // The cell shows its name line, so the name is edited in place, its
    // base name selected; no dialog opens.
    bool dialogOpened = false;
    const LvInputDialog::Answerer before = LvInputDialog::setAnswerer([&](LvInputDialog& dialog) {
        dialogOpened = true;
        dialog.reject();
    });
    QTest::keyClick(&window, Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    ThumbnailGroupView* grid = window.gridView();
    ASSERT_TRUE(waitFor([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == grid || grid->isAncestorOf(focus));
    }));
    QWidget* editing = QApplication::focusWidget();
    QTest::keyClicks(editing, QStringLiteral("harbour"));
    QTest::keyClick(editing, Qt::Key_Return);
    LvInputDialog::setAnswerer(before);
    EXPECT_FALSE(dialogOpened);

    expectRenamed(QStringLiteral("a.jpg"), QStringLiteral("harbour.jpg"), fileId, shot(QStringLiteral("a.jpg.xmp")),
                  shot(QStringLiteral("harbour.jpg.xmp")));
    EXPECT_EQ(catalogValue(QStringLiteral("SELECT Id FROM Edits WHERE MediaFileId = ?"), { fileId }), editId);
    // The same photo with its turn.
    EXPECT_EQ(imageNamed(model, QStringLiteral("harbour.jpg")).data(MediaItemsModel::OrientationRole).toInt(), 6);
}
