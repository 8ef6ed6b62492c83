#pragma once

#include "MediaFile.h"
#include "MediaList.h"
#include "OrderedMediaCollection.h"
#include "VirtualFilePath.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <utility>

// The media items and file records of the pool, per folder key (a folder in
// the form of toFolderPath). Every key has a load state: NotLoaded, Loaded
// (the folder's own items are in memory) or DeepLoaded (the folder and
// everything below it). Keys, file names and paths are told apart as the
// file system names them (case-sensitively); they are ordered naturally
// (bf_pathicmp), case deciding only between names that differ by case alone.
// Within a folder, records are kept sorted by file name and items by file
// name, then virtual file id, then id. A deleted file's record moves into its
// folder's trash until it is purged or restored.
// Not thread-safe: the pool guards it with its folders lock.
class FolderKeyOrderedPool
{
public:
    enum State { NotLoaded = 0, Loaded = 1, DeepLoaded = 2 };

    // A folder's deleted files by file name and content hash: their records,
    // and their items.
    using Trash = QHash<FileNameString, QHash<QUuid, MediaFile>>;
    using DeletedItems = QHash<FileNameString, QHash<QUuid, MediaList>>;
    static QList<MediaFile> trashRecords(const Trash& trash);
    static Trash trashOf(const QList<MediaFile>& records);
    static MediaList deletedItemsIn(const DeletedItems& table);

    struct Entry
    {
        State state = NotLoaded;
        // Record changes the folder's items have not followed yet: raised by
        // the record operations, lowered by the pool's item callbacks
        // (change). Zero whenever both halves agree.
        int changeCount = 0;
        // A spare mark: false in every entry the pool makes, and carried
        // along wherever the entry is copied.
        bool flag = false;
        QList<MediaFile> files;
        Trash trash;
        MediaList items;
        // Items of the folder whose edit is marked deleted, kept beside the
        // trashed records so that restoring a file brings its edits back.
        DeletedItems deletedItems;

        bool holdsAnything() const
        {
            return !files.isEmpty() || !trash.isEmpty() || !items.isEmpty() || !deletedItems.isEmpty();
        }
    };

    // Natural order of names and keys, case-sensitive identity.
    static int compareNames(const QString& a, const QString& b);
    // The key with its leading from replaced by to (both folder keys); null
    // when the key or from is empty or the key does not lie at or below from.
    // Keys follow the file system's case.
    static QString rebaseKey(const QString& key, const QString& from, const QString& to);

    // The answers of failed look-ups, made once and shared: an empty record
    // and an invalid item (NullItem). Callers only read them.
    static const MediaFile& emptyFile();
    static const MediaItemPtr& invalidItem();

    bool isEmpty() const { return m_keys.empty(); }
    // Whether the folder (recursive: every key of its subtree) holds no live
    // records. notLoaded tells whether the answer could not be known from
    // memory: no key below no DeepLoaded ancestor, a NotLoaded key, or a
    // subtree not held deep. An empty pool answers true, notLoaded untouched.
    bool isEmpty(const QString& folder, bool recursive, bool* notLoaded) const;
    int keyCount() const { return int(m_keys.size()); }
    QStringList keys() const;
    bool hasKey(const QString& folder) const;
    // The key's own state; NotLoaded without a key.
    State state(const QString& folder) const;
    // The state of the folder's key, else of its nearest ancestor key when
    // that is DeepLoaded, else NotLoaded.
    State derivedState(const QString& folder) const;
    // Whether a read of the folder (and, recursive, of its subtree) has to
    // load from the catalog first.
    bool needsLoad(const QString& folder, bool recursive) const;
    // Loaded or DeepLoaded (by its key, or below a DeepLoaded ancestor).
    bool isInMemory(const QString& folder) const { return derivedState(folder) != NotLoaded; }
    // DeepLoaded by its key or an ancestor's.
    bool isFullyInMemory(const QString& folder) const { return derivedState(folder) == DeepLoaded; }

    // Creates an empty key and keys for its missing ancestors (addBranchFor
    // with the root's state), and returns it. An existing key keeps what it
    // holds and its state only rises: the pool calls this on folders whose
    // items are in memory (a virtual path load, a deep mark), and an empty
    // entry there would drop them.
    Entry& insertEmptyKey(const QString& folder, State state);
    // When the folder has no key but lies below a DeepLoaded key, creates
    // it DeepLoaded; true when the folder has a key afterwards.
    bool ensureKey(const QString& folder);
    // Installs what the catalog holds for a folder that is not in memory:
    // its items (sorted, one per id; items of other folders are left out),
    // the records of their files (one per file name), and its deleted items
    // with their records in the trash (of one name and content, the record
    // of the item given last). The key becomes Loaded and its
    // missing ancestors get keys (addBranchFor). reported receives the live
    // items. A key already loaded or holding anything keeps what it holds:
    // false, with the error set.
    bool load(const QString& folder, const MediaList& items, MediaList* reported);
    // Gives every ancestor of the folder a key, up to the nearest one that
    // has a key already. Below a DeepLoaded ancestor the new keys are
    // DeepLoaded with useRootState; without it they stay NotLoaded and the
    // error is set.
    void addBranchFor(const QString& folder, bool useRootState);
    // The deleted items of one file whose record in the trash has this
    // content hash (a null hash: of any record).
    MediaList deletedItems(const FilePathString& path, const QUuid& hash = QUuid()) const;
    // Takes out the deleted items of one file filed under exactly this
    // content hash; empty when there are none.
    MediaList takeDeletedItems(const FilePathString& path, const QUuid& hash);
    // Keeps a deleted item; its folder needs a key.
    bool addDeletedItem(const MediaItemPtr& item);
    // Marks the key and every key below it (that exists) with state. With
    // no key at or after the folder in key order the error is set; keys
    // after it that are not below it change nothing and set no error.
    void setSubtreeState(const QString& folder, State state);
    // Paths in the pool's order: by folder, then by file name.
    struct PathLess
    {
        bool operator()(const FilePathString& a, const FilePathString& b) const;
    };
    using FilesOnDisk = std::set<FilePathString, PathLess>;
    // The files at and below the folder on disk that the supported-extensions
    // filter passes. Reads only the disk.
    static FilesOnDisk filesOnDisk(const QString& folder);
    // Compares what the pool holds at and below the folder with the folder
    // on disk: the findings, also written to the debug output. Changes
    // nothing. The second form takes the disk as filesOnDisk listed it.
    QStringList checkVsFS(const QString& folder) const { return checkVsFS(folder, filesOnDisk(folder)); }
    QStringList checkVsFS(const QString& folder, FilesOnDisk onDisk) const;
    // The consistency check of a folder's keys and the three-way check of
    // pool, disk and catalog: they check nothing yet and change nothing.
    void checkConsistency(const QString& folder) const;
    void checkVsFSVsDB(const QString& folder) const;
    // The order of a folder's items: by virtual file name, then id.
    static bool isItemBefore(const MediaItemPtr& a, const MediaItemPtr& b);

    // The items of the folder and, recursive, of every key below it.
    MediaList items(const QString& folder, bool recursive) const;
    QList<MediaFile> files(const QString& folder, bool recursive) const;
    // The same into items, respectively files, answering needsLoad().
    bool items(const QString& folder, bool recursive, MediaList* items) const;
    bool mediaFiles(const QString& folder, bool recursive, QList<MediaFile>* files) const;
    // The same items as a collection sorted by folder, one group per key in
    // key order; needsLoad (when given) as needsLoad() answers.
    OrderedMediaCollection collection(const QString& folder, bool recursive, bool* needsLoad = nullptr) const;
    // As collection, its parameters also holding the folder's path filter;
    // with whether a load is needed.
    std::pair<OrderedMediaCollection, bool> pathCollection(const QString& folder, bool recursive) const;
    // The items of one file (the master and its virtual copies) into items.
    // True when memory cannot tell (no keys at all, a NotLoaded key, or no
    // key and no DeepLoaded ancestor); items are left untouched then and
    // when the folder has no key.
    bool fileItems(MediaList* items, const FilePathString& path) const;
    // As fileItems; when the file has no live items, its deleted items
    // filed under this content hash: what still carries the file's catalog
    // data.
    bool fileItemsOrDeleted(MediaList* items, const FilePathString& path, const QUuid& hash) const;
    MediaItemPtr item(const FilePathString& path, const QUuid& id) const;
    // The items of any folder whose ids are asked for, by id: live ones,
    // else deleted ones. A walk over the whole pool.
    QHash<QUuid, MediaItemPtr> itemsById(const QSet<QUuid>& ids) const;
    // The folder's key and, recursive, every key below it, in key order;
    // nothing when the folder has no key.
    QStringList subtreeKeys(const QString& folder, bool recursive) const;
    QStringList subfolders(const QString& folder) const;
    // Every key of the folder's subtree, the folder included, that holds
    // live records, in key order, as the catalog lists the folders below one
    // with files. True when memory cannot tell: no keys at all, or no key
    // for the folder and no DeepLoaded ancestor; false whenever the key
    // exists, whatever its state (the list then holds what memory has).
    bool subfoldersWithFiles(const QString& folder, QStringList* folders) const;

    // Record operations. add inserts the records whose file name is new to
    // the folder (a present name is skipped, not an error) and returns the
    // inserted ones; the folder needs a key.
    QList<MediaFile> add(const QString& folder, const QList<MediaFile>& files);
    // Live record of a path; found says whether there is one.
    MediaFile file(const FilePathString& path, bool* found = nullptr) const;
    // quiet (this call's, or the pool's own): a record put back where it
    // was, which counts no change.
    bool insert(const MediaFile& file, bool quiet = false);
    // While set, every record insert counts no change. Off from construction.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool isQuiet() const { return m_quiet; }
    // Takes the live record of a path out; an empty record when there is
    // none. Counts nothing and sets no error.
    MediaFile takeFile(const FilePathString& path);
    // Takes the live record of the file's name out (into previous) and puts
    // the new one in its place: one change. False, with the error set, when
    // the folder has no key or no record of that name.
    bool replace(const MediaFile& file, MediaFile* previous = nullptr);
    // Moves the live record into the folder's trash (removed: the record;
    // empty, with the error set, when there was none), where it replaces a
    // record of the same name and content deleted before, which is returned.
    // A record without a content hash leaves the live list but is not kept.
    MediaFile trash(const FilePathString& path, MediaFile* removed);
    bool isDeleted(const FilePathString& path, const QUuid& hash) const;
    // Takes the trashed record of this name and content out; an empty record
    // when there is none. Sets no error.
    MediaFile takeDeleted(const FilePathString& path, const QUuid& hash);
    // Puts a record straight into its folder's trash; the folder needs a key.
    bool putInTrash(const MediaFile& file);
    // The live and trashed records of one key, as takeSubtree hands them out.
    struct Records
    {
        QString folder;
        QList<MediaFile> files;
        Trash trash;
    };
    // Takes the live and trashed records out of the folder's key (recursive:
    // and of every key of its subtree); the keys keep their state, count and
    // items. Keys that held no record are left out; no key: nothing.
    QList<Records> takeSubtree(const QString& folder, bool recursive);
    // Installs records into a key that holds none (both lists empty: only
    // true); false, with the error set, when there is no key or it holds
    // records already.
    bool set(const QString& folder, const QList<MediaFile>& files, const Trash& trash);
    // Records or items of one key.
    using FolderFiles = QList<QPair<QString, QList<MediaFile>>>;
    using FolderItems = QList<QPair<QString, MediaList>>;
    // Moves the live records of the folder (recursive: and of the keys below
    // it, but not of those at or below an excluded folder) into their trash,
    // one change per record; moved receives them per key. Returns, per key,
    // the records they displaced in the trash. Nothing when the folder has
    // no key.
    FolderFiles trashFolder(const QString& folder, bool recursive, const QStringList& excluded, FolderFiles* moved);

    // Whether the folder keeps deleted items of the file with this content.
    bool hasDeletedItems(const FilePathString& path, const QUuid& hash) const;
    // Whether the item's folder has a key holding its items: DeepLoaded, or
    // Loaded when deep is false.
    bool isItemFolderLoaded(const MediaItemPtr& item, bool deep) const;
    // The item of one virtual file (file name, then virtual file id), found
    // by a binary search; an invalid item (NullItem) when the folder holds
    // none. True when memory cannot tell: a NotLoaded key, or no key and no
    // DeepLoaded ancestor (item untouched then).
    bool itemWithVirtualFilePath(MediaItemPtr* item, const VirtualFilePath& path) const;
    // Whether the folder (recursive: with its subtree, leaving out the keys
    // at or below an excluded folder) holds no live items. notLoaded as in
    // isEmpty; an empty pool answers true with notLoaded untouched.
    bool itemsEmpty(const QString& folder, const QStringList& excluded, bool recursive, bool* notLoaded) const;

    // Item operations; the folder of an item is its media file's folder.
    // An item of a virtual file already held (same file and virtual file
    // id) is refused; silently when restoring, where it is expected.
    bool addItem(const MediaItemPtr& item, bool restoring = false);
    // Adds items of the folder in one pass (sorted, merged beside what is
    // there) and takes one change off per item added; returns those added.
    // One item per virtual file, as addItem: an item of a virtual file held
    // already, or given twice, is refused with the error set and the others
    // still go in. Items of other folders are left out. No key: the error
    // and nothing added.
    MediaList add(const QString& folder, const MediaList& items);
    // Puts the items of one file (its master and copies) into their folder as
    // one group, at the place of their file name, and counts one change;
    // refused, with the error set, when the folder has no key or already
    // holds items of that file.
    bool insert(const MediaList& group);
    MediaList takeFileItems(const FilePathString& path);
    // Deletes a file's items: they leave the folder's live items (into
    // removed) and are kept as its deleted items, filed by file name and
    // their file's content hash; returns the deleted items filed there
    // before under the same name and content. Items of a file without a
    // content hash are not kept. The error is set when the folder has no key
    // or holds no items of the file.
    MediaList trash(const FilePathString& path, MediaList* removed);
    // The same for every file of the folder (recursive: and of the keys
    // below it, but not of those at or below an excluded folder): trashed
    // receives each key's items, the result each key's displaced deleted
    // items. Nothing when the folder has no key.
    FolderItems trashFolderItems(const QString& folder, bool recursive, const QStringList& excluded,
                                 FolderItems* trashed);
    // Takes a key's own live and deleted items (both outputs cleared first);
    // its records stay. False when the folder has no key.
    bool takeFolderItems(const QString& folder, MediaList* items, DeletedItems* deletedItems);
    // The live and deleted items of one key, as takeSubtreeItems hands them.
    struct FolderItemLists
    {
        QString folder;
        MediaList items;
        DeletedItems deletedItems;
    };
    // Takes the live and deleted items out of the folder's key (recursive:
    // and of every key of its subtree); keys that held none are left out.
    QList<FolderItemLists> takeSubtreeItems(const QString& folder, bool recursive);
    // Puts a moved folder's items and deleted items into its key (made
    // DeepLoaded when missing), beside any left there, and takes off the
    // changes the records' move counted there.
    void placeMovedItems(const QString& folder, const MediaList& items, const MediaList& deleted);
    // Takes out the item of the same virtual file (binary search by virtual
    // file name); an invalid item (NullItem) when there is none.
    MediaItemPtr takeItem(const MediaItemPtr& item);
    // The items of the first item's folder followed n record changes; false,
    // with the error set, when that folder has no key.
    bool change(const MediaList& items, int n);
    int changeCount(const QString& folder) const;
    // Takes the whole entry of a key (items, records, trash); the key stays.
    Entry takeContents(const QString& folder);
    void setContents(const QString& folder, const Entry& contents);

    // The text of the last failing operation; cleared by takeError.
    bool hasError() const { return m_error; }
    QString takeError();

private:
    struct KeyLess
    {
        bool operator()(const QString& a, const QString& b) const { return compareNames(a, b) < 0; }
    };
    using Map = std::map<QString, Entry, KeyLess>;

    OrderedMediaCollection collectionWith(const MediaCollectionParams& params, const QString& folder,
                                          bool recursive) const;
    Entry* entry(const QString& folder);
    const Entry* entry(const QString& folder) const;
    void fail(const QString& text) const;
    bool insertGroup(MediaList& items, const MediaList& group);
    MediaList mergeItems(const QString& folder, Entry& target, const MediaList& items);
    MediaList fileRun(const Entry& folder, const QString& fileName) const;
    void failAlreadyHeld(const MediaItemPtr& item) const;
    // Files one file's removed items as its deleted items; the ones filed
    // there before under the same name and content.
    MediaList fileDeletedItems(Entry& folder, const MediaList& run);

    Map m_keys;
    mutable QString m_lastError;
    mutable bool m_error = false;
    bool m_quiet = false;
};

// Printing a pool writes nothing: its contents are far too large for a log.
QDebug operator<<(QDebug stream, const FolderKeyOrderedPool& pool);
