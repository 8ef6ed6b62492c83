// Copy, cut and paste of files on real folders of ImageMagick images: the
// marks, the action texts and states, names that differ only in case, and a
// cut whose marks stay until its files have moved.
#include "CopyPaster.h"
#include "FileBatchController.h"
#include "FileManager.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "SimpleMediaItemsModel.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QImage>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Rows 0, 1 and 2 are IMG_1.JPG, img_1.jpg and b.jpg in src, and pastes go to dst unless a test
// sets another target. The file system must tell upper from lower case.
class CopyPasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath("src"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("dst"));
        // Two names that differ only in case are two files here.
        const QList<QPair<QString, QString>> files{
            {"IMG_1.JPG", "red"}, {"img_1.jpg", "blue"}, {"b.jpg", "lime"}};
        for (const auto& [name, colour] : files) {
            // Needs ImageMagick's convert on the search path; a non-zero result ends the set-up.
            // The colours differ so that a test can tell which file arrived under which name.
            ASSERT_EQ(QProcess::execute("convert", {"-size", "48x32", "xc:" + colour, path("src/" + name)}), 0);
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(48, 32));
            // The folder part is passed with its closing slash, the name separately.
            item->setMediaFile(MediaFile(FilePathString(path("src") + "/", name)));
            item->setFilled(true);
            model.appendMediaItem(item);
        }
        model.setFileOperations(FileBatchController::mediaFileOperations());
        paster.setCurrentTarget(VirtualPath::parseFolder(toFolderPath(path("dst"))));
    }

    void TearDown() override
    {
        // The temporary folder is deleted along with the fixture, after this method, so an
        // operation still running would lose its files midway.
        EXPECT_TRUE(waitFor([] { return !FileManager::hasActiveOperations(); }));
    }

    QString path(const QString& relative) const { return dir.path() + "/" + relative; }

    // Replaces the selection with the given rows. The list must not be empty, as its first row
    // becomes the current item.
    void select(const QList<int>& rows)
    {
        // The current item is selected too: make it the first of the rows.
        model.selectionModel()->setCurrentIndex(model.index(rows.first(), 0), QItemSelectionModel::ClearAndSelect);
        for (int row : rows)
            model.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select);
        // Lets the queued updates of the actions run, so their texts and states can be checked
        // straight after the call.
        QCoreApplication::processEvents();
    }

    // Any pixel would do, since each image has a single colour. JPEG may shift the colour
    // slightly, so tests compare one file with another and not with a named colour.
    QRgb colourOf(const QString& relative) const { return QImage(path(relative)).pixel(5, 5); }

    // Members are destroyed in reverse order: the paster goes before the model it points to, and
    // the folder goes last.
    QTemporaryDir dir;
    FileManager manager{FileOpAllKinds, nullptr};
    SimpleMediaItemsModel model;
    CopyPaster paster{&model};
};

TEST_F(CopyPasterTest, CopiedFilesArriveUnderTheirOwnNamesAndStayMarked)
{
    select({0, 1, 2});
    ASSERT_TRUE(paster.copyAction()->isEnabled());
    QSignalSpy marks(&paster, &CopyPaster::markChanged);
    paster.copyAction()->trigger();
    // The marks change within trigger() itself, whereas the state of the Paste action is checked
    // after events have run.
    ASSERT_EQ(marks.count(), 1);
    EXPECT_EQ(paster.markedIds().size(), 3);
    EXPECT_TRUE(paster.isMarked(model.index(1, 0)));
    EXPECT_FALSE(paster.isCut());
    QCoreApplication::processEvents();
    ASSERT_TRUE(paster.pasteAction()->isEnabled());
    paster.pasteAction()->trigger();
    // The files may exist before they are fully written, so the wait also asks for the operations
    // to be over before pixels are read.
    ASSERT_TRUE(waitFor([this] {
        return QFileInfo::exists(path("dst/IMG_1.JPG")) && QFileInfo::exists(path("dst/img_1.jpg"))
               && QFileInfo::exists(path("dst/b.jpg")) && !FileManager::hasActiveOperations();
    }));
    // Exactly three files: neither of the two IMG_1 names replaced the other, and no copy was
    // added under a further name.
    EXPECT_EQ(QDir(path("dst")).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(colourOf("dst/IMG_1.JPG"), colourOf("src/IMG_1.JPG"));
    EXPECT_EQ(colourOf("dst/img_1.jpg"), colourOf("src/img_1.jpg"));
    // Red and blue must still differ, which would fail if one source had been copied under both
    // names.
    EXPECT_NE(colourOf("dst/IMG_1.JPG"), colourOf("dst/img_1.jpg"));
    // A copy's marks survive any number of pastes.
    EXPECT_EQ(paster.markedIds().size(), 3);
}

TEST_F(CopyPasterTest, ACutsMarksStayUntilItsFilesHaveMoved)
{
    select({0, 1});
    paster.cutAction()->trigger();
    EXPECT_TRUE(paster.isCut());
    // The test plays the part of the code that reports the start and end of a file operation.
    // While one is reported, all three actions are disabled.
    paster.setFileOperationInProgress(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(paster.pasteAction()->isEnabled());
    EXPECT_FALSE(paster.copyAction()->isEnabled());
    EXPECT_FALSE(paster.cutAction()->isEnabled());
    // A direct call, as the disabled action could not be triggered. It still starts the move.
    paster.paste();
    ASSERT_TRUE(waitFor([this] {
        return QFileInfo::exists(path("dst/IMG_1.JPG")) && QFileInfo::exists(path("dst/img_1.jpg"))
               && !FileManager::hasActiveOperations();
    }));
    EXPECT_FALSE(QFileInfo::exists(path("src/IMG_1.JPG")));
    EXPECT_FALSE(QFileInfo::exists(path("src/img_1.jpg")));
    // b.jpg was not selected, so the cut leaves it alone.
    EXPECT_TRUE(QFileInfo::exists(path("src/b.jpg")));
    // Marked until the operation reports its end.
    EXPECT_EQ(paster.markedIds().size(), 2);
    // Created this late so that it counts the clearing of the marks and not the cut that set them.
    QSignalSpy marks(&paster, &CopyPaster::markChanged);
    paster.setFileOperationInProgress(false);
    ASSERT_EQ(marks.count(), 1);
    // The signal carries the ids whose marks have just gone: 2, although no marks are left.
    EXPECT_EQ(marks.at(0).at(0).value<QList<QUuid>>().size(), 2);
    EXPECT_TRUE(paster.markedIds().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(paster.pasteAction()->isEnabled());
}

TEST_F(CopyPasterTest, ACutThatDidNotMoveCanBePastedAgain)
{
    select({2});
    paster.cutAction()->trigger();
    // The file went before the paste: nothing moves and the mark stays.
    ASSERT_TRUE(QFile::rename(path("src/b.jpg"), path("b-kept.jpg")));
    paster.paste();
    // A reported end does not clear a cut by itself: nothing was moved, so the one mark has to
    // remain for another try.
    paster.setFileOperationInProgress(false);
    EXPECT_EQ(paster.markedIds().size(), 1);
    EXPECT_TRUE(QDir(path("dst")).entryList(QDir::Files).isEmpty());
    // Back in place, the same cut is pasted and its mark goes.
    ASSERT_TRUE(QFile::rename(path("b-kept.jpg"), path("src/b.jpg")));
    paster.paste();
    ASSERT_TRUE(waitFor([this] { return QFileInfo::exists(path("dst/b.jpg")) && !FileManager::hasActiveOperations(); }));
    paster.setFileOperationInProgress(false);
    EXPECT_TRUE(paster.markedIds().isEmpty());
}

TEST_F(CopyPasterTest, ActionTextsFollowTheSelectionAndTheMarks)
{
    // One selected file gives the singular texts. Copy and Cut follow the selection, whereas the
    // paste texts follow what is marked.
    select({2});
    EXPECT_EQ(paster.copyAction()->text(), QStringLiteral("Copy File"));
    EXPECT_EQ(paster.cutAction()->text(), QStringLiteral("Cut File"));
    paster.copyAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(paster.pasteAction()->text(), QStringLiteral("Paste File"));
    // A single marked file is named in the text; several are counted instead, as in "Paste 3
    // Images" below.
    EXPECT_EQ(paster.pasteToAction()->text(), QStringLiteral("Paste 'b.jpg'"));
    EXPECT_EQ(paster.addToCollectionAction()->text(), QStringLiteral("Add 'b.jpg'"));
    EXPECT_TRUE(paster.pasteToAction()->isVisible());

    select({0, 1, 2});
    EXPECT_EQ(paster.copyAction()->text(), QStringLiteral("Copy Files"));
    // Selecting three rows is not enough for the texts below: the marks have to be replaced by a
    // new copy first.
    paster.copyAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(paster.pasteToAction()->text(), QStringLiteral("Paste 3 Images"));
    EXPECT_EQ(paster.addToCollectionAction()->text(), QStringLiteral("Add 3 Images"));
}

TEST_F(CopyPasterTest, VirtualCopiesAreLeftOutAndSaidSo)
{
    // The virtual copy of b.jpg is appended as row 3. It shares the file of row 2.
    model.appendMediaItem(model.mediaItem(model.index(2, 0))->createVirtualCopy());
    ASSERT_TRUE(model.index(3, 0).data(296).toBool());
    select({3});
    // With nothing but a virtual copy selected there is no file to take, so both actions are
    // disabled.
    EXPECT_FALSE(paster.copyAction()->isEnabled());
    EXPECT_FALSE(paster.cutAction()->isEnabled());
    select({3, 0});
    EXPECT_TRUE(paster.copyAction()->isEnabled());
    // Two items are selected but one of them is a virtual copy, so a single file counts and the
    // text stays singular.
    EXPECT_EQ(paster.copyAction()->text(), QStringLiteral("Copy File"));
    QSignalSpy tips(&paster, &CopyPaster::tipRequested);
    paster.copyAction()->trigger();
    EXPECT_EQ(paster.markedFiles(), QStringList{path("src/IMG_1.JPG")});
    // The copy goes ahead with the real file, and one tip tells the user that the other item was
    // left out.
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips.at(0).at(0).toString(), QStringLiteral("VirtualCopiesIgnored"));
}

TEST_F(CopyPasterTest, NothingIsPastedIntoASmartCollection)
{
    select({2});
    paster.copyAction()->trigger();
    VirtualPath::Data query = VirtualPath::Data::fromString(QStringLiteral("?:/rating>=3"));
    // The query is what makes this collection smart: its content follows from a rule, here a
    // rating.
    paster.setCurrentTarget(VirtualPath(VirtualPath::CollectionScheme, QStringList{"Best"}, query));
    QCoreApplication::processEvents();
    ASSERT_TRUE(paster.currentTargetIsSmart());
    EXPECT_FALSE(paster.pasteAction()->isEnabled());
    // Called directly to show that paste() itself refuses such a target, not just the disabled
    // action. The mark survives the refusal.
    paster.paste();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(path("dst")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(paster.markedIds().size(), 1);
}

}  // namespace

namespace {

// The desktop's clipboard: what a file manager reads of a copy, files a file
// manager cut pasted (and so moved) here, and entries that name no local file.
TEST_F(CopyPasterTest, TheDesktopsClipboardCarriesCopiesBothWays)
{
    select({0, 2});
    paster.copyAction()->trigger();
    // The clipboard owns this object, so the pointer is used up to the point where new data is set
    // and not after it.
    const QMimeData* ours = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(ours, nullptr);
    // The format is plain text: a verb, copy or cut, on the first line, then one URL on each
    // further line.
    const QByteArray gnome = ours->data("x-special/gnome-copied-files");
    EXPECT_TRUE(gnome.startsWith("copy\nfile://")) << gnome.constData();
    // Starts as true so that the check for false proves that clipboardFiles() has written to it.
    bool cut = true;
    EXPECT_EQ(CopyPaster::clipboardFiles(*ours, &cut), QStringList({ path("src/IMG_1.JPG"), path("src/b.jpg") }));
    EXPECT_FALSE(cut);

    // A file manager cuts img_1.jpg: Paste moves that file, not the marked ones.
    QGuiApplication::clipboard()->setMimeData(CopyPaster::clipboardData({ path("src/img_1.jpg") }, true));
    // Delivers the clipboard's change before the paste, which must now prefer the new files to the
    // marks on rows 0 and 2.
    QCoreApplication::processEvents();
    paster.paste();
    ASSERT_TRUE(waitFor([this] {
        return QFileInfo::exists(path("dst/img_1.jpg")) && !FileManager::hasActiveOperations();
    }));
    EXPECT_FALSE(QFileInfo::exists(path("src/img_1.jpg")));
    // IMG_1.JPG is still marked from the earlier copy, so its absence from dst shows that the
    // marks were passed over.
    EXPECT_FALSE(QFileInfo::exists(path("dst/IMG_1.JPG")));
    EXPECT_TRUE(QFileInfo::exists(path("src/IMG_1.JPG")));

    // Clipboard texts and the number of files to be read from them. An entry that is refused
    // yields 0 files and no failure. The test creates no /tmp/a.jpg, so the accepted entry counts
    // by its form.
    const struct
    {
        const char* gnome;
        int files;
    } entries[] = {
        { "move\nfile:///tmp/a.jpg", 0 },           // an unknown verb
        { "copy\nhttp://example.com/a.jpg", 0 },    // not a local file
        { "copy\nfile:relative.jpg", 0 },           // not a whole path
        { "cut\n\nfile:///tmp/a.jpg\n", 1 },        // blank lines are skipped
        { "copy\nfile:///tmp/a%00b.jpg", 0 },       // a NUL in the name
        { "copy\nfile://:///tmp/a.jpg", 0 },        // an empty host and port
        { "copy\nfile://server/tmp/a.jpg", 0 },     // another machine
        { "copy\nfile::/tmp/a.jpg", 0 },            // ":" first, a Qt resource's name
        { "copy\nfile:::///tmp/a.jpg", 0 },
    };
    for (const auto& entry : entries) {
        QMimeData mime;
        // The %00 entry passes through here as ordinary characters; it would become a NUL when the
        // URL is decoded.
        mime.setData("x-special/gnome-copied-files", entry.gnome);
        // The second argument may be null when the caller does not need to know whether the files
        // were cut.
        EXPECT_EQ(CopyPaster::clipboardFiles(mime, nullptr).size(), entry.files) << entry.gnome;
    }
}

}  // namespace
