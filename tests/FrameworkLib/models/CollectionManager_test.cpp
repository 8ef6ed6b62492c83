// The collections manager over the process's virtual-path store, without a
// catalog: its file, smart collections, the quick collection, the name list
// and undo of what needs no catalog. Catalog edits are covered by the
// standalone test over a real catalog.
#include "CollectionManager.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsQuery.h"
#include "SVDVirtualPaths.h"
#include "SmallDisk.h"
#include "SortedListItemModel.h"
#include "TemporaryHome.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Splits the text at '|', so coll("A|B") is the path with the levels A and B and coll("A") its
// parent. No data part is given, which is what makes the result a plain collection and not a smart
// one.
VirtualPath coll(const char* levels)
{
    return VirtualPath(VirtualPath::CollectionScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

// A smart collection is a path whose data part holds a query. The "?:/" prefix is added here, so
// smart("Trip", "0:1.0&1") has the text "coll:||Trip;?:/0:1.0&1|". The name is one level and is
// not split at '|'.
VirtualPath smart(const char* name, const char* query)
{
    return VirtualPath(VirtualPath::CollectionScheme, QStringList { QString::fromUtf8(name) },
                       VirtualPath::Data::fromString(QStringLiteral("?:/") + QString::fromUtf8(query)));
}

// The description of the newest recorded step.
QString lastStep(const Undoer& undoer, const QUuid& id)
{
    // Needs at least one recorded step, since last() may not be called on an empty stack. The step
    // keeps one fragment per undoable under its id; a step without one for this id gives an empty
    // text below.
    const UndoStateFragment fragment = undoer.redoStack().last().fragments.value(id);
    return fragment ? fragment->info : QString();
}

// Gives each test a folder of its own for the collections file, while the virtual-path pool is
// shared by the whole process. The pool is therefore emptied on both sides of a test, or
// collections of one test would show up in the manager of the next.
class CollectionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so it is made by the first test that gets here and lives until the process ends,
        // whereas the folder below is new for each test.
        static TemporaryHome home;
        // Needed although TearDown resets too: tests of other suites in the same process may have
        // left paths in the pool before the first test of this one.
        VirtualPathsPoolPrivate::reset();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    QString filePath() const { return QDir(folder.path()).filePath(QStringLiteral("CollectionManager.json")); }
    // To be called before the manager is constructed, because the tests expect the contents right
    // after construction. A failed ASSERT here only leaves this helper; the calling test goes on.
    void writeFile(const QByteArray& text)
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. If the file cannot be
    // opened or parsed, the result is an empty object, so the checks on its keys fail as well.
    QJsonObject readFile()
    {
        QFile file(filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Outlives the managers, which are locals of the test bodies. That matters because a manager
    // writes its file on destruction and needs the folder to be there still.
    QTemporaryDir folder;
};

TEST_F(CollectionManagerTest, TheFileRestoresPlainAndSmartCollectionsAndSkipsBadEntries)
{
    const VirtualPath trip = smart("Trip", "0:1.0&1");
    QJsonObject root;
    // Only the first and the last entry are usable. The empty list, the list of empty levels and
    // the bare string are passed over without spoiling their neighbours.
    root.insert(QStringLiteral("collections"),
                QJsonArray { QJsonArray { "A", "B" }, QJsonArray {}, QJsonArray { "", "" }, QStringLiteral("plain string"),
                             QJsonArray { "Solo" } });
    // Only Trip is kept: the second text has no query, the third is a number, and the last has a
    // query part, "x", that is not accepted.
    root.insert(QStringLiteral("smartCollections"),
                QJsonArray { trip.toString(), QStringLiteral("coll:||Plain|"), 7, QStringLiteral("coll:||Tiny;?:/x|") });
    writeFile(QJsonDocument(root).toJson());
    {
        // The inner scope ends the manager's life, so that its file is written before readFile()
        // looks at it.
        CollectionManager manager(folder.path(), nullptr);
        // The file names A|B but not A; the parent is made along with the child, which gives three
        // collections from two usable entries.
        EXPECT_EQ(manager.collections(), (VirtualPathList { coll("A"), coll("A|B"), coll("Solo") }));
        EXPECT_EQ(manager.smartCollections(), QSet<VirtualPath> { trip });
        // Lookup ignores case: "a|b" finds the collection stored as A|B.
        EXPECT_TRUE(manager.containsCollection(coll("a|b")));
        EXPECT_TRUE(manager.containsCollection(trip));
        // Three rows for A, A|B and Solo; the smart collection Trip has no row in the name list.
        EXPECT_EQ(manager.collectionNames()->rowCount(), 3);
    }
    // Written back on destruction: the collection preset's paths in order, the smart ones by text.
    const QJsonObject saved = readFile();
    EXPECT_EQ(saved.value(QStringLiteral("collections")).toArray(),
              (QJsonArray { QJsonArray { "A" }, QJsonArray { "A", "B" }, QJsonArray { "Solo" } }));
    EXPECT_EQ(saved.value(QStringLiteral("smartCollections")).toArray(), QJsonArray { trip.toString() });
}

TEST_F(CollectionManagerTest, ADamagedFileIsKeptAsideAndReported)
{
    // The closing brace is missing, so the text does not parse as JSON.
    writeFile("{\"collections\": [[\"A\"]");
    CollectionManager manager(folder.path(), nullptr);
    QSignalSpy damaged(&manager, &CollectionManager::collectionsFileDamaged);
    // The spy can be attached only once the constructor has returned, so the report has to come
    // later, from the event loop that wait() runs. A signal sent inside the constructor would
    // reach nobody.
    ASSERT_TRUE(damaged.wait(2000));
    // The signal's first argument is the path under which the damaged file was kept; its bytes
    // must be the ones written above.
    const QString keptAs = damaged.at(0).at(0).toString();
    QFile kept(keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"collections\": [[\"A\"]"));
    EXPECT_TRUE(manager.collections().isEmpty());
    // The next save writes a fresh file beside the kept one.
    EXPECT_TRUE(manager.persistCollections());
    EXPECT_TRUE(readFile().contains(QStringLiteral("collections")));
    EXPECT_TRUE(QFile::exists(keptAs));

    // A file that is JSON but not an object is damaged too.
    QTemporaryDir other;
    QFile array(QDir(other.path()).filePath(QStringLiteral("CollectionManager.json")));
    ASSERT_TRUE(array.open(QIODevice::WriteOnly));
    array.write("[1,2]");
    // Closing flushes QFile's buffer; without it the manager could find an empty or partial file.
    array.close();
    CollectionManager second(other.path(), nullptr);
    QSignalSpy secondDamaged(&second, &CollectionManager::collectionsFileDamaged);
    EXPECT_TRUE(secondDamaged.wait(2000));

    // So is one with a raw control character (JSON allows them only
    // escaped, RFC 8259), which Qt's reader would take.
    QTemporaryDir third;
    QFile raw(QDir(third.path()).filePath(QStringLiteral("CollectionManager.json")));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    const char rawKey[] = "{\"co\0\0Ss\": [[\"A\"]], \"smartCollections\": [\"coll:||Trip;?:/0:1.0&1|\"]}";
    // The length is passed explicitly because the text holds zero bytes: write() with the pointer
    // alone would stop at the first one, after four characters. The 1 taken off is the literal's
    // own terminator.
    raw.write(rawKey, sizeof(rawKey) - 1);
    raw.close();
    CollectionManager fourth(third.path(), nullptr);
    QSignalSpy rawDamaged(&fourth, &CollectionManager::collectionsFileDamaged);
    EXPECT_TRUE(rawDamaged.wait(2000));
    // Nothing is taken over from a damaged file, not even the smart collection entry, which is
    // well formed by itself.
    EXPECT_TRUE(fourth.collections().isEmpty());
    EXPECT_TRUE(fourth.smartCollections().isEmpty());
}

// Collections made while the disk of the file is full (a small disk of the
// test's own): the failure is told once, with its cause, and the file is
// written by itself once there is room again, long before any quit, so a
// kill after that loses nothing.
TEST_F(CollectionManagerTest, AFileNotWrittenOnAFullDiskIsToldOnceAndWrittenWhenThereIsRoomAgain)
{
    // The test runs in two passes. Without a small disk it starts itself again through rerun() and
    // only judges the outcome; the pass that has the disk goes on below. The name handed over must
    // match this test's suite and name, so renaming the test means changing the text too.
    if (SmallDisk::folder().isEmpty()) {
        const SmallDisk::Rerun rerun = SmallDisk::rerun(
            QStringLiteral("CollectionManagerTest.AFileNotWrittenOnAFullDiskIsToldOnceAndWrittenWhenThereIsRoomAgain"));
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << rerun.skipped.toStdString();
        EXPECT_EQ(rerun.status, 0) << rerun.output.toStdString();
        return;
    }
    const QString storage = SmallDisk::folder() + QStringLiteral("/library");
    ASSERT_TRUE(QDir().mkpath(storage));
    CollectionManager manager(storage, nullptr);
    QSignalSpy notWritten(&manager, &CollectionManager::collectionsFileNotWritten);
    const QString file = QDir(storage).filePath(QStringLiteral("CollectionManager.json"));
    // Comes after the folder is made and the manager is built, since making a folder needs room as
    // well. The space is taken by a file named "fill", which is removed further down.
    SmallDisk::fill(SmallDisk::folder());

    manager.addCollection(smart("Trip", "0:1.0&1"));
    // wait() sees only signals sent after it starts, so the failed write has to happen in the
    // event loop and not inside addCollection().
    ASSERT_TRUE(notWritten.wait(10000));
    EXPECT_EQ(notWritten.at(0).at(0).toString(), file);
    EXPECT_EQ(notWritten.at(0).at(1).toString(), QStringLiteral("the disk is full"));
    manager.addCollection(smart("Beach", "0:1.0&2"));
    // Here the timeout is the wanted result: a second change while the disk is still full brings
    // no second report within seven seconds.
    EXPECT_FALSE(notWritten.wait(7000)) << "told again";
    EXPECT_FALSE(QFile::exists(file));

    // Frees the room again. From here on the test does not touch the manager, so the file can
    // appear only through the manager's own retry.
    ASSERT_TRUE(QFile::remove(QDir(SmallDisk::folder()).filePath(QStringLiteral("fill"))));
    QFile written(file);
    // Polls while running the event loop, which the manager needs for that retry; a plain sleep
    // would keep it from running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.exists(); }, 10000));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonArray smartOnes = QJsonDocument::fromJson(written.readAll()).object().value("smartCollections").toArray();
    // Both collections made while the disk was full are in the file, the one whose write was
    // reported and the one added silently afterwards.
    EXPECT_EQ(smartOnes.size(), 2);
    EXPECT_EQ(notWritten.size(), 1);
}

TEST_F(CollectionManagerTest, SmartCollectionsAndTheQuickCollectionAreUndoneAndRedone)
{
    CollectionManager manager(folder.path(), nullptr);
    Undoer undoer;
    undoer.registerUndoable(&manager);
    // The undoer records a step when commit() is called, and this connection makes each
    // undoableChanged do that. Without it undoCount() would stay at 0.
    QObject::connect(&manager, &CollectionManager::undoableChanged, &undoer, &Undoer::commit);
    QSignalSpy added(&manager, &CollectionManager::collectionAdded);
    QSignalSpy removed(&manager, &CollectionManager::collectionRemoved);

    const VirtualPath trip = smart("Trip", "0:1.0&1");
    manager.addCollection(trip);
    EXPECT_EQ(undoer.undoCount(), 1);
    EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("smart collection change"));
    // Moving a smart collection is a copy and a delete, each a step.
    manager.moveCollection(trip, coll("Journey"));
    // The target was given as a plain path; the moved collection keeps Trip's query under the new
    // name. With the first addition the step count is then 1 + 2 = 3.
    const VirtualPath journey(VirtualPath::CollectionScheme, QStringList { "Journey" }, trip.data());
    EXPECT_EQ(manager.smartCollections(), QSet<VirtualPath> { journey });
    EXPECT_EQ(undoer.undoCount(), 3);

    // This change and the addition after it end up in one step, named after the quick collection,
    // so the single undo below takes back both.
    manager.setQuickCollection(coll("Picks"));
    manager.addCollection(trip);
    EXPECT_EQ(lastStep(undoer, manager.id()), QStringLiteral("quick collection change"));

    // Cleared so that the counts below cover the undo alone: it removes Trip, which makes one
    // signal.
    added.clear();
    removed.clear();
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(manager.quickCollection(), manager.defaultQuickCollection());
    EXPECT_EQ(manager.smartCollections(), QSet<VirtualPath> { journey });
    EXPECT_EQ(removed.size(), 1);
    // The first of these two undoes the delete, leaving Trip beside Journey; the second undoes the
    // copy, leaving Trip alone.
    ASSERT_TRUE(undoer.undo());
    ASSERT_TRUE(undoer.undo());
    EXPECT_EQ(manager.smartCollections(), QSet<VirtualPath> { trip });
    // Three redos repeat the copy, the delete and the joint step, which ends with Journey, Trip
    // and the quick collection Picks.
    ASSERT_TRUE(undoer.redo());
    ASSERT_TRUE(undoer.redo());
    ASSERT_TRUE(undoer.redo());
    EXPECT_EQ(manager.smartCollections(), (QSet<VirtualPath> { journey, trip }));
    EXPECT_EQ(manager.quickCollection(), coll("Picks"));
}

TEST_F(CollectionManagerTest, NamesLeaveOutTheCardCollectionAndFollowChanges)
{
    CollectionManager manager(folder.path(), nullptr);
    manager.addCollection(coll("Family|Trips"));
    manager.addCollection(manager.lastCopyFromCardCollection());
    // The name list follows changes through posted events; they are delivered here by hand because
    // no event loop runs in this test.
    QCoreApplication::sendPostedEvents();
    const SortedListItemModel* names = manager.collectionNames();
    QStringList listed;
    for (int row = 0; row < names->rowCount(); ++row)
        listed << names->itemAt(row);
    // Levels are joined with " > ". Family is listed though only Family|Trips was added, and the
    // card collection has no row.
    EXPECT_EQ(listed, (QStringList { "Family", "Family > Trips" }));
    // Applying a state never removes a collection that no step made.
    VirtualPathsPoolPrivate::addVirtualPath(coll("From a sidecar"), QString());
    Undoer undoer;
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &CollectionManager::undoableChanged, &undoer, &Undoer::commit);
    manager.addCollection(smart("S", "0:1.0&1"));
    ASSERT_TRUE(undoer.undo());
    EXPECT_TRUE(manager.containsCollection(coll("From a sidecar")));
    EXPECT_TRUE(manager.containsCollection(coll("Family|Trips")));
}

// The keyword paths a smart collection's query searches.
VirtualPathSet searchedKeywords(const VirtualPath& collection)
{
    // Collects the paths of the terms that hold virtual paths; the cast gives null for other kinds
    // of value, which are passed over. Expects a smart collection, as the parsed query is used
    // without a check.
    VirtualPathSet paths;
    const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(collection);
    for (const MediaItemsQuery::Term& term : query.query()->terms()) {
        if (const auto* value = dynamic_cast<const SVDVirtualPaths*>(term.value.data()))
            paths += VirtualPathSet(value->paths.begin(), value->paths.end());
    }
    return paths;
}

TEST_F(CollectionManagerTest, KeywordCollectionsAreMadeOnceAndFollowTheirKeyword)
{
    CollectionManager manager(folder.path(), nullptr);
    QSignalSpy added(&manager, &CollectionManager::collectionAdded);
    const VirtualPath dogs(VirtualPath::KeywordScheme, QStringList { "Animals", "Dogs" });
    VirtualPath collection;
    manager.createKeywordCollection(dogs, collection);
    // The keyword's levels become one name, "Animals > Dogs", under a common parent, so the path
    // has two levels and not three.
    EXPECT_EQ(collection.fragments(), (QStringList { "Keyword Collections", "Animals > Dogs" }));
    EXPECT_TRUE(CollectionManager::isSmart(collection));
    EXPECT_EQ(searchedKeywords(collection), VirtualPathSet { dogs });
    VirtualPath again;
    // The second call finds the existing collection and hands it back through the out argument;
    // the count of added signals stays at 1.
    manager.createKeywordCollection(dogs, again);
    EXPECT_EQ(again, collection);
    EXPECT_EQ(added.size(), 1);

    VirtualPath cats;
    manager.createKeywordCollection(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Cats")), cats);
    QSignalSpy moved(&manager, &CollectionManager::collectionMoved);
    // Renaming "Animals" reaches the query of the collection below it only.
    manager.onKeywordMoved(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Animals")),
                           VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Pets")));
    // One signal only: Cats does not lie below Animals. The signal carries the old path first and
    // the new one second.
    ASSERT_EQ(moved.size(), 1);
    const VirtualPath rewritten = moved.at(0).at(1).value<VirtualPath>();
    EXPECT_EQ(moved.at(0).at(0).value<VirtualPath>(), collection);
    // Only the query changes. The collection is still called "Animals > Dogs" while it now
    // searches Pets|Dogs.
    EXPECT_EQ(rewritten.fragments(), collection.fragments());
    EXPECT_EQ(searchedKeywords(rewritten), VirtualPathSet { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Pets", "Dogs" }) });
    EXPECT_EQ(manager.smartCollections(), (QSet<VirtualPath> { rewritten, cats }));
}

// A smart collection saved by an older version, its keywords under the
// keyword property, follows a renamed keyword too, and is saved the new way.
TEST_F(CollectionManagerTest, AnOlderKeywordCriterionFollowsItsKeywordAndIsStoredTheNewWay)
{
    CollectionManager manager(folder.path(), nullptr);
    const VirtualPath dogs(VirtualPath::KeywordScheme, QStringList { "Animals", "Dogs" });
    MediaItemsQuery::Term term;
    term.property = MPR_Keywords;
    term.value = SearchValue(std::make_unique<SVDVirtualPaths>(VirtualPathSet { dogs }, SetMatchMode::Any));
    // The path built from the query serves only to get its data part, which the next line puts
    // under the collection name "Dogs".
    const VirtualPath query = MediaItemsQuery({ term }, 1, QStringLiteral("Dogs")).toVirtualPath();
    const VirtualPath older(VirtualPath::CollectionScheme, QStringList { "Dogs" }, query.data());
    manager.addCollection(older);
    QSignalSpy moved(&manager, &CollectionManager::collectionMoved);
    manager.onKeywordMoved(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Animals")),
                           VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Pets")));
    ASSERT_EQ(moved.size(), 1);
    const VirtualPath rewritten = moved.at(0).at(1).value<VirtualPath>();
    EXPECT_EQ(searchedKeywords(rewritten), VirtualPathSet { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Pets", "Dogs" }) });
    const QList<MediaItemsQuery::Term> terms = MediaItemsQuery::fromVirtualPath(rewritten).query()->terms();
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms.first().property, qint64(MPR_VirtualPaths));
    // The cast relies on the checks above: there is one term, and searchedKeywords() found its
    // path in a value of this type. The match mode must survive the rewriting.
    EXPECT_EQ(static_cast<const SVDVirtualPaths*>(terms.first().value.data())->setMode, SetMatchMode::Any);
}

TEST_F(CollectionManagerTest, ADeleteTheCatalogDidNotMakeChangesNothing)
{
    // Without a catalog the delete cannot start: the folder and the smart
    // collection below it stay, and no step is recorded.
    CollectionManager manager(folder.path(), nullptr);
    manager.addCollection(coll("Folder"));
    const VirtualPath below(VirtualPath::CollectionScheme, QStringList { "Folder", "Best" },
                            VirtualPath::Data::fromString(QStringLiteral("?:/0:1.0&1")));
    manager.addCollection(below);
    // Attached after the two additions, so the step count starts at 0 and would show any step made
    // by the delete.
    Undoer undoer;
    undoer.registerUndoable(&manager);
    QObject::connect(&manager, &CollectionManager::undoableChanged, &undoer, &Undoer::commit);
    QSignalSpy removed(&manager, &CollectionManager::collectionRemoved);
    manager.deleteCollection(coll("Folder"));
    // Gives a removal that was only posted the chance to arrive before the checks that nothing was
    // removed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(manager.smartCollections(), QSet<VirtualPath> { below });
    EXPECT_TRUE(manager.containsCollection(coll("Folder")));
    EXPECT_EQ(undoer.undoCount(), 0);
}

TEST_F(CollectionManagerTest, TheCompleterOffersNamesAndClearsThePickedText)
{
    CollectionManager manager(folder.path(), nullptr);
    manager.addCollection(coll("Holidays"));
    QCoreApplication::sendPostedEvents();
    QLineEdit edit;
    manager.setupCompleter(&edit);
    QCompleter* completer = edit.completer();
    ASSERT_TRUE(completer);
    EXPECT_EQ(completer->model(), manager.collectionNames());
    EXPECT_EQ(completer->filterMode(), Qt::MatchContains);
    EXPECT_EQ(completer->popup()->objectName(), QStringLiteral("keywordAutocompletePopup"));
    edit.setText(QStringLiteral("Holidays"));
    // Stands for a pick in the popup. The text is still there right after the signal and goes only
    // when the event loop runs, so clearing comes after the slots that handle the pick directly.
    emit completer->activated(QStringLiteral("Holidays"));
    EXPECT_EQ(edit.text(), QStringLiteral("Holidays"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.text().isEmpty());
}

} // namespace
