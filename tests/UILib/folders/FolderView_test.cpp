// The folder tree on temporary folders with the real folder scanner and
// volume manager: bookmarks, the paths filter of the current node, saved
// state, undo, and the folder commands.
#include "BookmarkFolder.h"
#include "CollectionManager.h"
#include "CollectionNameDialog.h"
#include "CopyPaster.h"
#include "FilterSortSettings.h"
#include "FileBatchController.h"
#include "FileReconcilerThread.h"
#include "FakeLockTarget.h"
#include "FileSystemWatcher.h"
#include "FolderItemsModel.h"
#include "FolderMonitor.h"
#include "FolderMonitorDialog.h"
#include "FolderItemsProxyModel.h"
#include "ElidedLabel.h"
#include "FileManager.h"
#include "FileRenameUndoable.h"
#include "FolderView.h"
#include "LvInputDialog.h"
#include "ContextGrabberTable.h"
#include "ContextGrabber.h"
#include "GatedVolume.h"
#include "HeldThreadPool.h"
#include "LiteMediaItemsModel.h"
#include "LvMessageBox.h"
#include "MediaLock.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "TestItems.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsQuery.h"
#include "OneVolume.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "VolumeManager.h"
#include "WaitFor.h"
#include "WhenModal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTranslator>
#include <QMimeData>

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <QMainWindow>
#include <QMessageBox>
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a live FolderView over folders made in a fresh temporary directory for each test. SetUp
// wipes what an earlier test may have left, makes the folders, then the volume source, then the
// view that points to it. The services handed to the view write into the fixture: a test scripts
// an answer by setting deleteAnswer or chosenFolder and reads back warnings, deleteQuestions or
// chooserStarts. Disk answers come later through the event loop, so checks on them sit in waitFor,
// while clicks and keys act at once on rows that nodeFor has loaded.
class FolderViewTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here ends SetUp, and the test body is then not run, so the tests need not
    // check that their folders exist.
    void SetUp() override
    {
        // A new view reads its bookmarks, expansion, selection and filter from the settings as it
        // starts. They have to be empty before makeView below, or a test would open on the tree of
        // the one before it.
        QSettings().clear();
        // The process's virtual paths outlive a test's collections: a name
        // an earlier test made would be refused as taken, and the box asked
        // again with nobody to answer it.
        VirtualPathsPoolPrivate::reset();
        // So is the quick collection a test chose, kept in the shared file.
        SharedSettings().remove(QStringLiteral("CollectionManager/QuickCollection"));
        // The tests compare whole path strings, so the root must have one spelling: no trailing
        // slash and no doubled separators. path() adds the one slash that follows it.
        root = QDir::cleanPath(dir.path());
        // "Photos" and "photos" differ only in case and must both exist, which takes a
        // case-sensitive file system. The four subfolders of "trip" are counted by other tests
        // (the refused folder names and the pool checks expect exactly 4), so a folder added here
        // changes those numbers too.
        for (const char* folder : { "trip/day1", "trip/day2", "trip/Photos", "trip/photos", "other" })
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
        // Made before the view, because makeView hands the view the bare pointer from
        // source.get().
        source = std::make_unique<OneVolume>(root);
        view = makeView();
    }

    void TearDown() override
    {
        // The view goes first: the volume source it points to is still alive then, and whatever
        // the view writes to the settings while closing is wiped by the clear that follows.
        view.reset();
        QSettings().clear();
        VirtualPathsPoolPrivate::reset();
        SharedSettings().remove(QStringLiteral("CollectionManager/QuickCollection"));
    }

    // With boxBeforeRemoval the volume manager asks with its own box, as in
    // the program, instead of the test's yes.
    std::unique_ptr<FolderView> makeView(bool boxBeforeRemoval = false, bool safeMode = false)
    {
        // The lambdas below capture the fixture and read its fields when they are called, not when
        // the view is made. A test can therefore change an answer between two commands on the same
        // view.
        FolderView::Services services;
        services.safeMode = safeMode;
        // A bare pointer that the view does not own. Whoever replaces source must drop the view
        // first, as useGatedVolume does.
        services.volumeSource = source.get();
        // Title and text are kept as one string, "Title: text". A test can compare the whole of it
        // or only its start, such as "Error Adding Folder".
        services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
        // Prompts report through the same function, so a check that warnings is empty covers the
        // view's own warnings and those of its prompts.
        services.prompts.warn = services.warn;
        // The title is recorded before the answer is given, so a test sees that the question was
        // asked even when the answer is Cancel.
        services.prompts.confirmDelete = [this](const FolderPrompts::DeleteQuestion& question) {
            deleteQuestions << question.title;
            return deleteAnswer;
        };
        // Left unset, the view falls back to its own LvMessageBox, and a test must have an answer
        // to that box ready before it removes a bookmark, since the box blocks until it is
        // answered.
        if (!boxBeforeRemoval)
            services.confirmRemoveBookmark = [] { return true; };
        // Records where the chooser would open and returns chosenFolder at once. An empty
        // chosenFolder stands for a chooser closed without a choice: the start is still recorded,
        // and nothing is bookmarked.
        services.chooseFolder = [this](QWidget*, const QString& start) {
            chooserStarts << start;
            return chosenFolder;
        };
        services.askText = [this](const QString&, const QString&, QString& text) {
            text = typedName;
            return true;
        };
        // The constructor's second argument is the CollectionManager and the first argument of
        // initialize is the images model; both are null here. Tests that need collections build a
        // view of their own, and tests that need images call initialize a second time on the view
        // made here.
        auto made = std::make_unique<FolderView>(nullptr, nullptr, nullptr, nullptr, services);
        made->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The view needs a real size and must be shown, because click() aims at visualRect, which
        // is useful only for rows that have been laid out. 600 pixels leave room for the handful
        // of rows the tests open.
        made->resize(300, 600);
        made->show();
        return made;
    }

    // The name is joined as it stands, so path("trip/") keeps its trailing slash. Tests use that
    // to ask for one folder in two spellings and check that the view treats them as one.
    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }

    // A new view over the test's volume behind a gate the test closes.
    GatedVolume& useGatedVolume()
    {
        // The old view has to go before source is assigned below, since that assignment destroys
        // the volume the old view still points to.
        view.reset();
        auto gated = std::make_unique<GatedVolume>(root);
        // The reference is taken before the move. Moving the unique_ptr hands over the same
        // object, so kept stays valid until source is replaced again or the fixture ends.
        GatedVolume& kept = *gated;
        source = std::move(gated);
        view = makeView();
        return kept;
    }

    // The proxy index of a folder once the scanner has listed its way there.
    QModelIndex nodeFor(FolderView& tree, const QString& folder)
    {
        QModelIndex found;
        // indexForPath can answer with another node, such as an ancestor, while the folder is not
        // loaded, so the node's own path is compared. A node that is not the folder is asked to
        // list its children, and the next round looks again. For "trip/day1/morning" the search
        // can stop at "trip", then at "day1", and each fetchMore takes it one level further down.
        waitFor([&] {
            const QModelIndex source = tree.folderModel()->indexForPath(folder, 0);
            if (source.isValid() && source.data(FolderItemsModel::FolderPathRole).toString() == folder)
                found = tree.proxyModel()->mapFromSource(source);
            else if (source.isValid())
                tree.folderModel()->fetchMore(source);
            // A folder that the panel's filter hides maps to an invalid proxy index. The wait then
            // goes on to its time limit just as for a folder that does not exist.
            return found.isValid();
        });
        // Invalid when the time ran out, so callers assert on it before use. It is a plain index
        // of the proxy: a test that changes the tree afterwards has to keep it as a
        // QPersistentModelIndex.
        return found;
    }

    // Clicks the middle of a node's row as a user would. The press goes to the viewport, which is
    // the widget of an item view that receives mouse events, and visualRect is given in the
    // viewport's coordinates.
    void click(FolderView& tree, const QModelIndex& index)
    {
        // A row under a collapsed parent has an empty rectangle, and its centre would hit some
        // other place. All ancestors are expanded first, and the events are then processed so that
        // the layout has caught up before the rectangle is read.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree.expand(up);
        QApplication::processEvents();
        const QRect rect = tree.visualRect(index);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Builds a smart collection the way the program does, from a query with one condition and a
    // name. Tests check isDynamic on the result before they rely on it.
    static VirtualPath bestImages()
    {
        return MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1,
                               QStringLiteral("Best"))
            .toVirtualPath();
    }

    // Filters name a folder with a trailing slash, while nodes and settings name it without one.
    // The slash is added here so that expectations can be written with path(): path("trip/day1")
    // becomes the filter for ".../trip/day1/".
    static VirtualPath folderPath(const QString& folder) { return VirtualPath::parseFolder(folder + QLatin1Char('/')); }

    // Lies under the test home and is deleted with everything in it when the fixture goes. Folders
    // that a test makes outside it, such as Pictures, must be removed by that test.
    QTemporaryDir dir { UiTestApplication::testHome() + QStringLiteral("/folders-XXXXXX") };
    QString root;
    // Declared before view on purpose. Members are destroyed in reverse order, so the view is gone
    // before the volume source it points to.
    std::unique_ptr<OneVolume> source;
    std::unique_ptr<FolderView> view;
    QStringList warnings;
    // Accept by default, so a deletion goes ahead unless the test sets Cancel first.
    FolderPrompts::DeleteAnswer deleteAnswer = FolderPrompts::Accept;
    QStringList deleteQuestions;
    QString typedName;
    QStringList chooserStarts;
    QString chosenFolder;
};

} // namespace

// Follows one folder from bookmark to filter: the bookmark appears in the volume manager's list
// and in the tree, and a click on a subfolder sends that folder's path as the filter and saves it
// as the selection.
TEST_F(FolderViewTest, ABookmarkedFolderIsListedAndAClickedSubfolderBecomesThePathsFilter)
{
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);
    // Written with a trailing slash, kept without.
    const QModelIndex added = bookmarkFolder(*view, path("trip/"));
    // bookmarkFolder returns an index of the folder model, not of the proxy the view shows. It
    // must go through mapFromSource before it is given to the view or compared with its current
    // index.
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(view->volumeManager()->rootFolders(), QStringList { path("trip") });
    EXPECT_EQ(added.data(FolderItemsModel::FolderPathRole).toString(), path("trip"));
    EXPECT_TRUE(view->hasRootFolders());

    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // Adding the bookmark has already selected it and may have sent a filter of its own. The spy
    // is emptied so that the count of 1 below belongs to the click alone.
    filters.clear();
    click(*view, day1);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { folderPath(path("trip/day1")) });
    // Written by the click itself: saveState has not been called here.
    EXPECT_EQ(QSettings().value("FolderView/FolderTreeSelection").toString(), path("trip/day1"));
    EXPECT_EQ(view->selectionReason(), FolderView::User);

    // Two folders whose names differ only in case are two nodes and two filters.
    const QModelIndex upper = nodeFor(*view, path("trip/Photos"));
    const QModelIndex lower = nodeFor(*view, path("trip/photos"));
    ASSERT_TRUE(upper.isValid() && lower.isValid());
    EXPECT_NE(upper, lower);
    click(*view, upper);
    click(*view, lower);
    // Checked with ASSERT because the next line indexes from the end: with 3 signals, size() - 2
    // is entry 1, the click on "Photos", and the last is entry 2, the click on "photos".
    ASSERT_GE(filters.size(), 3);
    EXPECT_EQ(filters.at(filters.size() - 2).at(0).value<VirtualPathSet>(),
              VirtualPathSet { folderPath(path("trip/Photos")) });
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { folderPath(path("trip/photos")) });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The other tests replace the warning by a list. Here the warn service is left unset, so the view
// opens its own message box, and the test checks which widget the box belongs to.
TEST_F(FolderViewTest, ItsOwnWarningStandsOverTheWindowItSitsIn)
{
    QMainWindow window;
    FolderView::Services services;
    services.volumeSource = source.get();
    auto* own = new FolderView(nullptr, nullptr, nullptr, nullptr, services);
    own->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The window takes ownership of the view, which is why it was made with a plain new and is not
    // deleted here.
    window.setCentralWidget(own);
    window.show();
    QWidget* parent = nullptr;
    QString shown;
    // Set up before the bookmark is asked for, because the box runs its own event loop and blocks
    // the call. The timer fires inside that loop, reads the box and closes it. Should another
    // widget or none be active, shown stays empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        parent = box->parentWidget();
        shown = box->windowTitle();
        box->accept();
    });
    EXPECT_FALSE(bookmarkFolder(*own, QStringLiteral("/")).isValid());
    EXPECT_EQ(shown, QStringLiteral("Error Adding Folder"));
    // The parent is the top-level window, not the view inside it.
    EXPECT_EQ(parent, &window);
}

// Each refused path must give an invalid index and exactly one warning. The list is emptied before
// each case so that the count of 1 holds for that path alone, and what names the case in a
// failure.
TEST_F(FolderViewTest, BookmarksThatCannotBeAddedAreRefusedWithAWarning)
{
    struct Case {
        QString path;
        const char* what;
    };
    const QList<Case> cases = {
        { QStringLiteral("/"), "the root of the file system" },
        { QStringLiteral("//"), "the root written twice" },
        { path("missing"), "a folder that does not exist" },
    };
    for (const Case& c : cases) {
        warnings.clear();
        EXPECT_FALSE(bookmarkFolder(*view, c.path).isValid()) << c.what;
        ASSERT_EQ(warnings.size(), 1) << c.what;
        EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Error Adding Folder"))) << c.what;
    }
    // An empty path is no ask at all.
    warnings.clear();
    EXPECT_FALSE(bookmarkFolder(*view, QString()).isValid());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(view->hasRootFolders());
}

// A folder on no volume the volume manager knows cannot be added: the
// warning names the likely cause, and nothing is bookmarked.
TEST_F(FolderViewTest, AFolderTheVolumeManagerCannotAddIsRefusedAsPossiblyReadOnly)
{
    // A volume source that works like the usual one but reports no mounted volumes, so the folder
    // exists on disk and still belongs to no volume the manager knows.
    struct NoVolume : OneVolume
    {
        using OneVolume::OneVolume;
        QList<StorageVolume> mountedVolumes() const override { return {}; }
    };
    // The same order as everywhere the source is replaced: the view goes, the new source comes,
    // and a new view is built on it.
    view.reset();
    source = std::make_unique<NoVolume>(root);
    view = makeView();
    // The manager asks for the volumes when it starts. Waiting for that answer makes sure the
    // refusal below rests on a known, empty list and not on one still on its way.
    ASSERT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }));
    warnings.clear();
    EXPECT_FALSE(bookmarkFolder(*view, path("trip")).isValid());
    EXPECT_EQ(warnings, QStringList { QStringLiteral("Error Adding Folder: That folder could not be added, possibly "
                                                     "because it is on a read-only volume") });
    EXPECT_FALSE(view->hasRootFolders());
    EXPECT_TRUE(view->volumeManager()->rootFolders().isEmpty());
}

// With the disk stuck, addRootPath has to return at once, leave the event loop running and add
// nothing. The bookmark, its selection and the stored list follow only after the disk has
// answered.
TEST_F(FolderViewTest, ABookmarkWaitsForTheDiskWithoutHoldingTheWindow)
{
    GatedVolume& volume = useGatedVolume();
    // Starting the view may already have asked the volume from the main thread. Only the
    // difference matters: the same count at the end shows that adding the bookmark made no such
    // call.
    const int before = volume.mainThreadCalls();
    volume.close();
    QSignalSpy answered(view.get(), &FolderView::rootPathAnswered);
    view->addRootPath(path("trip"));
    // One call is now held at the gate. Without this wait the gate could be opened again before
    // the probe had reached it, and the test would show nothing about a stuck disk.
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    // The disk is stuck; the window still turns.
    bool ticked = false;
    // A zero timer fires only when the event loop turns, so ticked becoming true while the gate is
    // closed shows that the main thread is not blocked.
    QTimer::singleShot(0, view.get(), [&] { ticked = true; });
    EXPECT_TRUE(waitFor([&] { return ticked; }));
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_FALSE(view->hasRootFolders());

    volume.open();
    ASSERT_TRUE(waitFor([&] { return !answered.isEmpty(); }));
    // rootPathAnswered carries the index as its second argument, and it is an index of the folder
    // model. An invalid one means that the folder was not added or cannot be shown.
    const QModelIndex added = answered.first().at(1).toModelIndex();
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip"));
    EXPECT_EQ(volume.mainThreadCalls(), before);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // The stored list follows from the writer thread.
    EXPECT_TRUE(waitFor([&] {
        return QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList() == QStringList { path("trip") };
    }));
}

// The side effects of the bookmark command, which are clearing a filter and saving the last
// folder, must wait for the answer. If they came earlier, an add that then failed would have cost
// the user the filter for nothing.
TEST_F(FolderViewTest, TheBookmarkCommandClearsAHidingFilterAndRemembersTheFolderOnceAnswered)
{
    GatedVolume& volume = useGatedVolume();
    // Gives the tree one visible bookmark and sets AddFolderPath to "other", so that the later
    // change to "trip" can be told apart from a value that was simply missing.
    ASSERT_TRUE(bookmarkFolder(*view, path("other")).isValid());
    // "oth" matches "other" but not "trip", so the new bookmark would be hidden if the filter
    // stayed.
    view->setFilterText(QStringLiteral("oth"));
    QSignalSpy notices(view.get(), &FolderView::notification);
    chosenFolder = path("trip");
    volume.close();
    view->activateWindow();
    QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    // The disk has not answered yet, so both the filter and the saved folder are still the old
    // ones.
    EXPECT_EQ(view->filterText(), QStringLiteral("oth"));
    EXPECT_EQ(QSettings().value(QStringLiteral("FolderView/AddFolderPath")).toString(), path("other"));

    volume.open();
    ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("trip"); }));
    EXPECT_TRUE(view->filterText().isEmpty());
    // Exactly one notice for the one filter that was cleared.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().at(0).toString(), QStringLiteral("Folders panel filter was cleared to show the new bookmark"));
    EXPECT_EQ(notices.first().at(1).toInt(), 6000);
    EXPECT_EQ(view->selectionReason(), FolderView::User);
    EXPECT_EQ(QSettings().value(QStringLiteral("FolderView/AddFolderPath")).toString(), path("trip"));
}

// Both calls are made before the first is answered, so neither can find the other's bookmark when
// it starts. The second answer has to come back with the node that the first one made.
TEST_F(FolderViewTest, TwoQuickAddsOfOneFolderMakeOneBookmark)
{
    GatedVolume& volume = useGatedVolume();
    volume.close();
    // Kept as persistent indexes, since a node added for the second answer could move the first
    // one.
    QList<QPersistentModelIndex> answers;
    const auto keep = [&](const QModelIndex& source) { answers << source; };
    view->addRootPath(path("trip"), keep);
    view->addRootPath(path("trip/"), keep);
    // Two adds are on their way, yet only one call stands at the gate: the asks are answered one
    // after another.
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    volume.open();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    ASSERT_TRUE(answers.at(0).isValid());
    EXPECT_EQ(answers.at(0), answers.at(1));
    EXPECT_EQ(view->volumeManager()->rootFolders(), QStringList { path("trip") });
    // Counts the rows beside the bookmark under its parent, which shows that there is no second
    // row even if both answers pointed to the same one.
    EXPECT_EQ(view->folderModel()->rowCount(answers.at(0).parent()), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Removing a bookmark has two parts. The row leaves at once without the disk, while the volume it
// stood on is dropped only after the manager has asked the disk again.
TEST_F(FolderViewTest, ABookmarkRemovedWhileTheDiskIsStuckLeavesAtOnceAndItsVolumeOnTheAnswer)
{
    GatedVolume& volume = useGatedVolume();
    // A persistent index turns invalid when its row is removed, which the test uses below as proof
    // that the row is gone.
    const QPersistentModelIndex added = bookmarkFolder(*view, path("trip"));
    ASSERT_TRUE(added.isValid());
    ASSERT_EQ(view->volumeManager()->volumes().size(), 1);
    const int before = volume.mainThreadCalls();
    volume.close();
    ASSERT_TRUE(view->removeBookmark(view->proxyModel()->mapFromSource(added)));
    EXPECT_FALSE(view->hasRootFolders());
    EXPECT_FALSE(added.isValid());
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    bool ticked = false;
    QTimer::singleShot(0, view.get(), [&] { ticked = true; });
    EXPECT_TRUE(waitFor([&] { return ticked; }));
    // The volume is still listed because the answer that would let it go is held at the gate.
    EXPECT_EQ(view->volumeManager()->volumes().size(), 1);

    volume.open();
    EXPECT_TRUE(waitFor([&] { return view->volumeManager()->volumes().isEmpty(); }));
    EXPECT_EQ(volume.mainThreadCalls(), before);
    EXPECT_TRUE(waitFor([&] {
        return QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList().isEmpty();
    }));
}

// Runs the removal with the view's own box, once with each button. Cancel comes first because the
// bookmark must still be there for the second round.
TEST_F(FolderViewTest, RemovingABookmarkAsksWithTheProgramsBoxAndCancelKeepsIt)
{
    view.reset();
    view = makeView(true);
    const QPersistentModelIndex added = bookmarkFolder(*view, path("trip"));
    ASSERT_TRUE(added.isValid());
    struct Case {
        const char* button;
        bool removed;
    };
    for (const Case& c : { Case { "Cancel", false }, Case { "Remove", true } }) {
        SCOPED_TRACE(c.button);
        QStringList seen;
        // The answer is prepared before removeBookmark is called, since that call does not return
        // until the box is closed. The lambda records all the box shows and then clicks the button
        // named in the case.
        UiTestApplication::answerNextModal<LvMessageBox>([&](LvMessageBox* box) {
            seen << box->windowTitle() << box->text();
            for (QAbstractButton* button : box->buttons())
                seen << button->text() + (button == box->defaultButton() ? QStringLiteral(" (default)") : QString());
            EXPECT_FALSE(box->iconPixmap().isNull());
            UiGrab::of(*box, QString::fromLatin1(c.button));
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String(c.button))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(view->removeBookmark(view->proxyModel()->mapFromSource(added)), c.removed);
        // Sorted so that the check does not depend on the order in which the box lists its
        // buttons. "Remove (default)" comes before "Removing Bookmark" because a space sorts
        // before "i".
        seen.sort();
        EXPECT_EQ(seen, (QStringList { QStringLiteral("Cancel"), QStringLiteral("Confirm Remove"),
                                       QStringLiteral("Remove (default)"),
                                       QStringLiteral("Removing Bookmark\n\nAre you sure you want to remove this "
                                                      "bookmark?") }));
        EXPECT_EQ(view->hasRootFolders(), !c.removed);
    }
}

// Bookmarking a folder again and removing it before the disk answers: the
// removal, made last, holds.
TEST_F(FolderViewTest, ABookmarkRemovedBeforeItsSecondAddIsAnsweredStaysRemoved)
{
    GatedVolume& volume = useGatedVolume();
    const QPersistentModelIndex added = bookmarkFolder(*view, path("trip"));
    ASSERT_TRUE(added.isValid());
    // The gate closes only after the first add has gone through, so the second add is the one that
    // is stuck when the bookmark is removed.
    volume.close();
    QSignalSpy answered(view.get(), &FolderView::rootPathAnswered);
    view->addRootPath(path("trip"));
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    ASSERT_TRUE(view->removeBookmark(view->proxyModel()->mapFromSource(added)));
    volume.open();
    ASSERT_TRUE(waitFor([&] { return !answered.isEmpty(); }));
    // The caller is still answered, once, but with no index, because the removal came after its
    // ask. Code that waits for rootPathAnswered therefore never hangs on an add that was
    // overtaken.
    EXPECT_FALSE(answered.first().at(1).toModelIndex().isValid());
    EXPECT_FALSE(view->hasRootFolders());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }));
    EXPECT_TRUE(waitFor([&] {
        return QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList().isEmpty();
    }));
}

// The callback refers to a local variable of the caller, so it must not run after the view is
// gone. The probe may still finish on its own thread, but nobody may be told and nothing may be
// stored.
TEST_F(FolderViewTest, AViewClosedWhileTheDiskIsAskedIsNotAnswered)
{
    GatedVolume& volume = useGatedVolume();
    volume.close();
    bool answered = false;
    view->addRootPath(path("trip"), [&](const QModelIndex&) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    // The view is destroyed while its probe is still held at the gate. The volume itself stays
    // alive in the fixture, so the probe can finish on it.
    view.reset();
    volume.open();
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 0; }));
    // An answer posted to the main thread would be delivered in one of these rounds. Without them
    // the check below could pass merely because the answer had not arrived yet.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(QSettings().value(QStringLiteral("VolumeManager/RootFolders")).toStringList().isEmpty());
}

// The view's bookmark probe waits behind the volume manager's own ask on the
// manager's probe thread: it takes no thread of the shared pool, and it
// answers after the manager's answer, never beside it with an older list.
TEST_F(FolderViewTest, ABookmarksProbeQueuesBehindTheVolumeManagersAsksAndLeavesThePoolFree)
{
    GatedVolume& volume = useGatedVolume();
    volume.close();
    // The manager's own ask is now the one at the gate, so the bookmark's probe has to queue
    // behind it.
    view->volumeManager()->updateVolumes();
    ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
    QSignalSpy answered(view.get(), &FolderView::rootPathAnswered);
    // Keeps the shared thread pool occupied until the test ends. A probe that needed one of its
    // threads would never run, and the wait for the answer below would time out.
    HeldThreadPool held;
    view->addRootPath(path("trip"));
    bool ticked = false;
    QTimer::singleShot(0, view.get(), [&] { ticked = true; });
    EXPECT_TRUE(waitFor([&] { return ticked; }));
    // Still 1 after the event loop has turned: the second ask has not reached the volume beside
    // the first.
    EXPECT_EQ(volume.waiting(), 1);

    volume.open();
    ASSERT_TRUE(waitFor([&] { return !answered.isEmpty(); }));
    EXPECT_TRUE(answered.first().at(1).toModelIndex().isValid());
    EXPECT_EQ(view->volumeManager()->rootFolders(), QStringList { path("trip") });
}

// Added while the disk is stuck, removed, then added again: the add made
// after the removal is the user's last word and holds, for a bookmark
// command and for a card copy's destination alike, without a warning.
TEST_F(FolderViewTest, AnAddAfterARemovalWhileTheDiskIsStuckIsKept)
{
    GatedVolume& volume = useGatedVolume();
    // Both rounds use the same view. The first one ends with "trip" bookmarked, and bookmarkFolder
    // in the second simply finds it again.
    for (const bool ingest : { false, true }) {
        SCOPED_TRACE(ingest ? "card copy destination" : "bookmark command");
        const QPersistentModelIndex added = bookmarkFolder(*view, path("trip"));
        ASSERT_TRUE(added.isValid());
        volume.close();
        QList<QPersistentModelIndex> answers;
        view->addRootPath(path("trip"), [&](const QModelIndex& source) { answers << source; });
        ASSERT_TRUE(waitFor([&] { return volume.waiting() == 1; }));
        ASSERT_TRUE(view->removeBookmark(view->proxyModel()->mapFromSource(added)));
        // onIngestDestinationSet takes no callback, so that round collects one answer, the one of
        // the overtaken add. The other round collects two: an invalid index first and then the new
        // bookmark's.
        if (ingest)
            view->onIngestDestinationSet(QFileInfo(path("trip")));
        else
            view->addRootPath(path("trip"), [&](const QModelIndex& source) { answers << source; });
        volume.open();
        // Waits for the manager to finish rather than for an answer, because in the card copy
        // round there is no second answer to wait for.
        ASSERT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }));
        ASSERT_EQ(answers.size(), ingest ? 1 : 2);
        EXPECT_FALSE(answers.first().isValid());
        EXPECT_EQ(view->volumeManager()->rootFolders(), QStringList { path("trip") });
        EXPECT_TRUE(view->folderModel()->indexForPath(path("trip"), 0).isValid());
        if (ingest)
            EXPECT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("trip"); }));
        else
            EXPECT_TRUE(answers.last().isValid());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
}

// A bookmark whose folder was deleted is forgotten at the next start rather
// than kept with no row to remove it from; a card copy made there again
// bookmarks it anew.
TEST_F(FolderViewTest, ABookmarkWhoseFolderWasDeletedIsForgottenAtTheNextStart)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("other")).isValid());
    // The view is closed before the folder is deleted, so the bookmark is left only in the
    // settings, as if the folder had gone while the program was not running.
    view.reset();
    ASSERT_TRUE(QDir(path("other")).removeRecursively());
    view = makeView();
    // Whether the folder still exists is known only after the first probe, so the bookmark must
    // not be looked for before that.
    ASSERT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }));
    EXPECT_FALSE(view->hasRootFolders());
    EXPECT_TRUE(view->volumeManager()->rootFolders().isEmpty());

    ASSERT_TRUE(QDir().mkpath(path("other")));
    view->onIngestDestinationSet(QFileInfo(path("other")));
    ASSERT_TRUE(waitFor([&] { return !view->volumeManager()->isProbing(); }));
    EXPECT_EQ(view->volumeManager()->rootFolders(), QStringList { path("other") });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A migration asks for a folder and one inside it before either answered:
// each becomes a bookmark of its own, and the last one answered is selected.
TEST_F(FolderViewTest, AFolderInsideOneAskedJustBeforeGetsABookmarkOfItsOwn)
{
    GatedVolume& volume = useGatedVolume();
    volume.close();
    QList<QPersistentModelIndex> answers;
    const auto keep = [&](const QModelIndex& source) { answers << source; };
    view->findOrCreateRootFolder(path("trip"), keep);
    view->findOrCreateRootFolder(path("trip/day1"), keep);
    // At least one ask is at the gate; the other may be queued behind it. Both were made before
    // any answer, so "trip" was no bookmark yet when "trip/day1" was asked for.
    ASSERT_TRUE(waitFor([&] { return volume.waiting() >= 1; }));
    volume.open();
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }));
    ASSERT_TRUE(answers.at(0).isValid());
    ASSERT_TRUE(answers.at(1).isValid());
    EXPECT_NE(answers.at(0), answers.at(1));
    EXPECT_EQ(view->volumeManager()->rootFolders(), (QStringList { path("trip"), path("trip/day1") }));
    EXPECT_EQ(answers.at(1).data(FolderItemsModel::FolderPathRole).toString(), path("trip/day1"));
    // Kind 2 is a root folder, as the table in NodesGiveTheirFilterOrNone names it, while a plain
    // subfolder would be 3. The two bookmarks are siblings under one parent even though one folder
    // lies inside the other.
    EXPECT_EQ(answers.at(1).data(FolderItemsModel::FolderNodeKindRole).toInt(), 2);
    EXPECT_EQ(answers.at(1).parent(), answers.at(0).parent());
    EXPECT_EQ(view->currentIndex(), view->proxyModel()->mapFromSource(answers.at(1)));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Asked for a folder, the view finds its bookmark again only when it is that
// very folder; a subfolder of a bookmark gets one of its own. Either way the
// bookmark is selected, and a panel filter that hides it is emptied first,
// with the notice.
TEST_F(FolderViewTest, OnlyTheVeryFolderOfABookmarkFindsItAgainAndTheBookmarkIsSelected)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex other = bookmarkFolder(*view, path("other"));
    ASSERT_TRUE(other.isValid());
    // rootFolders is the whole list expected after the case. The cases build on each other: the
    // third adds "trip/day2" to the list for good, so a case put after it has to expect three
    // entries.
    const struct
    {
        QString asked;
        QString bookmark;
        QStringList rootFolders;
        const char* what;
    } cases[] = {
        { path("trip"), path("trip"), { path("trip"), path("other") }, "the bookmark itself" },
        { path("trip/"), path("trip"), { path("trip"), path("other") }, "the bookmark written with a trailing slash" },
        { path("trip/day2/"), path("trip/day2"), { path("trip"), path("other"), path("trip/day2") },
          "a subfolder the tree has not loaded, with a trailing slash" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the selection away first. Otherwise the check that the bookmark is selected could
        // pass on what the previous case left selected.
        view->selectFolder(view->proxyModel()->mapFromSource(other));
        ASSERT_EQ(view->pathOf(view->currentIndex()), path("other"));
        QList<QPersistentModelIndex> answers;
        view->findOrCreateRootFolder(c.asked, [&](const QModelIndex& source) { answers << source; });
        ASSERT_TRUE(waitFor([&] { return !answers.isEmpty(); }));
        ASSERT_EQ(answers.size(), 1);
        ASSERT_TRUE(answers.first().isValid());
        EXPECT_EQ(answers.first().data(FolderItemsModel::FolderPathRole).toString(), c.bookmark);
        EXPECT_EQ(answers.first().data(FolderItemsModel::FolderNodeKindRole).toInt(), 2);
        EXPECT_EQ(view->currentIndex(), view->proxyModel()->mapFromSource(answers.first()));
        EXPECT_EQ(view->volumeManager()->rootFolders(), c.rootFolders);
    }

    // The second half repeats the request with "trip" hidden by the filter. The bookmark already
    // exists here, so the filter must be cleared and announced even when nothing new is added.
    view->setFilterText(QStringLiteral("oth"));
    QSignalSpy notices(view.get(), &FolderView::notification);
    QSignalSpy answered(view.get(), &FolderView::rootPathAnswered);
    view->findOrCreateRootFolder(path("trip"));
    ASSERT_TRUE(waitFor([&] { return !answered.isEmpty(); }));
    EXPECT_TRUE(answered.first().at(1).toModelIndex().isValid());
    EXPECT_TRUE(view->filterText().isEmpty());
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().at(0).toString(), QStringLiteral("Folders panel filter was cleared to show the new bookmark"));
    EXPECT_EQ(notices.first().at(1).toInt(), 6000);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A filter the panel puts back as soon as the view empties it keeps the new
// bookmark hidden: it is stored, but nothing is selected, nobody is told the
// filter was cleared, and the answer is no index.
TEST_F(FolderViewTest, ABookmarkStillHiddenOnceTheFilterIsEmptiedIsNeitherSelectedNorAnnounced)
{
    const QPersistentModelIndex other = bookmarkFolder(*view, path("other"));
    ASSERT_TRUE(other.isValid());
    view->setFilterText(QStringLiteral("oth"));
    // Puts the filter back from within the signal that reports it empty. Setting "oth" reports a
    // text that is not empty, so the slot does nothing on that second call and the two do not
    // chase each other.
    QObject::connect(view.get(), &FolderView::filterChanged, view.get(), [this](const QString& text) {
        if (text.isEmpty())
            view->setFilterText(QStringLiteral("oth"));
    });
    QSignalSpy notices(view.get(), &FolderView::notification);
    QList<QPersistentModelIndex> answers;
    view->findOrCreateRootFolder(path("trip"), [&](const QModelIndex& source) { answers << source; });
    ASSERT_TRUE(waitFor([&] { return !answers.isEmpty(); }));
    // An invalid answer alone does not mean the bookmark was refused: here it is stored, as the
    // next line shows, and only cannot be shown.
    EXPECT_FALSE(answers.first().isValid());
    EXPECT_TRUE(view->volumeManager()->rootFolders().contains(path("trip")));
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("other"));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// An empty path stands for the user's Pictures folder: selected when it
// exists and is in the tree, else the selection is cleared.
TEST_F(FolderViewTest, AnEmptyPathSelectsThePicturesFolderThatExists)
{
    // This test makes and deletes the Pictures folder, so it first makes sure that the location
    // lies in the test home and not in the home of whoever runs it, and that nothing is there yet.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(pictures.startsWith(UiTestApplication::testHome())) << pictures.toStdString();
    ASSERT_FALSE(QFileInfo::exists(pictures));
    ASSERT_TRUE(bookmarkFolder(*view, path("other")).isValid());
    ASSERT_EQ(view->pathOf(view->currentIndex()), path("other"));
    view->populateAndSelectFolder(QString());
    // "other" was current before the call. The empty path finds no Pictures folder and clears the
    // selection instead of leaving the old one.
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());

    ASSERT_TRUE(QDir().mkpath(pictures));
    const QModelIndex added = bookmarkFolder(*view, pictures);
    QDir kept(pictures);
    ASSERT_TRUE(added.isValid());
    // Bookmarking Pictures selects it, so the last check would pass without the call under test.
    // The selection is moved back to "other" first, and repeated until it holds, in case a
    // selection still on its way takes it back.
    ASSERT_TRUE(waitFor([&] {
        view->selectFolder(view->proxyModel()->mapFromSource(view->folderModel()->indexForPath(path("other"), 0)));
        return view->pathOf(view->currentIndex()) == path("other");
    }));
    view->populateAndSelectFolder(QString());
    EXPECT_EQ(view->pathOf(view->currentIndex()), pictures);
    // The view is closed before its bookmarked folder is deleted. Pictures lies outside the
    // fixture's own directory, so it has to be removed by hand.
    view.reset();
    kept.removeRecursively();
}

// Checks the rule that turns a node into a filter, without any tree. Folders give their path with
// a slash added and collections their own path, while a volume, the collections root and a smart
// collection without a query give an invalid path, which means no filter.
TEST_F(FolderViewTest, NodesGiveTheirFilterOrNone)
{
    const VirtualPath best = bestImages();
    ASSERT_TRUE(best.isDynamic());
    struct Case {
        int kind;
        QString path;
        bool filters;
        const char* what;
    };
    const QList<Case> cases = {
        { 1, QStringLiteral("/media/u/CARD"), false, "a volume" },
        { 2, path("trip"), true, "a root folder" },
        { 3, path("trip/day1"), true, "a subfolder" },
        { 4, VirtualPath(VirtualPath::CollectionScheme, QStringList()).toString(), false, "the collections root" },
        { 4, VirtualPath(VirtualPath::CollectionScheme, QStringList { "Trip" }).toString(), true, "a collection" },
        { 5, VirtualPath(VirtualPath::CollectionScheme, QStringList { "Best" }, VirtualPath::Data::fromString("?:/"))
                 .toString(),
          false, "a smart collection without a query" },
        { 5, best.toString(), true, "a smart collection" },
    };
    for (const Case& c : cases) {
        const VirtualPath filter = FolderView::filterPathFor(c.kind, c.path);
        EXPECT_EQ(filter.isValid(), c.filters) << c.what;
        // Only folders gain a slash: "/r/trip" becomes "/r/trip/". For the other kinds the table
        // checks only whether there is a filter at all.
        if (c.kind == 2 || c.kind == 3) {
            EXPECT_EQ(filter.toFolder(), c.path + QLatin1Char('/')) << c.what;
        }
    }
}

// Opens three views in turn over the same settings, as three runs of the program would. The second
// must find the tree as the first left it, and the third must start quietly although the saved
// folders are gone.
TEST_F(FolderViewTest, ExpansionSelectionAndFilterComeBackInANewViewAndMissingFoldersAreSkipped)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    ASSERT_TRUE(bookmarkFolder(*view, path("other")).isValid());
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day2.isValid());
    // The click also expands "trip", which is what puts it into ExpandedPaths when the state is
    // saved below.
    click(*view, day2);
    // "day" matches the selected "day2", so the filter does not hide the node that has to be
    // selected again.
    view->setFilterText(QStringLiteral("day"));
    view->saveState();
    QSettings settings;
    const QStringList expanded = settings.value("FolderView/ExpandedPaths").toStringList();
    EXPECT_TRUE(expanded.contains(path("trip"))) << expanded.join(' ').toStdString();
    EXPECT_EQ(settings.value("FolderView/filter").toString(), QStringLiteral("day"));
    view.reset();

    auto again = makeView();
    // Set up after the view was made and still in time: the selection returns only once the
    // folders on the way to it have been listed, and that needs the event loop.
    QSignalSpy filters(again.get(), &FolderView::pathSelectionChanged);
    ASSERT_TRUE(waitFor([&] { return again->currentIndex().isValid(); }));
    EXPECT_EQ(again->pathOf(again->currentIndex()), path("trip/day2"));
    EXPECT_EQ(again->filterText(), QStringLiteral("day"));
    EXPECT_TRUE(again->isExpanded(again->proxyModel()->mapFromSource(again->folderModel()->indexForPath(path("trip"), 0))));
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { folderPath(path("trip/day2")) });
    // Saved again without a filter, so that an empty selection in the third view cannot be put
    // down to a filter hiding the folder.
    again->setFilterText(QString());
    again->saveState();
    again.reset();

    // Gone while the program was closed: the saved names lead nowhere.
    ASSERT_TRUE(QDir(path("trip/day2")).removeRecursively());
    // The saved selection still names "trip/day2", which has just been deleted. Together with the
    // two missing names written here, nothing that the third view tries to restore exists.
    settings.setValue("FolderView/ExpandedPaths", QStringList { path("trip/day2"), path("nowhere") });
    auto third = makeView();
    QApplication::processEvents();
    // Never true, so it simply runs the event loop for 300 milliseconds. There is no signal for
    // "nothing was selected", and a late selection needs time to show itself.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(third->currentIndex().isValid());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A safe-mode run neither reads nor writes the saved tree: the next normal
// run finds its expansion, selection and filter as it left them.
TEST_F(FolderViewTest, ASafeModeRunLeavesTheSavedTreeAsItWas)
{
    // The fixture's normal view is closed before the settings are written, so it cannot write over
    // them later.
    view.reset();
    QSettings settings;
    const QStringList expanded { path("trip") };
    settings.setValue("FolderView/ExpandedPaths", expanded);
    settings.setValue("FolderView/FolderTreeSelection", path("trip/day1"));
    settings.setValue("FolderView/filter", QStringLiteral("day"));
    settings.sync();

    // The second argument turns safe mode on. All that follows, which is a bookmark, a click, a
    // filter, collapsing and saveState, would change the saved tree in a normal run.
    view = makeView(false, true);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day2.isValid());
    click(*view, day2);
    ASSERT_EQ(view->pathOf(view->currentIndex()), path("trip/day2"));
    view->setFilterText(QStringLiteral("other"));
    view->collapseAll();
    view->saveState();
    view.reset();

    // Read through a new QSettings object after the view is gone, so anything written while it
    // closed would be seen as well.
    QSettings after;
    EXPECT_EQ(after.value("FolderView/ExpandedPaths").toStringList(), expanded);
    EXPECT_EQ(after.value("FolderView/FolderTreeSelection").toString(), path("trip/day1"));
    EXPECT_EQ(after.value("FolderView/filter").toString(), QStringLiteral("day"));
}

// The saved selection is outside input: Qt takes a name opening with ":"
// for one of its resources, and a relative name would be looked up in the
// working folder.
TEST_F(FolderViewTest, OnlyAWholeSavedPathFromTheRootIsSelectedAgain)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    view.reset();
    const QString previous = QDir::currentPath();
    // The working folder is moved to the root so that the relative "trip/day1" really names an
    // existing folder. Were it looked up there it would be found, and the test would catch that.
    ASSERT_TRUE(QDir::setCurrent(root));
    struct Case {
        QString saved;   // "R" stands for the root of the test's folders
        bool selected;
    };
    const Case cases[] = {
        {"R/trip/day1", true},
        {":trip/day1", false},
        {":/", false},
        {"trip/day1", false},
        {"//R/trip/day1", false},
    };
    for (const Case& c : cases) {
        // The root begins with a slash, so "R/trip/day1" becomes a whole path, while
        // "//R/trip/day1" gets three slashes in front. That second one names the same folder but
        // is not the spelling the program saves.
        const QString saved = QString(c.saved).replace("R", root);
        SCOPED_TRACE(saved.toStdString());
        QSettings().setValue("FolderView/FolderTreeSelection", saved);
        auto again = makeView();
        if (c.selected) {
            ASSERT_TRUE(waitFor([&] { return again->currentIndex().isValid(); }));
            EXPECT_EQ(again->pathOf(again->currentIndex()), path("trip/day1"));
        } else {
            // For a refused path there is nothing to wait for, so the view gets a fixed 300
            // milliseconds in which a wrong selection could appear.
            waitFor([] { return false; }, 300);
            EXPECT_FALSE(again->currentIndex().isValid());
        }
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A collection is saved as the text of its virtual path under the same key as a folder, and a new
// view must recognise it there and wait until the tree has its node.
TEST_F(FolderViewTest, ACollectionChosenLastIsChosenAgainInANewView)
{
    QTemporaryDir store;
    CollectionManager collections(store.path(), nullptr);
    const VirtualPath iceland(VirtualPath::CollectionScheme, QStringList { "Iceland" });
    collections.addCollection(iceland);
    // Used twice over the same CollectionManager, which stands for two runs of the program with
    // one catalog. The fixture's makeView cannot be used because it passes no collections.
    auto withCollections = [&] {
        FolderView::Services services;
        services.volumeSource = source.get();
        services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
        services.prompts.warn = services.warn;
        auto made = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
        made->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        made->resize(300, 600);
        made->show();
        return made;
    };
    view = withCollections();
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(iceland).isValid(); }));
    click(*view, view->proxyModel()->mapFromSource(view->folderModel()->indexForCollection(iceland)));
    // The saved text is taken as the program wrote it and compared with pathOf in the second view,
    // so the test does not fix how a collection is spelled in the settings.
    const QString saved = QSettings().value("FolderView/FolderTreeSelection").toString();
    ASSERT_FALSE(saved.isEmpty());
    view->saveState();
    view.reset();

    view = withCollections();
    ASSERT_TRUE(waitFor([&] { return view->currentIndex().isValid(); }));
    EXPECT_EQ(view->pathOf(view->currentIndex()), saved);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A change of folder is no edit: it records no step, so the first Undo after
// it takes back what was done in the new folder (a rename here) and the
// folder stays; a step made in the earlier folder is taken back there, where
// what it changed is shown.
TEST_F(FolderViewTest, AFolderChangeIsNoUndoStepAndUndoingTheStepAfterItStaysInTheFolder)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    Undoer undoer;
    undoer.registerUndoable(view.get());
    // Each undoableChanged becomes a commit and so may become a step. A folder change that
    // reported itself here would raise undoCount, which is what the test watches for.
    QObject::connect(view.get(), &FolderView::undoableChanged, &undoer, &Undoer::commit);
    FileRenameUndoable renames;
    QStringList renamed;
    // Stands in for the rename on disk: it records "from > to" and reports success. None of the
    // files named below exist, so a real rename would fail.
    renames.setRenamer([&](const QUuid&, const QString& from, const QString& to) {
        renamed << QFileInfo(from).fileName() + QStringLiteral(" > ") + QFileInfo(to).fileName();
        return true;
    });
    undoer.registerUndoable(&renames);
    QObject::connect(&renames, &FileRenameUndoable::undoableChanged, &undoer, &Undoer::commit);
    const auto folder = [&] { return view->pathOf(view->currentIndex()); };

    click(*view, day1);
    renames.recordRename(QUuid::createUuid(), path("trip/day1/a.jpg"), path("trip/day1/b.jpg"));
    // The count after the first rename is the mark for what follows. Folder changes by click and
    // by arrow keys must all leave it as it is.
    const int steps = undoer.undoCount();
    click(*view, day2);
    EXPECT_EQ(undoer.undoCount(), steps) << "the folder change is a step";
    QTest::keyClick(view.get(), Qt::Key_Up);
    ASSERT_EQ(folder(), path("trip/day1")) << "Up did not go to the folder above";
    QTest::keyClick(view.get(), Qt::Key_Down);
    ASSERT_EQ(folder(), path("trip/day2"));
    EXPECT_EQ(undoer.undoCount(), steps) << "a folder chosen with the keys is a step";
    renames.recordRename(QUuid::createUuid(), path("trip/day2/c.jpg"), path("trip/day2/d.jpg"));

    // The last step is the rename c to d in "day2", so undoing it calls the renamer with d to c.
    // The current folder is already the right one and has to stay.
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(undoer.lastMessage(), QStringLiteral("Rename"));
    EXPECT_EQ(renamed, QStringList { "d.jpg > c.jpg" });
    // Gives a folder change that arrives late the time to happen before the folder is checked.
    QTest::qWait(100);
    EXPECT_EQ(folder(), path("trip/day2"));

    // The step before was made in "day1", so b goes back to a and the tree has to return to that
    // folder. The redo after it runs the same step forward again, a to b.
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(renamed, (QStringList { "d.jpg > c.jpg", "b.jpg > a.jpg" }));
    EXPECT_TRUE(waitFor([&] { return folder() == path("trip/day1"); })) << folder().toStdString();
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(renamed.last(), QStringLiteral("a.jpg > b.jpg"));
}

// A new folder's name must be one plain name. A separator, "." or "..", or an empty name could
// lead to another place or to the folder itself, so each is refused with one warning before
// anything is made.
TEST_F(FolderViewTest, NewFolderNamesThatLeaveTheFolderAreRefused)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex trip = nodeFor(*view, path("trip"));
    ASSERT_TRUE(trip.isValid());
    for (const char* bad : { "a/b", "/x", ".", "..", "" }) {
        warnings.clear();
        EXPECT_FALSE(view->createSubfolder(trip, QString::fromUtf8(bad))) << bad;
        EXPECT_EQ(warnings.size(), 1) << bad;
    }
    EXPECT_FALSE(QFileInfo::exists(path("a")));
    // The four subfolders from SetUp and no more, so none of the refused names left a folder
    // behind.
    EXPECT_EQ(QDir(path("trip")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);

    EXPECT_TRUE(view->createSubfolder(trip, QStringLiteral("day3")));
    EXPECT_TRUE(QFileInfo(path("trip/day3")).isDir());
    // The new folder must also reach the tree, which happens when its parent is listed again.
    EXPECT_TRUE(nodeFor(*view, path("trip/day3")).isValid());
    // The menu names the commands as the user reads them.
    QMenu* menu = view->contextMenuFor(trip);
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Show in File Manager"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Move to Trash"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("New Folder"))) << texts.join('|').toStdString();
    // contextMenuFor hands the menu to its caller, so each test that asks for one has to delete it
    // or give it an owner.
    delete menu;
}

// "New Folder" asks in a small frameless box whose bottom edge sits at the
// pointer; the folder named there is made and its parent opens.
TEST_F(FolderViewTest, NewFolderAsksInAFramelessBoxAtThePointer)
{
    // Services without askText, so the view opens its real LvInputDialog instead of the fixture's
    // scripted answer.
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    view = std::make_unique<FolderView>(nullptr, nullptr, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex trip = nodeFor(*view, path("trip"));
    ASSERT_TRUE(trip.isValid());
    QCursor::setPos(QPoint(300, 300));
    // Read back instead of reusing 300, 300, in case the platform put the pointer somewhere else.
    const QPoint pointer = QCursor::pos();
    struct Seen
    {
        bool frameless = false;
        QString label;
        QRect placed;
    } seen;
    // The answerer holds for the process, not for this view. The previous one is kept and put back
    // right after the command, before any check can fail. What the box looks like is recorded
    // before accept closes it.
    const auto previous = LvInputDialog::setAnswerer([&](LvInputDialog& dialog) {
        seen = { bool(dialog.windowFlags() & Qt::FramelessWindowHint), dialog.labelText(), dialog.placedGeometry() };
        dialog.setTextValue(QStringLiteral("day3"));
        dialog.accept();
    });
    QMenu* menu = view->contextMenuFor(trip);
    ASSERT_TRUE(menu);
    QAction* create = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("New Folder"))
            create = action;
    ASSERT_TRUE(create);
    create->trigger();
    LvInputDialog::setAnswerer(previous);
    delete menu;
    EXPECT_TRUE(seen.frameless);
    EXPECT_EQ(seen.label, QStringLiteral("Folder Name:"));
    // QRect::bottom() is the last row inside the rectangle, one less than the edge: a box from y
    // 200 with height 100 has bottom() 299, and 299 + 1 = 300 is the pointer's y.
    EXPECT_EQ(seen.placed.bottom() + 1, pointer.y());
    // The centre of a rectangle is rounded to whole pixels, so it may be off by one.
    EXPECT_NEAR(seen.placed.center().x(), pointer.x(), 1);
    EXPECT_TRUE(QFileInfo(path("trip/day3")).isDir());
}

// Gives the reveal command a word of its own, as a language file would.
class RevealWording : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Both the context and the source text must match, so the wording appears only where the
        // command is translated in the context "ShowInShell". A command that translated the same
        // words in a context of its own would stay in English.
        if (QLatin1String(context) == QLatin1String("ShowInShell") && QLatin1String(source) == QLatin1String("Show in File Manager"))
            return QStringLiteral("Im Dateimanager zeigen");
        // A null string tells Qt that this translator has nothing for the text, so Qt asks the
        // next one or uses the source text.
        return QString();
    }
    // No translation file is loaded, so the base class would call itself empty, and Qt would treat
    // the translator as having nothing to offer when it is installed.
    bool isEmpty() const override { return false; }
};

TEST_F(FolderViewTest, TheRevealCommandUsesTheProgramsOneTranslation)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex trip = nodeFor(*view, path("trip"));
    ASSERT_TRUE(trip.isValid());
    RevealWording wording;
    // Menu texts are translated when the menu is built, so the translator has to be in place
    // around contextMenuFor only. It is removed before the first check, so a failure cannot leave
    // a pointer to this local object installed.
    QCoreApplication::installTranslator(&wording);
    QMenu* menu = view->contextMenuFor(trip);
    QCoreApplication::removeTranslator(&wording);
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Im Dateimanager zeigen"))) << texts.join('|').toStdString();
    delete menu;
}

// Three attempts on real folders: declined, accepted, and accepted with a Trash that cannot be
// created. A folder may leave its place only in the second one.
TEST_F(FolderViewTest, MoveToTrashPutsTheFolderInTheTrashAndWithoutATrashLeavesItWhereItIs)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Clears the Trash whether it is a folder or a plain file. The last part of this test puts a
    // file there, so a run that broke off could have left one.
    QDir(data + QStringLiteral("/Trash")).removeRecursively();
    QFile::remove(data + QStringLiteral("/Trash"));

    // Asked and declined: nothing moves.
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());
    deleteAnswer = FolderPrompts::Cancel;
    view->moveNodeToTrash(day1);
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(QFileInfo(path("trip/day1")).isDir());

    deleteAnswer = FolderPrompts::Accept;
    // A file inside shows that the folder goes to the Trash with its contents and is not made anew
    // there as an empty one.
    QFile keep(path("trip/day1/shot.jpg"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("jpeg");
    keep.close();
    view->moveNodeToTrash(day1);
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(path("trip/day1")); }));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Trash/files/day1/shot.jpg")).isFile());
    EXPECT_TRUE(waitFor([&] { return !view->folderModel()->indexForPath(path("trip/day1"), 0).isValid() ||
                                     view->folderModel()->indexForPath(path("trip/day1"), 0).data(FolderItemsModel::FolderPathRole).toString() != path("trip/day1"); }));

    // A Trash that cannot be made: the move fails loudly, the folder stays.
    ASSERT_TRUE(QDir(data + QStringLiteral("/Trash")).removeRecursively());
    // A plain file now stands where the Trash folder belongs, so the folder cannot be created and
    // the move has to fail.
    QFile blocker(data + QStringLiteral("/Trash"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day2.isValid());
    warnings.clear();
    view->moveNodeToTrash(day2);
    ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty(); })) << "no failure reported";
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Move to Trash Failed"))) << warnings.first().toStdString();
    EXPECT_TRUE(QFileInfo(path("trip/day2")).isDir());
    // The blocking file lies in the test home, outside this test's directory, and would make each
    // later move to the Trash fail.
    QFile::remove(data + QStringLiteral("/Trash"));
}

// The Delete key reaches the tree while it has the focus: a bookmarked
// folder and a subfolder are offered to the Trash, asked first; the
// bookmark itself stays unless the user agrees.
TEST_F(FolderViewTest, TheDeleteKeyOffersTheCurrentFolderToTheTrashOnlyWhileTheTreeHasTheFocus)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    // Each question is declined, so the folders survive all the cases and the test can look only
    // at whether it was asked.
    deleteAnswer = FolderPrompts::Cancel;
    // asked is what the confirmation recorded. In the last case it is empty, because a tree
    // without the focus must not even ask.
    const struct
    {
        const char* folder;
        bool focused;
        QStringList asked;
    } cases[] = {
        { "trip", true, { "Confirm Move to Trash" } },
        { "trip/day1", true, { "Confirm Move to Trash" } },
        { "trip/day1", false, {} },
    };
    // A widget can have the keyboard focus only in the active window, so the wait for hasFocus
    // below depends on this.
    QApplication::setActiveWindow(view.get());
    for (const auto& c : cases) {
        const QModelIndex node = nodeFor(*view, path(QLatin1String(c.folder)));
        ASSERT_TRUE(node.isValid()) << c.folder;
        view->setCurrentIndex(node);
        if (c.focused) {
            view->setFocus();
            ASSERT_TRUE(waitFor([&] { return view->hasFocus(); })) << c.folder;
        } else {
            // Losing the focus has to release the Delete context as well. A tree that kept it
            // would receive the key although the user is working elsewhere.
            view->clearFocus();
        }
        deleteQuestions.clear();
        // What the window's Delete shortcut does: the context's holder acts.
        if (ContextGrabber* grabber = ContextGrabberTable::instance().grabber(QStringLiteral("Delete")))
            grabber->requestAction(Qt::Key_Delete, Qt::NoModifier);
        else
            EXPECT_FALSE(c.focused) << c.folder << ": the focused tree holds no Delete context";
        EXPECT_EQ(deleteQuestions, c.asked) << c.folder << (c.focused ? " focused" : " not focused");
        EXPECT_TRUE(QFileInfo(path(QLatin1String(c.folder))).isDir()) << c.folder;
    }
    EXPECT_TRUE(view->folderModel()->indexForPath(path("trip"), 0).isValid());
}

// Writes a smart collection to a file and reads it back. The text is checked as bytes first, since
// other code may depend on the compact form, and then as JSON, where the path must give back the
// same collection.
TEST_F(FolderViewTest, AnExportedSmartCollectionIsACompactCommandFileWrittenWhole)
{
    const VirtualPath smart = bestImages();
    ASSERT_TRUE(smart.isDynamic());
    const QString file = path("Best.lumivaneCommand");
    ASSERT_TRUE(FolderView::writeSmartCollectionCommand(file, smart));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    // Compact: one line, no spaces between the members.
    EXPECT_FALSE(text.contains('\n'));
    // The beginning is compared as text, so the order of the members is fixed too: "command" comes
    // first.
    EXPECT_TRUE(text.startsWith("{\"command\":\"importSmartCollection\",\"smartCollection\":\"")) << text.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(object.value("command").toString(), QStringLiteral("importSmartCollection"));
    EXPECT_EQ(VirtualPath(object.value("smartCollection").toString()), smart);
    in.close();

    // A plain collection is no smart collection, and a folder in the way of
    // the file leaves both as they were.
    EXPECT_FALSE(FolderView::writeSmartCollectionCommand(path("plain.lumivaneCommand"),
                                                         VirtualPath(VirtualPath::CollectionScheme, QStringList { "Trip" })));
    EXPECT_FALSE(QFileInfo::exists(path("plain.lumivaneCommand")));
    EXPECT_FALSE(FolderView::writeSmartCollectionCommand(path("other"), smart));
    EXPECT_TRUE(QFileInfo(path("other")).isDir());
}

// Two ways in which a folder stops being usable, with different results: one that was deleted
// takes the filter and the selection with it, while one that cannot be read stays selected and is
// only reported as unreadable.
TEST_F(FolderViewTest, AFolderThatGoesEmptiesTheFilterAndAnUnreadableOneStaysSelectable)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    // Persistent, because "day2" is removed halfway through and the rows around it move.
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QPersistentModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    QSignalSpy readability(view.get(), &FolderView::readabilityChanged);
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);

    // The current folder removed on disk: the filter points at nothing.
    click(*view, day2);
    filters.clear();
    ASSERT_TRUE(QDir(path("trip/day2")).removeRecursively());
    // Tells the model directly that the folder has gone, so the test does not depend on a file
    // watcher noticing it.
    view->folderModel()->updateDeletedFolder(path("trip/day2"));
    ASSERT_TRUE(waitFor([&] { return !filters.isEmpty(); }));
    EXPECT_TRUE(filters.last().at(0).value<VirtualPathSet>().isEmpty());
    EXPECT_FALSE(view->currentIndex().isValid());

    // Leaves the owner only the right to write, so the folder can no longer be listed.
    ASSERT_TRUE(QFile::setPermissions(path("trip/day1"), QFileDevice::WriteOwner));
    // Some users, such as root, can read the folder in spite of its permissions. The result is
    // kept now because the permissions are restored before the test decides whether to skip.
    const bool holds = !QFileInfo(path("trip/day1")).isReadable();
    click(*view, day1);
    // Restored right after the click and before any check can end the test, so the temporary
    // directory can be deleted.
    QFile::setPermissions(path("trip/day1"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!holds)
        GTEST_SKIP() << "permissions do not hold for this user";
    // The spy has run since before the click on "day2", so a count of 1 also shows that choosing a
    // readable folder sent nothing.
    ASSERT_EQ(readability.size(), 1);
    EXPECT_FALSE(readability.last().at(0).toBool());
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { folderPath(path("trip/day1")) });
}

// The tree must not jump to another folder by accident, because each change of the current node
// loads other images. Keys that a plain tree view would use to move, and its search by letter, are
// therefore without effect here.
TEST_F(FolderViewTest, OnlyArrowsMoveAndAPressReleasedElsewhereSelectsNothing)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    click(*view, day1);
    ASSERT_EQ(view->currentIndex(), day1);
    // End, Home and Page Down move the current row in an ordinary tree view, and "D" would search
    // for a name beginning with it, such as "day2".
    for (Qt::Key key : { Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_D }) {
        QTest::keyClick(view.get(), key);
        EXPECT_EQ(view->currentIndex(), day1) << key;
    }
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), day2);
    // Left on a subfolder goes to its parent.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip"));

    // Pressed on one folder and released on another, neither of which is current. The node is
    // chosen only when both fall on the same row, so "trip" stays.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(day1).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(day2).center());
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip"));
}

// During an audition each attempt to leave the folder first asks the user. The test counts the
// questions: one per real attempt, and none when the key would lead nowhere.
TEST_F(FolderViewTest, WhileAuditioningTheTreeMovesOnlyWhenTheUserLetsTheAuditionEnd)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QModelIndex day2 = nodeFor(*view, path("trip/day2"));
    ASSERT_TRUE(day1.isValid() && day2.isValid());
    click(*view, day1);
    ASSERT_EQ(view->currentIndex(), day1);

    bool auditioning = true;
    bool letGo = false;
    int asked = 0;
    // The first function says whether an audition is running and the second asks the user to end
    // it. When the user agrees, the second also ends the audition, so a later check by the first
    // reports that it is over.
    view->setAuditionChecks([&] { return auditioning; }, [&] {
        ++asked;
        if (letGo)
            auditioning = false;
        return letGo;
    });
    // Refused: Down, Left to the parent and a click leave the folder as it is.
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), day1);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex(), day1);
    click(*view, day2);
    EXPECT_EQ(view->currentIndex(), day1);
    // One question each for Down, Left and the click. A second question for the same attempt would
    // show up as a higher number.
    EXPECT_EQ(asked, 3);
    // Up from the first row reaches nothing new and asks nothing.
    asked = 0;
    // setCurrentIndex is called by code and not by the user, so it moves the tree without a
    // question, and the count is still 0 below.
    view->setCurrentIndex(view->model()->index(0, 0));
    const QModelIndex top = view->currentIndex();
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(view->currentIndex(), top);
    EXPECT_EQ(asked, 0);
    view->setCurrentIndex(day1);

    // Let go: one question, then the move.
    asked = 0;
    letGo = true;
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), day2);
    EXPECT_EQ(asked, 1);
}

// Sends the drag as events to the viewport and waits without moving further. The folder under the
// pointer becomes the context node at once but opens only after a delay.
TEST_F(FolderViewTest, ADragRestingOnACollapsedFolderOpensIt)
{
    // "day1" needs a child, or there would be nothing to expand. nodeFor then loads the child so
    // that the tree knows about it before the drag begins.
    ASSERT_TRUE(QDir().mkpath(path("trip/day1/morning")));
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    ASSERT_TRUE(nodeFor(*view, path("trip/day1/morning")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    view->collapse(day1);
    // Only "day1" itself is to be collapsed. Its ancestors have to be open, or the row has no
    // place on screen to drag over.
    for (QModelIndex up = day1.parent(); up.isValid(); up = up.parent())
        view->expand(up);
    QApplication::processEvents();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path("other")) });
    const QPoint at = view->visualRect(day1).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(view->contextIndex(), day1);
    // Still closed directly after the move, so passing over a folder does not open it.
    EXPECT_FALSE(view->isExpanded(day1));
    EXPECT_TRUE(waitFor([&] { return view->isExpanded(day1); }, 5000));
    // Ends the drag properly, so that the view does not go on treating data as being dragged over
    // it after that object is gone.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
}

// The view remembers which images were selected in each folder. Coming back by a click restores
// them and says so with autoSelected, while arriving by path leaves the selection alone.
TEST_F(FolderViewTest, ReturningToAFolderByHandRestoresItsImageSelection)
{
    LiteMediaItemsModel images;
    MediaList items;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        auto item = makeItem(path("trip/day1") + QLatin1Char('/'), QLatin1String(name));
        item->setFilled(true);
        images.appendMediaItem(item);
        items << item;
    }
    view = makeView();
    // Called again on a view that makeView has already initialized without images; this time it
    // gets the model whose selection it should remember.
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QPersistentModelIndex day2 = nodeFor(*view, path("trip/day2"));
    click(*view, day1);
    QItemSelectionModel* selection = images.selectionModel();
    ASSERT_TRUE(selection);
    QItemSelection chosen;
    // "a.jpg" and "c.jpg" are chosen and "b.jpg" between them is not, so a restore that filled the
    // range from first to last would be caught.
    chosen.select(images.indexForUuid(items[0]->id()), images.indexForUuid(items[0]->id()));
    chosen.select(images.indexForUuid(items[2]->id()), images.indexForUuid(items[2]->id()));
    selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current image without touching the selection just made.
    selection->setCurrentIndex(images.indexForUuid(items[2]->id()), QItemSelectionModel::NoUpdate);

    click(*view, day2);
    // Emptied after "day2" was chosen, so the images selected at the end can only come from what
    // the view remembered.
    selection->clearSelection();
    QSignalSpy restored(view.get(), &FolderView::autoSelected);
    click(*view, day1);
    ASSERT_TRUE(waitFor([&] { return !restored.isEmpty(); }, 5000));
    EXPECT_EQ(selection->currentIndex(), images.indexForUuid(items[2]->id()));
    EXPECT_TRUE(selection->isSelected(images.indexForUuid(items[0]->id())));
    EXPECT_FALSE(selection->isSelected(images.indexForUuid(items[1]->id())));
    EXPECT_TRUE(selection->isSelected(images.indexForUuid(items[2]->id())));

    // Arriving by path, as the main window does, restores nothing.
    click(*view, day2);
    // Lets a restore for "day2" that is still on its way arrive before the spy is emptied. The
    // same wait below gives a wrong restore the time to show.
    waitFor([] { return false; }, 100);
    restored.clear();
    view->selectPath(path("trip/day1"));
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(restored.isEmpty());
}

// Goes the whole way from the menu entry over the images model and the file manager to the disk,
// so the file has to be a real one.
TEST_F(FolderViewTest, SelectedImagesAreCopiedIntoAFolderFromItsMenu)
{
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path("other/keep.jpg"), "JPEG"));
    LiteMediaItemsModel images;
    auto item = makeItem(path("other") + QLatin1Char('/'), QStringLiteral("keep.jpg"));
    item->setFilled(true);
    images.appendMediaItem(item);
    // The model hands the copy to a file manager, as the main window of a
    // standalone launch connects it.
    FileManager files(FileOpAllKinds | FileOpUnknown, nullptr);
    QObject::connect(&images, &MediaItemsModel::copyItemsToDir, &files, &FileManager::copyItemsToDir);
    view = makeView();
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());

    // The copy and move sit in a "Selected Files" sub-menu, offered only
    // while images are selected.
    const auto menuAction = [&](const QString& text) -> QAction* {
        QMenu* menu = view->contextMenuFor(day1);
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == QLatin1String("Selected Files"))
                for (QAction* inner : action->menu()->actions())
                    if (inner->text() == text)
                        return inner;
        return nullptr;
    };
    images.selectionModel()->clearSelection();
    EXPECT_EQ(menuAction(QStringLiteral("Copy Selected Files Here")), nullptr) << "nothing selected";
    images.selectionModel()->select(images.indexForUuid(item->id()), QItemSelectionModel::ClearAndSelect);
    QAction* copy = menuAction(QStringLiteral("Copy Selected Files Here"));
    ASSERT_TRUE(copy && copy->isEnabled());
    copy->trigger();
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path("trip/day1/keep.jpg")).isFile(); }));
    // The file is still in "other": it was copied and not moved.
    EXPECT_TRUE(QFileInfo(path("other/keep.jpg")).isFile());
}

// Choosing a folder always ends with doneScanning, so that whoever waits for it can go on;
// startedScanning comes only when there is a service to do the scan. The folder on screen is
// announced with a trailing slash.
TEST_F(FolderViewTest, ChoosingAFolderScansItFirstAndAnnouncesTheFoldersOnScreen)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    // Persistent, since further folders are looked up and listed before the test has finished with
    // the tree.
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    QSignalSpy started(view.get(), &FolderView::startedScanning);
    QSignalSpy done(view.get(), &FolderView::doneScanning);
    QSignalSpy watched(view.get(), &FolderView::currentWatchedPathsChanged);

    // Without a scanning service there is nothing to wait for.
    click(*view, day1);
    EXPECT_EQ(started.size(), 0);
    EXPECT_GE(done.size(), 1);
    ASSERT_FALSE(watched.isEmpty());
    EXPECT_EQ(watched.last().at(0).value<FolderStringSet>(), (FolderStringSet { path("trip/day1/") }));

    // A service that cannot scan answers at once: started, then done.
    auto service = std::make_shared<ScanningService>(true, false, QStringLiteral("1.0"));
    Scanner::installService(service);
    const QPersistentModelIndex day2 = nodeFor(*view, path("trip/day2"));
    started.clear();
    done.clear();
    click(*view, day2);
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(waitFor([&] { return done.size() >= 2; })) << done.size();
    EXPECT_EQ(watched.last().at(0).value<FolderStringSet>(), (FolderStringSet { path("trip/day2/") }));
    // The service is installed for the whole process, so it is taken out again for the tests that
    // follow.
    Scanner::installService(nullptr);
}

// Follows a collection from the command that makes it through the name box to its node, its filter
// and the key for the quick collection, with a name already taken on the way.
TEST_F(FolderViewTest, ANewCollectionIsAFilterAndTheQuickCollectionIsOneKeyAway)
{
    QTemporaryDir store;
    CollectionManager collections(store.path(), nullptr);
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    services.prompts.confirmDelete = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Accept; };
    services.askText = [this](const QString&, const QString&, QString& text) {
        text = typedName;
        return true;
    };
    view = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);

    QAction* create = nullptr;
    // Actions are found by their object name, which does not change with the language as their
    // text does.
    for (QAction* action : view->shortcutActions())
        if (action->objectName() == QLatin1String("newCollection"))
            create = action;
    ASSERT_TRUE(create);
    // The name is asked in the collection name box, typed and confirmed
    // with Return; its check box is offered.
    bool offered = false;
    // Prepared before the action is triggered, because trigger blocks in the box. The name is
    // typed with a space at each end and the tree is later asked for "Iceland", so the spaces have
    // to be trimmed.
    whenModal<CollectionNameDialog>([&offered](CollectionNameDialog* dialog) {
        offered = !dialog->checkBoxHolder()->isHidden();
        QTest::keyClicks(dialog->nameLineEdit(), QStringLiteral(" Iceland "));
        QTest::keyClick(dialog->nameLineEdit(), Qt::Key_Return);
    });
    QApplication::setActiveWindow(view.get());
    // The focus is taken away first, so the check after the command shows that the view took it
    // back by itself.
    view->clearFocus();
    create->trigger();
    EXPECT_TRUE(offered);
    // The tree has the keyboard after the new collection (its window's
    // focus, whichever window the box left active).
    EXPECT_EQ(view->focusWidget(), view.get());
    const VirtualPath iceland(VirtualPath::CollectionScheme, QStringList { "Iceland" });
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(iceland).isValid(); }));
    // A name already taken is refused and the box comes back holding it.
    QString shownAgain;
    whenModal<CollectionNameDialog>([&shownAgain](CollectionNameDialog* dialog) {
        QTest::keyClicks(dialog->nameLineEdit(), QStringLiteral("Iceland"));
        QTest::keyClick(dialog->nameLineEdit(), Qt::Key_Return);
        // Prepared from inside the first handler, so it is in place before the refused name brings
        // the box back. Escape then leaves that second box, or it would ask for ever.
        whenModal<CollectionNameDialog>([&shownAgain](CollectionNameDialog* again) {
            shownAgain = again->nameLineEdit()->selectedText();
            QTest::keyClick(again->nameLineEdit(), Qt::Key_Escape);
        });
    });
    create->trigger();
    EXPECT_EQ(shownAgain, QStringLiteral("Iceland"));
    ASSERT_EQ(warnings.size(), 1);
    warnings.clear();
    // The tree's window is the active one again once the box has gone.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Persistent, because the bookmark added further down changes the tree, and the node is
    // compared again after that.
    const QPersistentModelIndex node = view->proxyModel()->mapFromSource(view->folderModel()->indexForCollection(iceland));
    click(*view, node);
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { iceland });

    // Made the quick collection, Shift+L comes back to it from a folder.
    QSignalSpy scrolls(view.get(), &FolderView::requestScrollIntoView);
    collections.setQuickCollection(iceland);
    // The new quick collection is brought into view.
    EXPECT_TRUE(waitFor([&] { return !scrolls.isEmpty(); }));
    // Adding a bookmark selects it, which takes the tree away from the collection, so Shift+L has
    // somewhere to come back from.
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    ASSERT_EQ(view->pathOf(view->currentIndex()), path("trip"));
    QTest::keyClick(view.get(), Qt::Key_L, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex(), QModelIndex(node));
    EXPECT_EQ(filters.last().at(0).value<VirtualPathSet>(), VirtualPathSet { iceland });
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The chooser's start is picked in order: the folder current in the tree, else the folder
// bookmarked last, else the desktop. The test goes through them from the last to the first and
// then back to the saved one.
TEST_F(FolderViewTest, TheBookmarkChooserStartsAtTheChosenFolderElseWhereTheLastBookmarkWent)
{
    QAction* bookmark = view->addBookmarkAction();
    ASSERT_TRUE(bookmark);
    // Nothing saved, nothing chosen: the desktop.
    chosenFolder.clear();
    bookmark->trigger();
    ASSERT_EQ(chooserStarts.size(), 1);
    EXPECT_EQ(chooserStarts.last(), QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0));

    // A folder bookmarked with a trailing separator is kept without it, and
    // the next choice starts from the folder chosen in the tree.
    chosenFolder = path("trip") + QLatin1Char('/');
    bookmark->trigger();
    ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("trip"); }));
    EXPECT_EQ(QSettings().value(QStringLiteral("FolderView/AddFolderPath")).toString(), path("trip"));
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    click(*view, day1);
    // Empty again, so the next two commands only record where the chooser would open and change
    // neither the tree nor the saved folder.
    chosenFolder.clear();
    bookmark->trigger();
    EXPECT_EQ(chooserStarts.last(), path("trip/day1"));

    // On a collection it starts where the last bookmark went.
    view->selectFolder(view->proxyModel()->mapFromSource(view->folderModel()->collectionsRootIndex()));
    bookmark->trigger();
    EXPECT_EQ(chooserStarts.last(), path("trip"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The command for renaming the quick collection opens an editor in the tree row itself. The view
// does not rename the node on its own: it asks for a move from the old path to the new one.
TEST_F(FolderViewTest, TheQuickCollectionIsRenamedWhereItStandsInTheTree)
{
    QTemporaryDir store;
    CollectionManager collections(store.path(), nullptr);
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    view = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    // The editor is placed over the row, so the window has to be on screen before the command
    // runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const VirtualPath iceland(VirtualPath::CollectionScheme, QStringList { "Iceland" });
    collections.addCollection(iceland);
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(iceland).isValid(); }));
    collections.setQuickCollection(iceland);

    QAction* rename = nullptr;
    for (QAction* action : view->shortcutActions())
        if (action->objectName() == QLatin1String("renameQuickCollection"))
            rename = action;
    ASSERT_TRUE(rename);
    // The rename goes to the catalog as a move of the collection.
    QSignalSpy moves(view->folderModel(), &FolderItemsModel::requestMoveCollection);
    rename->trigger();
    // The editor is a child of the viewport, where an item view puts the editors of its rows.
    // Finding it there shows that no separate box was opened.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Iceland"));
    UiGrab::of(*view, QStringLiteral("quick-collection-rename"));
    // Selected in full so that the typed text replaces the old name instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Fjords"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !moves.isEmpty(); }));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first().at(0).value<VirtualPath>(), iceland);
    EXPECT_EQ(moves.first().at(1).value<VirtualPath>(), VirtualPath(VirtualPath::CollectionScheme, QStringList { "Fjords" }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Compares the whole menu of each kind of node, in order and with its separators, so an entry that
// is added, lost or moved is noticed.
TEST_F(FolderViewTest, TheContextMenuOffersEachKindsCommandsInOrder)
{
    QTemporaryDir store;
    CollectionManager collections(store.path(), nullptr);
    FolderView::Services services;
    services.volumeSource = source.get();
    view = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QModelIndex trip = nodeFor(*view, path("trip"));
    const QModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const VirtualPath iceland(VirtualPath::CollectionScheme, QStringList { "Iceland" });
    collections.addCollection(iceland);
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(iceland).isValid(); }));
    const QModelIndex collection = view->proxyModel()->mapFromSource(view->folderModel()->indexForCollection(iceland));
    const QModelIndex header = view->proxyModel()->mapFromSource(view->folderModel()->collectionsRootIndex());
    ASSERT_TRUE(trip.isValid() && day1.isValid() && collection.isValid() && header.isValid());

    // The commands that a bookmark and a subfolder share. The two differ in the first entry: a
    // bookmark can be removed, and a subfolder can be bookmarked.
    const QStringList folderBlock { "Show in File Manager", "Rename", "Copy Item", "Cut Item", "Move to Trash", "New Folder" };
    struct Case
    {
        QModelIndex node;
        QStringList entries;
        const char* what;
    };
    const Case cases[] = {
        { trip.parent(), { "Show in File Manager" }, "volume" },
        { trip, QStringList { "Remove This Bookmark", "Monitor Folder", "-" } + folderBlock, "bookmark" },
        { day1, QStringList { "Bookmark This Folder", "Monitor Folder", "-" } + folderBlock, "subfolder" },
        { collection, { "Quick Collection", "Rename", "Duplicate", "New Collection", "New Smart Collection", "-", "Delete" },
          "collection" },
    };
    for (const Case& c : cases) {
        QMenu* menu = view->contextMenuFor(c.node);
        ASSERT_TRUE(menu) << c.what;
        EXPECT_EQ(menu->objectName(), QStringLiteral("folderContextMenu"));
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(entries, c.entries) << c.what << ": " << entries.join('|').toStdString();
        // popup returns at once, unlike exec, so the menu can be pictured and deleted without
        // anyone closing it.
        menu->popup(view->mapToGlobal(view->visualRect(c.node).center()));
        UiGrab::of(*menu, QLatin1String(c.what));
        delete menu;
    }
    // The collections header has no menu of its own.
    EXPECT_EQ(view->contextMenuFor(header), nullptr);

    // "Quick Collection" is checked on the quick collection; unchecking it
    // gives the part back to the default collection.
    // The tree shows the change when its model has taken it, and the row
    // may move meanwhile: its index is looked up afresh.
    collections.setQuickCollection(iceland);
    std::unique_ptr<QMenu> menu;
    QAction* quick = nullptr;
    // Each round builds a new menu and deletes the one before, and quick points into the menu just
    // made. After the wait both belong together: the menu is the one in which the entry was
    // checked.
    ASSERT_TRUE(waitFor([&] {
        const QModelIndex now =
            view->proxyModel()->mapFromSource(view->folderModel()->indexForCollection(iceland));
        if (!now.isValid())
            return false;
        menu.reset(view->contextMenuFor(now));
        quick = menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
        return quick && quick->isCheckable() && quick->isChecked();
    }));
    // The entry is checked, so triggering it unchecks it.
    quick->trigger();
    EXPECT_EQ(collections.quickCollection(), collections.defaultQuickCollection());
}

// Exports the same collection twice. The first run asks for a folder, writes the file, tells the
// user and shows the file; the second finds the file there and must ask before it replaces it.
TEST_F(FolderViewTest, ASmartCollectionIsExportedIntoAChosenFolderUnderItsOwnName)
{
    QTemporaryDir store;
    CollectionManager collections(store.path(), nullptr);
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    QStringList starts;
    QString chosen = path("other");
    // Records the proposed folder and chooses "other", so the second export can show that it
    // starts where the first one went.
    services.chooseExportFolder = [&](QWidget*, const QString& start) {
        starts << start;
        return chosen;
    };
    QStringList revealed;
    services.showInShell = [&](const QStringList& paths) { revealed << paths; };
    view = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const VirtualPath smart =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1, QStringLiteral("Best?"))
            .toVirtualPath();
    collections.addCollection(smart);
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(smart).isValid(); }));
    const QModelIndex node = view->proxyModel()->mapFromSource(view->folderModel()->indexForCollection(smart));

    // Each box answered as the user would; their titles are kept.
    QStringList asked;
    QString answer;
    // Holds for all LvMessageBoxes in the process until it is reset at the end. It clicks the
    // button whose text equals answer, which is read at that moment, so the test only changes
    // answer between the two exports.
    LvMessageBox::setAnswerer([&](LvMessageBox& box) {
        asked << box.windowTitle() + QLatin1String(": ") + box.text();
        UiGrab::of(box, box.windowTitle().toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
        for (QAbstractButton* button : box.buttons())
            if (button->text() == answer)
                button->click();
    });
    answer = QStringLiteral("Show in File Manager");
    // The empty path means that no folder is given, so the view has to ask for one.
    EXPECT_TRUE(view->exportSmartCollection(node, QString()));
    const QString file = path("other/Best-.lumivaneCommand");
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(starts, QStringList { QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0) });
    EXPECT_EQ(asked, QStringList { QStringLiteral("Export Succsessful: Best? successfully exported") });
    EXPECT_EQ(revealed, QStringList { file });

    // Again: asked before overwriting, starting where the last one went;
    // No leaves the file alone.
    asked.clear();
    answer = QStringLiteral("&No");
    // Emptied before the second export, so a file written in spite of "No" would show by its size.
    ASSERT_TRUE(QFile::resize(file, 0));
    EXPECT_FALSE(view->exportSmartCollection(node, QString()));
    EXPECT_EQ(starts.last(), path("other"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), QStringLiteral("Confirm Overwrite: 'Best-.lumivaneCommand' already exists: overwrite?"));
    EXPECT_EQ(QFileInfo(file).size(), 0);
    // The answerer refers to local variables of this test and must not outlive them.
    LvMessageBox::setAnswerer({});
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Runs both commands in turn on one paster. The second mark replaces the first, so the list holds
// one folder each time and isCut follows the last command.
TEST_F(FolderViewTest, CopyItemAndCutItemMarkTheFolderForPasting)
{
    LiteMediaItemsModel images;
    CopyPaster paster(&images);
    view = makeView();
    view->initialize(&images, &paster, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());
    for (const bool cut : { false, true }) {
        QMenu* menu = view->contextMenuFor(day1);
        QAction* mark = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == (cut ? QStringLiteral("Cut Item") : QStringLiteral("Copy Item")))
                mark = action;
        ASSERT_TRUE(mark) << cut;
        mark->trigger();
        EXPECT_EQ(paster.markedFiles(), QStringList { path("trip/day1") }) << cut;
        EXPECT_EQ(paster.isCut(), cut);
        delete menu;
    }
}

// Uses the real folder operations on disk. A copy leaves the source and the mark, so it can be
// pasted again; a cut moves the folder and clears the mark, since its path no longer exists.
TEST_F(FolderViewTest, AMarkedFolderIsPastedIntoAnotherFolderCopiedOrMoved)
{
    LiteMediaItemsModel images;
    CopyPaster paster(&images);
    // Keeps the marks within the program, so neither the desktop's clipboard nor another program
    // using it can affect the test.
    paster.setUsesSystemClipboard(false);
    view = makeView();
    view->initialize(&images, &paster, nullptr, nullptr, nullptr, nullptr);
    view->folderModel()->setFileOperations(FileBatchController::folderOperations());
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    ASSERT_TRUE(bookmarkFolder(*view, path("other")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QPersistentModelIndex day2 = nodeFor(*view, path("trip/day2"));
    const QPersistentModelIndex other = nodeFor(*view, path("other"));
    ASSERT_TRUE(day1.isValid() && day2.isValid() && other.isValid());
    // Triggers a menu entry only if it could be used by hand. The actions are updated after the
    // menu was built, so that visible and enabled fit the current mark. An entry that is not
    // offered is passed over silently, which the paste onto itself below allows for.
    const auto choose = [&](const QModelIndex& node, const QString& text) {
        QMenu* menu = view->contextMenuFor(node);
        paster.updateActions();
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isVisible() && action->isEnabled()) {
                action->trigger();
                break;
            }
        delete menu;
    };
    // Copied: both stay, the mark too.
    choose(day1, QStringLiteral("Copy Item"));
    choose(other, QStringLiteral("Paste 'day1'"));
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path("other/day1")).isDir(); }));
    EXPECT_TRUE(QFileInfo(path("trip/day1")).isDir());
    EXPECT_EQ(paster.markedFiles(), QStringList { path("trip/day1") });
    // Pasted onto itself: nothing.
    choose(day1, QStringLiteral("Paste 'day1'"));
    EXPECT_FALSE(QFileInfo(path("trip/day1/day1")).exists());
    // Cut: it moves and the mark goes.
    choose(day2, QStringLiteral("Cut Item"));
    choose(other, QStringLiteral("Paste 'day2'"));
    // The new folder may appear before the old one has gone, so the two are waited for one after
    // the other.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(path("other/day2")).isDir(); }));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo(path("trip/day2")).exists(); }));
    EXPECT_TRUE(paster.markedFiles().isEmpty());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A destination that lies within a bookmark needs no bookmark of its own, as the tree can already
// reach it. The reason for the selection is kept as IngestDestination, so it can be told from the
// user's own choice.
TEST_F(FolderViewTest, ACardCopysDestinationIsBookmarkedWhenOutsideAndSelected)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    // Inside a bookmark: only selected, and opened.
    view->onIngestDestinationSet(QFileInfo(path("trip/day2")));
    ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("trip/day2"); }));
    EXPECT_FALSE(view->volumeManager()->rootFolders().contains(path("trip/day2")));
    EXPECT_FALSE(view->volumeManager()->rootFolders().contains(path("other")));
    EXPECT_EQ(view->selectionReason(), FolderView::IngestDestination);
    // Outside: bookmarked first.
    view->onIngestDestinationSet(QFileInfo(path("other")));
    ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("other"); }));
    EXPECT_TRUE(view->volumeManager()->rootFolders().contains(path("other")));
}

TEST_F(FolderViewTest, AnImportsFolderIsPreparedBeforeItIsAnnounced)
{
    // Made before "trip" is bookmarked but never listed by the test, so the view has to load three
    // levels by itself.
    ASSERT_TRUE(QDir().mkpath(path("trip/day1/morning/raw")));
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    QSignalSpy prepared(view.get(), &FolderView::pathPreparedForImport);
    // Deep inside a bookmark whose subfolders were never listed.
    view->preparePathForImport(path("trip/day1/morning/raw"));
    // Not announced by the time the call returns: the folders on the way still have to be listed.
    EXPECT_TRUE(prepared.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !prepared.isEmpty(); }));
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip/day1/morning/raw"));
    // Outside every bookmark: announced once the bookmark exists.
    prepared.clear();
    bool bookmarkedWhenAnnounced = false;
    // Looks at the bookmarks while the signal is being sent. A check made after the wait could not
    // tell whether the bookmark or the announcement came first.
    QObject::connect(view.get(), &FolderView::pathPreparedForImport, view.get(), [&] {
        bookmarkedWhenAnnounced = view->volumeManager()->rootFolders().contains(path("other"));
    });
    QSignalSpy undoable(view.get(), &FolderView::undoableChanged);
    view->preparePathForImport(path("other"));
    ASSERT_TRUE(waitFor([&] { return !prepared.isEmpty(); }));
    EXPECT_EQ(prepared.size(), 1);
    EXPECT_TRUE(bookmarkedWhenAnnounced);
    // Selected for the import, which is no undo step of the user's.
    ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == path("other"); }));
    EXPECT_EQ(view->selectionReason(), FolderView::PrepareImport);
    EXPECT_TRUE(undoable.isEmpty());

    // A population still on its way when an import begins never takes the
    // selection from it.
    ASSERT_TRUE(QDir().mkpath(path("trip/day2/evening")));
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    prepared.clear();
    // This load is still running when the import starts, because "evening" was made after the tree
    // had listed its parent's level. The import comes later and so has to win.
    view->populateAndSelectFolder(path("trip/day2/evening"), false);
    view->preparePathForImport(path("elsewhere"));
    ASSERT_TRUE(waitFor([&] { return !prepared.isEmpty(); }));
    // Makes sure that the overtaken folder is really in the tree by now. Only then does it mean
    // something that it was not selected.
    ASSERT_TRUE(nodeFor(*view, path("trip/day2/evening")).isValid());
    QTest::qWait(100);
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("elsewhere"));
}

// The tree reaches the folder but has no node of exactly the path given
// (written with a trailing slash): the nearest node is chosen and the import
// still hears that its folder is ready, so its files get selected.
TEST_F(FolderViewTest, AnImportWhoseLoadEndsWithoutItsExactNodeStillGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(path("trip/day1/morning/raw")));
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    QSignalSpy prepared(view.get(), &FolderView::pathPreparedForImport);
    // The trailing slash keeps the path from matching the node's own path, which is written
    // without one.
    view->preparePathForImport(path("trip/day1/morning/raw/"));
    EXPECT_TRUE(prepared.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !prepared.isEmpty(); }));
    EXPECT_EQ(prepared.size(), 1);
    EXPECT_EQ(view->pathOf(view->currentIndex()), path("trip/day1/morning/raw"));
    EXPECT_EQ(view->selectionReason(), FolderView::PrepareImport);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A node the tree already has is selected at once, and a load asked for
// before it no longer takes the selection when it ends.
TEST_F(FolderViewTest, ALoadedFolderIsSelectedAtOnceAndOvertakesALoadOnItsWay)
{
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());
    // Made after the tree listed its way: not loaded yet.
    ASSERT_TRUE(QDir().mkpath(path("trip/day2/evening")));
    ASSERT_NE(view->pathOf(view->folderModel()->indexForPath(path("trip/day2/evening"), 0)), path("trip/day2/evening"));
    // Reports the end of a load in the model, whoever asked for it. The test needs it to know when
    // the overtaken load has finished.
    QSignalSpy loaded(view->folderModel(), &FolderItemsModel::populateToPathFinished);
    view->populateAndSelectFolder(path("trip/day2/evening"), false);
    view->populateAndSelectFolder(path("trip/day1"), true);
    // Checked without a wait, since a folder that is already loaded has to be selected within the
    // call.
    EXPECT_EQ(view->currentIndex(), QModelIndex(day1));
    EXPECT_TRUE(view->isExpanded(day1));
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }));
    EXPECT_EQ(loaded.first().at(0).toString(), path("trip/day2/evening"));
    // The same check after the first load has ended, which is the moment at which it would have
    // taken the selection.
    EXPECT_EQ(view->currentIndex(), QModelIndex(day1));
}

// A collection made with "Add selected images to collection" gets the images
// selected when it was made, once the folder model has its node, and is then
// selected and brought into view; without the check box nothing goes in, and
// a collection made elsewhere afterwards is not filled.
TEST_F(FolderViewTest, ANewCollectionGetsTheImagesSelectedWhenItWasMadeOnceTheTreeHasIt)
{
    LiteMediaItemsModel images;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        auto item = makeItem(path("trip") + QLatin1Char('/'), QLatin1String(name));
        item->setFilled(true);
        images.appendMediaItem(item);
    }
    QTemporaryDir store;
    CollectionManager collections(store.path(), &images);
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    view = std::make_unique<FolderView>(nullptr, &collections, nullptr, nullptr, services);
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    QAction* create = nullptr;
    for (QAction* action : view->shortcutActions())
        if (action->objectName() == QLatin1String("newCollection"))
            create = action;
    ASSERT_TRUE(create);
    // Reads from the images model which collections an image is in, so the test sees the result of
    // the command and not only that it was asked for.
    const auto holds = [&](int row, const VirtualPath& collection) {
        return images.index(row, 0).data(MediaItemsModel::CollectionsRole).value<QSet<VirtualPath>>().contains(collection);
    };

    // selected holds the rows of the images chosen before the command: 0 is a.jpg, 1 is b.jpg and
    // 2 is c.jpg. With the box checked, "Harbour" must get rows 0 and 2; "Cliffs" must get nothing
    // although row 1 is selected.
    const struct
    {
        const char* name;
        bool addSelected;
        QList<int> selected;
    } cases[] = {
        { "Harbour", true, { 0, 2 } },
        { "Cliffs", false, { 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VirtualPath created(VirtualPath::CollectionScheme, QStringList { QLatin1String(c.name) });
        images.selectionModel()->clearSelection();
        for (int row : c.selected)
            images.selectionModel()->select(images.index(row, 0), QItemSelectionModel::Select);
        const QString name = QLatin1String(c.name);
        const bool addSelected = c.addSelected;
        whenModal<CollectionNameDialog>([&name, addSelected](CollectionNameDialog* dialog) {
            QTest::keyClicks(dialog->nameLineEdit(), name);
            // The check box is clicked before Return, which closes the box and takes its answers
            // as they are.
            if (addSelected)
                QTest::mouseClick(dialog->includeSelectedCheckBox(), Qt::LeftButton);
            QTest::keyClick(dialog->nameLineEdit(), Qt::Key_Return);
        });
        QSignalSpy scrolls(view.get(), &FolderView::requestScrollIntoView);
        create->trigger();
        // The catalog has not answered yet: nothing is put in a collection
        // the tree does not have.
        ASSERT_FALSE(view->folderModel()->indexForCollection(created).isValid());
        for (int row = 0; row < images.rowCount(); ++row)
            EXPECT_FALSE(holds(row, created)) << "row " << row;
        // What is selected after the box closed does not count.
        images.selectionModel()->select(images.index(1, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(created).isValid(); }));
        // Row 1 was selected alone after the box closed. For "Harbour" the expected rows are still
        // 0 and 2, so adding whatever is selected when the node arrives would fail on all three
        // rows.
        for (int row = 0; row < images.rowCount(); ++row)
            EXPECT_EQ(holds(row, created), c.addSelected && c.selected.contains(row)) << "row " << row;
        if (c.addSelected) {
            ASSERT_TRUE(waitFor([&] { return view->pathOf(view->currentIndex()) == created.toString(); }));
            ASSERT_FALSE(scrolls.isEmpty());
            EXPECT_EQ(scrolls.last().at(1).toInt(), 20);
        }
    }
    // "Harbour" is still current after "Cliffs" was made: a collection made without adding images
    // does not take the selection.
    EXPECT_EQ(view->pathOf(view->currentIndex()),
              VirtualPath(VirtualPath::CollectionScheme, QStringList { "Harbour" }).toString());

    // A collection that does not come from the command, made while an image is selected. The
    // images remembered for "Harbour" must have been used up and must not go into the next
    // collection that appears.
    const VirtualPath elsewhere(VirtualPath::CollectionScheme, QStringList { "Elsewhere" });
    images.selectionModel()->select(images.index(0, 0), QItemSelectionModel::ClearAndSelect);
    collections.addCollection(elsewhere);
    ASSERT_TRUE(waitFor([&] { return view->folderModel()->indexForCollection(elsewhere).isValid(); }));
    for (int row = 0; row < images.rowCount(); ++row)
        EXPECT_FALSE(holds(row, elsewhere)) << "row " << row;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The get-started page's standard folders: the first folder the system names
// for the location is bookmarked; one missing on the disk is refused with a
// warning and nothing is added.
TEST_F(FolderViewTest, AStandardLocationBookmarksTheFirstFolderTheSystemNamesForIt)
{
    const QString pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
    const QString music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation).value(0);
    // The test makes a folder at one of these locations and deletes it afterwards, so both must
    // lie in the test home and not in a real one.
    ASSERT_TRUE(pictures.startsWith(UiTestApplication::testHome())) << pictures.toStdString();
    ASSERT_TRUE(music.startsWith(UiTestApplication::testHome())) << music.toStdString();
    ASSERT_FALSE(QFileInfo::exists(music));
    ASSERT_TRUE(QDir().mkpath(pictures));
    QDir kept(pictures);
    const struct
    {
        QStandardPaths::StandardLocation location;
        QString folder;
        bool added;
    } cases[] = {
        { QStandardPaths::PicturesLocation, pictures, true },
        { QStandardPaths::MusicLocation, music, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        warnings.clear();
        QSignalSpy answered(view.get(), &FolderView::rootPathAnswered);
        view->addStandardRootFolder(c.location);
        ASSERT_TRUE(waitFor([&] { return !answered.isEmpty(); }));
        // The signal comes for the refused folder as well, with an invalid index, so waiting for
        // it works in both cases.
        EXPECT_EQ(answered.first().at(1).toModelIndex().isValid(), c.added);
        EXPECT_EQ(view->volumeManager()->rootFolders().contains(c.folder), c.added);
        if (c.added) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
            EXPECT_EQ(view->pathOf(view->currentIndex()), c.folder);
        } else {
            EXPECT_EQ(warnings, QStringList { QStringLiteral("Error Adding Folder: '%1' is not a folder.").arg(c.folder) });
        }
    }
    view.reset();
    // Pictures lies outside the fixture's directory and would otherwise still be there for the
    // test that expects it to be missing.
    kept.removeRecursively();
}

// The same visible name can be written in two ways that are different file names on a Linux disk.
// The path must pass through bookmark, tree and filter unchanged, or the filter would name a
// folder that does not exist.
TEST_F(FolderViewTest, AFolderNamedInDecomposedFormKeepsItsBytes)
{
    // "Café" as macOS media write it: "e" and a combining accent.
    const QString decomposed = path(QStringLiteral("Cafe\u0301"));
    ASSERT_TRUE(QDir().mkpath(decomposed + QStringLiteral("/day1")));
    // Makes sure that the name really is in the decomposed form: "e" and the accent are two
    // characters here, while form C joins them into one, giving 4 characters instead of 5.
    ASSERT_NE(decomposed, decomposed.normalized(QString::NormalizationForm_C));
    const QModelIndex added = bookmarkFolder(*view, decomposed);
    ASSERT_TRUE(added.isValid());
    EXPECT_TRUE(view->volumeManager()->rootFolders().contains(decomposed));
    const QModelIndex day1 = nodeFor(*view, decomposed + QStringLiteral("/day1"));
    ASSERT_TRUE(day1.isValid());
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);
    click(*view, day1);
    ASSERT_FALSE(filters.isEmpty());
    const VirtualPathSet paths = filters.last().at(0).value<VirtualPathSet>();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.begin()->toFolder(), decomposed + QStringLiteral("/day1/"));
    // The final proof: the path from the filter still opens the folder on disk.
    EXPECT_TRUE(QFileInfo(paths.begin()->toFolder()).isDir());
}

// The action has no state of its own; it mirrors the recursive setting of the images model. Both
// directions are checked: the action changes the setting, and a change of the setting moves the
// check mark.
TEST_F(FolderViewTest, IncludeSubfoldersTogglesTheBrowsersRecursiveSetting)
{
    LiteMediaItemsModel images;
    view = makeView();
    view->initialize(&images, nullptr, nullptr, nullptr, nullptr, nullptr);
    FilterSortSettings* settings = images.filterSortSettings();
    // Read and not assumed, so the test holds whichever way the setting starts.
    const bool before = settings->recursive();
    EXPECT_EQ(view->includeSubfoldersAction()->isChecked(), before);
    // No key of its own (Ctrl+Shift+B removes the selected bookmark).
    EXPECT_TRUE(view->includeSubfoldersAction()->shortcut().isEmpty());
    view->includeSubfoldersAction()->trigger();
    EXPECT_EQ(settings->recursive(), !before);
    EXPECT_EQ(view->includeSubfoldersAction()->isChecked(), !before);
    // Changed elsewhere, the action follows.
    settings->setRecursive(before);
    EXPECT_EQ(view->includeSubfoldersAction()->isChecked(), before);
}

// Monitoring a folder also selects it, and choosing another folder ends the monitoring. The button
// in the header and its tip have to follow both changes.
TEST_F(FolderViewTest, MonitoringAFolderShowsTheIndicatorUntilAnotherFolderIsChosen)
{
    auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    FileReconcilerThread reconciler(QStringLiteral("1.0"));
    FolderMonitor monitor;
    // The monitor and the view are given the same watcher. The monitor also needs the reconciler,
    // so both are set before monitorFolder is called.
    monitor.setFileSystemWatcher(watcher);
    monitor.setReconciler(&reconciler);
    view = makeView();
    view->initialize(nullptr, nullptr, nullptr, &monitor, watcher, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    const QPersistentModelIndex day2 = nodeFor(*view, path("trip/day2"));
    view->monitorFolder(day1);
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_EQ(monitor.monitoredFolder(), path("trip/day1/"));
    EXPECT_EQ(view->currentIndex(), QModelIndex(day1));
    // isVisibleTo asks whether the button would show if its header bar did, so the check does not
    // depend on whether the header bar itself is on screen.
    EXPECT_TRUE(view->folderMonitorButton()->isVisibleTo(view->headerBar()));
    EXPECT_EQ(view->folderMonitorButton()->toolTip(),
              QStringLiteral("A folder is being monitored: ") + QDir::toNativeSeparators(path("trip/day1/")));
    // The menu offers to stop.
    QMenu* menu = view->contextMenuFor(day1);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    delete menu;
    EXPECT_TRUE(texts.contains(QStringLiteral("Stop Monitoring"))) << texts.join('|').toStdString();

    click(*view, day2);
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_FALSE(view->folderMonitorButton()->isVisibleTo(view->headerBar()));
    EXPECT_TRUE(view->folderMonitorButton()->toolTip().isEmpty());
}

// A scanner busy with the folder: the command returns at once and the
// options open only once the folder is given up; a folder never given up is
// told in a box, and no options open.
TEST_F(FolderViewTest, MonitoringThatWaitsForTheScannerOpensItsOptionsOrTellsWhyNot)
{
    auto watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    FileReconcilerThread reconciler(QStringLiteral("1.0"));
    // Plays a scanner that is asked for the folder but does not give it up, until its mode is
    // changed further down.
    FakeLockTarget scanner(true, FakeLockTarget::HoldLocks);
    FolderMonitor monitor;
    monitor.setFileSystemWatcher(watcher);
    monitor.setReconciler(&reconciler);
    // Each start of the monitoring makes its lock through this function, so the fake scanner is
    // the only one that has to agree.
    monitor.setLockMaker([&](FileReconcilerThread*, QObject* parent) {
        return new MediaLock(QVector<MediaLock::Target> { scanner.target() }, parent);
    });
    // Shortened to 300 milliseconds, so the attempt that is bound to fail ends quickly and well
    // within the 5000 the test waits.
    monitor.setLockTimeout(300);
    view = makeView();
    view->initialize(nullptr, nullptr, nullptr, &monitor, watcher, nullptr);
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));

    view->monitorFolder(day1);
    // The call has returned while the lock is still open: the monitoring is starting but not
    // running, and there are no options yet.
    EXPECT_TRUE(monitor.isStarting());
    EXPECT_EQ(monitor.dialog(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !monitor.isStarting(); }, 5000));
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(monitor.dialog(), nullptr);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Monitor Folder: The scanner is busy with")))
        << warnings.first().toStdString();

    // The same command once more after a failure, now with a scanner that agrees. The failed
    // attempt must not have left anything that blocks it, and the count of warnings below stays at
    // 1.
    scanner.setMode(FakeLockTarget::ConfirmAtOnce);
    view->monitorFolder(day1);
    ASSERT_TRUE(waitFor([&] { return monitor.isMonitoring(); }, 5000));
    ASSERT_NE(monitor.dialog(), nullptr);
    EXPECT_TRUE(monitor.dialog()->isVisible());
    EXPECT_EQ(warnings.size(), 1);
    // Stopped before the scanner, the reconciler and the watcher, which are local to this test, go
    // out of scope.
    monitor.stopMonitoring();
}

// The pool checks of the context menu's folder are slots reached by name.
// Without a catalog the process's pool has no records to check: they run,
// report nothing and change nothing in the tree or on disk.
TEST_F(FolderViewTest, ThePoolChecksOfTheContextFolderChangeNothing)
{
    const QModelIndex trip = view->proxyModel()->mapFromSource(bookmarkFolder(*view, path("trip")));
    ASSERT_TRUE(trip.isValid());
    std::unique_ptr<QMenu> menu(view->contextMenuFor(trip));
    ASSERT_TRUE(menu);
    // The checks take no argument and work on the context node, so building the menu for "trip" is
    // what points them at that folder.
    ASSERT_EQ(view->contextIndex(), QPersistentModelIndex(trip));
    // The folder's four subfolders are listed off the GUI thread: count them
    // once they are in.
    ASSERT_TRUE(waitFor([&] { return view->proxyModel()->rowCount(trip) == 4; }, 5000));
    const int rows = view->proxyModel()->rowCount(trip);
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);
    for (const char* check : { "contextDebugCheckPoolConsistency", "contextDebugCheckPoolVsFS",
                               "contextDebugCheckPoolVsFSVsDB" })
        EXPECT_TRUE(QMetaObject::invokeMethod(view.get(), check)) << check;
    // They run off the GUI thread; the tree is looked at once they ended.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->proxyModel()->rowCount(trip), rows);
    EXPECT_TRUE(filters.isEmpty());
    EXPECT_TRUE(QFileInfo(path("trip/day1")).isDir());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The "Collections" commands and the quick-collection commands are the
// view's own slots, which the shortcut actions reach.
TEST_F(FolderViewTest, TheCollectionCommandsAreSlotsOfTheView)
{
    // indexOfSlot needs the signature as Qt writes it, with parentheses, and returns -1 when there
    // is no such slot. A function declared without being a slot would compile and still fail here.
    const QMetaObject* meta = view->metaObject();
    for (const char* slot : { "newCollection()", "newSmartCollection()", "newSmartCollectionFromFileList()",
                              "selectQuickCollection()", "renameQuickCollection()", "deleteQuickCollection()" })
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
}

// The label the collapsed panel shows names a bookmark by its folder's name;
// its tip says where the folder lies.
TEST_F(FolderViewTest, TheCurrentNameOfABookmarkIsItsFolderName)
{
    const QModelIndex trip = view->proxyModel()->mapFromSource(bookmarkFolder(*view, path("trip")));
    ASSERT_TRUE(trip.isValid());
    click(*view, trip);
    ASSERT_EQ(view->currentIndex(), trip);
    EXPECT_EQ(view->currentNameLabel()->text(), QStringLiteral("trip"));
    // The tip shows where the folder lies, as the tree's tips do.
    EXPECT_TRUE(view->currentNameLabel()->toolTip().endsWith(QStringLiteral("/trip")))
        << view->currentNameLabel()->toolTip().toStdString();
    // A tip that held only "/trip" would also end with it, so the length shows that something
    // stands in front that tells where the folder lies.
    EXPECT_GT(view->currentNameLabel()->toolTip().size(), QStringLiteral("/trip").size());
}

// A folder that can no longer be listed when the model reports a change on
// it is let go, and the paths filter empties; one that can be listed stays.
TEST_F(FolderViewTest, ACurrentFolderThatCanNoLongerBeListedIsLetGo)
{
    // Held by reference in the service below, so the test can make a folder unlistable later
    // without touching the disk or its permissions.
    QSet<QString> unlisted;
    FolderView::Services services;
    services.volumeSource = source.get();
    services.warn = [this](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    services.prompts.warn = services.warn;
    services.canListFolder = [&unlisted](const QString& folder) { return !unlisted.contains(folder); };
    view = std::make_unique<FolderView>(nullptr, nullptr, nullptr, nullptr, services);
    view->initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view->resize(300, 600);
    view->show();
    ASSERT_TRUE(bookmarkFolder(*view, path("trip")).isValid());
    const QPersistentModelIndex day1 = nodeFor(*view, path("trip/day1"));
    ASSERT_TRUE(day1.isValid());
    click(*view, day1);
    ASSERT_EQ(view->currentIndex(), QModelIndex(day1));
    QSignalSpy filters(view.get(), &FolderView::pathSelectionChanged);
    // dataChanged belongs to the folder model, so the proxy index of "day1" has to be mapped back
    // before it is sent.
    const QModelIndex source = view->proxyModel()->mapToSource(day1);

    // Sent by hand, as the model does when a folder's state may have changed. The folder can still
    // be listed, so neither the selection nor the filter may react.
    emit view->folderModel()->dataChanged(source, source, { Qt::DecorationRole });
    EXPECT_EQ(view->currentIndex(), QModelIndex(day1));
    EXPECT_TRUE(filters.isEmpty());

    // From here on the same signal has the opposite effect. Only the answer of canListFolder has
    // changed, so it alone decides whether the folder is kept.
    unlisted.insert(path("trip/day1"));
    emit view->folderModel()->dataChanged(source, source, { Qt::DecorationRole });
    EXPECT_FALSE(view->currentIndex().isValid());
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.last().at(0).value<VirtualPathSet>().isEmpty());
}
