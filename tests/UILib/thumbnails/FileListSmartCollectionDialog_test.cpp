// The smart collection from a typed file list: how the list is cut into
// names, the terms and what they match, the unique name, and OK waiting for
// a usable name and at least one file, driven with real keys and clicks.
#include "FileListSmartCollectionDialog.h"
#include "ImageMediaItem.h"
#include "LvPushButton.h"
#include "MediaFile.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

// Tests the dialog in three layers: the static helpers on plain strings, a dialog shown and typed
// into, and the modal call that returns a name and a query. The text runs through splitFileList,
// queryFor and uniqueName, each checked alone before the last test joins them in
// getFileListCollection. fileItem supplies the items the queries are matched against; they differ
// in file name only, so a match can come from nothing else the tests set.
std::shared_ptr<ImageMediaItem> fileItem(const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/photos/"), name)));
    item->setFilled(true);
    return item;
}

TEST(FileListSmartCollectionDialog, CutsTheListAtSeparatorsAndAfterExtensions)
{
    struct Case
    {
        QString text;
        QStringList names;
    };
    // Separators and the blanks around them may come in runs and yield no empty names: ", " and "
    // ;: " in the second case each count as a single cut. A text made only of separators or blanks
    // gives an empty list.
    const Case cases[] = {
        {"IMG_1.JPG;IMG_2.jpg", {"IMG_1.JPG", "IMG_2.jpg"}},
        {"a.jpg, b.dng ;: c.tif", {"a.jpg", "b.dng", "c.tif"}},
        // A supported extension followed by a blank ends a name; other blanks do not.
        {"a.jpg b.JPG", {"a.jpg", "b.JPG"}},
        {"beach day", {"beach day"}},
        {"notes.txt other", {"notes.txt other"}},
        {",;:, ;", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileListSmartCollectionDialog::splitFileList(c.text), c.names) << c.text.toStdString();
}

TEST(FileListSmartCollectionDialog, WholeNamesMatchExactlyAndPartsAnywhereInAnyCase)
{
    // Holds one whole file name and one bare part, so the two kinds of term are seen side by side
    // in the same query.
    const MediaItemsQuery query =
        FileListSmartCollectionDialog::queryFor({"img_1.jpg", "beach"}, QStringLiteral("Picked"));
    EXPECT_EQ(query.name(), QStringLiteral("Picked"));
    ASSERT_EQ(query.query()->terms().size(), 2);
    EXPECT_EQ(query.query()->mode(), 0);
    // This item fits only the first term and still matches, so under mode 0 one fitting term is
    // enough.
    EXPECT_TRUE(query.matches(fileItem("IMG_1.JPG")));
    EXPECT_FALSE(query.matches(fileItem("IMG_10.JPG")));
    EXPECT_TRUE(query.matches(fileItem("Summer BEACH 2.jpg")));
    EXPECT_FALSE(query.matches(fileItem("IMG_2.JPG")));
}

TEST(FileListSmartCollectionDialog, NamesAreMadeUniqueAndBadNamesRefused)
{
    // The entry in lower case blocks "Specified Files (1)", which moves the suffix on to 2.
    // "trips" likewise collides with "Trips" but keeps its own spelling in the result.
    const QSet<QString> existing{"Specified Files", "specified files (1)", "Trips"};
    EXPECT_EQ(FileListSmartCollectionDialog::uniqueName("Specified Files", existing), "Specified Files (2)");
    EXPECT_EQ(FileListSmartCollectionDialog::uniqueName("trips", existing), "trips (1)");
    EXPECT_EQ(FileListSmartCollectionDialog::uniqueName("New", existing), "New");
    // nameProblem answers with the reason for refusing, so an empty answer means the name can be
    // used.
    EXPECT_FALSE(FileListSmartCollectionDialog::nameProblem("").isEmpty());
    EXPECT_FALSE(FileListSmartCollectionDialog::nameProblem("a|b").isEmpty());
    EXPECT_FALSE(FileListSmartCollectionDialog::nameProblem("a;b").isEmpty());
    EXPECT_TRUE(FileListSmartCollectionDialog::nameProblem("Best of 2024").isEmpty());
}

TEST(FileListSmartCollectionDialog, OkWaitsForANameAndAFile)
{
    FileListSmartCollectionDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Specified Files"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // The name is already filled in, so only the file list holds OK back; separators alone add no
    // file to it.
    QTest::keyClicks(dialog.fileListEdit(), ";;:");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // These keys go in after the separators, so the field now reads ";;:a.jpg" and holds one name.
    QTest::keyClicks(dialog.fileListEdit(), "a.jpg");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    const UiGrab filled = UiGrab::of(dialog);
    // The grab is measured in device pixels, hence the factor on the dialog's logical size.
    EXPECT_EQ(filled.size(), dialog.size() * dialog.devicePixelRatioF());
    dialog.nameEdit()->selectAll();
    // The selected default name is overwritten while the file list stays good, so the name alone
    // turns OK off.
    QTest::keyClicks(dialog.nameEdit(), "x|y");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.information(), QStringLiteral("A collection name cannot contain | or ;"));
    dialog.nameEdit()->selectAll();
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Delete);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(FileListSmartCollectionDialog, AcceptedListsBecomeAQueryUnderAUniqueName)
{
    // The answer has to be set up before the call below, which does not return until its modal
    // dialog is closed.
    UiTestApplication::answerNextModal<FileListSmartCollectionDialog>([](FileListSmartCollectionDialog* dialog) {
        // There is no separator here; the blank after the first supported extension makes the cut,
        // which gives the two terms counted below.
        QTest::keyClicks(dialog->fileListEdit(), "IMG_1.JPG IMG_2.JPG");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QString name;
    MediaItemsQuery query;
    EXPECT_TRUE(FileListSmartCollectionDialog::getFileListCollection({"Specified Files"}, name, query));
    // The dialog's default name is already taken in the set passed in, so it comes back with a
    // suffix.
    EXPECT_EQ(name, QStringLiteral("Specified Files (1)"));
    EXPECT_EQ(query.query()->terms().size(), 2);
    EXPECT_TRUE(query.matches(fileItem("img_2.jpg")));

    UiTestApplication::answerNextModal<FileListSmartCollectionDialog>(
        [](FileListSmartCollectionDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(FileListSmartCollectionDialog::getFileListCollection({}, name, query));
    // The name is written even when the dialog is cancelled: it held "Specified Files (1)" before
    // this call. A caller must go by the return value, not by the name.
    EXPECT_EQ(name, QStringLiteral("Specified Files"));
}

}  // namespace
