#pragma once

#include "MediaCollectionKey.h"
#include "MediaCollectionParams.h"
#include "MediaItem.h"

#include <QList>
#include <QMutex>
#include <QSharedData>
#include <QVector>

#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

class QDebug;

// The items a browser model shows, grouped under keys (a folder, a day, a
// rating …) and sorted: keys in key order, the items of a key in item order
// (MediaCollectionKey, compareItems). Items are addressed by a grouped index
// (key index, item index) or by a flat index over all items, both in the
// order shown: descending collections show their keys in reverse, and
// descending folder and time collections the items of each key as well.
// Items are told apart by identity (the same MediaItem object), never by
// value. A value type with implicitly shared data; one thread at a time.
class OrderedMediaCollection
{
public:
    using Index = std::tuple<int, int>;
    // Where an item will stand once inserted, and whether its key has to be
    // created first (at that key index, with item index 0).
    using FutureIndex = std::tuple<Index, bool>;
    // Target, target flat index, source flat index in the other collection.
    using FlatMergeIndex = std::tuple<FutureIndex, int, int>;
    // Target, source (key index, item index) in the other collection.
    using MergeIndex = std::tuple<FutureIndex, Index>;
    enum MergeMode { Merge = 0, Expand = 1 };

    explicit OrderedMediaCollection(const MediaCollectionParams& params = MediaCollectionParams());

    const MediaCollectionParams& params() const { return d->params; }
    int size() const { return d->count; }
    int keyCount() const { return d->keys.size(); }
    // The key and the number of items of the group shown at a key index;
    // an empty key and 0 for an index outside the collection.
    MediaCollectionKey keyAt(int keyIndex) const;
    int itemCount(int keyIndex) const;
    void clear();

    void addMediaItem(const MediaItemPtr& item);
    // Appends a folder's key with its items, as they are: the caller gives
    // keys in storage order and lists in item order.
    void addGroup(const QString& folder, const QList<MediaItemPtr>& items);
    // Appends a key after every key held, with its items: the caller gives
    // keys in key order and each list in item order (compareItems).
    void appendKey(const MediaCollectionKey& key, const QList<MediaItemPtr>& items);

    FutureIndex insertIndex(const MediaItemPtr& item) const;
    Index indexOf(const MediaItemPtr& item) const;
    int flatIndexOf(const MediaItemPtr& item) const;
    int indexToFlatIndex(const Index& index) const;
    int futureIndexToFlatIndex(const FutureIndex& index) const;
    // The item at an index; null for an index that addresses none. The
    // reference holds until the collection changes.
    const MediaItemPtr& at(const Index& index) const;
    const MediaItemPtr& atFlat(int flatIndex) const;
    static Index makeIndex(int keyIndex, int itemIndex) { return Index(keyIndex, itemIndex); }
    static FutureIndex makeFutureIndex(int keyIndex, int itemIndex, bool newKey) { return FutureIndex(Index(keyIndex, itemIndex), newKey); }

    // The removed item; null, with nothing changed, for an invalid index.
    MediaItemPtr removeIndex(const Index& index, bool removeEmptyKey);
    void removeKey(int keyIndex);
    bool removeMediaItem(const MediaItemPtr& item, bool removeEmptyKey);

    // Where the items of other go in this collection, in the order to insert
    // them: Merge takes every item of other that this one's filters admit and
    // does not hold, Expand the items of other this one does not hold yet.
    QVector<FlatMergeIndex> mergeFlatIndexes(const OrderedMediaCollection& other, MergeMode mode) const;
    QVector<MergeIndex> mergeIndexes(const OrderedMediaCollection& other, MergeMode mode) const;
    QVector<FlatMergeIndex> expandFlatIndexes(const OrderedMediaCollection& other) const { return mergeFlatIndexes(other, Expand); }
    QVector<MergeIndex> expandIndexes(const OrderedMediaCollection& other) const { return mergeIndexes(other, Expand); }
    // Inserts one item at a future index; an index that does not fit the
    // collection, or the item's own key, inserts nothing.
    bool insertMiAt(const FutureIndex& index, const MediaItemPtr& item);
    // Inserts the items of entries first … last from other, in that order.
    void insertFlatIndexes(const QVector<FlatMergeIndex>& indexes, const OrderedMediaCollection& other, int first, int last);

    // A new, empty group at a shown key index (0 … keyCount()), its key made
    // from value; the caller keeps the keys in order. Other indexes insert
    // nothing.
    void insertKey(int keyIndex, const QVariant& value);
    // Inserts a run of items at a place of an existing group, shown in the
    // order given from that place on. Nothing looks for the items or their
    // order: that is the caller's. A place outside the group, or one that
    // asks for a new key (create it with insertKey first), inserts nothing.
    void insertMisAt(const FutureIndex& index, const QList<MediaItemPtr>& items);
    // For items as held (from) and as they will be once changed (to, at the
    // same places): where each stands and where it goes, each pair looked up
    // after the moves of the pairs before it, as a view hears single-row
    // moves. Items the filters reject get (-1, -1) and ((-1, -1), false); a
    // pair whose item stays put moves nothing. The collection is left as it
    // was. Lists of different lengths give two empty lists.
    std::pair<QVector<Index>, QVector<FutureIndex>> moveIndexes(const QList<MediaItemPtr>& from, const QList<MediaItemPtr>& to);

    // The groups as they stand under parameters that sort and group alike
    // (their order and filters may differ), each with the items keep passes,
    // every item without keep; groups left empty go. No key is worked out
    // again, and a group that keeps all its items shares its list.
    OrderedMediaCollection keptByGroup(const MediaCollectionParams& params,
                                       const std::function<bool(const MediaItemPtr&)>& keep) const;

    // Equal keys in the same order holding the very same items in the same
    // order; parameters are not compared.
    bool isTheSame(const OrderedMediaCollection& other) const;
    // Logs every pair of neighbours out of item order, then the collection.
    void checkOrder() const;

    // The items and groups of this collection that the filters the given
    // parameters add or narrow reject, from the last shown to the first; a
    // group that goes entirely (or is empty) as (key index, -1).
    QVector<Index> filterIndexesOut(const MediaCollectionParams& newParams) const;

    // The item order: -1 when a comes first, 1 when b does, 0 when neither.
    static int compareItems(const MediaItem& a, const MediaItem& b, MediaItemPropertyID sortProperty);

    // Every key with its items, in storage order, for tests and logs.
    QString debugText() const;
    // "[ k , i ]", "([ k , i ], true )" and "{ target <- source }".
    static QString indexText(const Index& index);
    static QString futureIndexText(const FutureIndex& index);
    static QString mergeIndexText(const MergeIndex& index);

private:
    struct Data : QSharedData
    {
        Data() = default;
        Data(const Data& other)
            : QSharedData(other), params(other.params), count(other.count), lists(other.lists), keys(other.keys)
        {
        }

        // A group of the key of params and value; nothing for no items.
        void appendGroup(const QVariant& value, const QList<MediaItemPtr>& items);
        void appendGroup(const MediaCollectionKey& key, const QList<MediaItemPtr>& items);

        MediaCollectionParams params;
        int count = 0;
        QVector<QList<MediaItemPtr>> lists;
        QVector<MediaCollectionKey> keys;
        // The items held before each key in storage order, and all of them
        // last: built when first asked for after a change, so that flat
        // indexes cost a binary search instead of a walk over the keys.
        mutable QMutex startsMutex;
        mutable std::atomic<bool> startsValid { false };
        mutable QVector<int> starts;
    };
    struct Place { int key = -1; int item = -1; bool newKey = false; };
    struct MoveUndoStep;

    MediaCollectionKey keyOf(const MediaItem& item) const;
    int keyLowerBound(const MediaCollectionKey& key) const;
    int itemLowerBound(const QList<MediaItemPtr>& list, const MediaItem& item) const;
    int identityIn(const QList<MediaItemPtr>& list, int from, const MediaItemPtr& item) const;
    Place storageIndexOf(const MediaItemPtr& item) const;
    Place storageInsertIndex(const MediaItem& item) const;
    Place toStorage(const Index& index) const;
    Index toPublic(int key, int item) const;
    int publicKey(int storageKey) const;
    int storageKey(int publicKey) const;
    // Items of the keys shown before public key index k.
    int itemsBefore(int publicKeyIndex) const;
    QList<MediaItemPtr>& findOrInsertKey(const MediaCollectionKey& key);
    const QVector<int>& starts() const;
    void changed() { d->startsValid.store(false, std::memory_order_release); }
    void insertAt(int key, int item, const MediaItemPtr& mi);
    void insertKeyAt(int key, const MediaCollectionKey& value);
    MediaItemPtr takeAt(int key, int item, bool removeEmptyKey);
    void removeKeyAt(int key);
    FutureIndex toPublicFuture(const Place& place) const;
    Place futureToStorage(const FutureIndex& index) const;
    template <typename Emit>
    void walkMerge(const OrderedMediaCollection& other, MergeMode mode, Emit&& report) const;

    QSharedDataPointer<Data> d;
};

QDebug operator<<(QDebug debug, const OrderedMediaCollection& collection);
QDebug operator<<(QDebug debug, const MediaCollectionKey& key);
