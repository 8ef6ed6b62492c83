/*
 * Keeps file records and media items in memory, grouped in entries under their folder's path, with
 * live lists sorted by name and deleted ones filed by name and content hash. Records and items are
 * changed by separate calls: the record calls that count add to an entry's changeCount and the
 * matching item calls subtract, so a finished pair returns it to where it was. A folder without an
 * entry can still be known, through a deep-loaded ancestor. Most changes need the folder's entry
 * to exist first; when it does not, they record a text with fail() for takeError() to fetch.
 */
#include "FolderKeyOrderedPool.h"

#include "FileExtensionFilter.h"
#include "StringUtils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// "/a/b/" -> "/a/", "/a/" -> "/", "/" -> "".
QString parentFolder(const QString& folder)
{
    // Neither "/" nor the empty text has a parent. The empty result is also what ends the loops
    // that climb from folder to folder.
    if (folder.size() <= 1)
        return QString();
    // Starts before the closing slash, which would otherwise be the one found. For "/a/b/" (size
    // 5) the search runs back from index 3 to the slash at 2, and left(3) gives "/a/". "C:/" has
    // no earlier slash and gives the empty text.
    const int slash = folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2);
    return slash < 0 ? QString() : folder.left(slash + 1);
}

bool recordLess(const MediaFile& a, const MediaFile& b)
{
    // The folder is not compared, since the records of one entry share it. Sorting, inserting and
    // searching a files list must all use this order, or the binary searches miss records that are
    // there.
    return FolderKeyOrderedPool::compareNames(a.path().fileName(), b.path().fileName()) < 0;
}

// A folder's items stand by their virtual file names; the id parts items
// that share one.
bool itemLess(const MediaItemPtr& a, const MediaItemPtr& b)
{
    const qint64 byPlace = VirtualFileName::compare(a->virtualFileName(), b->virtualFileName());
    if (byPlace != 0)
        return byPlace < 0;
    return a->id() < b->id();
}

bool virtualFileBefore(const MediaItemPtr& item, const VirtualFileName& name)
{
    // Compares an item with a bare name, for searches that have no item to compare with. It agrees
    // with itemLess, which looks at the virtual file name before the id.
    return VirtualFileName::compare(item->virtualFileName(), name) < 0;
}

// Where the item of a virtual file stands in a folder's sorted items; -1
// when there is none.
int virtualFileIndex(const MediaList& items, const VirtualFileName& name)
{
    const auto at = std::lower_bound(items.begin(), items.end(), name, virtualFileBefore);
    // lower_bound gives the place where the name would go, which may hold a later name or be the
    // end, so the hit has to be confirmed.
    if (at != items.end() && VirtualFileName::compare((*at)->virtualFileName(), name) == 0)
        return int(at - items.begin());
    return -1;
}

int recordIndex(const QList<MediaFile>& files, const QString& fileName)
{
    // The probe needs no folder, because recordLess looks at file names alone.
    const MediaFile probe(FilePathString(QString(), fileName));
    const auto it = std::lower_bound(files.begin(), files.end(), probe, recordLess);
    if (it != files.end() && it->path().fileName() == fileName)
        return int(it - files.begin());
    return -1;
}

// The run of a folder's items (sorted by itemLess) whose file is named
// fileName: a binary search, so a fill in a folder of many files does not
// walk them all.
std::pair<MediaList::const_iterator, MediaList::const_iterator> fileRange(const MediaList& items,
                                                                           const QString& fileName)
{
    const auto before = [](const MediaItemPtr& item, const QString& name) {
        return FolderKeyOrderedPool::compareNames(item->filePath().fileName(), name) < 0;
    };
    const auto first = std::lower_bound(items.begin(), items.end(), fileName, before);
    auto last = first;
    // A master and its virtual copies stand next to each other, so a short walk finds the end of
    // the run. When no item has the name the range is empty, and its start is the place where such
    // items would go; insertGroup relies on that.
    while (last != items.end() && (*last)->filePath().fileName() == fileName)
        ++last;
    return {first, last};
}

// The empty folder text is a key of its own: it reaches only the empty key,
// not every key (which all start with it).
// A record deleted again with the same content takes the place of the one
// deleted before, so the trash holds each name and content once; the one it
// displaced is returned. A record without a content hash is not kept: its
// file could never be told apart from a new file of the same name.
MediaFile putRecordInTrash(FolderKeyOrderedPool::Trash& trash, const MediaFile& record)
{
    if (record.hash().isNull())
        return FolderKeyOrderedPool::emptyFile();
    // operator[] makes the slot when there is none. The displaced record is then a default one
    // with an empty file name, which is how trashFolder tells that nothing was pushed out.
    MediaFile& place = trash[record.path().fileNameString()][record.hash()];
    const MediaFile displaced = place;
    place = record;
    return displaced;
}

bool isAtOrBelow(const QString& key, const QString& folder)
{
    // The closing slash of a key keeps the prefix test to whole folder names: "/a/" reaches "/a/"
    // and "/a/b/", but not "/ab/".
    return folder.isEmpty() ? key.isEmpty() : key.startsWith(folder);
}

// The first index at or after from whose element is not less than value: a
// search that widens from `from`, so a run that follows the list's order
// costs a few compares per element rather than a whole binary search.
template <typename T, typename Less>
int gallopLowerBound(const QList<T>& list, int from, const T& value, Less less)
{
    // In the list 10, 20, 30 ... 100 with value 75 and from 0, hi goes 0, 1, 3, 7 and stops at 80,
    // while lo has reached 4. Only indices 4 to 6 are left for the binary search, which answers 7.
    const int n = list.size();
    int lo = from;
    int step = 1;
    int hi = from;
    while (hi < n && less(list.at(hi), value)) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    // The last step may have jumped past the end of the list.
    hi = std::min(hi, n);
    return int(std::lower_bound(list.begin() + lo, list.begin() + hi, value, less) - list.begin());
}

// Merges the elements of source that run names (indices) into list, which
// is sorted by less, in one pass: the run is put in order (a listing comes
// in order already, which one compare per element tells), an element the
// list or the run before it holds (same, at its place) is left out, and the
// list's elements are moved once, from the back, to make room. Whether each
// element of source went in.
template <typename T, typename Less, typename Same>
std::vector<bool> mergeRun(QList<T>& list, const QList<T>& source, std::vector<int> run, Less less, Same same)
{
    std::vector<bool> taken(size_t(source.size()), false);
    // The run holds indices, so sorting it moves integers and leaves source untouched.
    const auto runLess = [&](int a, int b) { return less(source.at(a), source.at(b)); };
    // Stable, so that elements less cannot tell apart stay in the order given, and the first of
    // them is the one that goes in.
    if (!std::is_sorted(run.begin(), run.end(), runLess))
        std::stable_sort(run.begin(), run.end(), runLess);
    const int n = list.size();
    // Each new element and the index of the list it goes before.
    std::vector<std::pair<int, int>> places;
    places.reserve(run.size());
    // Moves forward only, which is right because the run is sorted: no later value can belong
    // before an earlier one's place.
    int at = 0;
    for (size_t r = 0; r < run.size(); ++r) {
        const T& value = source.at(run[r]);
        if (r > 0 && same(source.at(run[r - 1]), value))
            continue;
        // Once past the list's last element, so is the rest of the sorted run.
        if (at < n)
            at = gallopLowerBound(list, at, value, less);
        // What counts as the same may sort on either side of the place.
        if ((at < n && same(list.at(at), value)) || (at > 0 && same(list.at(at - 1), value)))
            continue;
        // The index refers to the list before anything is added, so several new elements may share
        // one place; they then follow each other in run order.
        places.emplace_back(run[r], at);
        taken[size_t(run[r])] = true;
    }
    if (places.empty())
        return taken;
    // In order at the end: where they all go after the list's last element
    // (a large folder's listing handed over in runs) that is all.
    list.reserve(n + int(places.size()));
    // This also grows the list to its final size. Unless all of them belong at the end, the
    // appended values are mere placeholders that the loop below overwrites, reading the new
    // elements from source again.
    for (const auto& place : places)
        list.append(source.at(place.first));
    // Places never decrease, so if the first one is the old end, the others are too.
    if (places.front().second == n)
        return taken;
    // Example: the list 10, 30 takes 20 (before index 1) and 40 (before index 2). After the append
    // it is 10, 30, 20, 40. From the back, 40 goes to index 3, 30 moves to 2 and 20 goes to 1; 10
    // is never touched.
    int write = list.size() - 1;
    int read = n - 1;
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        // write stays ahead of read as long as new elements remain to be placed, so no old element
        // is overwritten before it has been moved.
        while (read >= place->second)
            list[write--] = list.at(read--);
        list[write--] = source.at(place->first);
    }
    return taken;
}

} // namespace

int FolderKeyOrderedPool::compareNames(const QString& a, const QString& b)
{
    // The one name order of the pool, borrowed from virtual file names so that records and items
    // of a folder sort alike. checkVsFS pairs the two lists by index and needs this.
    return VirtualFileName::compareNames(a, b);
}

QStringList FolderKeyOrderedPool::keys() const
{
    QStringList result;
    for (const auto& key : m_keys)
        result << key.first;
    return result;
}

bool FolderKeyOrderedPool::hasKey(const QString& folder) const
{
    return m_keys.count(folder) != 0;
}

FolderKeyOrderedPool::State FolderKeyOrderedPool::state(const QString& folder) const
{
    // Looks at the folder's own entry only; derivedState also asks the ancestors.
    const Entry* found = entry(folder);
    return found ? found->state : NotLoaded;
}

FolderKeyOrderedPool::State FolderKeyOrderedPool::derivedState(const QString& folder) const
{
    if (const Entry* found = entry(folder))
        return found->state;
    // The nearest ancestor with an entry decides. If "/a/" is DeepLoaded, "/a/b/c/" without an
    // entry counts as DeepLoaded too: its contents are known, and there are none. If "/a/" is
    // merely Loaded, that says nothing about the folders below it, and the answer is NotLoaded.
    for (QString parent = parentFolder(folder); !parent.isEmpty(); parent = parentFolder(parent)) {
        if (const Entry* ancestor = entry(parent))
            return ancestor->state == DeepLoaded ? DeepLoaded : NotLoaded;
    }
    return NotLoaded;
}

bool FolderKeyOrderedPool::needsLoad(const QString& folder, bool recursive) const
{
    // Loaded is enough for the folder alone, while a recursive question needs DeepLoaded. Without
    // an entry only a deep-loaded ancestor can spare the load, and it does so for both kinds of
    // question.
    if (const Entry* found = entry(folder))
        return recursive ? found->state != DeepLoaded : found->state == NotLoaded;
    return derivedState(folder) != DeepLoaded;
}

FolderKeyOrderedPool::Entry& FolderKeyOrderedPool::insertEmptyKey(const QString& folder, State state)
{
    auto it = m_keys.find(folder);
    if (it == m_keys.end())
        it = m_keys.emplace(folder, Entry()).first;
    // The higher of the two states wins, so asking for a key again cannot make a folder that is
    // already known look less loaded.
    it->second.state = std::max(it->second.state, state);
    // Its ancestors get keys too, deep-loaded below a deep-loaded root, so
    // that a lookup between the key and its root finds a key of its own.
    addBranchFor(folder, true);
    return m_keys.at(folder);
}

bool FolderKeyOrderedPool::ensureKey(const QString& folder)
{
    if (hasKey(folder))
        return true;
    // Only a deep-loaded ancestor proves that the folder is known to be empty. Otherwise no key is
    // made and false tells the caller that the folder has yet to be loaded; an empty key here
    // would hide that.
    if (derivedState(folder) != DeepLoaded)
        return false;
    insertEmptyKey(folder, DeepLoaded);
    return true;
}

QString FolderKeyOrderedPool::rebaseKey(const QString& key, const QString& from, const QString& to)
{
    // With from "/a/b/" and to "/x/", the key "/a/b/c/" becomes "/x/c/", and from itself becomes
    // to. A key outside from gives a null string. from needs its closing slash, since "/a/b" would
    // also match "/a/bc/".
    if (key.isEmpty() || from.isEmpty() || !key.startsWith(from))
        return QString();
    return toFolderPath(to + key.mid(from.size()));
}

bool FolderKeyOrderedPool::isItemBefore(const MediaItemPtr& a, const MediaItemPtr& b)
{
    return itemLess(a, b);
}

bool FolderKeyOrderedPool::load(const QString& folder, const MediaList& items, MediaList* reported)
{
    if (reported)
        reported->clear();
    // The entry alone: the load gives its ancestors keys itself, below.
    Entry& target = m_keys[folder];
    // An entry that addBranchFor made for an ancestor is NotLoaded and empty, and may still be
    // filled. One that holds anything is refused even when NotLoaded, because the loop below
    // appends and would mix old contents with new.
    if (target.state != NotLoaded || target.holdsAnything()) {
        fail(QStringLiteral("FolderKeyOrderedPool::load: Key %1 already loaded.").arg(folder));
        return false;
    }
    QSet<QUuid> present;
    for (const MediaItemPtr& item : items) {
        // Null items, items of other folders and repeated ids are passed over without an error.
        if (!item || item->isNull() || item->filePath().folder() != folder || present.contains(item->id()))
            continue;
        present.insert(item->id());
        if (item->isDeleted()) {
            const QUuid hash = item->mediaFile().hash();
            const FileNameString name = item->filePath().fileNameString();
            // A later deletion of the same content takes the place of the
            // earlier one's record, as a delete in memory does.
            target.trash[name].insert(hash, item->mediaFile());
            // Items of one deleted file, such as a master and its copies, share name and hash and
            // so collect in one list beside their single trash record.
            target.deletedItems[name][hash].append(item);
            continue;
        }
        target.items.append(item);
        // The first item of a file brings the record, and its virtual copies then find it there.
        // The record goes in at its sorted place at once, because the next recordIndex is a binary
        // search over the same list.
        if (recordIndex(target.files, item->filePath().fileName()) < 0) {
            const auto at = std::lower_bound(target.files.begin(), target.files.end(), item->mediaFile(), recordLess);
            target.files.insert(int(at - target.files.begin()), item->mediaFile());
        }
    }
    // Items were only appended above; one sort at the end puts them in the order that later
    // searches need. changeCount stays as it is, since a load brings records and items together.
    std::sort(target.items.begin(), target.items.end(), itemLess);
    target.state = Loaded;
    // Comes after the state is set and passes false: a folder that had to be loaded is not
    // expected below a deep-loaded one, and addBranchFor records an error if it is.
    addBranchFor(folder, false);
    if (reported)
        *reported = target.items;
    return true;
}

void FolderKeyOrderedPool::addBranchFor(const QString& folder, bool useRootState)
{
    QStringList created;
    // Climbs until it meets an ancestor that has an entry, making entries on the way. With "/a/"
    // DeepLoaded, a new "/a/b/c/d/" creates "/a/b/c/" and "/a/b/", and both become DeepLoaded.
    // Left out, they would be found as NotLoaded by derivedState, which stops at the nearest
    // entry.
    for (QString p = parentFolder(folder); !p.isEmpty(); p = parentFolder(p)) {
        if (const Entry* root = entry(p)) {
            // Below an ancestor that is not deep-loaded, the new entries keep the state they were
            // made with: nothing is known about those folders yet.
            if (root->state != DeepLoaded)
                return;
            if (!useRootState) {
                fail(QStringLiteral("addBranchFor: Folder %1 has root %2 which is DeepLoaded but useRootState is false")
                         .arg(folder, p));
                return;
            }
            for (const QString& key : qAsConst(created))
                m_keys.at(key).state = DeepLoaded;
            return;
        }
        m_keys.emplace(p, Entry());
        created << p;
    }
}

MediaList FolderKeyOrderedPool::deletedItems(const FilePathString& path, const QUuid& hash) const
{
    const Entry* found = entry(path.folder());
    if (!found)
        return MediaList();
    const auto lists = found->deletedItems.constFind(path.fileNameString());
    if (lists == found->deletedItems.cend())
        return MediaList();
    // A null hash asks for the deleted items of the name whatever their content, joined in no
    // particular order. takeDeletedItems makes no such exception and looks the null hash up like
    // any other.
    if (!hash.isNull())
        return lists->value(hash);
    MediaList result;
    for (const MediaList& list : *lists)
        result += list;
    return result;
}

MediaList FolderKeyOrderedPool::takeDeletedItems(const FilePathString& path, const QUuid& hash)
{
    Entry* found = entry(path.folder());
    if (!found)
        return MediaList();
    const auto lists = found->deletedItems.find(path.fileNameString());
    if (lists == found->deletedItems.end())
        return MediaList();
    const MediaList taken = lists->take(hash);
    // A name whose last list was taken is dropped as well, so the table holds no names without
    // content.
    if (lists->isEmpty())
        found->deletedItems.erase(lists);
    return taken;
}

bool FolderKeyOrderedPool::addDeletedItem(const MediaItemPtr& item)
{
    Entry* folder = item ? entry(item->filePath().folder()) : nullptr;
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::addDeletedItem: no key %1.").arg(item ? item->filePath().folder() : QString()));
        return false;
    }
    // Creates the name and hash slots as needed. changeCount is left alone; placeMovedItems, which
    // files items this way, does its own counting.
    MediaList& list = folder->deletedItems[item->filePath().fileNameString()][item->mediaFile().hash()];
    if (!list.contains(item))
        list.append(item);
    return true;
}

QList<MediaFile> FolderKeyOrderedPool::trashRecords(const Trash& trash)
{
    // The result has no order to rely on, since it comes from hashes. trashOf is the way back, and
    // there a later record with the same name and hash replaces an earlier one.
    QList<MediaFile> records;
    for (const QHash<QUuid, MediaFile>& byHash : trash) {
        for (const MediaFile& record : byHash)
            records << record;
    }
    return records;
}

FolderKeyOrderedPool::Trash FolderKeyOrderedPool::trashOf(const QList<MediaFile>& records)
{
    Trash trash;
    for (const MediaFile& record : records)
        trash[record.path().fileNameString()].insert(record.hash(), record);
    return trash;
}

MediaList FolderKeyOrderedPool::deletedItemsIn(const DeletedItems& table)
{
    MediaList items;
    for (const QHash<QUuid, MediaList>& byHash : table) {
        for (const MediaList& list : byHash)
            items += list;
    }
    return items;
}

const MediaFile& FolderKeyOrderedPool::emptyFile()
{
    // One shared empty record lets lookups return a reference or a copy without a special type for
    // "none". Callers recognise it by its empty file name.
    static const MediaFile empty;
    return empty;
}

const MediaItemPtr& FolderKeyOrderedPool::invalidItem()
{
    // The answer of itemWithVirtualFilePath and takeItem for a virtual file that is not held.
    // item() and itemsById do not use it: one gives nullptr, the other leaves the id out.
    static const MediaItemPtr invalid = MediaItem::nullItem();
    return invalid;
}

void FolderKeyOrderedPool::setSubtreeState(const QString& folder, State state)
{
    // Unlike insertEmptyKey, this overwrites the state and can lower it, for instance to have a
    // subtree loaded again.
    const auto first = m_keys.lower_bound(folder);
    if (first == m_keys.end()) {
        fail(QStringLiteral("FolderKeyOrderedPool::setSubtreeState: Failed to find root key %1.").arg(folder));
        return;
    }
    // Keys that differ by case alone interleave in key order, so the walk
    // goes on past a key outside the subtree rather than stopping there.
    for (auto key = first; key != m_keys.end(); ++key) {
        if (isAtOrBelow(key->first, folder))
            key->second.state = state;
    }
}

bool FolderKeyOrderedPool::PathLess::operator()(const FilePathString& a, const FilePathString& b) const
{
    // Folder first, then name, both by the pool's own name order, so a path from disk and a path
    // from a record meet at the same place in the set.
    const int byFolder = compareNames(a.folder(), b.folder());
    return byFolder != 0 ? byFolder < 0 : compareNames(a.fileName(), b.fileName()) < 0;
}

FolderKeyOrderedPool::FilesOnDisk FolderKeyOrderedPool::filesOnDisk(const QString& folder)
{
    // Breadth first.
    FilesOnDisk onDisk;
    const FileExtensionFilter filter(false);
    QStringList queue { folder };
    while (!queue.isEmpty()) {
        const QDir dir(queue.takeFirst());
        // Links to folders are not followed: one that points back to a folder above would keep the
        // queue from ever running empty.
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
            queue << sub.absoluteFilePath();
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
            // toFolderPath brings the folder into the form the pool's keys have; without it the
            // paths from disk would not match those of the records.
            if (filter.accepts(file.suffix()))
                onDisk.insert(FilePathString(toFolderPath(file.absolutePath()), file.fileName()));
        }
    }
    return onDisk;
}

QStringList FolderKeyOrderedPool::checkVsFS(const QString& folder, FilesOnDisk onDisk) const
{
    const QString separator(96, QLatin1Char('='));
    QStringList report;
    // Each way out goes through here, so the report is printed and returned alike. An empty report
    // means that the pool and the disk agree.
    const auto finish = [&]() {
        for (const QString& line : qAsConst(report))
            qDebug().noquote() << line;
        return report;
    };
    QList<MediaFile> records;
    if (mediaFiles(folder, true, &records)) {
        report << QStringLiteral("true false: %1 is not in memory").arg(folder) << separator << QString();
        return finish();
    }
    // Virtual copies share their master's record.
    MediaList masters;
    for (const MediaItemPtr& item : items(folder, true)) {
        if (item->isMaster())
            masters << item;
    }
    // The loop below pairs record i with master i, which makes sense only for lists of equal
    // length, so a difference ends the check here. A different number of files on disk is reported
    // without stopping.
    if (records.size() != masters.size()) {
        report << QStringLiteral("%1 records, %2 items").arg(records.size()).arg(masters.size()) << separator << QString();
        return finish();
    }
    if (int(onDisk.size()) != records.size())
        report << QStringLiteral("%1 records, %2 files on disk").arg(records.size()).arg(onDisk.size()) << separator
               << QString();
    QStringList missing;
    for (int i = 0; i < records.size(); ++i) {
        const FilePathString path = records.at(i).path();
        const FilePathString itemPath = masters.at(i)->mediaFile().path();
        if (path != itemPath)
            report << QStringLiteral("%1 %2").arg(path.toString(), itemPath.toString()) << separator << QString();
        // onDisk is this method's own copy and is used up: erase returning 0 means the record has
        // no file, and what is left after the loop are the files without a record.
        if (!onDisk.erase(path))
            missing << path.toString();
    }
    for (const QString& path : qAsConst(missing))
        report << QStringLiteral("missing on disk: %1").arg(path);
    for (const auto& file : onDisk)
        report << QStringLiteral("not in the pool: %1").arg(file.toString());
    return finish();
}

MediaList FolderKeyOrderedPool::items(const QString& folder, bool recursive) const
{
    if (!recursive) {
        const Entry* found = entry(folder);
        return found ? found->items : MediaList();
    }
    MediaList result;
    // Walks all keys rather than stopping at the first one outside, because a subtree need not be
    // contiguous in key order. The result is sorted within each folder, not as a whole.
    for (const auto& key : m_keys) {
        if (isAtOrBelow(key.first, folder))
            result += key.second.items;
    }
    return result;
}

bool FolderKeyOrderedPool::items(const QString& folder, bool recursive, MediaList* items) const
{
    *items = this->items(folder, recursive);
    // The list is filled with what is held in either case; true says that it may be incomplete
    // until the folder is loaded. mediaFiles answers in the same way for records.
    return needsLoad(folder, recursive);
}

bool FolderKeyOrderedPool::mediaFiles(const QString& folder, bool recursive, QList<MediaFile>* files) const
{
    *files = this->files(folder, recursive);
    return needsLoad(folder, recursive);
}

OrderedMediaCollection FolderKeyOrderedPool::collectionWith(const MediaCollectionParams& params,
                                                            const QString& folder, bool recursive) const
{
    // The keys walk in the collection's own folder order, and each key's
    // items are in item order already: groups go in as they stand.
    OrderedMediaCollection collection(params);
    for (const auto& key : m_keys) {
        if (key.first == folder || (recursive && isAtOrBelow(key.first, folder)))
            collection.addGroup(key.first, key.second.items);
    }
    return collection;
}

OrderedMediaCollection FolderKeyOrderedPool::collection(const QString& folder, bool recursive, bool* needsLoad) const
{
    MediaCollectionParams params;
    params.sortProperty = MPR_Path;
    if (needsLoad)
        *needsLoad = this->needsLoad(folder, recursive);
    return collectionWith(params, folder, recursive);
}

std::pair<OrderedMediaCollection, bool> FolderKeyOrderedPool::pathCollection(const QString& folder,
                                                                              bool recursive) const
{
    MediaCollectionParams params;
    params.sortProperty = MPR_Path;
    // The collection carries its folder as a path filter, with 1 for recursive and 0 for the
    // folder alone. This is what sets it apart from collection(), whose groups are the same.
    params.setPathFilter(UniPath(VirtualPath::parseFolder(folder), recursive ? 1 : 0));
    return { collectionWith(params, folder, recursive), needsLoad(folder, recursive) };
}

QList<MediaFile> FolderKeyOrderedPool::files(const QString& folder, bool recursive) const
{
    QList<MediaFile> result;
    for (const auto& key : m_keys) {
        if (recursive ? isAtOrBelow(key.first, folder) : key.first == folder)
            result += key.second.files;
    }
    return result;
}

MediaList FolderKeyOrderedPool::fileRun(const Entry& folder, const QString& fileName) const
{
    MediaList result;
    const auto range = fileRange(folder.items, fileName);
    for (auto it = range.first; it != range.second; ++it)
        result << *it;
    return result;
}

bool FolderKeyOrderedPool::fileItems(MediaList* items, const FilePathString& path) const
{
    if (m_keys.empty())
        return true;
    const Entry* found = entry(path.folder());
    // Having no entry below a deep-loaded ancestor means the folder is known to hold nothing, so
    // the answer is false and *items stays as the caller passed it.
    if (!found)
        return derivedState(path.folder()) != DeepLoaded;
    // True stands for "cannot tell yet". False with an empty list, by contrast, says that the
    // folder is known and has no such file.
    if (found->state == NotLoaded)
        return true;
    *items = fileRun(*found, path.fileName());
    return false;
}

bool FolderKeyOrderedPool::fileItemsOrDeleted(MediaList* items, const FilePathString& path, const QUuid& hash) const
{
    const bool unknown = fileItems(items, path);
    const Entry* found = entry(path.folder());
    // Deleted items are a second choice: they are given only when the folder is known and has no
    // live item of that name. The hash must match, so a deleted file with other content is not
    // mistaken for this one.
    if (!unknown && found && items->isEmpty()) {
        const auto lists = found->deletedItems.constFind(path.fileNameString());
        if (lists != found->deletedItems.cend() && lists->contains(hash))
            *items = lists->value(hash);
    }
    return unknown;
}

MediaItemPtr FolderKeyOrderedPool::item(const FilePathString& path, const QUuid& id) const
{
    const Entry* found = entry(path.folder());
    if (!found)
        return nullptr;
    // The binary search by name narrows the items to one file's run, and only that run is compared
    // by id. The folder's state is not asked, so nullptr does not prove that the item does not
    // exist.
    for (const MediaItemPtr& item : fileRun(*found, path.fileName())) {
        if (item->id() == id)
            return item;
    }
    return nullptr;
}

QHash<QUuid, MediaItemPtr> FolderKeyOrderedPool::itemsById(const QSet<QUuid>& ids) const
{
    QHash<QUuid, MediaItemPtr> found;
    if (ids.isEmpty())
        return found;
    for (const auto& key : m_keys) {
        for (const MediaItemPtr& item : key.second.items) {
            if (ids.contains(item->id()))
                found.insert(item->id(), item);
        }
    }
    // A second pass, after the live items of all folders, so that a live item wins over a deleted
    // one with the same id wherever the two are.
    for (const auto& key : m_keys) {
        for (const MediaItemPtr& item : deletedItemsIn(key.second.deletedItems)) {
            if (ids.contains(item->id()) && !found.contains(item->id()))
                found.insert(item->id(), item);
        }
    }
    return found;
}

QStringList FolderKeyOrderedPool::subtreeKeys(const QString& folder, bool recursive) const
{
    QStringList result;
    // The folder needs a key of its own, even for a recursive question: keys below it are not
    // looked for when it has none.
    if (!entry(folder))
        return result;
    if (!recursive)
        return { folder };
    for (const auto& key : m_keys) {
        if (isAtOrBelow(key.first, folder))
            result << key.first;
    }
    return result;
}

QStringList FolderKeyOrderedPool::subfolders(const QString& folder) const
{
    QStringList result;
    for (const auto& key : m_keys) {
        // Only direct children count. The first test matters for the empty key: its parent is the
        // empty text again, so it would otherwise be listed as its own subfolder.
        if (key.first != folder && parentFolder(key.first) == folder)
            result << key.first;
    }
    return result;
}

bool FolderKeyOrderedPool::subfoldersWithFiles(const QString& folder, QStringList* folders) const
{
    folders->clear();
    if (m_keys.empty())
        return true;
    const auto own = m_keys.find(folder);
    // Without an entry there can still be an answer: below a deep-loaded ancestor the folder is
    // known to be empty, and false comes with an empty list.
    if (own == m_keys.end())
        return derivedState(folder) != DeepLoaded;
    // A folder's subtree comes after its key.
    for (auto it = own; it != m_keys.end(); ++it) {
        if (isAtOrBelow(it->first, folder) && !it->second.files.isEmpty())
            folders->append(it->first);
    }
    return false;
}

QList<MediaFile> FolderKeyOrderedPool::add(const QString& folder, const QList<MediaFile>& files)
{
    QList<MediaFile> inserted;
    Entry* target = entry(folder);
    if (!target) {
        fail(QStringLiteral("FolderKeyOrderedPool::add: Key %1 was not loaded.").arg(folder));
        return inserted;
    }
    std::vector<int> run;
    run.reserve(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        const FilePathString& path = files.at(i).path();
        // Records of another folder or without a name are passed over; letting them in would break
        // the rule that the records of an entry differ by name alone.
        if (path.folder() == folder && !path.fileName().isEmpty())
            run.push_back(i);
    }
    const auto sameName = [](const MediaFile& a, const MediaFile& b) { return a.path().fileName() == b.path().fileName(); };
    const std::vector<bool> taken = mergeRun(target->files, files, run, recordLess, sameName);
    // Walks the caller's list, so the result keeps the caller's order and not the sorted one.
    for (int i = 0; i < files.size(); ++i) {
        if (taken[size_t(i)])
            inserted << files.at(i);
    }
    // Only records that went in count. Of five files with two already held, three are added and
    // the count rises by 3, which the items' side has to take off again.
    target->changeCount += inserted.size();
    return inserted;
}

MediaFile FolderKeyOrderedPool::file(const FilePathString& path, bool* found) const
{
    const Entry* folder = entry(path.folder());
    // The found flag is for callers that must tell a missing record from one they would otherwise
    // have to examine; the record returned is the empty one in that case.
    const int at = folder ? recordIndex(folder->files, path.fileName()) : -1;
    if (found)
        *found = at >= 0;
    return at >= 0 ? folder->files.at(at) : emptyFile();
}

bool FolderKeyOrderedPool::insert(const MediaFile& file, bool quiet)
{
    if (file.path().fileName().isEmpty())
        return false;
    Entry* target = entry(file.path().folder());
    if (!target) {
        fail(QStringLiteral("FolderKeyOrderedPool::insert: Key %1 was not loaded.").arg(file.path().folder()));
        return false;
    }
    // A name that is already held is an error here and the record stays; replace() is the way to
    // put a new record in its place.
    if (recordIndex(target->files, file.path().fileName()) >= 0) {
        fail(QStringLiteral("FolderKeyOrderedPool::__insert: Error - item already exists: %1.")
                 .arg(file.path().toString()));
        return false;
    }
    const auto at = std::lower_bound(target->files.begin(), target->files.end(), file, recordLess);
    target->files.insert(int(at - target->files.begin()), file);
    // quiet is for callers that do their own counting, as replace() does; m_quiet silences the
    // counting for the whole pool.
    if (!quiet && !m_quiet)
        ++target->changeCount;
    return true;
}

MediaFile FolderKeyOrderedPool::takeFile(const FilePathString& path)
{
    Entry* folder = entry(path.folder());
    const int at = folder ? recordIndex(folder->files, path.fileName()) : -1;
    // Leaves changeCount alone: replace() counts the removal and the new record as one change,
    // trash() counts two.
    return at < 0 ? emptyFile() : folder->files.takeAt(at);
}

bool FolderKeyOrderedPool::replace(const MediaFile& file, MediaFile* previous)
{
    if (file.path().fileName().isEmpty())
        return false;
    Entry* folder = entry(file.path().folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::replace: Key %1 was not loaded.").arg(file.path().folder()));
        return false;
    }
    // The old record must go first, since insert refuses a name that is held. If there is none,
    // nothing has changed yet and the call fails.
    const MediaFile taken = takeFile(file.path());
    if (taken.path().fileName().isEmpty()) {
        fail(QStringLiteral("FolderKeyOrderedPool::trash: Failed to remove %1.").arg(file.path().toString()));
        return false;
    }
    if (previous)
        *previous = taken;
    // The name was just freed; the replacement counts as one change.
    if (!insert(file, true))
        return false;
    ++folder->changeCount;
    return true;
}

MediaFile FolderKeyOrderedPool::trash(const FilePathString& path, MediaFile* removed)
{
    if (removed)
        *removed = emptyFile();
    Entry* folder = entry(path.folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::trash: Key %1 not found.").arg(path.toString()));
        return {};
    }
    const MediaFile taken = takeFile(path);
    if (taken.path().fileName().isEmpty()) {
        fail(QStringLiteral("FolderKeyOrderedPool::trash: Failed to remove %1.").arg(path.toString()));
        return {};
    }
    // Two record changes, the removal and the filing, which the items'
    // own two steps balance.
    ++folder->changeCount;
    // A record without a content hash is dropped here instead of being filed, yet the second
    // change is still counted: the items' trash() takes off two whatever the hash is.
    const MediaFile displaced = putRecordInTrash(folder->trash, taken);
    ++folder->changeCount;
    if (removed)
        *removed = taken;
    return displaced;
}

bool FolderKeyOrderedPool::isDeleted(const FilePathString& path, const QUuid& hash) const
{
    const Entry* folder = entry(path.folder());
    return folder && folder->trash.value(path.fileNameString()).contains(hash);
}

MediaFile FolderKeyOrderedPool::takeDeleted(const FilePathString& path, const QUuid& hash)
{
    Entry* folder = entry(path.folder());
    if (!folder)
        return emptyFile();
    const auto records = folder->trash.find(path.fileNameString());
    if (records == folder->trash.end() || !records->contains(hash))
        return emptyFile();
    // Taking a record back is not counted as a change. The name goes with its last record, so that
    // the trash keeps no empty slots.
    const MediaFile taken = records->take(hash);
    if (records->isEmpty())
        folder->trash.erase(records);
    return taken;
}

bool FolderKeyOrderedPool::putInTrash(const MediaFile& file)
{
    Entry* folder = entry(file.path().folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::putInTrash: no key %1.").arg(file.path().folder()));
        return false;
    }
    // Files the record as given, replacing one with the same name and hash. Unlike trash() it
    // neither touches the live list nor counts a change.
    folder->trash[file.path().fileNameString()].insert(file.hash(), file);
    return true;
}

FolderKeyOrderedPool::FolderFiles FolderKeyOrderedPool::trashFolder(const QString& folder, bool recursive,
                                                                    const QStringList& excluded, FolderFiles* moved)
{
    FolderFiles displaced;
    if (!entry(folder))
        return displaced;
    for (auto& key : m_keys) {
        if (recursive ? !isAtOrBelow(key.first, folder) : key.first != folder)
            continue;
        // An excluded folder shields its whole subtree: trashing "/a/" with "/a/b/" excluded
        // leaves "/a/b/" and "/a/b/c/" as they are.
        if (std::any_of(excluded.begin(), excluded.end(), [&](const QString& e) { return isAtOrBelow(key.first, e); }))
            continue;
        QList<MediaFile> taken;
        // The swap empties the live list in one step, and the records are then filed from the
        // local copy. The entry and its state remain, so the folder is still known, now without
        // live files.
        std::swap(taken, key.second.files);
        if (moved)
            moved->append(qMakePair(key.first, taken));
        // One change per record; the items' half takes one off per file.
        key.second.changeCount += taken.size();
        QList<MediaFile> pushedOut;
        for (const MediaFile& record : qAsConst(taken)) {
            const MediaFile old = putRecordInTrash(key.second.trash, record);
            if (!old.path().fileName().isEmpty())
                pushedOut << old;
        }
        displaced.append(qMakePair(key.first, pushedOut));
    }
    return displaced;
}

bool FolderKeyOrderedPool::isEmpty(const QString& folder, bool recursive, bool* notLoaded) const
{
    if (m_keys.empty())
        return true;
    bool unknown = true;
    bool empty = true;
    if (const Entry* found = entry(folder)) {
        unknown = recursive ? found->state != DeepLoaded : found->state == NotLoaded;
        for (const auto& key : m_keys) {
            if (recursive ? isAtOrBelow(key.first, folder) : key.first == folder) {
                // Only live records count; a folder whose files are all in the trash is empty.
                if (!key.second.files.isEmpty()) {
                    empty = false;
                    break;
                }
            }
        }
    } else {
        // Without an entry nothing is held and the answer is "empty"; whether that is knowledge or
        // a gap depends on a deep-loaded ancestor.
        unknown = derivedState(folder) != DeepLoaded;
    }
    if (notLoaded)
        *notLoaded = unknown;
    return empty;
}

QList<FolderKeyOrderedPool::Records> FolderKeyOrderedPool::takeSubtree(const QString& folder, bool recursive)
{
    QList<Records> taken;
    if (!entry(folder))
        return taken;
    for (auto& key : m_keys) {
        if (recursive ? !isAtOrBelow(key.first, folder) : key.first != folder)
            continue;
        Records records;
        records.folder = key.first;
        // Takes live and deleted records out but leaves entry, state, items and changeCount in
        // place. takeSubtreeItems is the counterpart for the items, and set() puts such records
        // into another folder.
        std::swap(records.files, key.second.files);
        std::swap(records.trash, key.second.trash);
        if (!records.files.isEmpty() || !records.trash.isEmpty())
            taken << records;
    }
    return taken;
}

bool FolderKeyOrderedPool::set(const QString& folder, const QList<MediaFile>& files, const Trash& trash)
{
    Entry* target = entry(folder);
    if (!target) {
        fail(QStringLiteral("FolderKeyOrderedPool::set:Folder %1 not found.").arg(folder));
        return false;
    }
    // Setting nothing succeeds before the check for existing contents, so it is harmless on a
    // folder that already holds records.
    if (files.isEmpty() && trash.isEmpty())
        return true;
    if (!target->files.isEmpty() || !target->trash.isEmpty()) {
        fail(QStringLiteral("FolderKeyOrderedPool::set:Folder %1 is not empty and cannot be set.").arg(folder));
        return false;
    }
    target->files = files;
    // The records may arrive in any order, for instance under new names after a move, and the
    // searches need them sorted.
    std::sort(target->files.begin(), target->files.end(), recordLess);
    target->trash = trash;
    // Three files and one trash record count as 4. placeMovedItems takes them off again: one for
    // each file of the live items and one for each deleted list.
    target->changeCount += files.size() + trashRecords(trash).size();
    return true;
}

bool FolderKeyOrderedPool::hasDeletedItems(const FilePathString& path, const QUuid& hash) const
{
    const Entry* found = entry(path.folder());
    return found && found->deletedItems.value(path.fileNameString()).contains(hash);
}

bool FolderKeyOrderedPool::isItemFolderLoaded(const MediaItemPtr& item, bool deep) const
{
    const Entry* found = item ? entry(item->mediaFile().path().folder()) : nullptr;
    // Loaded answers for the folder alone; with deep set, only DeepLoaded will do. The item itself
    // need not be in the pool.
    return found && (found->state == DeepLoaded || (found->state == Loaded && !deep));
}

bool FolderKeyOrderedPool::itemWithVirtualFilePath(MediaItemPtr* item, const VirtualFilePath& path) const
{
    if (m_keys.empty())
        return true;
    const Entry* found = entry(path.filePath().folder());
    if (!found)
        return derivedState(path.filePath().folder()) != DeepLoaded;
    if (found->state == NotLoaded)
        return true;
    // In a known folder a missing virtual file gives the invalid item together with false, which
    // tells "does not exist" from the "not loaded" of the returns above.
    const int at = virtualFileIndex(found->items, path.virtualFileName());
    *item = at >= 0 ? found->items.at(at) : invalidItem();
    return false;
}

bool FolderKeyOrderedPool::itemsEmpty(const QString& folder, const QStringList& excluded, bool recursive,
                                      bool* notLoaded) const
{
    if (m_keys.empty())
        return true;
    const Entry* found = entry(folder);
    if (!found) {
        if (notLoaded)
            *notLoaded = derivedState(folder) != DeepLoaded;
        return true;
    }
    if (notLoaded)
        *notLoaded = recursive ? found->state != DeepLoaded : found->state == NotLoaded;
    // The excluded folders are looked at only in the recursive case.
    if (!recursive)
        return found->items.isEmpty();
    for (const auto& key : m_keys) {
        if (!isAtOrBelow(key.first, folder) || key.second.items.isEmpty())
            continue;
        // One item in a folder outside the excluded subtrees settles the answer, so the walk ends
        // there.
        if (std::none_of(excluded.begin(), excluded.end(), [&](const QString& e) { return isAtOrBelow(key.first, e); }))
            return false;
    }
    return true;
}

bool FolderKeyOrderedPool::addItem(const MediaItemPtr& item, bool restoring)
{
    if (!item || item->isNull())
        return false;
    Entry* folder = entry(item->filePath().folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::add: Key %1 was not loaded.").arg(item->filePath().folder()));
        return false;
    }
    // One item per virtual file: the same file and virtual file id is the
    // same item, whatever its id.
    const auto at = std::lower_bound(folder->items.begin(), folder->items.end(), item->virtualFileName(), virtualFileBefore);
    if (at != folder->items.end() && VirtualFileName::compare((*at)->virtualFileName(), item->virtualFileName()) == 0) {
        // When restoring, an item that is already there is expected and no error is recorded; the
        // result is false in both cases. changeCount is not touched by this method.
        if (!restoring)
            failAlreadyHeld(item);
        return false;
    }
    folder->items.insert(int(at - folder->items.begin()), item);
    return true;
}

MediaList FolderKeyOrderedPool::add(const QString& folder, const MediaList& items)
{
    Entry* target = entry(folder);
    if (!target) {
        fail(QStringLiteral("FolderKeyOrderedPool::add: Key %1 was not loaded.").arg(folder));
        return MediaList();
    }
    // The merging is kept apart from the counting because placeMovedItems merges in the same way
    // but counts files, not items.
    const MediaList added = mergeItems(folder, *target, items);
    target->changeCount -= added.size();
    return added;
}

MediaList FolderKeyOrderedPool::mergeItems(const QString& folder, Entry& target, const MediaList& items)
{
    MediaList added;
    std::vector<int> run;
    run.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const MediaItemPtr& item = items.at(i);
        if (item && !item->isNull() && item->filePath().folder() == folder)
            run.push_back(i);
    }
    // One item per virtual file, as for a single item: the same file and
    // virtual file id is the same item, whatever its id.
    const auto sameVirtualFile = [](const MediaItemPtr& a, const MediaItemPtr& b) {
        return a->id() == b->id() || VirtualFileName::compare(a->virtualFileName(), b->virtualFileName()) == 0;
    };
    const std::vector<bool> taken = mergeRun(target.items, items, run, itemLess, sameVirtualFile);
    // mergeRun sorts its own copy of run, so this one still has the caller's order, and so has the
    // result. Items that were filtered out above are not in it and raise no error.
    for (int i : run) {
        if (taken[size_t(i)])
            added << items.at(i);
        else
            failAlreadyHeld(items.at(i));
    }
    return added;
}

void FolderKeyOrderedPool::failAlreadyHeld(const MediaItemPtr& item) const
{
    // The item's virtual file path, then its virtual file id (empty for a
    // master).
    fail(QStringLiteral("FolderKeyOrderedPool::__add: Error - item already exists: %1 id: %2.")
             .arg(item->filePath().toString(), item->filePath().toString() + item->virtualFileId().toString()));
}

bool FolderKeyOrderedPool::insert(const MediaList& group)
{
    if (group.isEmpty() || !group.first() || group.first()->isNull())
        return false;
    const FilePathString path = group.first()->filePath();
    Entry* folder = entry(path.folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::insert: Key %1 was not loaded.").arg(path.folder()));
        return false;
    }
    // The group goes in as a whole or not at all, so a refusal leaves both the items and the count
    // unchanged.
    if (!insertGroup(folder->items, group))
        return false;
    // One change for the file, however many items it has.
    --folder->changeCount;
    return true;
}

bool FolderKeyOrderedPool::insertGroup(MediaList& items, const MediaList& group)
{
    const FilePathString path = group.first()->filePath();
    // A mixed group would be placed by its first item's name alone, which would put the others out
    // of order.
    const bool oneFile = std::all_of(group.begin(), group.end(), [&](const MediaItemPtr& item) {
        return item && !item->isNull() && item->filePath() == path;
    });
    if (!oneFile) {
        fail(QStringLiteral("FolderKeyOrderedPool::__insert: Error - the items are not of one file: %1.").arg(path.fileName()));
        return false;
    }
    const auto range = fileRange(items, path.fileName());
    if (range.first != range.second) {
        fail(QStringLiteral("FolderKeyOrderedPool::__insert: Error - item already exists: %1.").arg(path.fileName()));
        return false;
    }
    // The group keeps the list's order (master, then its copies by id), so
    // every later search in it stays a binary search.
    MediaList sorted = group;
    std::stable_sort(sorted.begin(), sorted.end(), itemLess);
    // The range is empty at this point and marks where the name belongs. It is turned into an
    // index because inserting invalidates iterators; cbegin() is used since begin() could detach
    // the list from the one the range points into.
    int at = int(range.first - items.cbegin());
    for (const MediaItemPtr& item : qAsConst(sorted))
        items.insert(at++, item);
    return true;
}

MediaList FolderKeyOrderedPool::takeFileItems(const FilePathString& path)
{
    MediaList taken;
    Entry* folder = entry(path.folder());
    if (!folder)
        return taken;
    const auto range = fileRange(folder->items, path.fileName());
    const int first = int(range.first - folder->items.cbegin());
    const int count = int(range.second - range.first);
    // takeAt(first) is repeated with the same index, as the next item of the run moves up each
    // time. Position and count are worked out beforehand because the first removal invalidates the
    // range.
    for (int i = 0; i < count; ++i)
        taken << folder->items.takeAt(first);
    return taken;
}

MediaList FolderKeyOrderedPool::trash(const FilePathString& path, MediaList* removed)
{
    // removed is required here, unlike in the record's trash(): it receives the items taken out,
    // while the return value is the older deleted list they displaced.
    removed->clear();
    Entry* folder = entry(path.folder());
    if (!folder) {
        fail(QStringLiteral("FolderKeyOrderedPool::trash: Key %1 not found.").arg(path.toString()));
        return MediaList();
    }
    *removed = takeFileItems(path);
    // The record's removal and its filing counted two changes, which its
    // items follow even when none of them was in memory.
    folder->changeCount -= 2;
    if (removed->isEmpty()) {
        fail(QStringLiteral("FolderKeyOrderedPool::trash: Failed to remove %1.").arg(path.toString()));
        return MediaList();
    }
    return fileDeletedItems(*folder, *removed);
}

MediaList FolderKeyOrderedPool::fileDeletedItems(Entry& folder, const MediaList& run)
{
    // A file without a content hash could never be told apart from a new
    // file of the same name: its items are not kept.
    const MediaItemPtr& first = run.first();
    const QUuid hash = first->mediaFile().hash();
    if (hash.isNull())
        return MediaList();
    // The run must be non-empty and of one file, since its first item stands for all. The list is
    // replaced as a whole, matching putRecordInTrash, where the later record takes the earlier
    // one's place.
    MediaList& place = folder.deletedItems[first->filePath().fileNameString()][hash];
    const MediaList displaced = place;
    place = run;
    return displaced;
}

FolderKeyOrderedPool::FolderItems FolderKeyOrderedPool::trashFolderItems(const QString& folder, bool recursive,
                                                                         const QStringList& excluded,
                                                                         FolderItems* trashed)
{
    FolderItems displaced;
    if (!entry(folder))
        return displaced;
    for (auto& key : m_keys) {
        if (recursive ? !isAtOrBelow(key.first, folder) : key.first != folder)
            continue;
        if (std::any_of(excluded.begin(), excluded.end(), [&](const QString& e) { return isAtOrBelow(key.first, e); }))
            continue;
        MediaList taken;
        std::swap(taken, key.second.items);
        if (trashed)
            trashed->append(qMakePair(key.first, taken));
        MediaList pushedOut;
        int files = 0;
        // The items are sorted, so each file's items form one run. For a master a, its copy and a
        // file b, the runs have 2 and 1 items: two files for the count, though three items were
        // moved.
        for (int first = 0; first < taken.size();) {
            int last = first + 1;
            while (last < taken.size() && taken.at(last)->filePath().fileName() == taken.at(first)->filePath().fileName())
                ++last;
            pushedOut += fileDeletedItems(key.second, taken.mid(first, last - first));
            ++files;
            first = last;
        }
        // The records' half counted one change per record, and a file's
        // master and virtual copies share one record: one per file here.
        key.second.changeCount -= files;
        displaced.append(qMakePair(key.first, pushedOut));
    }
    return displaced;
}

bool FolderKeyOrderedPool::takeFolderItems(const QString& folder, MediaList* items, DeletedItems* deletedItems)
{
    items->clear();
    deletedItems->clear();
    Entry* found = entry(folder);
    // False means that the folder has no entry; the output lists have been cleared by then, so the
    // caller never sees old contents.
    if (!found)
        return false;
    std::swap(*items, found->items);
    std::swap(*deletedItems, found->deletedItems);
    return true;
}

QList<FolderKeyOrderedPool::FolderItemLists> FolderKeyOrderedPool::takeSubtreeItems(const QString& folder,
                                                                                    bool recursive)
{
    QList<FolderItemLists> taken;
    if (!entry(folder))
        return taken;
    for (auto& key : m_keys) {
        if (recursive ? !isAtOrBelow(key.first, folder) : key.first != folder)
            continue;
        FolderItemLists lists;
        lists.folder = key.first;
        // As in takeSubtree, entries and their states stay behind and changeCount does not move.
        // Folders that held no items of either kind are left out of the result.
        std::swap(lists.items, key.second.items);
        std::swap(lists.deletedItems, key.second.deletedItems);
        if (!lists.items.isEmpty() || !lists.deletedItems.isEmpty())
            taken << lists;
    }
    return taken;
}

void FolderKeyOrderedPool::placeMovedItems(const QString& folder, const MediaList& items, const MediaList& deleted)
{
    Entry& target = insertEmptyKey(folder, DeepLoaded);
    // Collects file names, not items, because a master and its copies share one record: two items
    // of one file take off 1.
    QSet<QString> files;
    for (const MediaItemPtr& item : items) {
        if (item && !item->isNull())
            files.insert(item->filePath().fileName());
    }
    mergeItems(folder, target, items);
    // Deleted items with the same name and hash share one list, as they share one trash record, so
    // the pair is counted once however many items it has.
    QSet<QPair<QString, QUuid>> lists;
    for (const MediaItemPtr& item : deleted) {
        if (item && !item->isNull() && addDeletedItem(item) && !item->mediaFile().hash().isNull())
            lists.insert(qMakePair(item->filePath().fileName(), item->mediaFile().hash()));
    }
    // The move's set counted every record it brought: one per file of the
    // live items and one per deleted list.
    target.changeCount -= files.size() + lists.size();
}

MediaItemPtr FolderKeyOrderedPool::takeItem(const MediaItemPtr& item)
{
    Entry* folder = item ? entry(item->filePath().folder()) : nullptr;
    // The search goes by virtual file name and not by id, so the item handed back is the pool's
    // own and need not be the object passed in.
    const int at = folder ? virtualFileIndex(folder->items, item->virtualFileName()) : -1;
    return at < 0 ? invalidItem() : folder->items.takeAt(at);
}

bool FolderKeyOrderedPool::change(const MediaList& items, int n)
{
    if (items.isEmpty() || !items.first())
        return false;
    const QString folder = items.first()->filePath().folder();
    Entry* found = entry(folder);
    if (!found) {
        fail(QStringLiteral("FolderKeyOrderedPool::change: Key %1 was not loaded.").arg(folder));
        return false;
    }
    // Takes n off for the items' side of a change made elsewhere: after replace() has added 1 for
    // a record, change(items, 1) evens it out. The folder is that of the first item.
    found->changeCount -= n;
    return true;
}

int FolderKeyOrderedPool::changeCount(const QString& folder) const
{
    const Entry* found = entry(folder);
    // A folder without an entry also gives 0, so 0 alone does not show that the folder is held.
    return found ? found->changeCount : 0;
}

FolderKeyOrderedPool::Entry FolderKeyOrderedPool::takeContents(const QString& folder)
{
    Entry taken;
    if (Entry* found = entry(folder)) {
        // The state is copied but not reset, and the entry stays, now empty. changeCount is
        // neither moved nor cleared. A folder without an entry yields a default Entry.
        taken.state = found->state;
        std::swap(taken.files, found->files);
        std::swap(taken.trash, found->trash);
        std::swap(taken.items, found->items);
        std::swap(taken.deletedItems, found->deletedItems);
    }
    return taken;
}

void FolderKeyOrderedPool::setContents(const QString& folder, const Entry& contents)
{
    Entry& target = insertEmptyKey(folder, contents.state);
    // Replaces what the folder held, without counting a change. The state can only rise, because
    // insertEmptyKey keeps the higher one.
    target.files = contents.files;
    target.trash = contents.trash;
    target.items = contents.items;
    target.deletedItems = contents.deletedItems;
    // Sorted again because the contents may have been put together or renamed outside the pool,
    // and an unsorted list would defeat the binary searches.
    std::sort(target.files.begin(), target.files.end(), recordLess);
    std::sort(target.items.begin(), target.items.end(), itemLess);
}

QString FolderKeyOrderedPool::takeError()
{
    const QString text = m_lastError;
    // Reading clears both text and flag, so an error is reported once; the copy is made first for
    // that reason.
    m_lastError.clear();
    m_error = false;
    return text;
}

FolderKeyOrderedPool::Entry* FolderKeyOrderedPool::entry(const QString& folder)
{
    // find() and not operator[], which would create an entry: a mere question would then make an
    // unknown folder look present and stop derivedState before it reaches a deep-loaded ancestor.
    const auto it = m_keys.find(folder);
    return it == m_keys.end() ? nullptr : &it->second;
}

const FolderKeyOrderedPool::Entry* FolderKeyOrderedPool::entry(const QString& folder) const
{
    const auto it = m_keys.find(folder);
    return it == m_keys.end() ? nullptr : &it->second;
}

void FolderKeyOrderedPool::fail(const QString& text) const
{
    // Only the latest error is kept, and an earlier one that was not fetched is overwritten.
    // fail() does not end the calling method, which has to return by itself.
    m_lastError = text;
    m_error = true;
}

void FolderKeyOrderedPool::checkConsistency(const QString&) const
{
}

void FolderKeyOrderedPool::checkVsFSVsDB(const QString&) const
{
}

QDebug operator<<(QDebug stream, const FolderKeyOrderedPool&)
{
    return stream;
}
