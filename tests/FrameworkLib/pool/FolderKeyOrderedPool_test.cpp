/*
 * Checks the in-memory pool that keeps, per folder key, the file records, their media items, and a
 * trash of both. Records and items are changed by separate calls: a record change raises the
 * folder's change count and the matching item change lowers it, so a complete change ends where it
 * began. A folder's state, NotLoaded, Loaded or DeepLoaded, decides whether the pool can answer
 * from memory. Refused calls leave a message that takeError hands out and clears.
 * MediaFilesPoolPrivate, tested in between, groups the records by content hash and compares them
 * with the catalog's counts.
 */
#include "FolderKeyOrderedPool.h"
#include "ImageMediaItem.h"
#include "FileExtensionFilter.h"
#include "MediaFilesPoolPrivate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Every call makes an item with a new random id, so two calls with the same folder and name give
// different items that stand for the same virtual file. The file has no content hash; tests that
// need one use hashedItemIn.
MediaItemPtr itemIn(const QString& folder, const QString& name)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(10, 10));
    item->setMediaFile(MediaFile(FilePathString(folder, name)));
    return item;
}

// Whether trash moved a live record out.
bool trashed(FolderKeyOrderedPool& pool, const FilePathString& path)
{
    // What trash returns is the record displaced from the trash, which says nothing about success.
    // The record taken out of the live list comes through the pointer, and its name stays empty
    // when nothing was found.
    MediaFile removed;
    pool.trash(path, &removed);
    return !removed.path().fileName().isEmpty();
}

// The records a whole tree's trash moved, whatever their key.
QList<MediaFile> trashedTree(FolderKeyOrderedPool& pool, const QString& folder, const QStringList& excluded)
{
    // The pool reports one pair of folder and records per key. The loop joins them into one list,
    // in the order of the keys, and the displaced records that trashFolder returns are dropped.
    FolderKeyOrderedPool::FolderFiles moved;
    pool.trashFolder(folder, true, excluded, &moved);
    QList<MediaFile> records;
    for (const auto& folderFiles : qAsConst(moved))
        records += folderFiles.second;
    return records;
}

MediaList fileItemsOf(const FolderKeyOrderedPool& pool, const FilePathString& path)
{
    // The answer whether a load is needed is dropped here. A pool that cannot tell leaves the list
    // as it was, which is empty, so the caller sees no items in either case.
    MediaList items;
    pool.fileItems(&items, path);
    return items;
}

MediaList fileItemsOrDeletedOf(const FolderKeyOrderedPool& pool, const FilePathString& path, const QUuid& hash)
{
    // As in fileItemsOf the answer about loading is dropped. The hash matters only when the path
    // has no live items.
    MediaList items;
    pool.fileItemsOrDeleted(&items, path, hash);
    return items;
}

QStringList names(const MediaList& items)
{
    QStringList result;
    for (const MediaItemPtr& item : items)
        result << item->filePath().fileName();
    return result;
}

// Loaded speaks for a folder's own files, DeepLoaded for its whole subtree. A folder without a key
// goes by its nearest ancestor that has one, and only a deep-loaded ancestor spares the load.
TEST(FolderKeyOrderedPool, NeedToLoadFollowsTheKeyOrTheNearestAncestor)
{
    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(QStringLiteral("/a/"), FolderKeyOrderedPool::Loaded);
    pool.insertEmptyKey(QStringLiteral("/d/"), FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/n/"), FolderKeyOrderedPool::NotLoaded);
    struct Case { const char* folder; bool recursive; bool needsLoad; };
    const Case cases[] = {
        { "/x/", false, true },       // no key, no ancestor
        { "/a/", false, false },      // loaded
        { "/a/", true, true },        // loaded, but not its subtree
        { "/a/b/", false, true },     // below a key that is only Loaded
        { "/d/", true, false },       // deep-loaded
        { "/d/e/f/", true, false },   // below a deep-loaded ancestor
        { "/n/", false, true },       // a key made but never loaded
        { "/D/", false, true },       // keys are told apart by case
        { "/de/", false, true },      // a prefix of the text is no ancestor
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.needsLoad(QString::fromLatin1(c.folder), c.recursive), c.needsLoad) << c.folder << c.recursive;
}

// A load fills a key that is not loaded and holds nothing. The list may be in disorder and may
// hold repeats or items of other folders; what goes in is sorted and reported back.
TEST(FolderKeyOrderedPool, LoadSortsNaturallyAndKeepsOneItemPerId)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/p/");
    const MediaItemPtr ten = itemIn(folder, QStringLiteral("img10.jpg"));
    // Five entries become three: the item for img10.jpg is listed twice, and the last one belongs
    // to another folder and is left out.
    const MediaList loaded { ten, itemIn(folder, QStringLiteral("img2.jpg")), ten, itemIn(folder, QStringLiteral("Img2.jpg")),
                             itemIn(QStringLiteral("/elsewhere/"), QStringLiteral("x.jpg")) };
    MediaList reported;
    EXPECT_TRUE(pool.load(folder, loaded, &reported));
    // Natural order (2 before 10); names that differ by case are two files.
    EXPECT_EQ(names(pool.items(folder, false)),
              (QStringList { "Img2.jpg", "img2.jpg", "img10.jpg" }));
    EXPECT_EQ(names(reported), names(pool.items(folder, false)));
    EXPECT_EQ(pool.files(folder, false).size(), 3);
    EXPECT_EQ(pool.state(folder), FolderKeyOrderedPool::Loaded);
    EXPECT_FALSE(pool.hasError());

    // A second load keeps the handles it has and reports nothing.
    const MediaItemPtr other = itemIn(folder, QStringLiteral("img10.jpg"));
    // The other item has the same path but an id of its own. Had the second load replaced
    // anything, the lookup by path and id further down would no longer find the first item.
    EXPECT_FALSE(pool.load(folder, { other }, &reported));
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(pool.takeError(), QStringLiteral("FolderKeyOrderedPool::load: Key /p/ already loaded."));
    EXPECT_EQ(pool.items(folder, false).size(), 3);
    EXPECT_EQ(pool.item(FilePathString(folder, QStringLiteral("img10.jpg")), ten->id()), ten);

    // So does an unloaded key that already holds files.
    pool.insertEmptyKey(QStringLiteral("/q/"), FolderKeyOrderedPool::NotLoaded);
    // The record came in before the load, as for a file just created. The load is refused and the
    // state stays NotLoaded, so the key still counts as one that needs loading.
    pool.add(QStringLiteral("/q/"), { MediaFile(FilePathString(QStringLiteral("/q/"), QStringLiteral("new.jpg"))) });
    EXPECT_FALSE(pool.load(QStringLiteral("/q/"), { itemIn(QStringLiteral("/q/"), QStringLiteral("old.jpg")) }, &reported));
    EXPECT_EQ(pool.state(QStringLiteral("/q/")), FolderKeyOrderedPool::NotLoaded);
}

// A load sorts its items by their deleted flag. Live items are reported and their files recorded
// once; deleted ones go to the trash and are not reported.
TEST(FolderKeyOrderedPool, ALoadKeepsDeletedEditsApartAndSharesOneRecordPerFile)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/p/");
    const MediaItemPtr master = itemIn(folder, QStringLiteral("a.jpg"));
    // The copy shares the file of its master, so two items lead to a single record.
    const MediaItemPtr copy = master->virtualCopy(VirtualFileId());
    const MediaItemPtr gone = itemIn(folder, QStringLiteral("b.jpg"));
    MediaFile goneFile = gone->mediaFile();
    // The trash files records by name and content hash, so a deleted item needs a hash for its
    // record to be found there.
    goneFile.setHash(QUuid::createUuid());
    gone->setMediaFile(goneFile);
    gone->setDeleted(true);
    MediaList reported;
    ASSERT_TRUE(pool.load(folder, { master, gone, copy }, &reported));
    EXPECT_EQ(reported, (MediaList { master, copy }));
    EXPECT_EQ(pool.files(folder, false).size(), 1);
    EXPECT_TRUE(pool.isDeleted(gone->filePath(), goneFile.hash()));
    // The flag starts as true, so the check shows that the lookup wrote it. A file in the trash is
    // not a live one.
    bool live = true;
    pool.file(gone->filePath(), &live);
    EXPECT_FALSE(live);
    EXPECT_EQ(pool.deletedItems(gone->filePath()), MediaList { gone });
    // With a hash the lookup gives only the items of that content, so a random one finds nothing.
    EXPECT_TRUE(pool.deletedItems(gone->filePath(), QUuid::createUuid()).isEmpty());
    EXPECT_EQ(pool.takeDeletedItems(gone->filePath(), goneFile.hash()), MediaList { gone });
    EXPECT_TRUE(pool.deletedItems(gone->filePath()).isEmpty());
}

// Loading a deep folder also makes keys for the folders above it, up to the root. These have not
// been read themselves and stay NotLoaded.
TEST(FolderKeyOrderedPool, ALoadGivesTheAncestorsKeys)
{
    FolderKeyOrderedPool pool;
    MediaList reported;
    ASSERT_TRUE(pool.load(QStringLiteral("/a/b/c/"), {}, &reported));
    EXPECT_EQ(pool.keys(), (QStringList { "/", "/a/", "/a/b/", "/a/b/c/" }));
    for (const char* key : { "/", "/a/", "/a/b/" })
        EXPECT_EQ(pool.state(QString::fromLatin1(key)), FolderKeyOrderedPool::NotLoaded) << key;
    EXPECT_FALSE(pool.hasError());

    // Below a deep-loaded folder the load still succeeds, but the keys it
    // adds do not take the folder's state unless asked to.
    pool.setSubtreeState(QStringLiteral("/a/"), FolderKeyOrderedPool::DeepLoaded);
    // The load reports success and an error at once. The message tells that the new key for /a/x/
    // lies below a deep-loaded folder and yet was made NotLoaded.
    EXPECT_TRUE(pool.load(QStringLiteral("/a/x/y/"), {}, &reported));
    EXPECT_EQ(pool.takeError(),
              QStringLiteral("addBranchFor: Folder /a/x/y/ has root /a/ which is DeepLoaded but useRootState is false"));
    EXPECT_EQ(pool.state(QStringLiteral("/a/x/")), FolderKeyOrderedPool::NotLoaded);
    // With the second argument true the new keys take over the DeepLoaded state of /a/. Keys are
    // made for the folders between /a/ and the given one, but not for the given folder itself.
    pool.addBranchFor(QStringLiteral("/a/v/w/z/"), true);
    EXPECT_FALSE(pool.hasError());
    EXPECT_EQ(pool.state(QStringLiteral("/a/v/w/")), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/a/v/")), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_FALSE(pool.hasKey(QStringLiteral("/a/v/w/z/")));
}

// Follows one record from the live list to the trash and back. The live list is searched by path,
// the trash by path and content hash together.
TEST(FolderKeyOrderedPool, RecordsMoveToTheTrashAndBack)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/t/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    MediaFile file(FilePathString(folder, QStringLiteral("a.jpg")));
    file.setHash(QUuid::createUuid());
    // The same path as the first file but without a hash: records of one folder are told apart by
    // name, so this one is skipped.
    MediaFile same(FilePathString(folder, QStringLiteral("a.jpg")));
    // A present name is skipped, the rest is still added.
    EXPECT_EQ(pool.add(folder, { file, same, MediaFile(FilePathString(folder, QStringLiteral("b.jpg"))) }).size(), 2);
    ASSERT_TRUE(trashed(pool, file.path()));
    EXPECT_TRUE(pool.isDeleted(file.path(), file.hash()));
    EXPECT_FALSE(pool.isDeleted(file.path(), QUuid::createUuid()));
    bool found = true;
    pool.file(file.path(), &found);
    EXPECT_FALSE(found);
    // The record has already left the live list, so a second deletion fails and leaves an error,
    // though the trash still holds the record.
    EXPECT_FALSE(trashed(pool, file.path()));
    EXPECT_TRUE(pool.hasError());
    pool.takeError();
    // Taking a record out of the trash does not make it live again; the insert on the next line
    // does that.
    EXPECT_EQ(pool.takeDeleted(file.path(), file.hash()).path(), file.path());
    EXPECT_TRUE(pool.insert(file));
    EXPECT_FALSE(pool.isDeleted(file.path(), file.hash()));
}

// Records and items added in runs, whatever their order and split, end in
// the folder's one order: numbers by value, letters blind to case with the
// capital first between names that differ by case alone, accented letters
// after the plain ones (by code point, case folded). A name already there,
// or twice in one run, goes in once, the first one kept.
TEST(FolderKeyOrderedPool, RunsOfAddsKeepTheNaturalCaseBlindOrder)
{
    const QStringList expected { "a1.jpg", "A2.jpg", "a10.jpg", "B1.jpg", "b1.jpg", "e1.jpg", "img9.jpg",
                                 "img10.jpg", "img100.jpg", "x.JPG", "x.jpg", "z1.jpg",
                                 QString::fromUtf8("\xc3\x89" "1.jpg"), QString::fromUtf8("\xc3\xa9" "1.jpg") };
    const QString folder = QStringLiteral("/p/");
    const auto recordsOf = [&](const QStringList& fileNames) {
        QList<MediaFile> records;
        for (const QString& name : fileNames)
            records << MediaFile(FilePathString(folder, name));
        return records;
    };
    QStringList reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    QStringList scrambled;
    // A step of 5 through 14 names visits each of them once, since 5 and 14 share no factor: 0, 5,
    // 10, 1, 6, 11, 2 and so on.
    for (int i = 0; i < expected.size(); ++i)
        scrambled << expected.at((i * 5) % expected.size());
    // In runs of seven, the first run brings the names at even places and the second the names
    // that belong between them, so the second run has to be merged all along the list.
    QStringList evenThenOdd;
    for (int start : { 0, 1 })
        for (int i = start; i < expected.size(); i += 2)
            evenThenOdd << expected.at(i);
    // A run size of 100 is more than there are names and puts everything in one run. With 14 names
    // and runs of three the last run has two.
    struct Case { const char* name; QStringList order; int runSize; };
    const Case cases[] = {
        { "one run, reversed", reversed, 100 },
        { "one at a time, scrambled", scrambled, 1 },
        { "runs of three in order", expected, 3 },
        { "runs of four, scrambled", scrambled, 4 },
        { "every other, then the rest between them", evenThenOdd, 7 },
    };
    for (const Case& c : cases) {
        FolderKeyOrderedPool pool;
        pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
        MediaList items;
        for (const QString& name : c.order)
            items << itemIn(folder, name);
        int inserted = 0;
        int added = 0;
        for (int at = 0; at < c.order.size(); at += c.runSize) {
            // Records go in before the items of the same run. Each record counts one change and
            // each item takes one off, which is why the count is back at zero after the loop.
            inserted += pool.add(folder, recordsOf(c.order.mid(at, c.runSize))).size();
            added += pool.add(folder, items.mid(at, c.runSize)).size();
        }
        QStringList recordNames;
        for (const MediaFile& record : pool.files(folder, false))
            recordNames << record.path().fileName();
        EXPECT_EQ(recordNames, expected) << c.name;
        EXPECT_EQ(names(pool.items(folder, false)), expected) << c.name;
        EXPECT_EQ(inserted, expected.size()) << c.name;
        EXPECT_EQ(added, expected.size()) << c.name;
        // Each item added takes off the change its record's add counted.
        EXPECT_EQ(pool.changeCount(folder), 0) << c.name;
        EXPECT_FALSE(pool.hasError()) << c.name;

        // Every name again, in one run and one at a time: nothing changes.
        EXPECT_TRUE(pool.add(folder, recordsOf(c.order)).isEmpty()) << c.name;
        for (const QString& name : c.order)
            EXPECT_TRUE(pool.add(folder, recordsOf({ name })).isEmpty()) << c.name;
        EXPECT_TRUE(pool.add(folder, items).isEmpty()) << c.name;
        // Discards the messages the refused repeats may have left, so they do not stand in the way
        // of the size checks.
        pool.takeError();
        EXPECT_EQ(pool.files(folder, false).size(), expected.size()) << c.name;
        EXPECT_EQ(pool.items(folder, false).size(), expected.size()) << c.name;
    }

    // Equal names: the record there stays, the first of a run goes in.
    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    // The file size serves as a tag: it tells which of several records with an equal name was
    // kept.
    const auto sized = [&](const char* name, qint64 size) {
        MediaFile record(FilePathString(folder, QString::fromLatin1(name)));
        record.setFileSize(size);
        return record;
    };
    pool.add(folder, { sized("b1.jpg", 1) });
    // One name is held and six records are offered. Size 2 is refused because b1.jpg is there,
    // size 5 because B1.jpg came earlier in the run, and a0.jpg because it belongs to another
    // folder. Sizes 3, 4 and 6 go in. In the folder's order that gives 6 (a), 3 (B1), 1 (b1), 4
    // (c), and with the first record there are four changes.
    const QList<MediaFile> taken = pool.add(
        folder, { sized("b1.jpg", 2), sized("B1.jpg", 3), sized("c.jpg", 4), sized("B1.jpg", 5), sized("a.jpg", 6),
                  MediaFile(FilePathString(QStringLiteral("/elsewhere/"), QStringLiteral("a0.jpg"))) });
    QList<qint64> sizes;
    for (const MediaFile& record : taken)
        sizes << record.fileSize();
    EXPECT_EQ(sizes, (QList<qint64> { 3, 4, 6 })) << "the files that went in, as they were given";
    sizes.clear();
    for (const MediaFile& record : pool.files(folder, false))
        sizes << record.fileSize();
    EXPECT_EQ(sizes, (QList<qint64> { 6, 3, 1, 4 }));
    EXPECT_EQ(pool.changeCount(folder), 4);
    // One item listed twice in a batch goes in once, just like a repeated record. The items follow
    // the folder's order although they were given as c, a, c.
    const MediaItemPtr twice = itemIn(folder, QStringLiteral("c.jpg"));
    EXPECT_EQ(pool.add(folder, { twice, itemIn(folder, QStringLiteral("a.jpg")), twice }).size(), 2);
    EXPECT_EQ(names(pool.items(folder, false)), (QStringList { "a.jpg", "c.jpg" }));
}

// Keys end with a slash, so the text /a/ is a prefix of /a/b/ but not of /ab/. This keeps a
// neighbour with a similar name out of a subtree.
TEST(FolderKeyOrderedPool, SubtreesAreTheKeyAndTheKeysBelowInKeyOrder)
{
    FolderKeyOrderedPool pool;
    for (const char* key : { "/a/", "/a/b/", "/a/b/c/", "/ab/", "/a/z/" })
        pool.insertEmptyKey(QString::fromLatin1(key), FolderKeyOrderedPool::NotLoaded);
    struct Case { const char* folder; bool recursive; QStringList keys; };
    const Case cases[] = {
        { "/a/", true, { "/a/", "/a/b/", "/a/b/c/", "/a/z/" } },
        { "/a/", false, { "/a/" } },
        { "/a/b/", true, { "/a/b/", "/a/b/c/" } },
        { "/ab/", true, { "/ab/" } },
        // No key of its own: nothing.
        { "/a/x/", true, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.subtreeKeys(QString::fromLatin1(c.folder), c.recursive), c.keys) << c.folder << c.recursive;
    // Only the direct children are listed: /a/b/c/ is below /a/b/ and left out.
    EXPECT_EQ(pool.subfolders(QStringLiteral("/a/")), (QStringList { "/a/b/", "/a/z/" }));
    pool.setSubtreeState(QStringLiteral("/a/"), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/a/b/c/")), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/ab/")), FolderKeyOrderedPool::NotLoaded);
}

// The catalog says how many files of a content exist, and the pool holds the records loaded so
// far. While fewer records are held than counted, an answer is marked incomplete.
TEST(MediaFilesPoolPrivate, CountsFollowTheCatalogAndNeverUnderflow)
{
    MediaFilesPoolPrivate files;
    const QUuid hash = QUuid::createUuid();
    MediaFile a(FilePathString(QStringLiteral("/x/"), QStringLiteral("a.jpg")));
    a.setHash(hash);
    files.add(a);
    EXPECT_FALSE(files.contains(hash)); // nothing works before the counts came
    // The counts come first; the record added above, before them, has left nothing behind. Two
    // files are expected and none is held, so the list is empty and incomplete.
    files.setHashes({ { hash, 2 } });
    bool incomplete = false;
    EXPECT_TRUE(files.mediaFiles(hash, &incomplete).isEmpty());
    EXPECT_TRUE(incomplete);
    // Loading brings in records the catalog has counted already, so the count stays at 2, as the
    // check after the move shows.
    files.load({ a, a }); // the same master loaded twice is held once
    EXPECT_EQ(files.mediaFiles(hash, &incomplete).size(), 1);
    EXPECT_TRUE(incomplete);
    // A move of a record the pool does not hold changes no count.
    MediaFile b(FilePathString(QStringLiteral("/y/"), QStringLiteral("b.jpg")));
    b.setHash(hash);
    files.move(FilePathString(QStringLiteral("/z/"), QStringLiteral("z.jpg")), b);
    EXPECT_EQ(files.count(hash), 2);
    // Only the first call finds a held record and takes the count from 2 to 1. The repeats find
    // nothing and must not count down, or the file that is not loaded yet would be forgotten.
    files.remove(a);
    files.remove(a);
    files.remove(a);
    EXPECT_EQ(files.count(hash), 1);
    EXPECT_TRUE(files.contains(hash));
    // A hash nobody knows answers empty and complete.
    EXPECT_TRUE(files.mediaFiles(QUuid::createUuid(), &incomplete).isEmpty());
    EXPECT_FALSE(incomplete);
}

TEST(FolderKeyOrderedPool, ASubtreeStateNeedsAKeyAtOrBelowItsRoot)
{
    FolderKeyOrderedPool pool;
    for (const char* key : { "/a/", "/a/b/", "/ab/" })
        pool.insertEmptyKey(QString::fromLatin1(key), FolderKeyOrderedPool::Loaded);
    // The root need not be a key; a name that only starts alike is no child.
    pool.setSubtreeState(QStringLiteral("/a/"), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_FALSE(pool.hasError());
    EXPECT_EQ(pool.state(QStringLiteral("/a/b/")), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/ab/")), FolderKeyOrderedPool::Loaded);
    // Only a root after every key is an error; a root with keys after it but
    // none below it changes nothing quietly.
    const struct
    {
        const char* root;
        bool fails;
    } roots[] = { { "/x/", true }, { "/b/", true }, { "/A/", false }, { "/0/", false }, { "/a/bc/", false } };
    // The keys sort as /, /a/, /a/b/, /ab/. The roots /x/ and /b/ come after the last of them and
    // give an error. /A/ and /0/ come before /a/, and /a/bc/ falls between /a/b/ and /ab/, so a
    // key follows each of them, but it is not below the root and nothing happens.
    for (const auto& c : roots) {
        pool.setSubtreeState(QString::fromLatin1(c.root), FolderKeyOrderedPool::NotLoaded);
        // Taking the error also clears it, so each root is judged on its own. Without an error the
        // text is empty.
        EXPECT_EQ(pool.takeError(),
                  c.fails ? QStringLiteral("FolderKeyOrderedPool::setSubtreeState: Failed to find root key %1.").arg(c.root)
                          : QString())
            << c.root;
        EXPECT_EQ(pool.state(QStringLiteral("/a/")), FolderKeyOrderedPool::DeepLoaded) << c.root;
        EXPECT_EQ(pool.state(QStringLiteral("/a/b/")), FolderKeyOrderedPool::DeepLoaded) << c.root;
        EXPECT_EQ(pool.state(QStringLiteral("/ab/")), FolderKeyOrderedPool::Loaded) << c.root;
    }
}

// Quiet mode switches off the counting and nothing else: the record inserted meanwhile is held
// like the others. Three files end up in the folder with a count of 2.
TEST(FolderKeyOrderedPool, AQuietPoolCountsNoRecordInserts)
{
    FolderKeyOrderedPool pool;
    EXPECT_FALSE(pool.isQuiet());
    const QString folder = QStringLiteral("/q/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    EXPECT_FALSE(pool.takeContents(folder).flag);
    ASSERT_TRUE(pool.insert(MediaFile(FilePathString(folder, QStringLiteral("1.jpg")))));
    EXPECT_EQ(pool.changeCount(folder), 1);
    pool.setQuiet(true);
    ASSERT_TRUE(pool.insert(MediaFile(FilePathString(folder, QStringLiteral("2.jpg")))));
    EXPECT_EQ(pool.changeCount(folder), 1);
    pool.setQuiet(false);
    ASSERT_TRUE(pool.insert(MediaFile(FilePathString(folder, QStringLiteral("3.jpg")))));
    EXPECT_EQ(pool.changeCount(folder), 2);
    EXPECT_EQ(pool.files(folder, false).size(), 3);
}

// A failed lookup does not give a null pointer: the item is a shared one of the type NullItem.
// Callers can therefore ask it isNull without testing the pointer first.
TEST(FolderKeyOrderedPool, FailedLookUpsAnswerTheSharedEmptyValues)
{
    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(QStringLiteral("/e/"), FolderKeyOrderedPool::Loaded);
    EXPECT_EQ(FolderKeyOrderedPool::invalidItem()->itemType(), int(MediaItem::NullItem));
    EXPECT_TRUE(FolderKeyOrderedPool::invalidItem()->isNull());
    // One invalid item for every failed look-up.
    EXPECT_EQ(pool.takeItem(itemIn(QStringLiteral("/e/"), QStringLiteral("1.jpg"))),
              FolderKeyOrderedPool::invalidItem());
    // Set to true beforehand, so the check proves that the failed lookup writes the flag.
    bool found = true;
    const MediaFile none = pool.file(FilePathString(QStringLiteral("/e/"), QStringLiteral("1.jpg")), &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(none.path().fileName().isEmpty());
    EXPECT_TRUE(FolderKeyOrderedPool::emptyFile().path().isEmpty());
    EXPECT_TRUE(FolderKeyOrderedPool::emptyFile().hash().isNull());
}

TEST(FolderKeyOrderedPool, TheCheckAgainstTheDiskNamesWhatEachSideLacks)
{
    // The list of extensions is shared by the whole process. It is kept here and put back at the
    // end, since later tests would otherwise see only jpg files as photos.
    const QSet<QString> before = FileExtensionFilter::supportedExtensions();
    FileExtensionFilter::setSupportedExtensions({ QStringLiteral("jpg") });
    QTemporaryDir disk;
    ASSERT_TRUE(QDir(disk.path()).mkdir(QStringLiteral("sub")));
    // Opening a file for writing creates it, and the file object closes it again at the end of
    // each turn, so empty files are enough for the check.
    for (const char* name : { "a.jpg", "b.jpg", "notes.txt", "sub/c.jpg" }) {
        QFile file(QDir(disk.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString root = toFolderPath(disk.path());
    const QString sub = toFolderPath(QDir(disk.path()).filePath(QStringLiteral("sub")));
    FolderKeyOrderedPool pool;
    // The pool has no key for the folder yet, and the report then begins with these two words in
    // place of a comparison.
    EXPECT_TRUE(pool.checkVsFS(root).first().startsWith(QStringLiteral("true false")));
    const MediaItemPtr a = itemIn(root, QStringLiteral("a.jpg"));
    const MediaItemPtr gone = itemIn(root, QStringLiteral("z.jpg"));
    const MediaItemPtr c = itemIn(sub, QStringLiteral("c.jpg"));
    for (const MediaItemPtr& item : { a, gone, c })
        item->setMasterId(item->id());
    // The list of reported items is optional; a null pointer is accepted.
    ASSERT_TRUE(pool.load(root, { a, gone }, nullptr));
    ASSERT_TRUE(pool.load(sub, { c }, nullptr));
    pool.setSubtreeState(root, FolderKeyOrderedPool::DeepLoaded);
    // Three records and three files on disk (the text file is no photo).
    EXPECT_EQ(pool.checkVsFS(root),
              (QStringList { QStringLiteral("missing on disk: %1z.jpg").arg(root),
                             QStringLiteral("not in the pool: %1b.jpg").arg(root) }));
    FileExtensionFilter::setSupportedExtensions(before);
}

TEST(MediaFilesPoolPrivate, ARestoredRowLeavesTheCountButNotTheHeldRecord)
{
    // The catalog holds a deleted row and a live one of the same content.
    MediaFilesPoolPrivate files;
    const QUuid hash = QUuid::createUuid();
    MediaFile a(FilePathString(QStringLiteral("/x/"), QStringLiteral("a.jpg")));
    a.setHash(hash);
    files.setHashes({ { hash, 2 } });
    files.load({ a });
    // Unlike remove, removeOne lowers only the count. Of the two rows counted one was never held,
    // so the count goes from 2 to 1 and the record stays.
    files.removeOne(a);
    EXPECT_EQ(files.count(hash), 1);
    // With one record held and one counted the answer is complete. The flag starts as true so that
    // the lookup has to clear it.
    bool incomplete = true;
    EXPECT_EQ(files.mediaFiles(hash, &incomplete).size(), 1);
    EXPECT_FALSE(incomplete);
    // The held record is never counted away.
    files.removeOne(a);
    // The count equals the number of held records now and goes no lower, so a further call changes
    // nothing.
    EXPECT_EQ(files.count(hash), 1);
    EXPECT_TRUE(files.contains(hash));
}

// A reader of a hash's journal learns the paths that came since it last
// asked, and starts again from every path held when the journal was made
// anew.
TEST(MediaFilesPoolPrivate, ArrivalsGiveThePathsThatCameSinceTheLastQuestion)
{
    MediaFilesPoolPrivate files;
    const QUuid hash = QUuid::createUuid();
    // Every file made here carries the same hash, so all the changes below end up in one journal.
    auto file = [&](const char* folder, const char* name) {
        MediaFile f(FilePathString(QString::fromLatin1(folder), QString::fromLatin1(name)));
        f.setHash(hash);
        return f;
    };
    // The order of the paths is no part of what is tested, so they are sorted before comparing.
    auto sorted = [](const QVector<FilePathString>& paths) {
        QStringList texts;
        for (const FilePathString& path : paths)
            texts << path.toString();
        texts.sort();
        return texts;
    };
    // The hash is known with a count of zero, and the journal begins only with the first record
    // held. An epoch of 0 stands for no journal.
    files.setHashes({ { hash, 0 } });
    EXPECT_EQ(files.arrivals(hash, 0, 0).epoch, 0u); // nothing held: no journal
    files.load({ file("/x/", "a.jpg"), file("/x/", "b.jpg"), file("/y/", "a.jpg") });

    // The first question: every path held.
    HashArrivals first = files.arrivals(hash, 0, 0);
    ASSERT_NE(first.epoch, 0u);
    // The end is the position after the last entry. A reader keeps it along with the epoch and
    // passes both with its next question.
    EXPECT_EQ(first.end, 3);
    EXPECT_EQ(sorted(first.paths), (QStringList { "/x/a.jpg", "/x/b.jpg", "/y/a.jpg" }));

    // Since then: only what came, each path once however often its record
    // changed; one that left and came back is there again.
    files.add(file("/z/", "c.jpg"));
    MediaFile changed = file("/x/", "a.jpg");
    changed.setFileSize(12);
    // A replacement under the same path is no arrival and adds no entry. The three additions,
    // /z/c.jpg, /x/b.jpg on its return and /w/a.jpg after the move, take the end from 3 to 6.
    files.replace(file("/x/", "a.jpg"), changed);
    files.remove(file("/x/", "b.jpg"));
    files.add(file("/x/", "b.jpg"));
    files.move(FilePathString(QStringLiteral("/y/"), QStringLiteral("a.jpg")), file("/w/", "a.jpg"));
    const HashArrivals since = files.arrivals(hash, first.epoch, first.end);
    EXPECT_EQ(since.epoch, first.epoch);
    EXPECT_EQ(since.end, 6);
    EXPECT_EQ(sorted(since.paths), (QStringList { "/w/a.jpg", "/x/b.jpg", "/z/c.jpg" }));
    EXPECT_TRUE(files.arrivals(hash, since.epoch, since.end).paths.isEmpty());
    // Another epoch, or a position the journal never had: all of it.
    EXPECT_EQ(files.arrivals(hash, first.epoch + 99, 2).paths.size(), 6);
    EXPECT_EQ(files.arrivals(hash, first.epoch, 7).paths.size(), 6);

    // Paths that left pile up only so far: then the journal is made anew,
    // of the paths held.
    HashArrivals last = since;
    // Each turn adds an entry for a path that is in the journal already. The loop stops once the
    // epoch changes; the limit of 20 keeps the test from running on if it never does.
    for (int i = 0; i < 20 && last.epoch == since.epoch; ++i) {
        files.remove(file("/z/", "c.jpg"));
        files.add(file("/z/", "c.jpg"));
        last = files.arrivals(hash, since.epoch, since.end);
    }
    EXPECT_NE(last.epoch, since.epoch);
    EXPECT_EQ(sorted(last.paths), (QStringList { "/w/a.jpg", "/x/a.jpg", "/x/b.jpg", "/z/c.jpg" }));
    // The new journal starts with one entry per held path and nothing left over, so its end is the
    // number of paths, 4.
    EXPECT_EQ(last.end, 4);

    // The last file gone, the journal goes; a new one has an epoch of its own.
    for (const char* path : { "/w/a.jpg", "/x/a.jpg", "/x/b.jpg", "/z/c.jpg" }) {
        // Removing works by path and hash, so a record made up from these two is enough.
        MediaFile held { FilePathString(QString::fromLatin1(path)) };
        held.setHash(hash);
        files.remove(held);
    }
    EXPECT_EQ(files.arrivals(hash, last.epoch, last.end).epoch, 0u);
}

// The part of the key below the old root is kept and put after the new one: /a/b/c/ moved from
// /a/b/ to /x/ keeps c/ and becomes /x/c/. A key outside the old root, a different case and an
// empty text on either side give a null string, which a caller can tell from a real key.
TEST(FolderKeyOrderedPool, KeysAreRebasedOnlyFromTheirOwnTree)
{
    struct Case { const char* key; const char* from; const char* to; const char* rebased; };
    for (const Case& c : { Case { "/a/b/c/", "/a/b/", "/x/", "/x/c/" }, Case { "/a/b/", "/a/b/", "/x/y/", "/x/y/" },
                           Case { "/a/bc/", "/a/b/", "/x/", nullptr }, Case { "/A/b/", "/a/", "/x/", nullptr },
                           Case { "/a/", "", "/x/", nullptr }, Case { "", "/a/", "/x/", nullptr } }) {
        const QString rebased = FolderKeyOrderedPool::rebaseKey(c.key, c.from, c.to);
        // A null pointer in the table marks the cases where no key may come out.
        if (c.rebased)
            EXPECT_EQ(rebased, QString(c.rebased)) << c.key;
        else
            EXPECT_TRUE(rebased.isNull()) << c.key;
    }
}

} // namespace

// The empty folder text is a key of its own, not a prefix of every key.
TEST(FolderKeyOrderedPool, TheEmptyFolderReachesOnlyTheEmptyKey)
{
    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(QString(), FolderKeyOrderedPool::Loaded);
    pool.insertEmptyKey(QStringLiteral("/a/"), FolderKeyOrderedPool::Loaded);
    const MediaItemPtr rootless = itemIn(QString(), QStringLiteral("r.jpg"));
    const MediaItemPtr inA = itemIn(QStringLiteral("/a/"), QStringLiteral("a.jpg"));
    ASSERT_TRUE(pool.addItem(rootless));
    ASSERT_TRUE(pool.addItem(inA));
    pool.add(QString(), { rootless->mediaFile() });
    pool.add(QStringLiteral("/a/"), { inA->mediaFile() });

    // Every text begins with the empty text, so a plain prefix test would bring in /a/ as well.
    // The same holds for the state set below.
    EXPECT_EQ(pool.items(QString(), true), MediaList({ rootless }));
    EXPECT_EQ(pool.files(QString(), true).size(), 1);
    pool.setSubtreeState(QString(), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QString()), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/a/")), FolderKeyOrderedPool::Loaded);

    // An empty excluded folder spares only the empty key.
    const QList<MediaFile> trashed = trashedTree(pool, QStringLiteral("/a/"), { QString() });
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_EQ(trashed.first().path().fileName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(pool.files(QString(), false).size(), 1);
}

// The result alone is ambiguous: a tree can be empty because nothing is there or because nothing
// has been read. The flag tells the two apart.
TEST(FolderKeyOrderedPool, EmptinessOfATreeSaysWhetherItCouldBeKnown)
{
    FolderKeyOrderedPool pool;
    bool notLoaded = false;
    // An empty pool: empty, and notLoaded left as it was.
    EXPECT_TRUE(pool.isEmpty(QStringLiteral("/a/"), true, &notLoaded));
    EXPECT_FALSE(notLoaded);

    pool.insertEmptyKey(QStringLiteral("/d/"), FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/d/sub/"), FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/l/"), FolderKeyOrderedPool::Loaded);
    pool.add(QStringLiteral("/d/sub/"), { MediaFile(FilePathString(QStringLiteral("/d/sub/"), QStringLiteral("x.jpg"))) });
    struct Case { const char* folder; bool recursive; bool empty; bool notLoaded; };
    const Case cases[] = {
        { "/d/", true, false, false },     // a file below
        { "/d/", false, true, false },     // none of its own
        { "/l/", false, true, false },     // loaded shallow
        { "/l/", true, true, true },       // its subtree is not known
        { "/d/new/", true, true, false },  // no key below a deep-loaded one
        { "/x/", true, true, true },       // no key, no deep ancestor
        { "/dsub/", true, true, true },    // a text prefix is no ancestor
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so a call that fails to write it is
        // caught in both directions.
        notLoaded = !c.notLoaded;
        EXPECT_EQ(pool.isEmpty(QString::fromLatin1(c.folder), c.recursive, &notLoaded), c.empty) << c.folder;
        EXPECT_EQ(notLoaded, c.notLoaded) << c.folder << c.recursive;
    }
}

// takeSubtree carries off the live records and the trash of every key below a folder. The keys
// stay, with their state and their items, so that set can fill them later, for instance when a
// folder is moved.
TEST(FolderKeyOrderedPool, ATakenSubtreeLeavesItsKeysReadyToBeSet)
{
    FolderKeyOrderedPool pool;
    const QString a = QStringLiteral("/a/");
    const QString ab = QStringLiteral("/a/b/");
    pool.insertEmptyKey(a, FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(ab, FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/ab/"), FolderKeyOrderedPool::DeepLoaded);
    MediaFile gone(FilePathString(ab, QStringLiteral("gone.jpg")));
    gone.setHash(QUuid::createUuid());
    pool.add(a, { MediaFile(FilePathString(a, QStringLiteral("1.jpg"))) });
    pool.add(ab, { gone });
    // The only file of /a/b/ goes to the trash, so that key has no live record and one deleted one
    // when it is taken.
    ASSERT_TRUE(trashed(pool, gone.path()));
    pool.add(QStringLiteral("/ab/"), { MediaFile(FilePathString(QStringLiteral("/ab/"), QStringLiteral("2.jpg"))) });
    const MediaItemPtr kept = itemIn(a, QStringLiteral("1.jpg"));
    ASSERT_TRUE(pool.addItem(kept));

    EXPECT_TRUE(pool.takeSubtree(QStringLiteral("/none/"), true).isEmpty());
    // One entry per key, the folder itself first. /ab/ is a neighbour and not part of the tree.
    const QList<FolderKeyOrderedPool::Records> taken = pool.takeSubtree(a, true);
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken.at(0).folder, a);
    EXPECT_EQ(taken.at(0).files.size(), 1);
    EXPECT_EQ(taken.at(1).folder, ab);
    EXPECT_TRUE(taken.at(1).files.isEmpty());
    EXPECT_EQ(taken.at(1).trash.size(), 1);
    // The keys stay with their state and items; the neighbour keeps its file.
    EXPECT_EQ(pool.state(ab), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.items(a, false), MediaList({ kept }));
    EXPECT_EQ(pool.files(QStringLiteral("/ab/"), false).size(), 1);
    EXPECT_FALSE(pool.isDeleted(gone.path(), gone.hash()));

    // set fills an emptied key, refuses a key holding records or none.
    const int before = pool.changeCount(ab);
    // One live record and one from the trash are put in, and each counts as a change, hence the 2.
    EXPECT_TRUE(pool.set(ab, taken.at(0).files, taken.at(1).trash));
    EXPECT_EQ(pool.changeCount(ab), before + 2);
    EXPECT_TRUE(pool.isDeleted(gone.path(), gone.hash()));
    EXPECT_FALSE(pool.set(ab, taken.at(0).files, {}));
    EXPECT_EQ(pool.takeError(), QStringLiteral("FolderKeyOrderedPool::set:Folder /a/b/ is not empty and cannot be set."));
    // Setting nothing succeeds even though the key holds records now; only a call that brings
    // records is refused.
    EXPECT_TRUE(pool.set(ab, {}, {}));
    EXPECT_FALSE(pool.set(QStringLiteral("/z/"), taken.at(0).files, {}));
    EXPECT_EQ(pool.takeError(), QStringLiteral("FolderKeyOrderedPool::set:Folder /z/ not found."));
}

// A deleted file's items still carry its catalog data: asked for by path and
// content, the live items come first, else the deleted ones of that content.
TEST(FolderKeyOrderedPool, AFilesItemsAreItsLiveOnesElseItsDeletedOnes)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/d/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const QUuid hash = QUuid::createUuid();
    const MediaItemPtr gone = itemIn(folder, QStringLiteral("a.jpg"));
    // The item gets its file back with a hash, since deleted items are filed by content and could
    // not be found without one.
    MediaFile record = gone->mediaFile();
    record.setHash(hash);
    gone->setMediaFile(record);
    const MediaItemPtr live = itemIn(folder, QStringLiteral("b.jpg"));
    ASSERT_TRUE(pool.addItem(gone));
    ASSERT_TRUE(pool.addItem(live));
    MediaList trashed;
    // With a list as the second argument trash works on the items. It returns the deleted items it
    // displaced, none here, and hands the ones it moved to the list.
    EXPECT_TRUE(pool.trash(record.path(), &trashed).isEmpty());
    EXPECT_EQ(trashed, MediaList { gone });

    EXPECT_TRUE(pool.hasDeletedItems(record.path(), hash));
    EXPECT_FALSE(pool.hasDeletedItems(record.path(), QUuid::createUuid()));
    EXPECT_FALSE(pool.hasDeletedItems(FilePathString(QStringLiteral("/none/"), QStringLiteral("a.jpg")), hash));
    EXPECT_EQ(fileItemsOrDeletedOf(pool, record.path(), hash), MediaList({ gone }));
    EXPECT_TRUE(fileItemsOrDeletedOf(pool, record.path(), QUuid::createUuid()).isEmpty());
    // The live item is found by its path alone. Its file has no hash, and the one passed belongs
    // to the other file, yet it is the answer.
    EXPECT_EQ(fileItemsOrDeletedOf(pool, live->filePath(), hash), MediaList({ live }));
}

// The folders with files at and below a folder, as the catalog lists them:
// the folder itself included, keys without files left out, and an answer
// from memory whenever the folder has a key.
TEST(FolderKeyOrderedPool, SubfoldersWithFilesAreTheSubtreeKeysHoldingRecords)
{
    FolderKeyOrderedPool empty;
    QStringList folders { QStringLiteral("stale") };
    // True means that a load is needed. The list is cleared all the same, so a caller never sees
    // folders from an earlier question.
    EXPECT_TRUE(empty.subfoldersWithFiles(QStringLiteral("/a/"), &folders));
    EXPECT_TRUE(folders.isEmpty());

    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(QStringLiteral("/a/"), FolderKeyOrderedPool::NotLoaded);
    pool.insertEmptyKey(QStringLiteral("/a/z/"), FolderKeyOrderedPool::Loaded);
    pool.insertEmptyKey(QStringLiteral("/d/"), FolderKeyOrderedPool::DeepLoaded);
    for (const char* folder : { "/a/b/", "/a/b/c/", "/ab/" }) {
        const QString key = QString::fromLatin1(folder);
        pool.insertEmptyKey(key, FolderKeyOrderedPool::Loaded);
        // Only these three keys get a file. /a/, /a/z/ and /d/ stay empty and must not show up in
        // an answer.
        ASSERT_EQ(pool.add(key, { MediaFile(FilePathString(key, QStringLiteral("1.jpg"))) }).size(), 1);
    }
    struct Case { const char* folder; QStringList folders; bool needsLoad; };
    const Case cases[] = {
        { "/a/", { "/a/b/", "/a/b/c/" }, false },  // a key never loaded still answers
        { "/a/b/", { "/a/b/", "/a/b/c/" }, false }, // the folder itself counts
        { "/a/z/", {}, false },                     // a key without files
        { "/x/", {}, true },                        // no key, no ancestor
        { "/d/e/", {}, false },                     // below a deep-loaded ancestor
        { "/a/q/", {}, true },                      // below a key never loaded
    };
    for (const Case& c : cases) {
        // Refilled for every case, so that a case expecting no folders fails if the call leaves
        // the list alone.
        folders = QStringList { QStringLiteral("stale") };
        EXPECT_EQ(pool.subfoldersWithFiles(QString::fromLatin1(c.folder), &folders), c.needsLoad) << c.folder;
        EXPECT_EQ(folders, c.folders) << c.folder;
    }
}

// A file deleted, put back and deleted again with its folder leaves one
// record of that name and content in the trash, not two.
TEST(FolderKeyOrderedPool, TrashingAFolderReplacesARecordOfTheSameNameAndContent)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/t/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    MediaFile file(FilePathString(folder, QStringLiteral("a.jpg")));
    file.setHash(QUuid::createUuid());
    ASSERT_TRUE(pool.insert(file));
    ASSERT_TRUE(trashed(pool, file.path()));
    // The record is put back without taking it out of the trash first, so the same name and
    // content is now both live and deleted.
    ASSERT_TRUE(pool.insert(file));
    // The one record counted is the live one that moved. It takes the place of the record already
    // in the trash, so a single take empties the trash.
    EXPECT_EQ(trashedTree(pool, folder, {}).size(), 1);
    EXPECT_EQ(pool.takeDeleted(file.path(), file.hash()).path(), file.path());
    EXPECT_FALSE(pool.isDeleted(file.path(), file.hash()));
    // A key with neither live records nor trash gives no entry, so an empty result proves that
    // nothing was left behind.
    const QList<FolderKeyOrderedPool::Records> left = pool.takeSubtree(folder, false);
    EXPECT_TRUE(left.isEmpty());
}

// The trash keeps each name and content once and hands back the record a
// second deletion displaced; a record without a content hash is not kept.
TEST(FolderKeyOrderedPool, TrashKeepsOnlyRecordsWithAContentHash)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/t/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    MediaFile hashed(FilePathString(folder, QStringLiteral("a.jpg")));
    hashed.setHash(QUuid::createUuid());
    const MediaFile hashless(FilePathString(folder, QStringLiteral("b.jpg")));
    ASSERT_TRUE(pool.insert(hashed));
    ASSERT_TRUE(pool.insert(hashless));
    const int before = pool.changeCount(folder);

    MediaFile removed;
    // The return value is the displaced record, empty here, while the removed one comes through
    // the pointer. Without a hash the record cannot be filed; it is gone from the live list and
    // not in the trash, and this is not an error.
    EXPECT_TRUE(pool.trash(hashless.path(), &removed).path().fileName().isEmpty());
    EXPECT_EQ(removed.path().fileName(), QStringLiteral("b.jpg"));
    EXPECT_FALSE(pool.hasError());
    bool found = true;
    pool.file(hashless.path(), &found);
    EXPECT_FALSE(found);
    EXPECT_FALSE(pool.isDeleted(hashless.path(), QUuid()));
    // The removal and the filing count as two record changes.
    EXPECT_EQ(pool.changeCount(folder), before + 2);

    // The first deletion displaces nothing; a second of the same name and
    // content returns the record it displaced.
    EXPECT_TRUE(pool.trash(hashed.path(), &removed).path().fileName().isEmpty());
    EXPECT_EQ(removed.hash(), hashed.hash());
    // Same name and content with another size: the size tells the newer record from the one
    // waiting in the trash.
    MediaFile again = hashed;
    again.setFileSize(7);
    ASSERT_TRUE(pool.insert(again));
    const MediaFile displaced = pool.trash(again.path(), &removed);
    EXPECT_EQ(displaced.path().fileName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(displaced.hash(), hashed.hash());
    EXPECT_EQ(removed.fileSize(), 7);
    // The trash now holds the newer record, and after this single take nothing is left of that
    // name and content.
    EXPECT_EQ(pool.takeDeleted(hashed.path(), hashed.hash()).fileSize(), 7);
    EXPECT_FALSE(pool.isDeleted(hashed.path(), hashed.hash()));

    // A folder trashed whole keeps only its hashed records too.
    ASSERT_TRUE(pool.insert(hashless));
    ASSERT_TRUE(pool.insert(hashed));
    // Both records left the live list and both are reported. The next lines show that only the
    // hashed one was filed.
    EXPECT_EQ(trashedTree(pool, folder, {}).size(), 2);
    const QList<FolderKeyOrderedPool::Records> left = pool.takeSubtree(folder, false);
    ASSERT_EQ(left.size(), 1);
    // The trash is a table by name and content; trashRecords turns it into a plain list.
    const QList<MediaFile> kept = FolderKeyOrderedPool::trashRecords(left.at(0).trash);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).path().fileName(), QStringLiteral("a.jpg"));
}

// The items of one file go in as one group at the place of their name, in
// the list's order, and count as one change; a file that has items already
// is refused.
TEST(FolderKeyOrderedPool, AFilesItemsGoInAsOneGroup)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/g/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    ASSERT_TRUE(pool.addItem(itemIn(folder, QStringLiteral("a.jpg"))));
    ASSERT_TRUE(pool.addItem(itemIn(folder, QStringLiteral("c.jpg"))));
    // The name b.jpg sorts between the two files there, so the group has to go in the middle.
    // Master and copy share the path and differ in their virtual file id.
    const MediaItemPtr master = itemIn(folder, QStringLiteral("b.jpg"));
    const MediaItemPtr copy = master->createVirtualCopy();
    const int before = pool.changeCount(folder);

    // Given copy first: it still follows its master.
    ASSERT_TRUE(pool.insert(MediaList { copy, master }));
    EXPECT_FALSE(pool.hasError());
    EXPECT_EQ(names(pool.items(folder, false)), (QStringList { "a.jpg", "b.jpg", "b.jpg", "c.jpg" }));
    EXPECT_EQ(pool.items(folder, false).at(1), master);
    EXPECT_EQ(fileItemsOf(pool, master->filePath()), (MediaList { master, copy }));
    // The group is the item side of one record change, so it takes off one and not one per item.
    EXPECT_EQ(pool.changeCount(folder), before - 1);

    // An empty message stands for a refusal without an error, which is what an empty group gives.
    struct Case { const char* name; MediaList group; QString message; };
    const Case cases[] = {
        { "a file with items already", { itemIn(folder, QStringLiteral("b.jpg")) },
          "FolderKeyOrderedPool::__insert: Error - item already exists: b.jpg." },
        { "a folder without a key", { itemIn(QStringLiteral("/none/"), QStringLiteral("b.jpg")) },
          "FolderKeyOrderedPool::insert: Key /none/ was not loaded." },
        { "items of two files", { itemIn(folder, QStringLiteral("d.jpg")), itemIn(folder, QStringLiteral("e.jpg")) },
          "FolderKeyOrderedPool::__insert: Error - the items are not of one file: d.jpg." },
        { "nothing", {}, QString() },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(pool.insert(c.group)) << c.name;
        EXPECT_EQ(pool.hasError(), !c.message.isEmpty()) << c.name;
        EXPECT_EQ(pool.takeError(), c.message) << c.name;
    }
    // No refused group has left anything behind: the four items and the count are as before.
    EXPECT_EQ(pool.items(folder, false).size(), 4);
    EXPECT_EQ(pool.changeCount(folder), before - 1);
}

// Each refused record or item change says why, in the pool's own words.
TEST(FolderKeyOrderedPool, RefusedChangesLeaveTheirMessage)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/m/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const MediaFile held(FilePathString(folder, QStringLiteral("a.jpg")));
    ASSERT_TRUE(pool.insert(held));
    const MediaFile absent(FilePathString(folder, QStringLiteral("b.jpg")));
    const MediaFile elsewhere(FilePathString(QStringLiteral("/none/"), QStringLiteral("a.jpg")));
    const MediaItemPtr item = itemIn(folder, QStringLiteral("a.jpg"));
    ASSERT_TRUE(pool.addItem(item));
    // A change answers true when it went through. The functions refer to the objects above and run
    // only in the loop; since each is refused, the pool is the same for every one of them.
    struct Case { std::function<bool()> change; QString message; };
    const Case cases[] = {
        { [&] { return pool.add(QStringLiteral("/none/"), { elsewhere }).size() > 0; },
          "FolderKeyOrderedPool::add: Key /none/ was not loaded." },
        { [&] { return pool.insert(held); }, "FolderKeyOrderedPool::__insert: Error - item already exists: /m/a.jpg." },
        { [&] { return pool.insert(elsewhere); }, "FolderKeyOrderedPool::insert: Key /none/ was not loaded." },
        { [&] { return trashed(pool, absent.path()); }, "FolderKeyOrderedPool::trash: Failed to remove /m/b.jpg." },
        { [&] { return trashed(pool, elsewhere.path()); }, "FolderKeyOrderedPool::trash: Key /none/a.jpg not found." },
        { [&] { return pool.replace(absent); }, "FolderKeyOrderedPool::trash: Failed to remove /m/b.jpg." },
        { [&] { return pool.replace(elsewhere); }, "FolderKeyOrderedPool::replace: Key /none/ was not loaded." },
        { [&] { return pool.addItem(item); },
          "FolderKeyOrderedPool::__add: Error - item already exists: /m/a.jpg id: /m/a.jpg." },
        { [&] { return pool.add(folder, { itemIn(folder, QStringLiteral("a.jpg")) }).size() > 0; },
          "FolderKeyOrderedPool::__add: Error - item already exists: /m/a.jpg id: /m/a.jpg." },
        { [&] { return pool.addItem(itemIn(QStringLiteral("/none/"), QStringLiteral("a.jpg"))); },
          "FolderKeyOrderedPool::add: Key /none/ was not loaded." },
        { [&] { return pool.add(QStringLiteral("/none/"), { itemIn(QStringLiteral("/none/"), QStringLiteral("a.jpg")) }).size() > 0; },
          "FolderKeyOrderedPool::add: Key /none/ was not loaded." },
        // A file's items: a file with no live items, and a folder without a
        // key.
        { [&] { MediaList removed; pool.trash(absent.path(), &removed); return !removed.isEmpty(); },
          "FolderKeyOrderedPool::trash: Failed to remove /m/b.jpg." },
        { [&] { MediaList removed; pool.trash(elsewhere.path(), &removed); return !removed.isEmpty(); },
          "FolderKeyOrderedPool::trash: Key /none/a.jpg not found." },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.change()) << c.message.toStdString();
        // Asking for an error does not clear it, taking it does. Each case therefore starts
        // without a message from the one before.
        EXPECT_TRUE(pool.hasError());
        EXPECT_EQ(pool.takeError(), c.message);
    }
    // Putting back an item that is there already is no error.
    EXPECT_FALSE(pool.addItem(item, true));
    EXPECT_FALSE(pool.hasError());
    // A record without a file name is refused before any lookup.
    EXPECT_FALSE(pool.insert(MediaFile(FilePathString(folder, QString()))));
    EXPECT_FALSE(pool.replace(MediaFile(FilePathString(folder, QString()))));
    EXPECT_FALSE(pool.hasError());
}

// Items of one virtual file, whatever their ids, are one item: a batch
// takes none that is held already or comes twice, on either side of it.
TEST(FolderKeyOrderedPool, ABatchTakesOneItemPerVirtualFile)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/m/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    for (const char* name : { "a.jpg", "c.jpg" })
        ASSERT_TRUE(pool.addItem(itemIn(folder, QString::fromLatin1(name))));
    const MediaItemPtr b = itemIn(folder, QStringLiteral("b.jpg"));
    // a.jpg and c.jpg are held already and the second b.jpg repeats the first, each under a new
    // id. One item of the four goes in, between its neighbours.
    const MediaList batch { itemIn(folder, QStringLiteral("a.jpg")), b, itemIn(folder, QStringLiteral("b.jpg")),
                            itemIn(folder, QStringLiteral("c.jpg")) };
    const MediaList added = pool.add(folder, batch);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->filePath().fileName(), QStringLiteral("b.jpg"));
    QStringList names;
    for (const MediaItemPtr& item : pool.items(folder, false))
        names << item->filePath().fileName();
    EXPECT_EQ(names, (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    // The items that were left out are reported as an error although the batch succeeded in part.
    EXPECT_TRUE(pool.hasError());
    pool.takeError();
}

// A key made empty brings keys for its ancestors, deep-loaded only below a
// deep-loaded root, and keeps what a key already held.
TEST(FolderKeyOrderedPool, AnEmptyKeyGivesItsAncestorsKeys)
{
    FolderKeyOrderedPool pool;
    pool.insertEmptyKey(QStringLiteral("/a/b/"), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.keys(), (QStringList { "/", "/a/", "/a/b/" }));
    EXPECT_EQ(pool.state(QStringLiteral("/a/")), FolderKeyOrderedPool::NotLoaded);
    // The missing key /a/b/c/ takes DeepLoaded from the root above it, while the folder asked for
    // gets the state that was given. Unlike a load below a deep-loaded folder, this leaves no
    // error.
    pool.insertEmptyKey(QStringLiteral("/a/b/c/d/"), FolderKeyOrderedPool::Loaded);
    EXPECT_EQ(pool.state(QStringLiteral("/a/b/c/")), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_EQ(pool.state(QStringLiteral("/a/b/c/d/")), FolderKeyOrderedPool::Loaded);
    EXPECT_FALSE(pool.hasError());

    ASSERT_TRUE(pool.insert(MediaFile(FilePathString(QStringLiteral("/a/"), QStringLiteral("kept.jpg")))));
    // Calling it on a key that holds a record changes the state from NotLoaded to Loaded and keeps
    // the record.
    pool.insertEmptyKey(QStringLiteral("/a/"), FolderKeyOrderedPool::Loaded);
    EXPECT_EQ(pool.files(QStringLiteral("/a/"), false).size(), 1);
    EXPECT_EQ(pool.state(QStringLiteral("/a/")), FolderKeyOrderedPool::Loaded);
}

namespace {

// The random hash gives each item a content of its own, so two calls with the same name make two
// different files for the trash.
MediaItemPtr hashedItemIn(const QString& folder, const QString& name)
{
    const MediaItemPtr item = itemIn(folder, name);
    MediaFile file = item->mediaFile();
    file.setHash(QUuid::createUuid());
    item->setMediaFile(file);
    return item;
}

// The items carry their file's new place, as the updater gives it them.
void moveItems(const MediaList& items, const FilePathString& to)
{
    // The file is a value: it is copied out, given the new path and set again on the item. Items
    // of one file all get the same path.
    for (const MediaItemPtr& item : items) {
        MediaFile file = item->mediaFile();
        file.setPath(to);
        item->setMediaFile(file);
    }
}

// A snapshot of every key's count, for comparing the pool before and after a change.
QMap<QString, int> changeCounts(const FolderKeyOrderedPool& pool)
{
    QMap<QString, int> counts;
    for (const QString& key : pool.keys())
        counts.insert(key, pool.changeCount(key));
    return counts;
}

} // namespace

// Whatever a change does to a file's record, the same change to its items
// takes off as much as the record side counted: after both halves every
// key's count is where it was (a key the change made starts at zero).
TEST(FolderKeyOrderedPool, EveryRecordChangeIsBalancedByItsItems)
{
    // Four folders: /t/ and /t/s/ hold the files, /u/ is an empty target inside the pool, and /v/
    // gets its keys only when the tree is moved.
    const QString t = QStringLiteral("/t/");
    const QString s = QStringLiteral("/t/s/");
    const QString u = QStringLiteral("/u/");
    const QString v = QStringLiteral("/v/");
    const auto at = [](const QString& folder, const char* name) {
        return FilePathString(folder, QString::fromLatin1(name));
    };
    struct Fixture
    {
        FolderKeyOrderedPool pool;
        MediaItemPtr deleted;
    };
    // The fixture is filled through a reference because the ASSERT macros need a function that
    // returns nothing. /t/ gets a.jpg with a copy, b.jpg without a hash and the deleted d.jpg;
    // /t/s/ gets c.jpg.
    const auto fixture = [&](Fixture& f) {
        const MediaItemPtr a = hashedItemIn(t, QStringLiteral("a.jpg"));
        f.deleted = hashedItemIn(t, QStringLiteral("d.jpg"));
        f.deleted->setDeleted(true);
        MediaList reported;
        ASSERT_TRUE(f.pool.load(t, { a, a->virtualCopy(VirtualFileId()), itemIn(t, QStringLiteral("b.jpg")), f.deleted },
                                &reported));
        ASSERT_TRUE(f.pool.load(s, { hashedItemIn(s, QStringLiteral("c.jpg")) }, &reported));
        f.pool.setSubtreeState(t, FolderKeyOrderedPool::DeepLoaded);
        f.pool.insertEmptyKey(u, FolderKeyOrderedPool::DeepLoaded);
        ASSERT_FALSE(f.pool.hasError());
    };
    const auto trashFile = [&](const FilePathString& path) {
        // The path is captured by value, as the returned function outlives the argument it was
        // made from.
        return [path](Fixture& f) {
            // First the record goes to the trash, then the items of the same path. Each half alone
            // would leave the count off balance.
            MediaFile removed;
            f.pool.trash(path, &removed);
            ASSERT_FALSE(removed.path().fileName().isEmpty());
            MediaList trashed;
            f.pool.trash(path, &trashed);
            ASSERT_FALSE(trashed.isEmpty());
        };
    };
    const auto trashFolder = [&](const QStringList& excluded) {
        return [t, excluded](Fixture& f) {
            ASSERT_FALSE(trashedTree(f.pool, t, excluded).isEmpty());
            FolderKeyOrderedPool::FolderItems trashed;
            // The item side is given the same folder and the same exclusions as the record side
            // above; otherwise the counts of a spared folder would drift.
            f.pool.trashFolderItems(t, true, excluded, &trashed);
            ASSERT_FALSE(trashed.isEmpty());
        };
    };
    const auto moveFile = [&](const FilePathString& from, const FilePathString& to) {
        return [from, to](Fixture& f) {
            // The record is taken out, given its new path and put back, and the items follow the
            // same way as one group. For a move to another folder the source and the target key
            // each have to balance by themselves.
            MediaFile record = f.pool.takeFile(from);
            ASSERT_FALSE(record.path().fileName().isEmpty());
            record.setPath(to);
            ASSERT_TRUE(f.pool.insert(record));
            const MediaList items = f.pool.takeFileItems(from);
            moveItems(items, to);
            ASSERT_TRUE(f.pool.insert(items));
        };
    };
    const auto restore = [&](Fixture& f) {
        // Only the way out of the trash is tested here: the record and then its item are taken,
        // and neither is put back among the live ones.
        const MediaFile file = f.deleted->mediaFile();
        ASSERT_EQ(f.pool.takeDeleted(file.path(), file.hash()).path(), file.path());
        ASSERT_EQ(f.pool.takeDeletedItems(file.path(), file.hash()), MediaList { f.deleted });
    };
    // The records of the whole tree move first, then each folder's items,
    // the deepest first.
    const auto moveFolder = [&](Fixture& f) {
        // The taken records still carry their old folder, so each is given the new key before it
        // goes in. The live list and the trash are treated alike.
        for (const FolderKeyOrderedPool::Records& records : f.pool.takeSubtree(t, true)) {
            const QString key = FolderKeyOrderedPool::rebaseKey(records.folder, t, v);
            QList<MediaFile> files = records.files;
            QList<MediaFile> trash = FolderKeyOrderedPool::trashRecords(records.trash);
            for (QList<MediaFile>* list : { &files, &trash }) {
                for (MediaFile& record : *list)
                    record.setFolder(key);
            }
            // The key has to exist before set, which refuses a folder without one.
            f.pool.insertEmptyKey(key, FolderKeyOrderedPool::DeepLoaded);
            ASSERT_TRUE(f.pool.set(key, files, FolderKeyOrderedPool::trashOf(trash)));
        }
        // The subfolder goes first and then the folder itself, each under the key that was made
        // for its records.
        for (const QString& from : { s, t }) {
            const QString key = FolderKeyOrderedPool::rebaseKey(from, t, v);
            MediaList items;
            FolderKeyOrderedPool::DeletedItems table;
            // Fills both outputs: the live items as a list and the deleted ones as a table by name
            // and content, which deletedItemsIn turns into a list.
            ASSERT_TRUE(f.pool.takeFolderItems(from, &items, &table));
            const MediaList deleted = FolderKeyOrderedPool::deletedItemsIn(table);
            for (const MediaItemPtr& item : items + deleted)
                moveItems({ item }, FilePathString(key, item->filePath().fileName()));
            f.pool.placeMovedItems(key, items, deleted);
        }
        // Four live items arrive: a.jpg, its copy, b.jpg and c.jpg. The deleted d.jpg is no part
        // of them and is found under its new path.
        EXPECT_EQ(f.pool.items(v, true).size(), 4);
        EXPECT_EQ(f.pool.deletedItems(at(v, "d.jpg")), MediaList { f.deleted });
    };
    struct Case { const char* name; std::function<void(Fixture&)> change; };
    const Case cases[] = {
        { "a file and its copy to the trash", trashFile(at(t, "a.jpg")) },
        { "a file without a content hash to the trash", trashFile(at(t, "b.jpg")) },
        { "a folder tree to the trash", trashFolder({}) },
        { "a folder tree to the trash but a subfolder", trashFolder({ s }) },
        { "a deleted file restored", restore },
        { "a file renamed in its folder", moveFile(at(t, "a.jpg"), at(t, "z.jpg")) },
        { "a file moved to another folder", moveFile(at(t, "a.jpg"), at(u, "a.jpg")) },
        { "a folder tree moved", moveFolder },
    };
    for (const Case& c : cases) {
        Fixture f;
        fixture(f);
        const QMap<QString, int> before = changeCounts(f.pool);
        c.change(f);
        EXPECT_FALSE(f.pool.hasError()) << c.name << f.pool.takeError().toStdString();
        QMap<QString, int> after = changeCounts(f.pool);
        // Goes through the keys as they are after the change. One made by the change is missing
        // from the earlier snapshot and is compared with zero.
        for (auto it = after.begin(); it != after.end(); ++it)
            EXPECT_EQ(it.value(), before.value(it.key(), 0)) << c.name << ' ' << it.key().toStdString();
    }
}

// An item stands for one virtual file: a second item of the same file and
// virtual file id is refused though its id differs; a copy of the file is
// another virtual file.
TEST(FolderKeyOrderedPool, AVirtualFileIsHeldOnce)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/v/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const MediaItemPtr master = itemIn(folder, QStringLiteral("a.jpg"));
    ASSERT_TRUE(pool.addItem(master));
    // Same path and same virtual file id as the master, but another id. Comparing ids alone would
    // let it in as a second master.
    const MediaItemPtr other = itemIn(folder, QStringLiteral("a.jpg"));
    ASSERT_NE(other->id(), master->id());
    const MediaItemPtr copy = master->createVirtualCopy();
    ASSERT_FALSE(copy->virtualFileId().toString().isEmpty());
    // %2 is the virtual file path: the file's path, then the virtual file
    // id's text, which a master's one-element id leaves empty.
    struct Case { const char* name; MediaItemPtr item; bool restoring; bool added; QString message; };
    const Case cases[] = {
        { "the same item", master, false, false,
          "FolderKeyOrderedPool::__add: Error - item already exists: /v/a.jpg id: /v/a.jpg." },
        { "another item of the same virtual file", other, false, false,
          "FolderKeyOrderedPool::__add: Error - item already exists: /v/a.jpg id: /v/a.jpg." },
        { "the same virtual file, restoring", other, true, false, QString() },
        { "a virtual copy", copy, false, true, QString() },
        { "the virtual copy again", copy, false, false,
          "FolderKeyOrderedPool::__add: Error - item already exists: /v/a.jpg id: /v/a.jpg" + copy->virtualFileId().toString() + "." },
    };
    for (const Case& c : cases) {
        // The order of the cases matters: the copy is added by the fourth and refused by the
        // fifth.
        EXPECT_EQ(pool.addItem(c.item, c.restoring), c.added) << c.name;
        EXPECT_EQ(pool.takeError(), c.message) << c.name;
    }
    // Two of the five attempts could have doubled the master; the folder holds just the master and
    // its copy, in this order.
    ASSERT_EQ(pool.items(folder, false).size(), 2);
    EXPECT_EQ(pool.items(folder, false).first(), master);
}

// The lookups of one folder's items tell what memory holds and whether it
// could tell at all.
TEST(FolderKeyOrderedPool, ItemLookupsSayWhenMemoryCannotTell)
{
    FolderKeyOrderedPool pool;
    // The last argument is optional. For an empty pool the answer is that there are no items, and
    // a null pointer is accepted in place of the flag.
    EXPECT_TRUE(pool.itemsEmpty(QStringLiteral("/a/"), {}, true, nullptr)) << "an empty pool";
    const QString a = QStringLiteral("/a/");
    const QString b = QStringLiteral("/a/b/");
    const MediaItemPtr master = itemIn(b, QStringLiteral("x.jpg"));
    const MediaItemPtr copy = master->createVirtualCopy();
    MediaList reported;
    // The subfolder is loaded with two items and then its parent with none. Both are Loaded and
    // not DeepLoaded, so /a/ cannot vouch for what lies below it.
    ASSERT_TRUE(pool.load(b, { master, copy }, &reported));
    ASSERT_TRUE(pool.load(a, {}, &reported));
    pool.insertEmptyKey(QStringLiteral("/d/"), FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/n/"), FolderKeyOrderedPool::NotLoaded);

    struct Folder { const char* name; QString folder; bool loaded; bool deep; };
    const Folder folders[] = {
        { "a loaded key", b, true, false },
        { "a key made but never loaded", QStringLiteral("/n/"), false, false },
        { "a deep-loaded key", QStringLiteral("/d/"), true, true },
        { "no key below a deep-loaded one", QStringLiteral("/d/e/"), false, false },
    };
    for (const Folder& f : folders) {
        const MediaItemPtr probe = itemIn(f.folder, QStringLiteral("x.jpg"));
        // This asks about the key itself and not about an ancestor: /d/e/ below the deep-loaded
        // /d/ counts as not loaded, though the lookups below need no load for it.
        EXPECT_EQ(pool.isItemFolderLoaded(probe, false), f.loaded) << f.name;
        EXPECT_EQ(pool.isItemFolderLoaded(probe, true), f.deep) << f.name;
    }

    struct Find { const char* name; VirtualFilePath path; MediaItemPtr item; bool needsLoad; };
    const Find finds[] = {
        { "the master", master->virtualFilePath(), master, false },
        { "its copy", copy->virtualFilePath(), copy, false },
        { "another file", VirtualFilePath(master->virtualFileId(), FilePathString(b, QStringLiteral("y.jpg"))), nullptr, false },
        { "a key never loaded", VirtualFilePath(VirtualFileId(), FilePathString(QStringLiteral("/n/"), QStringLiteral("x.jpg"))),
          nullptr, true },
        { "no key below a deep-loaded one",
          VirtualFilePath(VirtualFileId(), FilePathString(QStringLiteral("/d/e/"), QStringLiteral("x.jpg"))), nullptr, false },
        { "no key at all", VirtualFilePath(VirtualFileId(), FilePathString(QStringLiteral("/z/"), QStringLiteral("x.jpg"))),
          nullptr, true },
    };
    for (const Find& f : finds) {
        // Starts as a null pointer, which tells an output left untouched from one set to the
        // shared invalid item.
        MediaItemPtr found;
        // The return value says whether a load is needed, not whether an item was found. For the
        // missing y.jpg the folder is loaded, so the answer is final: no load and the invalid
        // item.
        EXPECT_EQ(pool.itemWithVirtualFilePath(&found, f.path), f.needsLoad) << f.name;
        if (f.item) {
            EXPECT_EQ(found, f.item) << f.name;
        } else if (pool.hasKey(f.path.filePath().folder()) && !f.needsLoad) {
            // A loaded folder without that virtual file answers with the
            // invalid item.
            ASSERT_TRUE(found) << f.name;
            EXPECT_EQ(found->itemType(), int(MediaItem::NullItem)) << f.name;
            EXPECT_TRUE(found->isNull()) << f.name;
        } else {
            EXPECT_FALSE(found) << f.name << ": left untouched";
        }
    }

    struct Empty { const char* name; QString folder; QStringList excluded; bool recursive; bool empty; bool notLoaded; };
    const Empty empties[] = {
        { "the folder alone", a, {}, false, true, false },
        { "with its subtree", a, {}, true, false, true },
        { "with its subtree but the full folder", a, { b }, true, true, true },
        { "a deep-loaded key", QStringLiteral("/d/"), {}, true, true, false },
        { "no key below a deep-loaded one", QStringLiteral("/d/e/"), {}, true, true, false },
        { "no key at all", QStringLiteral("/z/"), {}, true, true, true },
    };
    // With /a/b/ excluded the tree below /a/ looks empty, yet the flag is set, since /a/ is only
    // Loaded and other subfolders may exist. Below the deep-loaded /d/ an empty answer is certain.
    for (const Empty& e : empties) {
        bool notLoaded = !e.notLoaded;
        EXPECT_EQ(pool.itemsEmpty(e.folder, e.excluded, e.recursive, &notLoaded), e.empty) << e.name;
        EXPECT_EQ(notLoaded, e.notLoaded) << e.name;
    }
    EXPECT_FALSE(pool.hasError());
}

// A replacement takes the record of the name out, hands it back and puts
// the new one at its place: one change.
TEST(FolderKeyOrderedPool, ReplaceHandsBackTheRecordItTookOut)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/r/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    MediaFile first(FilePathString(folder, QStringLiteral("a.jpg")));
    // The file size tells the old record from the new one, which has the same path.
    first.setFileSize(1);
    ASSERT_TRUE(pool.insert(first));
    ASSERT_TRUE(pool.insert(MediaFile(FilePathString(folder, QStringLiteral("b.jpg")))));
    const int before = pool.changeCount(folder);
    MediaFile second = first;
    second.setFileSize(2);
    MediaFile previous;
    ASSERT_TRUE(pool.replace(second, &previous));
    EXPECT_EQ(previous.fileSize(), 1);
    EXPECT_EQ(pool.file(first.path()).fileSize(), 2);
    EXPECT_EQ(pool.files(folder, false).size(), 2);
    EXPECT_EQ(pool.files(folder, false).first().path().fileName(), QStringLiteral("a.jpg"));
    // Taking the old record out and putting the new one in counts as one change and not as two.
    EXPECT_EQ(pool.changeCount(folder), before + 1);
    EXPECT_FALSE(pool.hasError());
}

// Taking a record that is not there gives an empty record and no error.
TEST(FolderKeyOrderedPool, TakingARecordSetsNoError)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/t/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    MediaFile file(FilePathString(folder, QStringLiteral("a.jpg")));
    file.setHash(QUuid::createUuid());
    ASSERT_TRUE(pool.insert(file));
    const FilePathString absent(folder, QStringLiteral("b.jpg"));
    const FilePathString noKey(QStringLiteral("/none/"), QStringLiteral("a.jpg"));
    // One path lacks only the file, the other the folder's key as well. trash leaves an error for
    // both, takeFile and takeDeleted are silent, so callers have to look at the name of the record
    // they get.
    for (const FilePathString& path : { absent, noKey }) {
        EXPECT_TRUE(pool.takeFile(path).path().fileName().isEmpty()) << path.toString().toStdString();
        EXPECT_TRUE(pool.takeDeleted(path, file.hash()).path().fileName().isEmpty()) << path.toString().toStdString();
    }
    // Live records and the trash are searched separately: a live file is not found as a deleted
    // one, even with the right hash.
    EXPECT_TRUE(pool.takeDeleted(file.path(), file.hash()).path().fileName().isEmpty()) << "a live record";
    EXPECT_FALSE(pool.hasError());
    EXPECT_EQ(pool.takeFile(file.path()).path(), file.path());
    EXPECT_TRUE(pool.takeFile(file.path()).path().fileName().isEmpty()) << "taken already";
    EXPECT_FALSE(pool.hasError());
}

// The item taken out is the one held for the virtual file, whatever the id
// of the item asked with; none held gives the invalid item.
TEST(FolderKeyOrderedPool, TakeItemHandsBackTheItemOfItsVirtualFile)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/i/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const MediaItemPtr master = itemIn(folder, QStringLiteral("a.jpg"));
    const MediaItemPtr copy = master->createVirtualCopy();
    const MediaItemPtr other = itemIn(folder, QStringLiteral("b.jpg"));
    for (const MediaItemPtr& item : { master, copy, other })
        ASSERT_TRUE(pool.addItem(item));
    // A new item for the same file, with an id of its own, is enough to ask for the master.
    const MediaItemPtr probe = itemIn(folder, QStringLiteral("a.jpg"));
    ASSERT_NE(probe->id(), master->id());
    EXPECT_EQ(pool.takeItem(probe), master);
    // The copy is still held under the same path, but it is another virtual file, so asking for
    // the master again finds nothing.
    const MediaItemPtr again = pool.takeItem(master);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->itemType(), int(MediaItem::NullItem));
    EXPECT_TRUE(again->isNull());
    EXPECT_TRUE(pool.takeItem(itemIn(QStringLiteral("/none/"), QStringLiteral("a.jpg")))->isNull());
    // With the master gone the copy can still be taken by itself, and b.jpg is the one item that
    // stays.
    EXPECT_EQ(pool.takeItem(copy), copy);
    EXPECT_EQ(pool.items(folder, false), MediaList { other });
    EXPECT_FALSE(pool.hasError());
}

namespace {

// Writes each key's records as one text, such as /t/:a.jpg,b.jpg. A key with an empty list still
// shows, as /t/s/: with nothing after the colon.
QStringList folderNames(const QList<QPair<QString, QList<MediaFile>>>& lists)
{
    QStringList result;
    for (const auto& list : lists) {
        QStringList files;
        for (const MediaFile& record : list.second)
            files << record.path().fileName();
        result << list.first + QLatin1Char(':') + files.join(QLatin1Char(','));
    }
    return result;
}

// The same form for lists of items. A file with a copy shows its name once per item.
QStringList folderNames(const FolderKeyOrderedPool::FolderItems& lists)
{
    QStringList result;
    for (const auto& list : lists)
        result << list.first + QLatin1Char(':') + names(list.second).join(QLatin1Char(','));
    return result;
}

} // namespace

// A folder's records go to the trash key by key: alone or with its tree,
// sparing excluded folders, one change per record; the records they
// displace in the trash come back per key. A folder without a key of its
// own trashes nothing.
TEST(FolderKeyOrderedPool, TrashingAFolderReportsEachKey)
{
    const QString t = QStringLiteral("/t/");
    const QString s = QStringLiteral("/t/s/");
    const auto record = [](const QString& folder, const char* name, const QUuid& hash) {
        MediaFile file(FilePathString(folder, QString::fromLatin1(name)));
        file.setHash(hash);
        return file;
    };
    // Both a.jpg records of a case carry this hash, so the second deletion meets the first one in
    // the trash and displaces it.
    const QUuid hashA = QUuid::createUuid();
    // The last two numbers are the changes counted for /t/ and /t/s/. A record without a hash
    // counts too: a.jpg and b.jpg make 2, though only a.jpg is kept in the trash.
    struct Case { const char* name; QString folder; bool recursive; QStringList excluded; QStringList moved;
                  QStringList displaced; int countT; int countS; };
    const Case cases[] = {
        { "the folder alone", t, false, {}, { "/t/:a.jpg,b.jpg" }, { "/t/:a.jpg" }, 2, 0 },
        { "with its tree", t, true, {}, { "/t/:a.jpg,b.jpg", "/t/s/:c.jpg" }, { "/t/:a.jpg", "/t/s/:" }, 2, 1 },
        { "with its tree but a subfolder", t, true, { s }, { "/t/:a.jpg,b.jpg" }, { "/t/:a.jpg" }, 2, 0 },
        { "a folder without a key", QStringLiteral("/q/"), true, {}, {}, {}, 0, 0 },
    };
    for (const Case& c : cases) {
        FolderKeyOrderedPool pool;
        pool.insertEmptyKey(t, FolderKeyOrderedPool::DeepLoaded);
        pool.insertEmptyKey(s, FolderKeyOrderedPool::DeepLoaded);
        pool.insertEmptyKey(QStringLiteral("/x/y/"), FolderKeyOrderedPool::DeepLoaded);
        // A folder outside the tree, which has to keep its record in every case.
        ASSERT_TRUE(pool.insert(record(QStringLiteral("/x/y/"), "y.jpg", QUuid::createUuid())));
        // An earlier a.jpg of the same content waits in the trash.
        ASSERT_TRUE(pool.insert(record(t, "a.jpg", hashA)));
        MediaFile removed;
        pool.trash(FilePathString(t, QStringLiteral("a.jpg")), &removed);
        ASSERT_TRUE(pool.insert(record(t, "a.jpg", hashA)));
        ASSERT_TRUE(pool.insert(record(t, "b.jpg", QUuid())));
        ASSERT_TRUE(pool.insert(record(s, "c.jpg", QUuid::createUuid())));
        // Taken after the setup, so the differences below come from trashFolder alone.
        const QMap<QString, int> before = changeCounts(pool);
        FolderKeyOrderedPool::FolderFiles moved;
        // Two results from one call: the records displaced from the trash are returned, the ones
        // moved into it come through the pointer. A key that displaced nothing is still listed,
        // with an empty list.
        const FolderKeyOrderedPool::FolderFiles displaced = pool.trashFolder(c.folder, c.recursive, c.excluded, &moved);
        EXPECT_EQ(folderNames(moved), c.moved) << c.name;
        EXPECT_EQ(folderNames(displaced), c.displaced) << c.name;
        EXPECT_EQ(pool.changeCount(t) - before.value(t), c.countT) << c.name;
        EXPECT_EQ(pool.changeCount(s) - before.value(s), c.countS) << c.name;
        EXPECT_EQ(pool.files(QStringLiteral("/x/y/"), false).size(), 1) << c.name;
        EXPECT_FALSE(pool.hasError()) << c.name;
    }
}

// The same for a folder's items: each key's items come back with its key,
// a file's items are filed as its deleted items (not those of a file
// without a content hash), the lists they displace come back per key, and
// one change is taken off per file, as its record's trash counted one.
TEST(FolderKeyOrderedPool, TrashingAFoldersItemsReportsEachKey)
{
    const QString t = QStringLiteral("/t/");
    const QString s = QStringLiteral("/t/s/");
    struct Case { const char* name; QString folder; bool recursive; QStringList excluded; QStringList trashed;
                  QStringList displaced; int countT; int countS; };
    const Case cases[] = {
        { "the folder alone", t, false, {}, { "/t/:a.jpg,a.jpg,b.jpg" }, { "/t/:a.jpg" }, -2, 0 },
        { "with its tree", t, true, {}, { "/t/:a.jpg,a.jpg,b.jpg", "/t/s/:c.jpg" }, { "/t/:a.jpg", "/t/s/:" }, -2, -1 },
        { "with its tree but a subfolder", t, true, { s }, { "/t/:a.jpg,a.jpg,b.jpg" }, { "/t/:a.jpg" }, -2, 0 },
        { "a folder without a key", QStringLiteral("/q/"), true, {}, {}, {}, 0, 0 },
    };
    for (const Case& c : cases) {
        FolderKeyOrderedPool pool;
        pool.insertEmptyKey(t, FolderKeyOrderedPool::DeepLoaded);
        pool.insertEmptyKey(s, FolderKeyOrderedPool::DeepLoaded);
        const MediaItemPtr a = hashedItemIn(t, QStringLiteral("a.jpg"));
        const MediaItemPtr earlier = itemIn(t, QStringLiteral("a.jpg"));
        // The earlier item takes over the whole file of the first, hash included. This puts it in
        // the same place among the deleted items that a.jpg will need.
        earlier->setMediaFile(a->mediaFile());
        earlier->setDeleted(true);
        ASSERT_TRUE(pool.addDeletedItem(earlier));
        const MediaItemPtr b = itemIn(t, QStringLiteral("b.jpg"));
        // /t/ gets three items of two files, so trashing them takes off 2 and not 3.
        for (const MediaItemPtr& item : { a, a->createVirtualCopy(), b, hashedItemIn(s, QStringLiteral("c.jpg")) })
            ASSERT_TRUE(pool.addItem(item));
        const QMap<QString, int> before = changeCounts(pool);
        FolderKeyOrderedPool::FolderItems trashed;
        const FolderKeyOrderedPool::FolderItems displaced =
            pool.trashFolderItems(c.folder, c.recursive, c.excluded, &trashed);
        EXPECT_EQ(folderNames(trashed), c.trashed) << c.name;
        EXPECT_EQ(folderNames(displaced), c.displaced) << c.name;
        // The folder without a key displaces nothing, and asking an empty list for its first entry
        // is not allowed.
        if (!displaced.isEmpty()) {
            EXPECT_EQ(displaced.first().second, MediaList { earlier }) << c.name;
        }
        EXPECT_EQ(pool.changeCount(t) - before.value(t), c.countT) << c.name;
        EXPECT_EQ(pool.changeCount(s) - before.value(s), c.countS) << c.name;
        if (c.countT != 0) {
            // The two found are a.jpg and its copy. The earlier deleted item under the same hash
            // was displaced, or there would be three.
            EXPECT_EQ(pool.deletedItems(a->filePath(), a->mediaFile().hash()).size(), 2) << c.name;
            // b.jpg has no hash, so its item was reported as trashed but not filed.
            EXPECT_FALSE(pool.hasDeletedItems(b->filePath(), QUuid())) << c.name;
        }
        EXPECT_FALSE(pool.hasError()) << c.name;
    }
}

// A batch of a folder's items takes off one change per item it adds.
TEST(FolderKeyOrderedPool, ItemsAddedToAFolderTakeOffTheirRecordsChanges)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/n/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const MediaList items { itemIn(folder, QStringLiteral("a.jpg")), itemIn(folder, QStringLiteral("b.jpg")) };
    // The records go in first and raise the count to 2; the items of the same two files then bring
    // it back to zero.
    ASSERT_EQ(pool.add(folder, { items.at(0)->mediaFile(), items.at(1)->mediaFile() }).size(), 2);
    EXPECT_EQ(pool.changeCount(folder), 2);
    EXPECT_EQ(pool.add(folder, items), items);
    EXPECT_EQ(pool.changeCount(folder), 0);
    // The empty list is given its type, so that the call is the one for items and not the one for
    // records.
    EXPECT_TRUE(pool.add(folder, MediaList()).isEmpty());
    EXPECT_FALSE(pool.hasError()) << "an empty batch is no error";
    EXPECT_EQ(pool.changeCount(folder), 0);
}

// A subtree's items and deleted items leave its keys, which stay.
TEST(FolderKeyOrderedPool, TakingASubtreesItemsEmptiesItsKeys)
{
    const QString a = QStringLiteral("/a/");
    const QString b = QStringLiteral("/a/b/");
    const QString ab = QStringLiteral("/ab/");
    struct Case { const char* name; QString folder; bool recursive; QStringList taken; int leftInA; };
    const Case cases[] = {
        { "the folder alone", a, false, { "/a/:2/1" }, 0 },
        { "with its tree", a, true, { "/a/:2/1", "/a/b/:1/0" }, 0 },
        { "a folder without a key", QStringLiteral("/z/"), true, {}, 2 },
    };
    for (const Case& c : cases) {
        FolderKeyOrderedPool pool;
        for (const QString& key : { a, b, ab, QStringLiteral("/a/c/") })
            pool.insertEmptyKey(key, FolderKeyOrderedPool::Loaded);
        // Both folders /a/ and /a/b/ hold a file named x.jpg, and so does the neighbour /ab/, so a
        // mix-up between folders would show in the counts.
        for (const MediaItemPtr& item : { itemIn(a, QStringLiteral("x.jpg")), itemIn(a, QStringLiteral("y.jpg")),
                                          itemIn(b, QStringLiteral("x.jpg")), itemIn(ab, QStringLiteral("x.jpg")) })
            ASSERT_TRUE(pool.addItem(item));
        const MediaItemPtr gone = hashedItemIn(a, QStringLiteral("g.jpg"));
        gone->setDeleted(true);
        ASSERT_TRUE(pool.addDeletedItem(gone));
        QStringList taken;
        // Written as folder:items/deleted items. In the recursive case /a/c/ is part of the tree
        // but holds nothing and gives no entry.
        for (const FolderKeyOrderedPool::FolderItemLists& lists : pool.takeSubtreeItems(c.folder, c.recursive))
            taken << QStringLiteral("%1:%2/%3").arg(lists.folder).arg(lists.items.size()).arg(lists.deletedItems.size());
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(pool.items(a, false).size(), c.leftInA) << c.name;
        EXPECT_EQ(pool.items(ab, false).size(), 1) << c.name;
        // Four keys were made above, and the root / came along as their ancestor.
        EXPECT_EQ(pool.keyCount(), 5) << c.name << ": the keys stay";
        EXPECT_FALSE(pool.hasError()) << c.name;
    }
}

// A lookup of one file's items tells whether memory could answer; when it
// could not, or the folder has no key, the list is left as it was.
TEST(FolderKeyOrderedPool, FileItemsSayWhenMemoryCannotTell)
{
    // The stray item makes it visible whether a call replaced the list or left it alone.
    const MediaItemPtr sentinel = itemIn(QStringLiteral("/s/"), QStringLiteral("s.jpg"));
    FolderKeyOrderedPool empty;
    MediaList items { sentinel };
    EXPECT_TRUE(empty.fileItems(&items, FilePathString(QStringLiteral("/a/"), QStringLiteral("x.jpg"))));
    EXPECT_EQ(items, MediaList { sentinel }) << "an empty pool";

    FolderKeyOrderedPool pool;
    // This item is the one the loaded key should answer with, in place of the stray one.
    const MediaItemPtr held = itemIn(QStringLiteral("/a/"), QStringLiteral("x.jpg"));
    MediaList reported;
    ASSERT_TRUE(pool.load(QStringLiteral("/a/"), { held }, &reported));
    pool.insertEmptyKey(QStringLiteral("/d/"), FolderKeyOrderedPool::DeepLoaded);
    pool.insertEmptyKey(QStringLiteral("/n/"), FolderKeyOrderedPool::NotLoaded);
    struct Case { const char* name; QString folder; bool needsLoad; MediaList items; };
    const Case cases[] = {
        { "a loaded key", QStringLiteral("/a/"), false, { held } },
        { "a key never loaded", QStringLiteral("/n/"), true, { sentinel } },
        { "no key below a deep-loaded one", QStringLiteral("/d/e/"), false, { sentinel } },
        { "no key at all", QStringLiteral("/z/"), true, { sentinel } },
    };
    for (const Case& c : cases) {
        const FilePathString path(c.folder, QStringLiteral("x.jpg"));
        // Both lookups have to agree here. No deleted items are held, so the random hash finds
        // nothing and the second lookup falls back to the same answer.
        for (bool orDeleted : { false, true }) {
            MediaList found { sentinel };
            const bool needsLoad = orDeleted ? pool.fileItemsOrDeleted(&found, path, QUuid::createUuid())
                                             : pool.fileItems(&found, path);
            EXPECT_EQ(needsLoad, c.needsLoad) << c.name << orDeleted;
            EXPECT_EQ(found, c.items) << c.name << orDeleted;
        }
    }
}

// Taking a folder's items clears the outputs first and is silent about a
// folder without a key; the deleted items of a file are taken only under
// their own content hash.
TEST(FolderKeyOrderedPool, TakingItemsIsSilent)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/k/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    const MediaItemPtr gone = hashedItemIn(folder, QStringLiteral("g.jpg"));
    gone->setDeleted(true);
    ASSERT_TRUE(pool.addDeletedItem(gone));
    MediaList items { gone };
    FolderKeyOrderedPool::DeletedItems deleted;
    // The table is keyed by file name and then by content hash. It is filled here so that the call
    // below has something to clear.
    deleted[gone->filePath().fileNameString()][gone->mediaFile().hash()] << gone;
    EXPECT_FALSE(pool.takeFolderItems(QStringLiteral("/none/"), &items, &deleted));
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_FALSE(pool.hasError());

    // The null hash asks for every content when only looking, as deletedItems does, but taking
    // must not sweep out several contents at once.
    EXPECT_TRUE(pool.takeDeletedItems(gone->filePath(), QUuid()).isEmpty()) << "a null hash is no wildcard";
    EXPECT_TRUE(pool.hasDeletedItems(gone->filePath(), gone->mediaFile().hash()));
    EXPECT_EQ(pool.takeDeletedItems(gone->filePath(), gone->mediaFile().hash()), MediaList { gone });
    EXPECT_FALSE(pool.hasError());
}

// The trash and the deleted items are filed by file name and content: two
// contents of one name stay apart, and each is taken by its own hash.
TEST(FolderKeyOrderedPool, DeletedFilesAreFiledByNameAndContent)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/f/");
    pool.insertEmptyKey(folder, FolderKeyOrderedPool::Loaded);
    // Two files of the same name with different random hashes, as when a file was deleted and
    // another took its name.
    const MediaItemPtr first = hashedItemIn(folder, QStringLiteral("a.jpg"));
    const MediaItemPtr second = hashedItemIn(folder, QStringLiteral("a.jpg"));
    for (const MediaItemPtr& item : { first, second }) {
        ASSERT_TRUE(pool.insert(item->mediaFile()));
        MediaFile removed;
        // The second deletion meets a record of the same name in the trash, but its content
        // differs, so nothing is displaced.
        EXPECT_TRUE(pool.trash(item->filePath(), &removed).path().fileName().isEmpty());
        ASSERT_TRUE(pool.addItem(item));
        MediaList trashed;
        EXPECT_TRUE(pool.trash(item->filePath(), &trashed).isEmpty());
        EXPECT_EQ(trashed, MediaList { item });
    }
    for (const MediaItemPtr& item : { first, second }) {
        EXPECT_TRUE(pool.isDeleted(item->filePath(), item->mediaFile().hash()));
        EXPECT_EQ(pool.deletedItems(item->filePath(), item->mediaFile().hash()), MediaList { item });
    }
    EXPECT_EQ(pool.deletedItems(first->filePath()).size(), 2) << "a null hash asks for every content";
    // Taking the first content, record and item, has to leave the second where it is, as the
    // checks below show.
    EXPECT_EQ(pool.takeDeleted(first->filePath(), first->mediaFile().hash()).hash(), first->mediaFile().hash());
    EXPECT_EQ(pool.takeDeletedItems(first->filePath(), first->mediaFile().hash()), MediaList { first });
    EXPECT_FALSE(pool.isDeleted(first->filePath(), first->mediaFile().hash()));
    EXPECT_TRUE(pool.isDeleted(second->filePath(), second->mediaFile().hash()));
    EXPECT_TRUE(pool.hasDeletedItems(second->filePath(), second->mediaFile().hash()));
    // The folder has no live records left, yet its key still gives an entry because of the one
    // record in its trash.
    EXPECT_EQ(FolderKeyOrderedPool::trashRecords(pool.takeSubtree(folder, false).value(0).trash).size(), 1);
    EXPECT_FALSE(pool.hasError());
}

// Of two deleted items of one name and content the catalog gives, the
// trash keeps the record of the later one; both stay deleted items.
TEST(FolderKeyOrderedPool, ALoadKeepsTheLaterRecordOfADeletedNameAndContent)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/d/");
    const MediaItemPtr earlier = hashedItemIn(folder, QStringLiteral("a.jpg"));
    const MediaItemPtr later = itemIn(folder, QStringLiteral("a.jpg"));
    MediaFile earlierFile = earlier->mediaFile();
    earlierFile.setFileSize(100);
    earlier->setMediaFile(earlierFile);
    // A copy of the first file with another size: name and hash are equal, so the two records
    // compete for one place in the trash.
    MediaFile laterFile = earlierFile;
    laterFile.setFileSize(200);
    later->setMediaFile(laterFile);
    for (const MediaItemPtr& item : { earlier, later })
        item->setDeleted(true);
    MediaList reported;
    ASSERT_TRUE(pool.load(folder, { earlier, later }, &reported));
    // Both items are deleted, so the load has nothing live to report.
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(pool.deletedItems(earlier->filePath(), earlierFile.hash()).size(), 2);
    // Size 200 is the one given last. The items are not replaced in this way: both were found
    // above.
    EXPECT_EQ(pool.takeDeleted(earlier->filePath(), earlierFile.hash()).fileSize(), 200);
    EXPECT_FALSE(pool.hasError());
}

// The consistency and three-way checks check nothing and change nothing;
// printing a pool writes nothing.
TEST(FolderKeyOrderedPool, TheChecksAndThePrintOfAPoolChangeAndWriteNothing)
{
    FolderKeyOrderedPool pool;
    const QString folder = QStringLiteral("/c/");
    const MediaItemPtr item = itemIn(folder, QStringLiteral("a.jpg"));
    MediaList reported;
    ASSERT_TRUE(pool.load(folder, { item }, &reported));
    pool.checkConsistency(folder);
    pool.checkVsFSVsDB(folder);
    // The calls above return nothing that is looked at; what counts is that the items, the state
    // and the error are the same as before.
    EXPECT_EQ(pool.items(folder, false), MediaList { item });
    EXPECT_EQ(pool.state(folder), FolderKeyOrderedPool::Loaded);
    EXPECT_FALSE(pool.hasError());
    QString written;
    // The debug stream writes into the string, so any output of the pool would show up there.
    QDebug(&written).nospace() << pool;
    EXPECT_TRUE(written.isEmpty()) << written.toStdString();
}

// A collection groups the items of a folder, or of its whole tree, by folder. The second result
// tells whether the pool knew enough or a load is still needed.
TEST(FolderKeyOrderedPool, ACollectionHoldsOneGroupPerFolderWithItems)
{
    FolderKeyOrderedPool pool;
    MediaList reported;
    const MediaList a { itemIn(QStringLiteral("/a/"), QStringLiteral("1.jpg")),
                        itemIn(QStringLiteral("/a/"), QStringLiteral("2.jpg")) };
    const MediaList b { itemIn(QStringLiteral("/a/b/"), QStringLiteral("3.jpg")) };
    const MediaList ab { itemIn(QStringLiteral("/ab/"), QStringLiteral("4.jpg")) };
    ASSERT_TRUE(pool.load(QStringLiteral("/a/"), a, &reported));
    ASSERT_TRUE(pool.load(QStringLiteral("/a/b/"), b, &reported));
    // A loaded folder without items, which must not appear as a group.
    ASSERT_TRUE(pool.load(QStringLiteral("/a/c/"), {}, &reported));
    ASSERT_TRUE(pool.load(QStringLiteral("/ab/"), ab, &reported));
    struct
    {
        bool recursive;
        QStringList keys;
        int size;
    } cases[] = { { false, { QStringLiteral("/a/") }, 2 },
                  { true, { QStringLiteral("/a/"), QStringLiteral("/a/b/") }, 3 } };
    for (const auto& c : cases) {
        bool needsLoad = false;
        const OrderedMediaCollection collection = pool.collection(QStringLiteral("/a/"), c.recursive, &needsLoad);
        // /a/ is Loaded, not DeepLoaded: only its own items are known whole.
        EXPECT_EQ(needsLoad, c.recursive);
        EXPECT_EQ(collection.params().sortProperty, MPR_Path);
        QStringList keys;
        // The groups come in key order, and the value of each group's key is its folder.
        for (int k = 0; k < collection.keyCount(); ++k)
            keys << collection.keyAt(k).value.toString();
        EXPECT_EQ(keys, c.keys) << c.recursive;
        EXPECT_EQ(collection.size(), c.size);
        // Group 0 and place 1: the second item of /a/, which is 2.jpg.
        EXPECT_EQ(collection.at(OrderedMediaCollection::makeIndex(0, 1)), a.at(1));

        // Gives a pair of the collection and the answer whether a load is needed, in place of an
        // output argument.
        const auto path = pool.pathCollection(QStringLiteral("/a/"), c.recursive);
        EXPECT_EQ(path.second, c.recursive);
        EXPECT_EQ(path.first.size(), c.size);
        // The folder's path filter comes with it: an item of /ab/ stays out.
        EXPECT_TRUE(path.first.params().isFilteredOut(*ab.first()));
        EXPECT_FALSE(path.first.params().isFilteredOut(*a.first()));
    }
    // The items are the same, but the state now speaks for the subtree too, so the recursive
    // question needs no load any more.
    pool.setSubtreeState(QStringLiteral("/a/"), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_FALSE(pool.pathCollection(QStringLiteral("/a/"), true).second);
    // Nothing held and nothing known: an empty collection that needs a load.
    bool needsLoad = false;
    EXPECT_EQ(FolderKeyOrderedPool().collection(QStringLiteral("/a/"), true, &needsLoad).size(), 0);
    EXPECT_TRUE(needsLoad);
}

// Both list queries return whether a load is needed and fill the list with what is held so far. A
// partial answer therefore comes with the items known, and the caller has to look at the return
// value as well.
TEST(FolderKeyOrderedPool, TheListQueriesAnswerWhetherALoadIsNeeded)
{
    FolderKeyOrderedPool pool;
    // Left over from another folder on purpose: each query has to clear its list before it
    // answers.
    MediaList items { itemIn(QStringLiteral("/x/"), QStringLiteral("stale.jpg")) };
    QList<MediaFile> files { MediaFile(FilePathString(QStringLiteral("/x/"), QStringLiteral("stale.jpg"))) };
    // An empty pool: a load is needed, and nothing stale is left behind.
    EXPECT_TRUE(pool.items(QStringLiteral("/a/"), false, &items));
    EXPECT_TRUE(pool.mediaFiles(QStringLiteral("/a/"), false, &files));
    EXPECT_TRUE(items.isEmpty());
    EXPECT_TRUE(files.isEmpty());

    MediaList reported;
    const MediaList a { itemIn(QStringLiteral("/a/"), QStringLiteral("1.jpg")) };
    const MediaList b { itemIn(QStringLiteral("/a/b/"), QStringLiteral("2.jpg")) };
    ASSERT_TRUE(pool.load(QStringLiteral("/a/"), a, &reported));
    // Both folders are only Loaded. The recursive question for /a/ finds two items but cannot rule
    // out further subfolders.
    ASSERT_TRUE(pool.load(QStringLiteral("/a/b/"), b, &reported));
    const struct
    {
        const char* folder;
        bool recursive;
        bool needsLoad;
        int count;
    } cases[] = { { "/a/", false, false, 1 }, { "/a/", true, true, 2 }, { "/a/x/", false, true, 0 } };
    for (const auto& c : cases) {
        const QString folder = QString::fromLatin1(c.folder);
        // The output lists are not cleared between the cases, so the last one, which expects
        // nothing, also shows that the two items of the case before it are gone.
        EXPECT_EQ(pool.items(folder, c.recursive, &items), c.needsLoad) << c.folder << c.recursive;
        EXPECT_EQ(pool.mediaFiles(folder, c.recursive, &files), c.needsLoad) << c.folder << c.recursive;
        EXPECT_EQ(items.size(), c.count) << c.folder << c.recursive;
        EXPECT_EQ(files.size(), c.count) << c.folder << c.recursive;
    }
    // Below a deep-loaded folder, a folder without a key is known empty.
    pool.setSubtreeState(QStringLiteral("/a/"), FolderKeyOrderedPool::DeepLoaded);
    EXPECT_FALSE(pool.items(QStringLiteral("/a/x/"), false, &items));
    EXPECT_FALSE(pool.items(QStringLiteral("/a/"), true, &items));
    // The same two items as before the state changed; only the answer about loading is different.
    EXPECT_EQ(items.size(), 2);
}
