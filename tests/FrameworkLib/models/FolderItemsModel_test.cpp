/*
 * Drives a FolderItemsModel over real folders in a temporary directory and checks the tree, the
 * files on disk, and the signals and prompts the model sends out. Each test builds its folders,
 * makes the model, adds root folders below one volume and then acts on the tree. Scans are
 * answered through the event loop, so a test has to wait for a scan or a signal before it reads
 * the rows that depend on it. Dialogs are replaced by callbacks that record their text and give a
 * chosen answer, and most file operations by callbacks that record their arguments. A tester
 * watches the model's signals throughout and aborts the run when they do not fit its rows.
 */
#include "FolderItemsModel.h"
#include "IdleScannerService.h"
#include "Scanner.h"
#include "ListingFolderScanner.h"
#include "TemporaryHome.h"
#include "VolumeInfo.h"
#include "FilePathString.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// QString. The macros open that namespace when Qt was built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The background scan of the catalog: records the root folders it is given.
class RootRecorder : public IdleScannerService
{
public:
    // Keeps duplicates and the order of arrival, so a test can see a folder that was handed over
    // twice.
    void addPath(const QString& folder) override { added << folder; }

    QStringList added;
};

// A folder tree over real folders in a temporary directory, with the real
// volume that holds them and a scanner that lists them.
class FolderTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running on a directory that was not
        // created.
        ASSERT_TRUE(tmp.isValid());
        // The temporary directory may be reached through a symbolic link. Expected paths are
        // compared as plain strings, so they all start from the resolved form.
        base = QDir(tmp.path()).canonicalPath();
        volume = std::make_unique<VolumeInfo>(StorageVolume(QStorageInfo(base)));
    }

    // With answering false the scanner is there but gives no listings, so the tree holds what the
    // test puts in by hand. Such tests call addRootFolder directly, because addRoot waits for a
    // scan.
    void makeModel(bool answering = true, int flags = 0)
    {
        scanner = new ListingFolderScanner(answering);
        model = std::make_unique<FolderItemsModel>(nullptr, flags, scanner);
        model->setPrompts(recordingPrompts());
        // Attached before the volume goes in, so that insertion is checked as well. Fatal mode
        // ends the process at the first inconsistency instead of recording a failure.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        volumeIndex = model->insertVolume(0, volume.get());
    }

    // Records each prompt as "title / text" in one string, so a single comparison covers both. The
    // callbacks capture the fixture and read answer at the time of the question, so a test may set
    // answer after makeModel.
    FolderPrompts recordingPrompts()
    {
        FolderPrompts prompts;
        prompts.warn = [this](const QString& title, const QString& text) { warnings << title + QStringLiteral(" / ") + text; };
        prompts.confirmDelete = [this](const FolderPrompts::DeleteQuestion& q) {
            questions << q.title + QStringLiteral(" / ") + q.text;
            // An empty std::function tests as false, so a test that sets no answer cancels each
            // delete.
            return answer ? answer(q) : FolderPrompts::Cancel;
        };
        return prompts;
    }

    void mkdirs(const QStringList& paths)
    {
        // ASSERT_TRUE returns from this helper alone: the remaining folders are skipped, but the
        // calling test goes on with its failure recorded.
        for (const QString& p : paths)
            ASSERT_TRUE(QDir(base).mkpath(p)) << qPrintable(p);
    }

    // An empty argument gives the base itself with no trailing slash; "lib/a" gives base +
    // "/lib/a".
    QString path(const QString& relative) const { return relative.isEmpty() ? base : base + QLatin1Char('/') + relative; }

    // Reads the names in row order, so comparing the list checks the sorting as well as the
    // content.
    QStringList childNames(const QModelIndex& parent) const
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(parent); ++row)
            names << model->index(row, 0, parent).data(Qt::EditRole).toString();
        return names;
    }

    // Scans the folder and waits until its answer is in the tree.
    bool scanned(const QModelIndex& index)
    {
        FolderTreeNode* node = model->nodeForIndex(index);
        // A recent scan would keep fetchMore from asking again, so the node is marked stale first.
        node->markStale();
        model->fetchMore(index);
        // Both conditions are needed: the scanner has nothing left to answer, and this node has
        // received an answer. The result is false after five seconds without that. The node
        // pointer is used during the whole wait, so the folder itself must stay in the tree.
        const bool done = QTest::qWaitFor([this, node] { return scanner->isDrained() && !node->lastScanned().isNull(); }, 5000);
        // Answers sent before the scanner ran dry are all delivered now.
        QCoreApplication::processEvents();
        return done;
    }

    // Uses EXPECT rather than ASSERT because the fatal form returns without a value and does not
    // compile in a function that returns one.
    QModelIndex addRoot(const QString& relative)
    {
        QModelIndex root = model->addRootFolder(volumeIndex, path(relative));
        EXPECT_TRUE(root.isValid());
        EXPECT_TRUE(scanned(root));
        return root;
    }

    // Members are destroyed in reverse order, and the order here relies on that: the tester goes
    // before the model it watches, the model before the volume whose pointer it was given, and the
    // directory after all of them.
    QTemporaryDir tmp;
    QString base;
    std::unique_ptr<VolumeInfo> volume;
    ListingFolderScanner* scanner = nullptr;
    std::unique_ptr<FolderItemsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // A plain index, not a persistent one. It stays usable while the volume keeps its row, which
    // is why a second volume is inserted behind it at row 1.
    QModelIndex volumeIndex;
    QStringList warnings;
    QStringList questions;
    // Runs inside deleteItem while the question is open, so it may also change the tree or the
    // disk before it returns.
    std::function<FolderPrompts::DeleteAnswer(const FolderPrompts::DeleteQuestion&)> answer;
};

TEST_F(FolderTreeTest, SiblingsThatDifferOnlyInCaseAreTwoFoldersInNaturalOrder)
{
    // Needs a file system that tells case apart; elsewhere lib/Raw and lib/raw would be one
    // folder.
    mkdirs({ "lib/Raw", "lib/raw", "lib/a10", "lib/a2", "lib/B" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    // Digits compare as numbers, so a2 comes before a10. Letters compare without case first, so B
    // follows the a names, and case decides only between Raw and raw.
    EXPECT_EQ(childNames(lib), (QStringList { "a2", "a10", "B", "Raw", "raw" }));

    const QModelIndex raw = model->indexForPath(path("lib/raw"), 0);
    const QModelIndex Raw = model->indexForPath(path("lib/Raw"), 0);
    ASSERT_TRUE(raw.isValid() && Raw.isValid());
    EXPECT_NE(raw, Raw);
    EXPECT_EQ(raw.data(FolderItemsModel::FolderPathRole).toString(), path("lib/raw"));
    EXPECT_EQ(Raw.data(FolderItemsModel::FolderPathRole).toString(), path("lib/Raw"));
    EXPECT_EQ(raw.data(FolderItemsModel::FolderNodeKindRole).toInt(), int(Subfolder));
    EXPECT_EQ(lib.data(FolderItemsModel::FolderNodeKindRole).toInt(), int(RootFolder));

    // A rename that changes only the case shows at the next scan, beside its
    // twin, and the twin keeps its node.
    ASSERT_TRUE(QDir(base).rename("lib/Raw", "lib/RAW"));
    ASSERT_TRUE(scanned(lib));
    EXPECT_EQ(childNames(lib), (QStringList { "a2", "a10", "B", "RAW", "raw" }));
    // Index equality covers the row and the internal pointer. The folder raw is at row 4 before
    // and after the rename, so a node that had been rebuilt there would show up as a different
    // index.
    EXPECT_EQ(model->indexForPath(path("lib/raw"), 0), raw);
}

TEST_F(FolderTreeTest, ANestedFolderIsUpdatedUnderBothRootFoldersAndLookedUpInTheInnermost)
{
    mkdirs({ "outer/inner/x" });
    makeModel();
    const QModelIndex outer = addRoot("outer");
    const QModelIndex inner = addRoot("outer/inner");
    // The path lies under both root folders, and the lookup gives the inner root, so this scans
    // through that one.
    ASSERT_TRUE(scanned(model->indexForPath(path("outer/inner"), 0)));

    mkdirs({ "outer/inner/y" });
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(scanned(inner));
    // One answer for the folder reaches the node under each root folder.
    EXPECT_EQ(childNames(inner), (QStringList { "x", "y" }));
    const QModelIndex innerUnderOuter = model->index(0, 0, outer);
    EXPECT_EQ(childNames(innerUnderOuter), (QStringList { "x", "y" }));
    // The new folder now has a node in both places; its parent shows which one the lookup chose.
    EXPECT_EQ(model->indexForPath(path("outer/inner/y"), 0).parent(), inner);
    // At least one insertion for each of the two parents that gained y.
    EXPECT_GE(inserted.count(), 2);
}

TEST_F(FolderTreeTest, APathNotInTheTreeGivesItsNearestAncestor)
{
    mkdirs({ "lib/a" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    const QModelIndex a = model->index(0, 0, lib);
    EXPECT_EQ(model->indexForPath(path("lib/a/not/yet"), 0), a);
    // This path is on the volume but below no root folder, so the volume row is the nearest thing
    // left.
    EXPECT_EQ(model->indexForPath(path("elsewhere"), 0), volumeIndex);
    // With no absolute path there is nothing to walk, so the result is an invalid index and not
    // the volume.
    EXPECT_FALSE(model->indexForPath(QString(), 0).isValid());
    EXPECT_FALSE(model->indexForPath(QStringLiteral("relative/path"), 0).isValid());
}

TEST_F(FolderTreeTest, RevealQueuedTwiceLeavesOnePairAndRunsLastInFirstOut)
{
    // The event loop does not run in this test, so the queue is read just as the three calls left
    // it.
    makeModel(false);
    model->queueFolderUpdate(path("a"), FolderItemsModel::Reveal);
    model->queueFolderUpdate(path("b"), FolderItemsModel::Refresh);
    model->queueFolderUpdate(path("a"), FolderItemsModel::Reveal);
    // The second reveal of a does not add to the first pair but replaces it, which moves a behind
    // b. Both kinds of update queue a walk to the path; a reveal pairs it with a refresh of the
    // root folder, a refresh with one of the folder itself.
    const QVector<FolderOperation> expected {
        { FolderOperation::PopulateToPath, path("b") },
        { FolderOperation::RefreshFolder, path("b") },
        { FolderOperation::PopulateToPath, path("a") },
        { FolderOperation::RefreshRootFolder, path("a") },
    };
    EXPECT_EQ(model->pendingOperations(), expected);
}

TEST_F(FolderTreeTest, ANewRootFolderGoesToTheBackgroundScanOnce)
{
    mkdirs({ "lib/a" });
    auto recorder = std::make_shared<RootRecorder>();
    // The service is installed for the whole process, so it must be in place before the root is
    // added and taken out again below, or later tests would report to this recorder.
    Scanner::installService(recorder);
    makeModel();
    addRoot("lib");
    // The same folder again is no new root.
    EXPECT_FALSE(model->addRootFolder(volumeIndex, path("lib")).isValid());
    Scanner::installService(nullptr);
    // One entry proves two things: the refused second call reported nothing, and the subfolder a,
    // found by the scan, is not handed over as a root.
    EXPECT_EQ(recorder->added, QStringList { toFolderPath(path("lib")) });
}

TEST_F(FolderTreeTest, RevealWalksDownAsScansArrive)
{
    mkdirs({ "lib/a/b/c" });
    makeModel();
    // Does not wait for the scan, so a, b and c are still unknown when the reveal is queued and
    // each level has to arrive first.
    model->addRootFolder(volumeIndex, path("lib"));
    QSignalSpy finished(model.get(), &FolderItemsModel::populateToPathFinished);
    model->queueFolderUpdate(path("lib/a/b/c"), FolderItemsModel::Reveal);
    // QSignalSpy::wait looks for a new emission after the call, so this relies on the queue being
    // worked off by the event loop and not inside queueFolderUpdate.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().first().toString(), path("lib/a/b/c"));
    EXPECT_EQ(model->indexForPath(path("lib/a/b/c"), 0).data(Qt::EditRole).toString(), QStringLiteral("c"));
}

// A reveal that never gets a scan answer gives up after its tries, paced by
// the interval rather than retried on every turn of the event loop.
TEST_F(FolderTreeTest, ARevealWithoutScanAnswersEndsFailed)
{
    mkdirs({ "lib/a" });
    makeModel(false);
    // Five tries at 20 ms keep the test short.
    model->setPopulateRetryLimit(5, 20);
    model->addRootFolder(volumeIndex, path("lib"));
    QSignalSpy failed(model.get(), &FolderItemsModel::populateToPathFailed);
    QElapsedTimer clock;
    clock.start();
    model->queueFolderUpdate(path("lib/a"), FolderItemsModel::Reveal);
    ASSERT_TRUE(failed.wait(5000));
    // Five waits of 20 ms make 100 ms; 10 ms are allowed for timers that fire early, so 90 ms is
    // the least accepted. Retrying on every turn of the loop would end far sooner.
    EXPECT_GE(clock.elapsed(), 5 * 20 - 10);
    EXPECT_TRUE(model->pendingOperations().isEmpty());

    QSignalSpy outside(model.get(), &FolderItemsModel::populateToPathFailed);
    // A path below no root folder also ends with the failed signal, so a caller waiting for a
    // result gets one.
    model->queueFolderUpdate(QStringLiteral("/no/root/here"), FolderItemsModel::Refresh);
    ASSERT_TRUE(outside.wait(2000));
}

TEST_F(FolderTreeTest, CatalogFoldersOutsideEveryRootAreSkippedNotTheRest)
{
    makeModel(false);
    const QModelIndex lib = model->addRootFolder(volumeIndex, path("lib"));
    // The folder outside comes first, so giving up at it would lose the two that follow. None of
    // these exist on disk: the rows come from the catalog list alone, and a is created as the
    // missing step to a/b.
    model->onFoldersRetrieved({ QStringLiteral("/somewhere/else/"), toFolderPath(path("lib/a/b")), toFolderPath(path("lib/c")) });
    EXPECT_EQ(childNames(lib), (QStringList { "a", "c" }));
    EXPECT_EQ(childNames(model->index(0, 0, lib)), QStringList { "b" });

    // A root folder added later takes the catalog folders it holds.
    const QModelIndex other = model->addRootFolder(volumeIndex, QStringLiteral("/somewhere"));
    EXPECT_EQ(childNames(other), QStringList { "else" });
}

TEST_F(FolderTreeTest, TheFileSystemRootGivesPathsWithASingleSlash)
{
    // Built by hand without a scanner and with scanning off, so the real root directory is not
    // listed and the rows come from the call below.
    model = std::make_unique<FolderItemsModel>(nullptr, FolderItemsModel::ScanningOff);
    tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    volumeIndex = model->insertVolume(0, volume.get());
    const QModelIndex root = model->addRootFolder(volumeIndex, QStringLiteral("/"));
    model->onFoldersRetrieved({ QStringLiteral("/usr/share/") });
    const QModelIndex share = model->indexForPath(QStringLiteral("/usr/share"), 0);
    EXPECT_EQ(share.data(FolderItemsModel::FolderPathRole).toString(), QStringLiteral("/usr/share"));
    // Joining parent and name with a slash would give "//usr" here, because the root's own path
    // already ends in one.
    EXPECT_EQ(model->index(0, 0, root).data(FolderItemsModel::FolderPathRole).toString(), QStringLiteral("/usr"));
    EXPECT_EQ(root.data(FolderItemsModel::FolderPathRole).toString(), QStringLiteral("/"));
}

TEST_F(FolderTreeTest, RemovingRootFoldersAndVolumesReportsWhatLeftTheTree)
{
    makeModel(false);
    model->addRootFolder(volumeIndex, path("a"));
    const QModelIndex inner = model->addRootFolder(volumeIndex, path("a/in"));
    model->addRootFolder(volumeIndex, path("b"));
    EXPECT_FALSE(model->addRootFolder(volumeIndex, path("b")).isValid());
    // Row 0 at the top level is the volume, not a root folder, so nothing is removed and the
    // returned path is empty.
    EXPECT_TRUE(model->removeRootFolder(model->index(0, 0, QModelIndex())).isEmpty());

    QSignalSpy removed(model.get(), &AbstractFolderItemsModel::rootFoldersRemoved);
    EXPECT_EQ(model->removeRootFolder(inner), path("a/in"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toStringList(), QStringList { path("a/in") });
    // The second list names the root folders still in the tree that overlap the removed one. Here
    // a stays and still holds a/in.
    EXPECT_EQ(removed[0][1].toStringList(), QStringList { path("a") });

    const QModelIndex in2 = model->addRootFolder(volumeIndex, path("a/in"));
    ASSERT_TRUE(in2.isValid());
    EXPECT_EQ(model->removeRootFolder(model->indexForPath(path("a"), 0)), path("a"));
    // The other direction: a is gone, and a/in, which lay inside it, remains as a root of its own.
    EXPECT_EQ(removed[1][1].toStringList(), QStringList { path("a/in") });

    model->addRootFolder(volumeIndex, path("c"));
    // All roots of the volume are reported in one signal, the third in total. They come in path
    // order: a/in is first although it was added after b.
    model->removeVolume(0);
    ASSERT_EQ(removed.count(), 3);
    EXPECT_EQ(removed[2][0].toStringList(), (QStringList { path("a/in"), path("b"), path("c") }));
    EXPECT_TRUE(removed[2][1].toStringList().isEmpty());

    // A volume without root folders leaves without a signal, so the count stays at three.
    VolumeInfo empty(QStringLiteral("Card"), QStringLiteral("/media/nobody/Card"));
    model->insertVolume(0, &empty);
    model->removeVolume(0);
    EXPECT_EQ(removed.count(), 3);
}

// The deleted-folder notice asks once per root folder, also when the
// receiver keeps them.
TEST_F(FolderTreeTest, ADeletedFolderAsksOnceForEveryRootFolderInIt)
{
    makeModel(false);
    model->addRootFolder(volumeIndex, path("a"));
    model->addRootFolder(volumeIndex, path("a/in"));
    // Starts with the same letters as a but is not inside it, so a match on the bare string prefix
    // would wrongly include it.
    model->addRootFolder(volumeIndex, path("ab"));
    QStringList asked;
    QObject::connect(model.get(), &AbstractFolderItemsModel::requestRemoveRootFolder,
                     [&](const QModelIndex& i) { asked << i.data(FolderItemsModel::FolderPathRole).toString(); });
    model->updateDeletedFolder(path("a"));
    EXPECT_EQ(asked, (QStringList { path("a"), path("a/in") }));

    // With a receiver that removes them, the rest of the tree stays.
    QObject::connect(model.get(), &AbstractFolderItemsModel::requestRemoveRootFolder, model.get(),
                     [&](const QModelIndex& i) { model->removeRootFolder(i); });
    // Slots run in the order they were connected, so each root is recorded before it is removed.
    // Removing a changes the rows while a/in is still to be asked for.
    model->updateDeletedFolder(path("a"));
    EXPECT_EQ(childNames(volumeIndex), QStringList { "ab" });
}

TEST_F(FolderTreeTest, AMovedRootFolderIsAddedAgainUnderItsNewName)
{
    makeModel(false);
    model->addRootFolder(volumeIndex, path("trip"));
    model->addRootFolder(volumeIndex, path("trip/day1"));
    QStringList added;
    QObject::connect(model.get(), &AbstractFolderItemsModel::requestRemoveRootFolder, model.get(),
                     [&](const QModelIndex& i) { model->removeRootFolder(i); });
    QObject::connect(model.get(), &AbstractFolderItemsModel::requestAddRootFolder, model.get(), [&](const QString& p) {
        added << p;
        model->addRootFolder(volumeIndex, p);
    });
    // The model only asks; the two receivers above do the removing and adding. The old prefix is
    // exchanged in each root, so trip/day1 becomes Trip 2026/day1.
    model->updateMovedFolder(path("trip"), path("Trip 2026"));
    EXPECT_EQ(added, (QStringList { path("Trip 2026"), path("Trip 2026/day1") }));
    EXPECT_FALSE(model->findRootFolderIndex(toFolderPath(path("trip")), FolderItemsModel::MatchEqual).isValid());
}

TEST_F(FolderTreeTest, FlagsFollowTheVolumeAndTheEditRole)
{
    mkdirs({ "lib/a" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    const QModelIndex a = model->index(0, 0, lib);
    EXPECT_EQ(model->flags(a), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(model->flags(volumeIndex), Qt::ItemIsEnabled);
    // An unchanged or empty name is refused without a warning, as happens when an editor is closed
    // with nothing typed.
    EXPECT_FALSE(model->setData(a, QStringLiteral("a")));
    EXPECT_FALSE(model->setData(a, QString()));
    EXPECT_TRUE(warnings.isEmpty());

    // A folder that cannot be written, on a volume that is there, is still
    // browsed; it only cannot be renamed.
    ASSERT_TRUE(QFile::setPermissions(path("lib"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // A user with full privileges can write despite the mode bits, so the checks run only when the
    // change took effect.
    if (!QFileInfo(path("lib")).isWritable()) {
        // Renaming an entry needs write access to its parent, so a loses the editable flag
        // although its own permissions are unchanged.
        EXPECT_EQ(model->flags(a), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        EXPECT_EQ(model->flags(lib), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // Write access is given back so that the temporary directory can be removed at the end.
    QFile::setPermissions(path("lib"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A volume that is not mounted: its folders take no flags at all.
    VolumeInfo gone(QStringLiteral("Card"), QStringLiteral("/media/nobody/Card"));
    const QModelIndex card = model->insertVolume(1, &gone);
    const QModelIndex folder = model->addRootFolder(card, QStringLiteral("/media/nobody/Card/DCIM"));
    EXPECT_EQ(model->flags(folder), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(card), Qt::ItemIsEnabled);
    EXPECT_FALSE(folder.data(FolderItemsModel::FolderWritableRole).toBool());

    // A volume its probe found read-only: everything below it says so, from
    // the kept answer.
    EXPECT_FALSE(a.data(FolderItemsModel::FolderOnReadOnlyVolumeRole).toBool());
    // No scan or signal is needed: the role is worked out from the volume each time it is read, so
    // both levels change at once.
    volume->setReadOnly(true);
    EXPECT_TRUE(a.data(FolderItemsModel::FolderOnReadOnlyVolumeRole).toBool());
    EXPECT_TRUE(lib.data(FolderItemsModel::FolderOnReadOnlyVolumeRole).toBool());
    EXPECT_FALSE(volumeIndex.data(FolderItemsModel::FolderWritableRole).toBool());
    EXPECT_FALSE(model->collectionsRootIndex().data(FolderItemsModel::FolderOnReadOnlyVolumeRole).toBool());
}

TEST_F(FolderTreeTest, AFreshScanIsNotAskedForAgainWithinFourSeconds)
{
    mkdirs({ "lib/a" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    const int before = scanner->requestCount(path("lib"));
    EXPECT_FALSE(model->canFetchMore(lib));
    // Calls fetchMore without asking canFetchMore first, so the fresh scan has to hold back the
    // request in fetchMore too.
    model->fetchMore(lib);
    EXPECT_EQ(scanner->requestCount(path("lib")), before);
    // Backdates the scan by five seconds, just past the limit, instead of sleeping.
    model->nodeForIndex(lib)->setLastScanned(QDateTime::currentDateTime().addSecs(-5));
    EXPECT_TRUE(model->canFetchMore(lib));
}

TEST_F(FolderTreeTest, NewFolderNamesThatLeaveTheParentAreRefused)
{
    mkdirs({ "lib" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    // Blank names, the two dot entries, names with a separator and one with a control character.
    // Each must give exactly one warning from createSubfolder, and a refusal from renameItem as
    // well.
    for (const char* name : { "", " ", ".", "..", "../x", "a/b", "tab\there" }) {
        warnings.clear();
        EXPECT_FALSE(model->createSubfolder(lib, QString::fromUtf8(name))) << name;
        EXPECT_EQ(warnings.size(), 1) << name;
        EXPECT_FALSE(model->renameItem(lib, QString::fromUtf8(name))) << name;
    }
    // The base is checked as well as lib, because "../x" would have landed there.
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "lib" });
    EXPECT_TRUE(QDir(path("lib")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // A good name is created on disk and the tree follows by a fresh scan.
    QSignalSpy finished(model.get(), &FolderItemsModel::populateToPathFinished);
    EXPECT_TRUE(model->createSubfolder(lib, QStringLiteral("New")));
    EXPECT_TRUE(QFileInfo(path("lib/New")).isDir());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(childNames(lib), QStringList { "New" });
    warnings.clear();
    EXPECT_FALSE(model->createSubfolder(lib, QStringLiteral("New")));
    EXPECT_EQ(warnings, QStringList { "New Folder Failed / An item by that name already exists" });
}

// Nothing is moved or copied into itself, also when the target is reached
// through another root folder that holds the same folders.
TEST_F(FolderTreeTest, AFolderIsNeverCopiedIntoItself)
{
    mkdirs({ "a/b/c", "x" });
    makeModel();
    const QModelIndex a = addRoot("a");
    const QModelIndex b = model->indexForPath(path("a/b"), 0);
    ASSERT_TRUE(scanned(b));
    // Now a/b is in the tree twice, as a subfolder of a and as a root.
    const QModelIndex innerRoot = addRoot("a/b");
    // In the tree this node is not a descendant of b, though on disk it is. Only a comparison of
    // paths can catch it, not a walk up the parents.
    const QModelIndex cThroughInner = model->index(0, 0, innerRoot);
    const QModelIndex x = addRoot("x");
    QStringList started;
    FolderFileOperations ops;
    ops.moveFolder = [&](const QString& from, const QString& to, bool move) {
        started << QStringLiteral("%1 %2 %3").arg(move ? "move" : "copy", from, to);
        // Reports that nothing was started, so moveItem below returns false even where the move is
        // allowed; the started list is what tells the two cases apart.
        return false;
    };
    model->setFileOperations(ops);
    QSignalSpy flush(model.get(), &FolderItemsModel::flushChangesForFolder);

    EXPECT_FALSE(model->copyItem(b, cThroughInner));
    EXPECT_FALSE(model->moveItem(b, cThroughInner));
    EXPECT_FALSE(model->copyItem(a, a));
    EXPECT_FALSE(model->moveItem(innerRoot, model->index(0, 0, b)));
    EXPECT_EQ(warnings, (QStringList { "Invalid Copy Command / Cannot copy a folder into its own subfolder",
                                       "Invalid Move Command / Cannot move a folder into its own subfolder",
                                       "Invalid Copy Command / Cannot copy a folder into its own subfolder",
                                       "Invalid Move Command / Cannot move a folder into its own subfolder" }));
    EXPECT_TRUE(started.isEmpty());
    // A refused move must not ask for pending changes to be flushed.
    EXPECT_EQ(flush.count(), 0);

    // Folders and collections do not mix.
    model->initialize();
    warnings.clear();
    EXPECT_FALSE(model->moveItem(b, model->collectionsRootIndex()));
    EXPECT_TRUE(warnings.isEmpty());

    EXPECT_FALSE(model->moveItem(b, x));
    // The target handed over is the folder to move into, x, and not the resulting path x/b.
    EXPECT_EQ(started, QStringList { "move " + path("a/b") + " " + path("x") });
    EXPECT_EQ(flush.count(), 1);
}

TEST_F(FolderTreeTest, TheDeleteQuestionCountsWhatTheFolderHolds)
{
    // The folder named empty holds a subfolder, Brackenfold, which its expected question does not
    // mention, while the two subfolders of mixed are counted.
    mkdirs({ "lib/empty/Brackenfold", "lib/two", "lib/mixed/sub1", "lib/mixed/sub2" });
    for (const char* file : { "lib/two/a.jpg", "lib/two/b.tif", "lib/mixed/notes.txt" }) {
        QFile f(path(QString::fromUtf8(file)));
        // The files are created with no content, so their names are all there is to tell an image
        // from another kind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    makeModel();
    const QModelIndex lib = addRoot("lib");
    const QString head = QStringLiteral("Confirm Move to Trash / Deleting Folder\nAre you sure you want to move '%1' to the Trash?");
    struct Case { const char* folder; QString expected; };
    // The image line appears even at zero once something is listed, as in mixed, while the lines
    // for other files and subfolders are left out when they have nothing to count, as in two.
    const Case cases[] = {
        { "empty", head.arg("empty") },
        { "two", head.arg("two") + "\nIt contains:\n2 image(s)\n" },
        { "mixed", head.arg("mixed") + "\nIt contains:\n0 image(s)\n1 file(s) of other kinds\n2 subfolder(s) which may contain other files\n" },
    };
    for (const Case& c : cases) {
        questions.clear();
        // No answer is set, so each question is cancelled and the folders stay for the next case.
        EXPECT_FALSE(model->deleteItem(model->indexForPath(path("lib/") + c.folder, 0)));
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions.first(), c.expected) << c.folder;
    }
    EXPECT_FALSE(model->nodeForIndex(lib)->anyPendingDelete());
}

// "Show in File Manager" in the delete question shows the folder itself,
// not its parent, and moves nothing to the trash.
TEST_F(FolderTreeTest, RevealInTheDeleteQuestionShowsTheFolderItself)
{
    mkdirs({ "lib/a" });
    makeModel();
    addRoot("lib");
    FolderPrompts prompts = recordingPrompts();
    QStringList revealed;
    // cleanPath drops a trailing slash, so the comparison does not depend on the form in which the
    // folder is passed.
    prompts.reveal = [&](const QString& folder) { revealed << QDir::cleanPath(folder); };
    model->setPrompts(prompts);
    QStringList trashed;
    FolderFileOperations ops;
    ops.moveFolderToTrash = [&](const QString& folder, std::function<void(bool)>) { trashed << folder; };
    model->setFileOperations(ops);
    answer = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Reveal; };

    EXPECT_FALSE(model->deleteItem(model->indexForPath(path("lib/a"), 0)));
    EXPECT_EQ(revealed, QStringList { path("lib/a") });
    EXPECT_TRUE(trashed.isEmpty());
}

// A root folder leaves the tree only once its folder is in the trash.
TEST_F(FolderTreeTest, ARootFolderStaysWhenItsMoveToTheTrashFails)
{
    mkdirs({ "lib/a" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    QObject::connect(model.get(), &AbstractFolderItemsModel::requestRemoveRootFolder, model.get(),
                     [&](const QModelIndex& i) { model->removeRootFolder(i); });
    // Holds the completion callback, so the test decides when the move ends and with what result.
    std::function<void(bool)> finish;
    QStringList trashed;
    FolderFileOperations ops;
    ops.moveFolderToTrash = [&](const QString& folder, std::function<void(bool)> done) {
        trashed << folder;
        finish = done;
    };
    model->setFileOperations(ops);
    answer = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Accept; };

    // Returns false although the question was accepted: the outcome is not known until the
    // callback runs.
    EXPECT_FALSE(model->deleteItem(lib));
    EXPECT_EQ(trashed, QStringList { path("lib") });
    EXPECT_TRUE(lib.isValid());
    finish(false);
    EXPECT_TRUE(model->isRootFolderIndex(model->indexForPath(path("lib"), 0)));
    EXPECT_EQ(warnings, QStringList { "Move to Trash Failed / Could not move 'lib' to the Trash." });

    EXPECT_FALSE(model->deleteItem(model->indexForPath(path("lib"), 0)));
    // Success makes the model ask for the removal, and the receiver connected above carries it
    // out.
    finish(true);
    EXPECT_FALSE(model->findRootFolderIndex(toFolderPath(path("lib")), FolderItemsModel::MatchEqual).isValid());
}

TEST_F(FolderTreeTest, OnlyOneDeleteQuestionAtATimeAndAVanishedNodeEndsIt)
{
    mkdirs({ "lib/a", "lib/b" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    // Starts as true, so a false afterwards shows that the nested call was really made and
    // refused.
    bool nestedAnswer = true;
    answer = [&](const FolderPrompts::DeleteQuestion&) {
        // A second question here would run this same callback again without end, so the refusal
        // has to come before the prompt.
        nestedAnswer = model->deleteItem(model->indexForPath(path("lib/b"), 0));
        // The folder goes while the question is open.
        QDir(path("lib/a")).removeRecursively();
        // The rescan drops the node of a while the outer deleteItem still waits for its answer.
        // The Accept that follows then has no folder to act on and must not reach the trash.
        scanned(lib);
        return FolderPrompts::Accept;
    };
    bool trashed = false;
    FolderFileOperations ops;
    ops.moveFolderToTrash = [&](const QString&, std::function<void(bool)>) { trashed = true; };
    model->setFileOperations(ops);
    EXPECT_FALSE(model->deleteItem(model->indexForPath(path("lib/a"), 0)));
    EXPECT_FALSE(nestedAnswer);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(trashed);
    EXPECT_EQ(childNames(lib), QStringList { "b" });
}

TEST_F(FolderTreeTest, TheRealTrashTakesTheFolder)
{
    // The freedesktop trash of a home of the test's own.
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    mkdirs({ "lib/gone" });
    makeModel();
    const QModelIndex lib = addRoot("lib");
    model->setFileOperations(FolderFileOperations::standard());
    answer = [](const FolderPrompts::DeleteQuestion&) { return FolderPrompts::Accept; };
    EXPECT_FALSE(model->deleteItem(model->indexForPath(path("lib/gone"), 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path("lib/gone")); }, 5000));
    // Waited for separately, because the row goes only after the model has learned that the folder
    // left the disk.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(lib) == 0; }, 5000));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files/gone");
    EXPECT_TRUE(QFileInfo(trash).isDir()) << trash.toStdString();
}

} // namespace
