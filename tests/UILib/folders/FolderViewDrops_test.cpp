// Drops onto the folder tree, built by hand: which payloads a node takes
// from this process and from other programs, and what a drop of files from
// another program does to the files.
#include "BookmarkFolder.h"
#include "CollectionManager.h"
#include "CollectionNameDialog.h"
#include "FolderDragPayload.h"
#include "FolderDropRules.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FileManager.h"
#include "FolderView.h"
#include "LiteMediaItemsModel.h"
#include "TestItems.h"
#include "ThumbnailDragPayload.h"
#include "UiGrab.h"
#include "GatedVolume.h"
#include "UiTestApplication.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One recorded call of the copy service. Views made with makeView(false) append one of these
// instead of touching the disk, so a test can compare what a drop would have copied, where to, and
// whether as a move.
struct Copy
{
    QStringList files;
    QString folder;
    bool move = false;
};

// Each test gets its own directory tree, a volume whose answers it can steer, and a shown view.
// The services handed to the view capture the fixture and read its members when called, so a test
// changes the view's surroundings by setting a member.
class FolderViewDropsTest : public ::testing::Test
{
protected:
    // Builds lib/trip with day1 (empty) and day2 (one picture) as the part that tests bookmark,
    // and outside as the part that never belongs to a bookmark. The volume source has to exist
    // before makeView, which passes its raw pointer on.
    void SetUp() override
    {
        // Settings outlive a test, so they are emptied both before a view is built and after it is
        // gone.
        QSettings().clear();
        // Paths are compared as plain strings later, in nodeFor and in the expected file lists, so
        // the root is normalised once here.
        root = QDir::cleanPath(dir.path());
        for (const char* folder : { "lib/trip/day1", "lib/trip/day2", "outside" })
            ASSERT_TRUE(QDir().mkpath(path(QLatin1String(folder))));
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path("outside/shot.jpg"), "JPEG"));
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path("lib/trip/day2/inside.jpg"), "JPEG"));
        // An empty file is enough: it only has to exist and not be a picture.
        QFile text(path("outside/notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.close();
        // The link is named like a picture and points to one, so a drop that refuses it must have
        // looked at more than the suffix.
        ASSERT_TRUE(QFile::link(path("outside/shot.jpg"), path("outside/link.jpg")));
        source = std::make_unique<GatedVolume>(root);
        view = makeView(false);
    }

    void TearDown() override
    {
        // The view goes while the rest of the fixture is whole. The members declared after it,
        // warnings and copies, would otherwise be destroyed first, although the view's callbacks
        // write to them.
        view.reset();
        QSettings().clear();
    }

    // With realCopies false the copy service is replaced by a recorder and no file moves. With
    // true the service stays unset and the view does its own copying. The view is already
    // initialised without models; a test that needs some calls initialize again with them.
    std::unique_ptr<FolderView> makeView(bool realCopies, CollectionManager* collections = nullptr)
    {
        FolderView::Services services;
        services.volumeSource = source.get();
        // Only the title is kept, so the tests compare titles and not the full message. The
        // prompts share the same recorder, and no message box blocks a test.
        services.warn = [this](const QString& title, const QString&) { warnings << title; };
        services.prompts.warn = services.warn;
        // A question about deleting is answered with Cancel, so no test can delete through a
        // prompt.
        services.prompts.confirmDelete = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Cancel; };
        if (!realCopies) {
            services.copyFilesToFolder = [this](const QStringList& files, const QString& folder, bool move) {
                copies << Copy { files, folder, move };
                // The recorder reports success, so the view carries on as after a finished copy.
                return true;
            };
        }
        // A hand-built event has no running QDrag behind it, so Qt could not name its source. The
        // flag and the view are read at each call: a test can flip fromThisProcess between two
        // drops, and after the view is replaced the new one is named.
        services.dropSource = [this](const QDropEvent*) -> QObject* { return fromThisProcess ? view.get() : nullptr; };
        auto made = std::make_unique<FolderView>(nullptr, collections, nullptr, nullptr, services);
        made->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The view needs a real size and has to be shown, because the events below are aimed at
        // the centres of its rows.
        made->resize(300, 600);
        made->show();
        return made;
    }

    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }

    // Finds the proxy index of a folder in a tree that loads level by level, and makes it visible.
    // On a timeout the index is invalid, so callers check it before use.
    QModelIndex nodeFor(const QString& folder)
    {
        QModelIndex found;
        // A valid index with another path counts as a node on the way. Asking for lib/trip/day1
        // while only lib/trip is loaded gives lib/trip; its children are fetched and the next
        // round looks again.
        waitFor([&] {
            // This local source is a model index and hides the fixture's volume of the same name.
            const QModelIndex source = view->folderModel()->indexForPath(folder, 0);
            if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == folder)
                found = view->proxyModel()->mapFromSource(source);
            else if (source.isValid())
                view->folderModel()->fetchMore(source);
            return found.isValid();
        });
        // A row under a collapsed parent has no visual rectangle, and hoverAccepted and drop aim
        // at the centre of that rectangle. Every ancestor is therefore opened, from the parent up
        // to the top.
        for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
            view->expand(up);
        QApplication::processEvents();
        return found;
    }

    // Builds the data of a drag; the caller owns the result. An empty tag stands for a plain file
    // manager drag with nothing but files, and the tag selectedCollections adds one collection
    // named Trip.
    static QMimeData* mime(const QString& tag, const QStringList& files)
    {
        auto* data = new QMimeData;
        FolderDragPayload payload;
        payload.paths = files;
        if (tag == QLatin1String("selectedCollections"))
            payload.collections = QStringList { VirtualPath(VirtualPath::CollectionScheme, QStringList { "Trip" }).toString() };
        payload.writeTo(*data);
        // Written after the payload, so the tag given by the test is the one that stays if the
        // payload wrote this format too.
        if (!tag.isEmpty())
            data->setData(QString::fromLatin1(ThumbnailDragPayload::TypeFormat), tag.toUtf8());
        return data;
    }

    // Whether hovering over the node with that payload offers a drop.
    bool hoverAccepted(const QModelIndex& node, const QMimeData* data, Qt::DropActions actions)
    {
        // Qt hands moves and drops on only after an entry.
        QDragEnterEvent enter(view->visualRect(node).center(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(view->visualRect(node).center(), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // Leaving ends the hover, so the next call starts with a fresh entry and not in the middle
        // of an earlier drag.
        QDragLeaveEvent leave;
        QApplication::sendEvent(view->viewport(), &leave);
        // Qt creates drop events as not accepted, so true means that the view took this very move.
        return move.isAccepted();
    }

    // Enters and drops at the centre of the node. Qt derives the proposed action from the allowed
    // actions and the modifiers: with move and copy allowed, Shift proposes a move and Ctrl a
    // copy. The result tells whether the view accepted the drop.
    bool drop(const QModelIndex& node, const QMimeData* data, Qt::DropActions actions, Qt::DropAction* done = nullptr,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QDragEnterEvent enter(view->visualRect(node).center(), actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &enter);
        QDropEvent event(view->visualRect(node).center(), actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
        // Read after delivery, because the view may have replaced the proposed action. This is the
        // action a real drag source would be told.
        if (done)
            *done = event.dropAction();
        return event.isAccepted();
    }

    // Declared first and so destroyed last: the tree is removed only after the objects that work
    // in it are gone.
    QTemporaryDir dir { UiTestApplication::testHome() + QStringLiteral("/drops-XXXXXX") };
    QString root;
    // The view uses this through a raw pointer, so it has to stay declared before the view.
    std::unique_ptr<GatedVolume> source;
    // The model's copies and moves reach a file manager, as the main window
    // of a standalone launch connects them.
    void connectFileManager(MediaItemsModel& model)
    {
        // Kept in a member, so the manager outlives this call and can finish its work while the
        // test waits. Until this function is called, the fixture connects nothing to the model's
        // signal.
        files = std::make_unique<FileManager>(FileOpAllKinds | FileOpUnknown, nullptr);
        QObject::connect(&model, &MediaItemsModel::copyItemsToDir, files.get(), &FileManager::copyItemsToDir);
    }

    std::unique_ptr<FileManager> files;
    std::unique_ptr<FolderView> view;
    QStringList warnings;
    QList<Copy> copies;
    // False makes the drop source null, which is what Qt reports for a drag from another program.
    bool fromThisProcess = false;
};

} // namespace

// Hovers with the same kinds of payload from both sides. An internal tag means something only when
// the drag started in this process; from elsewhere only the files that come with it decide.
TEST_F(FolderViewDropsTest, InternalTagsCountOnlyFromThisProcess)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QModelIndex day1 = nodeFor(path("lib/trip/day1"));
    const QModelIndex day2 = nodeFor(path("lib/trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    // The dragged folder is the current one.
    view->setCurrentIndex(day2);
    // Two levels up: the parent of day1 is the bookmarked trip, and the parent of that is the
    // volume.
    const QModelIndex volume = day1.parent().parent();
    ASSERT_EQ(view->kindOf(volume), 1);

    const QStringList picture { path("outside/shot.jpg") };
    const QStringList folder { path("lib/trip/day2") };
    struct Case {
        const char* tag;
        QStringList files;
        bool inProcess;
        QModelIndex target;
        bool accepted;
        const char* what;
    };
    // The rows work in pairs. selectedImages without files is taken from this process, which knows
    // its selection, and refused from another. A folder may go onto a volume while plain files may
    // not.
    const QList<Case> cases = {
        { "selectedImages", {}, true, day1, true, "grid images onto a folder" },
        { "selectedImages", {}, true, volume, false, "grid images onto a volume" },
        { "selectedImages", {}, false, day1, false, "another program's selectedImages without files" },
        { "specifiedImages", picture, false, day1, true, "another program's specifiedImages: only its files count" },
        { "selectedFolders", folder, true, day1, true, "the current folder onto a sibling" },
        { "selectedFolders", folder, true, day2, false, "the current folder onto itself" },
        { "selectedFolders", folder, true, volume, true, "the current folder onto a volume" },
        { "selectedFolders", folder, false, day1, true, "another program's folder tag: a plain folder URL" },
        { "selectedCollections", {}, true, day1, false, "a collection onto a folder" },
        { "selectedCollections", {}, false, day1, false, "another program's collection tag without files" },
        { "", picture, false, day1, true, "files from the file manager" },
        { "", picture, false, volume, false, "files onto a volume" },
        { "", {}, false, day1, false, "no files" },
    };
    for (const Case& c : cases) {
        // Set before the hover, because the view asks for the drop source while it handles the
        // event.
        fromThisProcess = c.inProcess;
        std::unique_ptr<QMimeData> data(mime(QLatin1String(c.tag), c.files));
        EXPECT_EQ(hoverAccepted(c.target, data.get(), Qt::CopyAction | Qt::MoveAction), c.accepted) << c.what;
    }
    // A foreign folder URL passes the hover but is no file to import.
    fromThisProcess = false;
    // The same payload passed the hover in the table above. The drop is stricter: day2 is a
    // directory, so no file remains to be copied and the drop is refused.
    std::unique_ptr<QMimeData> foreignFolder(mime(QStringLiteral("selectedFolders"), folder));
    EXPECT_FALSE(drop(day1, foreignFolder.get(), Qt::MoveAction));
    EXPECT_TRUE(copies.isEmpty());
    // The current folder was not touched by that drop.
    EXPECT_EQ(view->currentIndex(), day2);
}

// Follows one volume from writable to read-only and back. What the tree offers changes only with a
// new probe, and a hover is answered from the last probe's result, even while the disk does not
// reply.
TEST_F(FolderViewDropsTest, AVolumeFoundReadOnlyRefusesDropsAndADragAsksNoDiskWhileItIsHeld)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    const QModelIndex volume = day1.parent().parent();
    ASSERT_EQ(view->kindOf(volume), 1);
    view->setCurrentIndex(nodeFor(path("lib/trip/day2")));
    fromThisProcess = true;
    std::unique_ptr<QMimeData> folder(mime(QStringLiteral("selectedFolders"), { path("lib/trip/day2") }));
    std::unique_ptr<QMimeData> images(mime(QStringLiteral("selectedImages"), {}));
    // Asks for both kinds of target at once: a folder onto the volume itself and grid images onto
    // a folder below it. Both answers have to follow the volume's state.
    const auto offered = [&] {
        return QList<bool> { hoverAccepted(volume, folder.get(), Qt::CopyAction | Qt::MoveAction),
                             hoverAccepted(day1, images.get(), Qt::CopyAction | Qt::MoveAction) };
    };
    // A changed readOnly reaches the view only through a probe. The probe runs in the background,
    // so its end is awaited before anything is compared.
    const auto probeAgain = [&] {
        view->volumeManager()->updateVolumes();
        return waitFor([&] { return !view->volumeManager()->isProbing(); }, 10000);
    };
    // The bookmark's probe found the volume writable.
    EXPECT_EQ(offered(), (QList<bool> { true, true }));

    source->readOnly = true;
    ASSERT_TRUE(probeAgain());
    EXPECT_EQ(offered(), (QList<bool> { false, false }));
    EXPECT_FALSE(volume.data(FolderItemsModel::FolderWritableRole).toBool());

    // With the disk held the hover still answers, from what was kept.
    const int mainThreadCalls = source->mainThreadCalls();
    // From here the next probe gets stuck in the volume source until open is called.
    source->close();
    view->volumeManager()->updateVolumes();
    // Waits until the probe really hangs; otherwise the hover below could run before the disk was
    // asked at all.
    ASSERT_TRUE(waitFor([&] { return source->waiting() == 1; }, 10000));
    EXPECT_EQ(offered(), (QList<bool> { false, false }));
    // Still the one held probe: the two hovers added no question of their own.
    EXPECT_EQ(source->waiting(), 1);
    // The held probe has to finish before readOnly changes, so that the last step starts from a
    // settled state.
    source->open();
    ASSERT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }, 10000));

    source->readOnly = false;
    ASSERT_TRUE(probeAgain());
    EXPECT_EQ(offered(), (QList<bool> { true, true }));
    // The count was taken before the disk was held. Equality here covers the hovers and both later
    // probes: none of them asked the disk from the main thread.
    EXPECT_EQ(source->mainThreadCalls(), mainThreadCalls);
}

// Checks the files, the move flag and the action reported back for each drop. A move stays a move
// only when the file already lies inside a bookmarked folder, here lib/trip.
TEST_F(FolderViewDropsTest, FilesFromOtherProgramsAreCopiedUnlessMovedInsideTheBookmarks)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // The fields imported and move are what the recorder should receive. They count only for
    // accepted rows.
    struct Case {
        QStringList files;
        Qt::DropActions actions;
        Qt::KeyboardModifiers modifiers;
        bool accepted;
        QStringList imported;
        bool move;
        const char* what;
    };
    // Example: shot.jpg with Shift proposes a move, but lies outside lib/trip, so it arrives with
    // move false and is reported as a copy. When the source allows nothing but a move, a copy
    // cannot be agreed on and the drop is refused.
    const QList<Case> cases = {
        { { path("outside/shot.jpg") }, Qt::MoveAction | Qt::CopyAction, Qt::ShiftModifier, true,
          { path("outside/shot.jpg") }, false, "a move proposed from outside the bookmarks copies" },
        { { path("outside/shot.jpg") }, Qt::MoveAction, Qt::NoModifier, false, {}, false,
          "a source that allows only a move from outside: refused, never moved" },
        { { path("outside/shot.jpg") }, Qt::CopyAction, Qt::NoModifier, true, { path("outside/shot.jpg") }, false,
          "a copy copies" },
        { { path("lib/trip/day2/inside.jpg") }, Qt::MoveAction | Qt::CopyAction, Qt::ShiftModifier, true,
          { path("lib/trip/day2/inside.jpg") }, true, "a move inside the bookmarks moves" },
        { { path("lib/trip/day2/inside.jpg") }, Qt::MoveAction | Qt::CopyAction, Qt::ControlModifier, true,
          { path("lib/trip/day2/inside.jpg") }, false, "Ctrl copies inside the bookmarks" },
        { { path("outside/notes.txt"), path("outside/link.jpg"), path("outside") }, Qt::CopyAction, Qt::NoModifier,
          false, {}, false, "no supported file: text, a link, a folder" },
        { { path("outside/notes.txt"), path("outside/shot.jpg") }, Qt::CopyAction, Qt::NoModifier, true,
          { path("outside/shot.jpg") }, false, "the supported files of a mixed drop" },
        { { path("outside/gone.jpg") }, Qt::CopyAction, Qt::NoModifier, false, {}, false, "a file that does not exist" },
    };
    for (const Case& c : cases) {
        // The recorder keeps adding to the list, so each row starts with an empty one.
        copies.clear();
        std::unique_ptr<QMimeData> data(mime(QString(), c.files));
        // Starts as a value that no accepted row expects, so a drop that leaves it unset fails the
        // check.
        Qt::DropAction done = Qt::IgnoreAction;
        EXPECT_EQ(drop(day1, data.get(), c.actions, &done, c.modifiers), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_TRUE(copies.isEmpty()) << c.what;
            continue;
        }
        // Stops the test if nothing was recorded, since first() must not be called on an empty
        // list.
        ASSERT_EQ(copies.size(), 1) << c.what;
        EXPECT_EQ(copies.first().files, c.imported) << c.what;
        EXPECT_EQ(copies.first().folder, path("lib/trip/day1")) << c.what;
        EXPECT_EQ(copies.first().move, c.move) << c.what;
        // A source that is told a move took place may remove its original, so the reported action
        // has to match what was done with the file.
        EXPECT_EQ(done, c.move ? Qt::MoveAction : Qt::CopyAction) << c.what;
    }
    // A drop makes its folder the current one.
    EXPECT_EQ(view->currentIndex(), day1);
}

// The same rule as in the table, this time with real files instead of the recorder.
TEST_F(FolderViewDropsTest, AFileDroppedFromOutsideIsCopiedIntoTheFolder)
{
    view = makeView(true);
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    std::unique_ptr<QMimeData> data(mime(QString(), { path("outside/shot.jpg") }));
    ASSERT_TRUE(drop(day1, data.get(), Qt::MoveAction | Qt::CopyAction, nullptr, Qt::ShiftModifier));
    // The copy may finish after the drop has returned, so the file is awaited.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path("lib/trip/day1/shot.jpg")).isFile(); }));
    EXPECT_TRUE(QFileInfo(path("outside/shot.jpg")).isFile()) << "the original must stay";
}

// Decoding is all or nothing. One bad entry empties the whole list, so a damaged payload never
// yields some of its collections.
TEST(FolderDragPayload, TheCollectionsListReadsOnlyWhenWhole)
{
    struct Case {
        QByteArray json;
        QStringList collections;
        const char* what;
    };
    // In the third row coll:/Trip is valid by itself, yet the 5 beside it makes the result empty.
    // An empty result therefore means either no collections or an unreadable list.
    const QList<Case> cases = {
        { R"({"collections":["coll:/Trip","coll:/Best"]})", { "coll:/Trip", "coll:/Best" }, "two collections" },
        { R"({"collections":[]})", {}, "none" },
        { R"({"collections":["coll:/Trip",5]})", {}, "a number among them" },
        { R"({"collections":"coll:/Trip"})", {}, "no array" },
        { R"(["coll:/Trip"])", {}, "no object" },
        { R"({"collections":["coll:/Trip")", {}, "cut off" },
        { R"({"collections":[""]})", {}, "an empty name" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderDragPayload::decodeCollections(c.json), c.collections) << c.what;
    // What the encoder writes, the decoder reads back in the same order.
    EXPECT_EQ(FolderDragPayload::decodeCollections(FolderDragPayload::encodeCollections({ "coll:/A", "coll:/B" })),
              (QStringList { "coll:/A", "coll:/B" }));
}

// Calls the rules directly, without a view. The arguments are the proposed action, the dropped
// files and the bookmarked roots.
TEST(FolderDropRules, RemovableMediaAndOutsideFilesAreNeverMoved)
{
    const QStringList roots { QStringLiteral("/home/u/Pictures") };
    // The file lies inside the root, so that rule alone would allow the move; its place under
    // /media turns it into a copy. The next check does the same for /run/media.
    EXPECT_EQ(FolderDropRules::foreignFileAction(Qt::MoveAction, { QStringLiteral("/media/u/CARD/DCIM/a.jpg") },
                                                 { QStringLiteral("/media/u/CARD") }),
              Qt::CopyAction);
    EXPECT_EQ(FolderDropRules::foreignFileAction(Qt::MoveAction, { QStringLiteral("/run/media/u/CARD/a.jpg") },
                                                 { QStringLiteral("/run/media/u") }),
              Qt::CopyAction);
    EXPECT_EQ(FolderDropRules::foreignFileAction(Qt::MoveAction, { QStringLiteral("/home/u/Desktop/a.jpg") }, roots),
              Qt::CopyAction);
    // A link is no answer even inside a root: the result is a copy.
    EXPECT_EQ(FolderDropRules::foreignFileAction(Qt::LinkAction, { QStringLiteral("/home/u/Pictures/a.jpg") }, roots),
              Qt::CopyAction);
    // A sibling whose name starts like a root is not inside it.
    EXPECT_FALSE(FolderDropRules::isInside(QStringLiteral("/home/u/Pictures2/a.jpg"), roots));
    EXPECT_TRUE(FolderDropRules::isInside(QStringLiteral("/home/u/Pictures/x/a.jpg"), roots));
}

// Drags with real mouse events from the tree. The view is built here and not by makeView, because
// the drag itself has to be intercepted through runDrag.
TEST_F(FolderViewDropsTest, AFolderDraggedOutOfTheTreeCarriesItsTagAndURL)
{
    QList<FolderDragPayload> dragged;
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [](const QString&, const QString&) {};
    services.prompts.warn = services.warn;
    services.dropSource = [this](const QDropEvent*) -> QObject* { return view.get(); };
    QList<QSize> pictures;
    // Takes the place of running the drag, which would wait for a real drop. Payload and picture
    // size are copied out while the drag object exists, and the answer is that nobody took it.
    services.runDrag = [&](QDrag* drag, Qt::DropActions) {
        dragged << FolderDragPayload::readFrom(*drag->mimeData(), view.get());
        pictures << drag->pixmap().size();
        return Qt::IgnoreAction;
    };
    view = std::make_unique<FolderView>(nullptr, nullptr, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    // Persistent, so the index stays right if rows are added or moved between the drags.
    const QPersistentModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // The pointer moves 30 pixels right and 8 down, well past Qt's usual threshold for starting a
    // drag.
    const auto dragFrom = [&](const QModelIndex& index, Qt::KeyboardModifiers modifiers) {
        const QPoint from = view->visualRect(index).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand because it has to carry both the held left button and the modifiers. The
        // press is sent without modifiers, so only those on the move can stop a drag.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 8), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 8));
    };
    dragFrom(day1, Qt::ShiftModifier);
    EXPECT_TRUE(dragged.isEmpty()) << "Shift held";
    view->setFileOperationInProgress(true);
    dragFrom(day1, Qt::NoModifier);
    EXPECT_TRUE(dragged.isEmpty()) << "a file operation runs";
    // Cleared again, otherwise the next drag would be suppressed as well.
    view->setFileOperationInProgress(false);
    dragFrom(day1, Qt::AltModifier);
    // Exactly one entry: the two suppressed attempts left nothing, and Alt does not prevent a
    // drag.
    ASSERT_EQ(dragged.size(), 1);
    EXPECT_EQ(dragged.first().kind, FolderDragPayload::SelectedFolders);
    EXPECT_EQ(dragged.first().paths, QStringList { path("lib/trip/day1") });
    EXPECT_EQ(view->currentIndex(), QModelIndex(day1));
    // The program's folder picture, small.
    const QSize folder = QPixmap(QStringLiteral("res:folder.png")).size().scaled(18, 18, Qt::KeepAspectRatio);
    // The expected size keeps the proportions within 18 by 18: a picture of 36 by 24, for
    // instance, would become 18 by 12.
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(pictures.value(0), folder);
    // The collections root is no drag.
    const QModelIndex collections = view->proxyModel()->mapFromSource(view->folderModel()->collectionsRootIndex());
    if (collections.isValid()) {
        dragFrom(collections, Qt::NoModifier);
        // Still the single drag of day1, so pulling at the collections root started none.
        EXPECT_EQ(dragged.size(), 1);
    }
}

// The payload holds ids and no paths. The view has to look the images up in its model, and it does
// so only for a drag from this process.
TEST_F(FolderViewDropsTest, GridImagesLandByTheirIdsAndOnlyFromThisProcess)
{
    LiteMediaItemsModel images;
    auto inside = makeItem(path("lib/trip/day2") + QLatin1Char('/'), QStringLiteral("inside.jpg"));
    inside->setFilled(true);
    images.appendMediaItem(inside);
    connectFileManager(images);
    view = makeView(true);
    // A second initialize, now with the image model, which the view needs to turn ids into files.
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());

    const auto imagesMime = [&](const QList<QUuid>& ids) {
        auto* data = new QMimeData;
        ThumbnailDragPayload payload;
        payload.tag = QStringLiteral("specifiedImages");
        payload.ids = ids;
        payload.writeTo(*data);
        return std::unique_ptr<QMimeData>(data);
    };
    // An id the model does not know, and a drop from another program with
    // the same bytes, land nowhere.
    fromThisProcess = true;
    // A random id, well formed but not in the model.
    auto unknown = imagesMime({ QUuid::createUuid() });
    EXPECT_FALSE(drop(day1, unknown.get(), Qt::CopyAction));
    fromThisProcess = false;
    // The id is valid here, so the foreign origin is the only reason left to refuse it.
    auto foreign = imagesMime({ inside->id() });
    EXPECT_FALSE(drop(day1, foreign.get(), Qt::CopyAction));
    // Checked before the accepted drop, which writes to this same path.
    EXPECT_FALSE(QFileInfo::exists(path("lib/trip/day1/inside.jpg")));

    // From this process, the named image is copied in.
    fromThisProcess = true;
    auto known = imagesMime({ inside->id() });
    EXPECT_TRUE(drop(day1, known.get(), Qt::CopyAction));
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path("lib/trip/day1/inside.jpg")).isFile(); }));
    EXPECT_TRUE(QFileInfo(path("lib/trip/day2/inside.jpg")).isFile());
}

// A virtual copy shares its master's file: dropped alone it is refused
// with the model's notice and no file moves.
TEST_F(FolderViewDropsTest, AVirtualCopyDroppedAloneMovesNoFile)
{
    LiteMediaItemsModel images;
    auto inside = makeItem(path("lib/trip/day2") + QLatin1Char('/'), QStringLiteral("inside.jpg"));
    inside->setFilled(true);
    images.appendMediaItem(inside);
    MediaItemPtr copy = inside->createVirtualCopy(QStringLiteral("Copy 1"));
    ASSERT_TRUE(copy);
    images.appendMediaItem(copy);
    QStringList asked;
    // Stands in for the message box: it records the text and answers 0, so the test does not
    // block.
    images.setMessageAsker([&](const MediaItemsModel::MessageRequest& request) {
        asked << request.text;
        return 0;
    });
    connectFileManager(images);
    view = makeView(true);
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    auto* data = new QMimeData;
    ThumbnailDragPayload payload;
    payload.tag = QStringLiteral("specifiedImages");
    payload.ids = { copy->id() };
    payload.writeTo(*data);
    std::unique_ptr<QMimeData> dragged(data);
    fromThisProcess = true;
    // The copy's id is known and the drag comes from this process, so only its being a virtual
    // copy speaks against it.
    EXPECT_FALSE(drop(day1, dragged.get(), Qt::MoveAction));
    EXPECT_EQ(asked, QStringList { QStringLiteral("Only master files can be moved.") });
    // A move could run in the background, so it gets time to show itself before the files are
    // checked.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(path("lib/trip/day1/inside.jpg")));
    EXPECT_TRUE(QFileInfo(path("lib/trip/day2/inside.jpg")).isFile());
}

// "Copy Selected Files Here" goes through the model: the masters of the
// selection are handed on with the tip that virtual copies stay out, and
// a launch without a file manager copies nothing and says so.
TEST_F(FolderViewDropsTest, SelectedFilesPutInAFolderAreTheMastersHandedOnByTheModel)
{
    LiteMediaItemsModel images;
    QList<MediaItemPtr> masters;
    for (const char* name : { "one.jpg", "two.jpg" }) {
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path("lib/trip/day2/") + QString::fromLatin1(name), "JPEG"));
        auto item = makeItem(path("lib/trip/day2") + QLatin1Char('/'), QString::fromLatin1(name));
        item->setFilled(true);
        images.appendMediaItem(item);
        masters << item;
    }
    MediaItemPtr copy = masters.first()->createVirtualCopy(QStringLiteral("Copy 1"));
    ASSERT_TRUE(copy);
    images.appendMediaItem(copy);
    QStringList tips;
    // The tip shower is static and shared by all models in the process. The old one is kept and
    // put back at the end, because the new one writes to a local list.
    const MediaItemsModel::TipShower earlier = MediaItemsModel::tipShower();
    MediaItemsModel::setTipShower([&](const QString& tip) { tips << tip; });
    QSignalSpy handedOn(&images, &MediaItemsModel::mediaFilesAboutToChange);
    view = makeView(true);
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("lib/trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(path("lib/trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // Rows 0 to 2 are the two masters and the virtual copy, so the selection holds one item that
    // must not be handed on.
    images.selectionModel()->select(QItemSelection(images.index(0, 0), images.index(2, 0)),
                                    QItemSelectionModel::ClearAndSelect);
    // Builds the context menu anew for each call and triggers the entry found by its text. False
    // means the entry is missing, so a renamed entry does not pass as a command that did nothing.
    const auto putHere = [&] {
        QMenu* menu = view->contextMenuFor(day1);
        QAction* here = nullptr;
        for (QAction* action : menu->findChildren<QAction*>())
            if (action->text() == QStringLiteral("Copy Selected Files Here"))
                here = action;
        if (here)
            here->trigger();
        return here != nullptr;
    };
    // No file manager follows the model: nothing is handed on, and the
    // user is told.
    ASSERT_TRUE(putHere());
    EXPECT_EQ(handedOn.count(), 0);
    EXPECT_EQ(warnings, QStringList { QStringLiteral("Copy or Move Images") });
    connectFileManager(images);
    ASSERT_TRUE(putHere());
    ASSERT_EQ(handedOn.count(), 1);
    // The first argument of the first emission: both masters in model order, without the virtual
    // copy from row 2.
    EXPECT_EQ(handedOn.first().first().value<MediaList>(), (MediaList { masters.at(0), masters.at(1) }));
    // The list is never cleared, so this single tip covers both attempts.
    EXPECT_EQ(tips, QStringList { QStringLiteral("VirtualCopiesIgnored") });
    EXPECT_TRUE(waitFor([&] {
        return QFileInfo(path("lib/trip/day1/one.jpg")).isFile() && QFileInfo(path("lib/trip/day1/two.jpg")).isFile();
    }));
    EXPECT_TRUE(QFileInfo(path("lib/trip/day2/one.jpg")).isFile());
    MediaItemsModel::setTipShower(earlier);
}

// The add zone is a narrow strip near the right end of the header row. The clicks are placed by
// their distance from that edge.
TEST_F(FolderViewDropsTest, AReleaseInTheCollectionsRootsAddZoneOffersTheThreeNewCollections)
{
    const QModelIndex collections = view->proxyModel()->mapFromSource(view->folderModel()->collectionsRootIndex());
    ASSERT_TRUE(collections.isValid());
    const QRect row = view->visualRect(collections);
    ASSERT_TRUE(row.isValid());
    // With row.right() at 290, a distance of 16 clicks at x 274. Returns the menu found by its
    // object name, or null if the click opened none.
    const auto clickAt = [&](int fromRight) {
        const QPoint at(row.right() - fromRight, row.center().y());
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        return view->findChild<QMenu*>(QStringLiteral("addCollectionMenu"));
    };
    // Outside the zone on either side: no menu.
    for (int fromRight : { 30, 4 })
        EXPECT_EQ(clickAt(fromRight), nullptr) << fromRight;
    QMenu* menu = clickAt(16);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    UiGrab::of(*menu, QStringLiteral("add-collection-menu"));
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList { QStringLiteral("New Collection..."), QStringLiteral("New Smart Collection..."),
                                    QStringLiteral("New Smart Collection From File List...") }));
    // Closing the menu should also dispose of it.
    menu->hide();
    QApplication::processEvents();
    // processEvents does not by itself deliver deferred deletions posted at this loop level, so
    // they are sent explicitly before the menu is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<QMenu*>(QStringLiteral("addCollectionMenu")), nullptr);
}

// Drops images on the collections header by selection and by ids. Each drop asks for a name,
// creates that collection, fills it with just the dragged images and makes it the current node.
TEST_F(FolderViewDropsTest, GridImagesDroppedOnTheCollectionsHeaderFillANewlyNamedCollection)
{
    LiteMediaItemsModel images;
    auto first = makeItem(path("lib/trip/day2") + QLatin1Char('/'), QStringLiteral("inside.jpg"));
    auto second = makeItem(path("outside") + QLatin1Char('/'), QStringLiteral("shot.jpg"));
    for (const auto& item : { first, second }) {
        item->setFilled(true);
        images.appendMediaItem(item);
    }
    // The collections are stored in a directory of their own, apart from the picture tree.
    QTemporaryDir store;
    CollectionManager collections(store.path(), &images);
    view = makeView(false, &collections);
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    const QModelIndex header = view->proxyModel()->mapFromSource(view->folderModel()->collectionsRootIndex());
    ASSERT_TRUE(header.isValid());
    fromThisProcess = true;

    struct Case
    {
        const char* tag;
        const char* name;
        QList<int> rows; // the images that go in
    };
    // The first case takes both images from the selection; the second names only row 1 by its id.
    const Case cases[] = { { "selectedImages", "Harbour", { 0, 1 } }, { "specifiedImages", "Cliffs", { 1 } } };
    for (const Case& c : cases) {
        // Without this the selection of the first case would still stand in the second, and images
        // taken from it by mistake could not be told from those named by id.
        images.selectionModel()->clearSelection();
        std::unique_ptr<QMimeData> data;
        if (QLatin1String(c.tag) == QLatin1String("selectedImages")) {
            for (int row : c.rows)
                images.selectionModel()->select(images.index(row, 0), QItemSelectionModel::Select);
            data.reset(mime(QStringLiteral("selectedImages"), {}));
        } else {
            data.reset(new QMimeData);
            ThumbnailDragPayload payload;
            payload.tag = QStringLiteral("specifiedImages");
            for (int row : c.rows)
                payload.ids << images.mediaItem(images.index(row, 0))->id();
            payload.writeTo(*data);
        }
        EXPECT_TRUE(hoverAccepted(header, data.get(), Qt::CopyAction)) << c.tag;
        // The name is asked in the collection name box without its check box.
        bool boxOffered = true;
        const QString name = QLatin1String(c.name);
        // Set up before the drop, because the drop opens the dialog and does not return until it
        // is closed. The name is typed and Return confirms it.
        whenModal<CollectionNameDialog>([&](CollectionNameDialog* dialog) {
            boxOffered = !dialog->checkBoxHolder()->isHidden();
            QTest::keyClicks(dialog->nameLineEdit(), name);
            QTest::keyClick(dialog->nameLineEdit(), Qt::Key_Return);
        });
        EXPECT_TRUE(drop(header, data.get(), Qt::CopyAction)) << c.tag;
        const VirtualPath created(VirtualPath::CollectionScheme, QStringList { name });
        // The new node may appear after the drop has returned, so it is awaited.
        ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(created).isValid(); })) << c.tag;
        // The flag starts as true, so this also fails if the dialog never came up.
        EXPECT_FALSE(boxOffered) << c.tag;
        // It is then the chosen node.
        EXPECT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == created.toString(); })) << c.tag;
        // Checks every image, not just the expected ones: after the second drop row 1 has to be in
        // Cliffs and row 0 must not be.
        for (int row = 0; row < images.rowCount(); ++row) {
            const auto held = images.index(row, 0).data(MediaItemsModel::CollectionsRole).value<QSet<VirtualPath>>();
            EXPECT_EQ(held.contains(created), c.rows.contains(row)) << c.tag << " row " << row;
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}
