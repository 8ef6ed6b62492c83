/*
 * Keeps media items in sorted groups and answers where an item is, or would go, in the order
 * shown. Keys and item lists are parallel arrays, stored ascending whatever the display order;
 * public indexes are converted to storage places on the way in and back on the way out. Flat
 * indexes count items across groups with the help of running totals. Lookups are binary searches,
 * so whatever is inserted or appended has to keep the stored order. Merges and moves are first
 * worked out as lists of positions, which are meant to be applied in the order listed.
 */
#include "OrderedMediaCollection.h"

#include "FolderKeyOrderedPool.h"
#include "LogToConsole.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>

OrderedMediaCollection::OrderedMediaCollection(const MediaCollectionParams& params) : d(new Data)
{
    d->params = params;
}

void OrderedMediaCollection::clear()
{
    // The parameters stay, so the emptied collection can be filled again with the same sorting and
    // filters.
    d->lists.clear();
    d->keys.clear();
    d->count = 0;
    changed();
}

// ---- order ------------------------------------------------------------------

namespace {

// One item in debug texts: folder, file name and virtual file id.
QString itemText(const MediaItem& item)
{
    QString text;
    QDebug(&text) << "[" << item.filePath().folder() << ":" << "(" << item.filePath().fileName() << "id:" << item.virtualFileId() << ")" << "]";
    return text;
}

QDateTime sortTimeOf(const MediaItem& item, MediaItemPropertyID property)
{
    if (property == MPR_EditTime)
        return item.editTime();
    // The edited capture time wins; the original one counts only where no edited time is set.
    const QDateTime edited = item.property(MPR_EditedCaptureTime).toDateTime();
    return edited.isNull() ? item.property(MPR_CaptureTime).toDateTime() : edited;
}

int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

// Orders items by time where the sort property is a time, then by folder, file name and virtual
// file id. Every later step only breaks ties of the earlier ones, so 0 means that all of them tie.
// The result is always -1, 0 or 1.
int OrderedMediaCollection::compareItems(const MediaItem& a, const MediaItem& b, MediaItemPropertyID sortProperty)
{
    if (sortProperty == MPR_EditTime || sortProperty == MPR_EditedCaptureTime) {
        const QDateTime ta = sortTimeOf(a, sortProperty), tb = sortTimeOf(b, sortProperty);
        if (ta < tb)
            return -1;
        if (tb < ta)
            return 1;
    }
    // Items of one group mostly share their folder: equal texts need no
    // natural comparison.
    const QString& folderA = a.filePath().folder();
    const QString& folderB = b.filePath().folder();
    if (folderA != folderB) {
        const int byFolder = FolderKeyOrderedPool::compareNames(folderA, folderB);
        if (byFolder != 0)
            return sign(byFolder);
    }
    const int byName = FolderKeyOrderedPool::compareNames(a.filePath().fileName(), b.filePath().fileName());
    if (byName != 0)
        return sign(byName);
    return sign(VirtualFileId::compare(a.virtualFileId(), b.virtualFileId()));
}

MediaCollectionKey OrderedMediaCollection::keyOf(const MediaItem& item) const
{
    return MediaCollectionKey(d->params, item.property(d->params.sortProperty));
}

// The first stored key not less than the given one, or the number of keys when all are less.
// Callers must still test "key < keys.at(p)" to tell a match from the place where a new key
// belongs.
int OrderedMediaCollection::keyLowerBound(const MediaCollectionKey& key) const
{
    return int(std::lower_bound(d->keys.cbegin(), d->keys.cend(), key) - d->keys.cbegin());
}

// The first position whose item does not sort before the given one. An item that compares equal to
// held ones therefore gets the position in front of them, which is where identityIn starts its
// scan.
int OrderedMediaCollection::itemLowerBound(const QList<MediaItemPtr>& list, const MediaItem& item) const
{
    const MediaItemPropertyID property = d->params.sortProperty;
    const auto it = std::lower_bound(list.cbegin(), list.cend(), item, [property](const MediaItemPtr& x, const MediaItem& y) {
        return compareItems(*x, y, property) < 0;
    });
    return int(it - list.cbegin());
}

// The position of the item itself in the run of equal items from `from`; -1
// when it is not there.
int OrderedMediaCollection::identityIn(const QList<MediaItemPtr>& list, int from, const MediaItemPtr& item) const
{
    for (int j = from; j < list.size(); ++j) {
        if (list.at(j).get() == item.get())
            return j;
        // Equal items are neighbours, so the first different one ends the search.
        if (compareItems(*list.at(j), *item, d->params.sortProperty) != 0)
            break;
    }
    return -1;
}

// ---- positions --------------------------------------------------------------

int OrderedMediaCollection::publicKey(int storageKey) const
{
    // With 4 keys shown descending, stored key 0 is shown at 3 and stored key 3 at 0.
    return d->params.isDescending() ? d->keys.size() - 1 - storageKey : storageKey;
}

int OrderedMediaCollection::storageKey(int publicIndex) const
{
    return publicKey(publicIndex);  // reversing is its own inverse
}

// Also serves as the range check for public indexes: anything outside the groups or the items of
// its group gives a default Place, which callers recognise by its negative key.
OrderedMediaCollection::Place OrderedMediaCollection::toStorage(const Index& index) const
{
    const int k = std::get<0>(index), i = std::get<1>(index);
    if (k < 0 || k >= d->keys.size())
        return {};
    const int p = storageKey(k);
    const int n = d->lists.at(p).size();
    if (i < 0 || i >= n)
        return {};
    return { p, d->params.isMirrored() ? n - 1 - i : i, false };
}

// The inverse of toStorage, without its range checks: key and item must name an existing stored
// item. In a mirrored group of 5, stored item 1 is shown at 3.
OrderedMediaCollection::Index OrderedMediaCollection::toPublic(int key, int item) const
{
    const int n = d->lists.at(key).size();
    return Index(publicKey(key), d->params.isMirrored() ? n - 1 - item : item);
}

// Running totals of the stored groups, with one entry more than there are groups: sizes 3, 0, 2
// give 0, 3, 3, 5. The table is built on first use, and the last entry is the total.
const QVector<int>& OrderedMediaCollection::starts() const
{
    if (!d->startsValid.load(std::memory_order_acquire)) {
        QMutexLocker locker(&d->startsMutex);
        // Tested again under the mutex, since another reader may have built the table while this
        // one waited. The release store after filling pairs with the acquire load above, so a
        // reader that sees the flag also sees the finished table.
        if (!d->startsValid.load(std::memory_order_relaxed)) {
            QVector<int>& starts = d->starts;
            starts.resize(d->lists.size() + 1);
            int sum = 0;
            for (int p = 0; p < d->lists.size(); ++p) {
                starts[p] = sum;
                sum += d->lists.at(p).size();
            }
            starts[d->lists.size()] = sum;
            d->startsValid.store(true, std::memory_order_release);
        }
    }
    return d->starts;
}

// Accepts the number of keys as well, which gives the total; positions past the last group need
// that. For sizes 3, 0, 2 shown descending, index 1 gives 5 - 3 = 2, the size of the group shown
// first.
int OrderedMediaCollection::itemsBefore(int publicKeyIndex) const
{
    const QVector<int>& s = starts();
    // Descending: the keys shown first are the last stored.
    return d->params.isDescending() ? s.last() - s.at(d->keys.size() - publicKeyIndex) : s.at(publicKeyIndex);
}

OrderedMediaCollection::Place OrderedMediaCollection::storageIndexOf(const MediaItemPtr& item) const
{
    if (!item)
        return {};
    const MediaCollectionKey key = keyOf(*item);
    const int p = keyLowerBound(key);
    // The quick way: a binary search for the group and then for the item, correct as long as the
    // item still has the sort value it was filed under. Failing that, the scan below looks at
    // every item held.
    if (p < d->keys.size() && !(key < d->keys.at(p))) {
        const QList<MediaItemPtr>& list = d->lists.at(p);
        const int j = identityIn(list, itemLowerBound(list, *item), item);
        if (j >= 0)
            return { p, j, false };
    }
    // An item whose sort value changed since it was added is no longer where
    // its value says: find it by identity, so it can still be removed.
    for (int q = 0; q < d->lists.size(); ++q) {
        const QList<MediaItemPtr>& list = d->lists.at(q);
        for (int j = 0; j < list.size(); ++j)
            if (list.at(j).get() == item.get())
                return { q, j, false };
    }
    return {};
}

// Where the item would go in storage. With newKey set, the key is the position at which a group
// has yet to be inserted, not the number of an existing group.
OrderedMediaCollection::Place OrderedMediaCollection::storageInsertIndex(const MediaItem& item) const
{
    const MediaCollectionKey key = keyOf(item);
    const int p = keyLowerBound(key);
    if (p == d->keys.size() || key < d->keys.at(p))
        return { p, 0, true };
    return { p, itemLowerBound(d->lists.at(p), item), false };
}

// The reference points into the list array, so it must not be used after another group is inserted
// or removed.
QList<MediaItemPtr>& OrderedMediaCollection::findOrInsertKey(const MediaCollectionKey& key)
{
    const int p = keyLowerBound(key);
    if (p == d->keys.size() || key < d->keys.at(p))
        insertKeyAt(p, key);
    return d->lists[p];
}

// Places are taken as given: the caller must have worked out a position that keeps the group
// sorted.
void OrderedMediaCollection::insertAt(int key, int item, const MediaItemPtr& mi)
{
    d->lists[key].insert(item, mi);
    ++d->count;
    changed();
}

// Keys and lists are matched by position, so both get their entry here. The group is empty until
// items are inserted.
void OrderedMediaCollection::insertKeyAt(int key, const MediaCollectionKey& value)
{
    d->keys.insert(key, value);
    d->lists.insert(key, QList<MediaItemPtr>());
    changed();
}

// ---- adding and lookups -----------------------------------------------------

void OrderedMediaCollection::addMediaItem(const MediaItemPtr& item)
{
    if (!item || d->params.isFilteredOut(*item))
        return;
    QList<MediaItemPtr>& list = findOrInsertKey(keyOf(*item));
    // The item goes in front of any it compares equal to; whether it is held already is not looked
    // up.
    list.insert(itemLowerBound(list, *item), item);
    ++d->count;
    changed();
}

void OrderedMediaCollection::Data::appendGroup(const QVariant& value, const QList<MediaItemPtr>& items)
{
    if (!items.isEmpty())
        appendGroup(MediaCollectionKey(params, value), items);
}

// Nothing is sorted here: groups must arrive in ascending key order with their items in stored
// order, or later binary searches miss them. changed() is left to the caller, as addGroup and
// appendKey show.
void OrderedMediaCollection::Data::appendGroup(const MediaCollectionKey& key, const QList<MediaItemPtr>& items)
{
    if (items.isEmpty())
        return;
    keys.append(key);
    lists.append(items);
    count += items.size();
}

void OrderedMediaCollection::addGroup(const QString& folder, const QList<MediaItemPtr>& items)
{
    if (items.isEmpty())
        return;
    d->appendGroup(QVariant(folder), items);
    changed();
}

void OrderedMediaCollection::appendKey(const MediaCollectionKey& key, const QList<MediaItemPtr>& items)
{
    if (items.isEmpty())
        return;
    d->appendGroup(key, items);
    changed();
}

// The position an item would take, without inserting it. A missing or filtered-out item gives (-1,
// -1).
OrderedMediaCollection::FutureIndex OrderedMediaCollection::insertIndex(const MediaItemPtr& item) const
{
    const FutureIndex invalid(Index(-1, -1), false);
    if (!item || d->params.isFilteredOut(*item))
        return invalid;
    return toPublicFuture(storageInsertIndex(*item));
}

OrderedMediaCollection::FutureIndex OrderedMediaCollection::toPublicFuture(const Place& place) const
{
    if (place.key < 0)
        return FutureIndex(Index(-1, -1), false);
    const int keys = d->keys.size();
    // A new key has one more possible place than there are keys, hence keys - place.key without
    // the -1 of publicKey: with 3 keys shown descending, a key stored last, at 3, is shown at 0.
    if (place.newKey)
        return FutureIndex(Index(d->params.isDescending() ? keys - place.key : place.key, 0), true);
    // Gaps are counted here, not items: a group of 4 has 5 insertion points, so mirroring maps gap
    // 4 to 0 and gap 1 to 3.
    const int n = d->lists.at(place.key).size();
    return FutureIndex(Index(publicKey(place.key), d->params.isMirrored() ? n - place.item : place.item), false);
}

OrderedMediaCollection::Index OrderedMediaCollection::indexOf(const MediaItemPtr& item) const
{
    const Place place = storageIndexOf(item);
    if (place.key < 0)
        return Index(-1, -1);
    return toPublic(place.key, place.item);
}

int OrderedMediaCollection::flatIndexOf(const MediaItemPtr& item) const
{
    return indexToFlatIndex(indexOf(item));
}

int OrderedMediaCollection::indexToFlatIndex(const Index& index) const
{
    // The storage place is used only to reject bad indexes. The sum needs the public numbers,
    // because itemsBefore also counts in the order shown.
    if (toStorage(index).key < 0)
        return -1;
    return itemsBefore(std::get<0>(index)) + std::get<1>(index);
}

// The inverse of toPublicFuture. It allows one position past the end, k equal to the number of
// keys for a new key and i equal to the group's size for an existing one, since both mean
// appending. A new key takes only item index 0.
OrderedMediaCollection::Place OrderedMediaCollection::futureToStorage(const FutureIndex& index) const
{
    const int k = std::get<0>(std::get<0>(index)), i = std::get<1>(std::get<0>(index));
    const bool newKey = std::get<1>(index);
    const int keys = d->keys.size();
    if (k < 0 || i < 0)
        return {};
    if (newKey) {
        if (i != 0 || k > keys)
            return {};
        return { d->params.isDescending() ? keys - k : k, 0, true };
    }
    if (k >= keys)
        return {};
    const int p = storageKey(k);
    const int n = d->lists.at(p).size();
    if (i > n)
        return {};
    return { p, d->params.isMirrored() ? n - i : i, false };
}

int OrderedMediaCollection::futureIndexToFlatIndex(const FutureIndex& index) const
{
    const Place place = futureToStorage(index);
    if (place.key < 0)
        return -1;
    // A new key shown at k has the k keys shown before it; an existing one
    // has its own items before the insertion point too.
    return itemsBefore(std::get<0>(std::get<0>(index))) + std::get<1>(std::get<0>(index));
}

MediaCollectionKey OrderedMediaCollection::keyAt(int keyIndex) const
{
    if (keyIndex < 0 || keyIndex >= d->keys.size())
        return MediaCollectionKey();
    return d->keys.at(storageKey(keyIndex));
}

int OrderedMediaCollection::itemCount(int keyIndex) const
{
    if (keyIndex < 0 || keyIndex >= d->keys.size())
        return 0;
    return d->lists.at(storageKey(keyIndex)).size();
}

namespace {

const MediaItemPtr& noItem()
{
    // A static empty pointer, so that the functions returning a reference have something lasting
    // to refer to when there is no item.
    static const MediaItemPtr none;
    return none;
}

} // namespace

const MediaItemPtr& OrderedMediaCollection::at(const Index& index) const
{
    const Place place = toStorage(index);
    if (place.key < 0) {
        LogToConsole(QStringLiteral("OrderedMediaCollection: no item at [%1,%2]").arg(std::get<0>(index)).arg(std::get<1>(index)));
        return noItem();
    }
    return d->lists.at(place.key).at(place.item);
}

const MediaItemPtr& OrderedMediaCollection::atFlat(int flatIndex) const
{
    if (flatIndex < 0 || flatIndex >= d->count) {
        LogToConsole(QStringLiteral("OrderedMediaCollection: no item at flat index %1").arg(flatIndex));
        return noItem();
    }
    // With stored sizes 3, 0, 2 the totals are 0, 3, 3, 5. Ascending, flat index 3 finds key 2
    // with rest 0, passing over the empty group. Descending, flat index 2 is 3 from the end, which
    // finds key 0, again with rest 0.
    const QVector<int>& s = starts();
    int p = 0, rest = 0;
    if (!d->params.isDescending()) {
        // The last key whose items begin at or before the index.
        p = int(std::upper_bound(s.cbegin(), s.cend(), flatIndex) - s.cbegin()) - 1;
        rest = flatIndex - s.at(p);
    } else {
        // Shown from the last stored key: count from the end.
        const int fromEnd = d->count - flatIndex;
        p = int(std::lower_bound(s.cbegin(), s.cend(), fromEnd) - s.cbegin()) - 1;
        rest = s.at(p + 1) - fromEnd;
    }
    const QList<MediaItemPtr>& list = d->lists.at(p);
    return list.at(d->params.isMirrored() ? list.size() - 1 - rest : rest);
}

// ---- removing ---------------------------------------------------------------

MediaItemPtr OrderedMediaCollection::takeAt(int key, int item, bool removeEmptyKey)
{
    --d->count;
    const MediaItemPtr taken = d->lists[key].takeAt(item);
    // Dropping an emptied group moves all later groups down by one, so storage places worked out
    // before this call may no longer hold. Callers that still need them pass false.
    if (removeEmptyKey && d->lists.at(key).isEmpty()) {
        d->lists.remove(key);
        d->keys.remove(key);
    }
    changed();
    return taken;
}

void OrderedMediaCollection::removeKeyAt(int key)
{
    d->count -= d->lists.at(key).size();
    d->lists.remove(key);
    d->keys.remove(key);
    changed();
}

MediaItemPtr OrderedMediaCollection::removeIndex(const Index& index, bool removeEmptyKey)
{
    const Place place = toStorage(index);
    if (place.key < 0)
        return MediaItemPtr();
    return takeAt(place.key, place.item, removeEmptyKey);
}

// Removes the group with everything in it, while removeIndex and removeMediaItem take out one item
// and drop the group only if asked to.
void OrderedMediaCollection::removeKey(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= d->keys.size())
        return;
    removeKeyAt(storageKey(keyIndex));
}

bool OrderedMediaCollection::removeMediaItem(const MediaItemPtr& item, bool removeEmptyKey)
{
    const Place place = storageIndexOf(item);
    if (place.key < 0)
        return false;
    takeAt(place.key, place.item, removeEmptyKey);
    return true;
}

// ---- merging ----------------------------------------------------------------

template <typename Emit>
void OrderedMediaCollection::walkMerge(const OrderedMediaCollection& other, MergeMode mode, Emit&& report) const
{
    const MediaCollectionParams& params = d->params;
    // With equal filters the other collection's items have passed them already, so the test of
    // each item can be skipped.
    const bool sameFilters = params.filters == other.d->params.filters;
    const bool descending = params.isDescending();
    const bool mirrored = params.isMirrored();
    const int keys = d->keys.size();
    const int otherKeys = other.d->keys.size();
    // Each target reported allows for the entries before it: newGroups shifts the group number and
    // added the flat position. Entries must therefore be applied from first to last.
    int newGroups = 0, added = 0, sourceFlat = 0;

    for (int g = 0; g < otherKeys; ++g) {
        // The other collection is walked in the direction this one is shown, so the source
        // positions are its own public ones only if both are shown the same way.
        const int og = descending ? otherKeys - 1 - g : g;
        const QList<MediaItemPtr>& source = other.d->lists.at(og);
        const int n = source.size();
        if (n == 0)
            continue;
        const MediaCollectionKey& key = other.d->keys.at(og);
        const int p = keyLowerBound(key);
        const bool present = p < keys && !(key < d->keys.at(p));
        if (!present) {
            // Suppose groups A (2 items) and C (1) are held, shown ascending, and B (2) arrives. P
            // is 1 and start is 2, so the entries are (1,0) as a new key at flat 2 and (1,1) at
            // flat 3. A later item following C's own goes to (2,1) at flat 5.
            const int P = descending ? keys - p : p;
            const int start = itemsBefore(P) + added;
            int m = 0;
            for (int s = 0; s < n; ++s) {
                const MediaItemPtr& x = source.at(mirrored ? n - 1 - s : s);
                // m counts only accepted items, so the new-key flag goes to the first one that
                // passes the filters, and a group without any adds no key.
                if (sameFilters || !params.isFilteredOut(*x)) {
                    report(FutureIndex(Index(P + newGroups, m), m == 0), start + m, sourceFlat, Index(g, s));
                    ++m;
                }
                ++sourceFlat;
            }
            if (m > 0)
                ++newGroups;
            added += m;
            continue;
        }
        const QList<MediaItemPtr>& list = d->lists.at(p);
        // In Expand mode a group that already has at least as many items as the source's is left
        // alone. Its items still count in sourceFlat, or every later source position would be too
        // low.
        if (mode == Expand && list.size() >= n) {
            sourceFlat += n;
            continue;
        }
        const int H = publicKey(p);
        const int start = itemsBefore(H) + added;
        int k = 0;
        // sourceFlat advances in the loop header so that items skipped by continue are counted
        // too.
        for (int s = 0; s < n; ++s, ++sourceFlat) {
            const MediaItemPtr& x = source.at(mirrored ? n - 1 - s : s);
            const int i = itemLowerBound(list, *x);
            // An item this collection holds already is not listed again, in
            // either mode: racing arrivals would otherwise give two rows.
            if (identityIn(list, i, x) >= 0)
                continue;
            // i refers to the list as it is now and k adds the items of this group already
            // reported. In a group of 4 with i = 1, the first item goes to 1, or to 3 when
            // mirrored, behind the three items shown before it.
            const int e = mirrored ? list.size() - i + k : i + k;
            if (!sameFilters && params.isFilteredOut(*x))
                continue;
            report(FutureIndex(Index(H + newGroups, e), false), start + e, sourceFlat, Index(g, s));
            ++k;
        }
        added += k;
    }
}

// Pairs each target with its flat position and the flat source position, the form
// insertFlatIndexes applies; mergeIndexes gives the source as group and item instead.
QVector<OrderedMediaCollection::FlatMergeIndex> OrderedMediaCollection::mergeFlatIndexes(const OrderedMediaCollection& other, MergeMode mode) const
{
    QVector<FlatMergeIndex> result;
    walkMerge(other, mode, [&result](const FutureIndex& target, int targetFlat, int sourceFlat, const Index&) {
        result.append(FlatMergeIndex(target, targetFlat, sourceFlat));
    });
    return result;
}

QVector<OrderedMediaCollection::MergeIndex> OrderedMediaCollection::mergeIndexes(const OrderedMediaCollection& other, MergeMode mode) const
{
    QVector<MergeIndex> result;
    walkMerge(other, mode, [&result](const FutureIndex& target, int, int, const Index& source) {
        result.append(MergeIndex(target, source));
    });
    return result;
}

bool OrderedMediaCollection::insertMiAt(const FutureIndex& index, const MediaItemPtr& item)
{
    if (!item)
        return false;
    const Place place = futureToStorage(index);
    if (place.key < 0)
        return false;
    // The item goes into the group of its own key; an index of another group
    // would put it out of order, so it is refused.
    const MediaCollectionKey key = keyOf(*item);
    const int own = keyLowerBound(key);
    const bool ownIsNew = own == d->keys.size() || key < d->keys.at(own);
    // Both the group's position and whether it is new must agree. An index computed before its
    // group was created or removed is thus refused rather than applied to a neighbour. The
    // position within the group is the caller's to get right.
    if (ownIsNew != place.newKey || own != place.key) {
        LogToConsole(QStringLiteral("OrderedMediaCollection: an item does not belong at the index given"));
        return false;
    }
    if (ownIsNew)
        insertKeyAt(own, key);
    // For a new key place.item is 0, which fits the empty group just inserted.
    insertAt(own, place.item, item);
    return true;
}

void OrderedMediaCollection::insertFlatIndexes(const QVector<FlatMergeIndex>& indexes, const OrderedMediaCollection& other, int first, int last)
{
    // The range includes both ends and is clipped to the entries there are; an empty list makes
    // last -1 and the loop does not run. A merge may be applied in several ranges, provided they
    // follow one another from the start.
    first = std::max(first, 0);
    last = std::min(last, indexes.size() - 1);
    // Sources rise from entry to entry: walk the other collection's keys once
    // (from the start again should one not).
    const QVector<QList<MediaItemPtr>>& lists = other.d->lists;
    int key = 0, before = 0;
    for (int e = first; e <= last; ++e) {
        const int source = std::get<2>(indexes.at(e));
        if (source < 0 || source >= other.size()) {
            LogToConsole(QStringLiteral("OrderedMediaCollection: merge entry %1 names no item of its source").arg(e));
            continue;
        }
        if (source < before)
            key = before = 0;
        // Moves to the shown group that contains the source position, before being the number of
        // items in the groups passed. The check against other.size() above guarantees that such a
        // group exists, and empty groups are stepped over.
        while (source - before >= lists.at(other.storageKey(key)).size())
            before += lists.at(other.storageKey(key++)).size();
        const QList<MediaItemPtr>& list = lists.at(other.storageKey(key));
        const int rest = source - before;
        insertMiAt(std::get<0>(indexes.at(e)), list.at(other.d->params.isMirrored() ? list.size() - 1 - rest : rest));
    }
}

// ---- inserting and moving --------------------------------------------------

void OrderedMediaCollection::insertKey(int keyIndex, const QVariant& value)
{
    const int keys = d->keys.size();
    if (keyIndex < 0 || keyIndex > keys)
        return;
    // Makes an empty group at the position shown. The value is not compared with its neighbours,
    // so it must belong there for later searches to work. An index equal to the number of keys
    // adds the group at the end.
    insertKeyAt(d->params.isDescending() ? keys - keyIndex : keyIndex, MediaCollectionKey(d->params, value));
}

void OrderedMediaCollection::insertMisAt(const FutureIndex& index, const QList<MediaItemPtr>& items)
{
    const Place place = futureToStorage(index);
    if (place.key < 0)
        return;
    if (place.newKey) {
        LogToConsole(QStringLiteral("OrderedMediaCollection: items are inserted into groups made with insertKey, "
                                    "not at a new key's place"));
        return;
    }
    // Mirrored groups store their items reversed: each later item goes in
    // front of the one before.
    const bool mirrored = d->params.isMirrored();
    // To show x, y at the front of a mirrored group of n, x is stored at n and then y at n too,
    // pushing x to n + 1; read backwards that is x, y.
    int at = place.item;
    for (const MediaItemPtr& mi : items) {
        if (!mi)
            continue;
        insertAt(place.key, at, mi);
        if (!mirrored)
            ++at;
    }
}

// One change made while moves are worked out, undone in reverse at the end.
struct OrderedMediaCollection::MoveUndoStep
{
    enum Kind { RemoveItem = 0, InsertItem = 1, RemoveKey = 2, InsertKey = 3 };
    // Names the action that undoes the change, not the change itself: inserting an item records
    // RemoveItem.
    Kind kind = RemoveItem;
    Place place;
    MediaItemPtr item;
    MediaCollectionKey key;
};

// For each pair, gives the index the old item leaves and the one its changed version goes to, as
// they stand once the earlier pairs have moved. The moves are really carried out to find this out
// and then taken back, so the collection ends with the content it had. Lists of different length,
// or empty ones, give an empty result.
std::pair<QVector<OrderedMediaCollection::Index>, QVector<OrderedMediaCollection::FutureIndex>>
OrderedMediaCollection::moveIndexes(const QList<MediaItemPtr>& from, const QList<MediaItemPtr>& to)
{
    std::pair<QVector<Index>, QVector<FutureIndex>> result;
    if (from.size() != to.size() || from.isEmpty())
        return result;
    const Index none(-1, -1);
    QVector<MoveUndoStep> undo;
    auto insertItem = [&](const Place& at, const MediaItemPtr& mi) {
        insertAt(at.key, at.item, mi);
        undo.append({ MoveUndoStep::RemoveItem, at, MediaItemPtr(), MediaCollectionKey() });
    };
    // An item that is not held is not removed; its undo step does nothing.
    auto removeItem = [&](const Place& at) {
        MoveUndoStep step { MoveUndoStep::InsertItem, at, MediaItemPtr(), MediaCollectionKey() };
        // The group stays even if this empties it, so that places already worked out keep their
        // group numbers; an emptied group is dropped in a step of its own further down.
        if (at.key >= 0)
            step.item = takeAt(at.key, at.item, false);
        undo.append(step);
    };
    auto insertNewKey = [&](int at, const MediaCollectionKey& key) {
        insertKeyAt(at, key);
        undo.append({ MoveUndoStep::RemoveKey, Place { at, -1, false }, MediaItemPtr(), MediaCollectionKey() });
    };

    for (int i = 0; i < from.size(); ++i) {
        const MediaItemPtr& mi = from.at(i);
        const MediaItemPtr& changedMi = to.at(i);
        // A skipped pair still gets an entry in both vectors, which keeps results and input
        // matched by position.
        if (!mi || !changedMi || d->params.isFilteredOut(*mi)) {
            result.first.append(none);
            result.second.append(FutureIndex(none, false));
            continue;
        }
        const Place o = storageIndexOf(mi);
        // Found while the old item is still in place, so the destination counts it: moving item 1
        // behind item 3 gives 4, not 3.
        const Place u = storageInsertIndex(*changedMi);
        result.first.append(o.key >= 0 ? toPublic(o.key, o.item) : none);
        result.second.append(toPublicFuture(u));
        // Inserting just before or just after the item itself leaves it where it is: for an item
        // at 3, both 3 and 4 mean no move. The indexes are reported all the same.
        if (o.key >= 0 && !u.newKey && u.key == o.key && (u.item == o.item || u.item == o.item + 1))
            continue;

        const Place target { u.key, u.newKey ? 0 : u.item, false };
        // A group inserted behind o.key leaves o valid, so the removal can come last. An item that
        // is not held has key -1 and also takes this branch when it needs a new group.
        if (u.newKey && u.key > o.key) {
            insertNewKey(u.key, keyOf(*changedMi));
            insertItem(target, changedMi);
            removeItem(o);
        } else if (u.newKey) {
            // The new group goes at or before o.key and would shift it, so the old item has to
            // leave first.
            removeItem(o);
            insertNewKey(u.key, keyOf(*changedMi));
            insertItem(target, changedMi);
        } else if (u.key == o.key && u.item > o.item) {
            // Inserting first keeps o where it is.
            insertItem(target, changedMi);
            removeItem(o);
        } else {
            // Either the groups differ and do not affect each other, or the destination lies
            // before the old position, so taking the item out first does not shift it.
            removeItem(o);
            insertItem(target, changedMi);
        }
        if (o.key < 0)
            continue;
        // If the item left group 2 and a new group went in at 1, the group to check is now 3.
        const int emptied = o.key + (u.newKey && u.key <= o.key ? 1 : 0);
        if (emptied < d->lists.size() && d->lists.at(emptied).isEmpty()) {
            const MediaCollectionKey key = d->keys.at(emptied);
            removeKeyAt(emptied);
            undo.append({ MoveUndoStep::InsertKey, Place { emptied, -1, false }, MediaItemPtr(), key });
        }
    }

    // Every recorded place is valid only in the state right after its own change, so the steps
    // must run from last to first. An emptied group, for example, is put back before the item that
    // belongs in it.
    while (!undo.isEmpty()) {
        const MoveUndoStep step = undo.takeLast();
        switch (step.kind) {
        case MoveUndoStep::RemoveItem: takeAt(step.place.key, step.place.item, false); break;
        case MoveUndoStep::InsertItem:
            if (step.item)
                insertAt(step.place.key, step.place.item, step.item);
            break;
        case MoveUndoStep::RemoveKey: removeKeyAt(step.place.key); break;
        case MoveUndoStep::InsertKey: insertKeyAt(step.place.key, step.key); break;
        }
    }
    return result;
}

// Makes a collection with the given parameters from the groups held, keeping the items the
// function accepts, or all of them without a function. Since nothing is sorted again, the
// parameters must ask for the same sort property. Filters in them are not applied here; groups
// left empty are dropped by appendGroup.
OrderedMediaCollection OrderedMediaCollection::keptByGroup(const MediaCollectionParams& params,
                                                           const std::function<bool(const MediaItemPtr&)>& keep) const
{
    // Storage order does not depend on the order shown: keys and lists are
    // taken as stored.
    OrderedMediaCollection result(params);
    Data& target = *result.d;
    target.keys.reserve(d->keys.size());
    target.lists.reserve(d->lists.size());
    for (int p = 0; p < d->lists.size(); ++p) {
        const QList<MediaItemPtr>& list = d->lists.at(p);
        if (!keep) {
            target.appendGroup(d->keys.at(p), list);
            continue;
        }
        QList<MediaItemPtr> kept;
        kept.reserve(list.size());
        for (const MediaItemPtr& item : list)
            if (keep(item))
                kept.append(item);
        // When nothing was dropped the original list is passed on, so that both collections share
        // its data instead of holding two copies.
        target.appendGroup(d->keys.at(p), kept.size() == list.size() ? list : kept);
    }
    return result;
}

namespace {

// Folder keys are told apart by case, as the file system does; other texts
// are not.
bool sameKey(const MediaCollectionKey& a, const MediaCollectionKey& b)
{
    if (a.value.userType() == QMetaType::QString)
        return QString::compare(a.value.toString(), b.value.toString(),
                                a.property == MPR_Path ? Qt::CaseSensitive : Qt::CaseInsensitive)
            == 0;
    return a.value == b.value;
}

} // namespace

// Compares the stored groups and requires the very same item objects, so separate copies with
// equal content count as different. The parameters are not compared: the same groups shown in
// another direction are still the same.
bool OrderedMediaCollection::isTheSame(const OrderedMediaCollection& other) const
{
    if (d == other.d)
        return true;
    const QVector<MediaCollectionKey>& keys = d->keys;
    const QVector<MediaCollectionKey>& otherKeys = other.d->keys;
    if (keys.size() != otherKeys.size() || d->lists.size() != other.d->lists.size())
        return false;
    for (int p = 0; p < keys.size(); ++p)
        if (!sameKey(keys.at(p), otherKeys.at(p)))
            return false;
    for (int p = 0; p < d->lists.size(); ++p) {
        const QList<MediaItemPtr>& a = d->lists.at(p);
        const QList<MediaItemPtr>& b = other.d->lists.at(p);
        if (a.size() != b.size())
            return false;
        for (int j = 0; j < a.size(); ++j)
            if (a.at(j).get() != b.at(j).get())
                return false;
    }
    return true;
}

void OrderedMediaCollection::checkOrder() const
{
    bool faults = false;
    for (int p = 0; p < d->lists.size(); ++p) {
        const QList<MediaItemPtr>& list = d->lists.at(p);
        for (int j = 0; j + 1 < list.size(); ++j) {
            // Only strictly rising neighbours pass, so two entries that compare equal, such as one
            // item held twice, are reported as well. Keys are not checked against each other.
            if (compareItems(*list.at(j), *list.at(j + 1), d->params.sortProperty) < 0)
                continue;
            faults = true;
            qDebug().noquote() << "OrderedMediaCollection: out of order in key" << p << "at" << j << ":"
                               << itemText(*list.at(j)) << itemText(*list.at(j + 1));
        }
    }
    if (faults)
        qDebug().noquote() << debugText();
}

// ---- filtering out ----------------------------------------------------------

QVector<OrderedMediaCollection::Index> OrderedMediaCollection::filterIndexesOut(const MediaCollectionParams& newParams) const
{
    // Only the filters added or changed are tested: every item held passes
    // those in force already.
    MediaCollectionParams narrowed = d->params;
    narrowed.setFilters(newParams.changedFilters(d->params.filters));
    QVector<Index> result;
    const bool mirrored = d->params.isMirrored();
    // Groups and items are listed from the last shown to the first, so removing them in this order
    // never shifts an index still to come.
    for (int k = d->keys.size() - 1; k >= 0; --k) {
        const int p = storageKey(k);
        const MediaCollectionKey& key = d->keys.at(p);
        // A key that fails settles the whole group without testing its items. Item index -1 stands
        // for all of it: such an entry suits removeKey, while removeIndex finds nothing there.
        if (narrowed.isKeyFilteredOut(key.property, key.value)) {
            result.append(Index(k, -1));
            continue;
        }
        const QList<MediaItemPtr>& list = d->lists.at(p);
        const int n = list.size();
        QVector<Index> items;
        for (int i = n - 1; i >= 0; --i)
            if (narrowed.isFilteredOut(*list.at(mirrored ? n - 1 - i : i)))
                items.append(Index(k, i));
        // A group losing all its items is reported once: three failing items of three in group 2
        // give (2, -1), not three entries. An empty group meets the condition too, 0 of 0.
        if (items.size() == n)
            result.append(Index(k, -1));
        else
            result += items;
    }
    return result;
}

// ---- debug text -------------------------------------------------------------

QDebug operator<<(QDebug debug, const MediaCollectionKey& key)
{
    debug << "(" << int(key.property) << ":" << key.value << ")";
    return debug;
}

QString OrderedMediaCollection::debugText() const
{
    QString text;
    QDebug debug(&text);
    // Groups and items are written in stored order, which differs from the order shown when that
    // is descending or mirrored.
    debug << "OrderedMediaCollection:\n" << "Keys:\n";
    for (int p = 0; p < d->keys.size(); ++p)
        debug << "[" << d->keys.at(p) << ":" << d->lists.at(p).size() << "]";
    if (!d->lists.isEmpty()) {
        debug << "\nValues:\n";
        for (int p = 0; p < d->keys.size(); ++p) {
            debug << d->keys.at(p) << ":";
            for (const MediaItemPtr& item : d->lists.at(p))
                debug << "[" << item->filePath().folder() << ":" << "(" << item->filePath().fileName() << "id:" << item->virtualFileId() << ")" << "]";
            debug << "\n";
        }
    }
    return text;
}

QString OrderedMediaCollection::indexText(const Index& index)
{
    QString text;
    QDebug(&text) << "[" << std::get<0>(index) << "," << std::get<1>(index) << "]";
    // QDebug puts a space after what it writes; trimming drops the one at the end.
    return text.trimmed();
}

QString OrderedMediaCollection::futureIndexText(const FutureIndex& index)
{
    QString text;
    QDebug(&text).noquote() << "(" + indexText(std::get<0>(index)) + "," << (std::get<1>(index) ? "true" : "false") << ")";
    return text.trimmed();
}

QString OrderedMediaCollection::mergeIndexText(const MergeIndex& index)
{
    QString text;
    QDebug(&text).noquote() << "{" << futureIndexText(std::get<0>(index)) << "<-" << indexText(std::get<1>(index)) << "}";
    return text.trimmed();
}

QDebug operator<<(QDebug debug, const OrderedMediaCollection& collection)
{
    // Restores the stream's settings on return, so that noquote does not affect what the caller
    // writes next.
    QDebugStateSaver saver(debug);
    debug.noquote() << collection.debugText();
    return debug;
}
