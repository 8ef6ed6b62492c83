#pragma once

#include "MediaCollectionKey.h"
#include "MediaCollectionParams.h"
#include "MediaItem.h"

#include <QList>
#include <QSharedData>
#include <QVector>

#include <tuple>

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
    void clear();

    void addMediaItem(const MediaItemPtr& item);
    // Appends a folder's key with its items, as they are: the caller gives
    // keys in storage order and lists in item order.
    void appendGroup(const QString& folder, const QList<MediaItemPtr>& items);

    FutureIndex insertIndex(const MediaItemPtr& item) const;
    Index indexOf(const MediaItemPtr& item) const;
    int flatIndexOf(const MediaItemPtr& item) const;
    int indexToFlatIndex(const Index& index) const;
    int futureIndexToFlatIndex(const FutureIndex& index) const;
    // The item at an index; null for an index that addresses none.
    MediaItemPtr at(const Index& index) const;
    MediaItemPtr atFlat(int flatIndex) const;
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

    // The items and groups of this collection that the filters the given
    // parameters add or narrow reject, from the last shown to the first; a
    // group that goes entirely (or is empty) as (key index, -1).
    QVector<Index> filterIndexesOut(const MediaCollectionParams& newParams) const;

    // The item order: -1 when a comes first, 1 when b does, 0 when neither.
    static int compareItems(const MediaItem& a, const MediaItem& b, MediaItemPropertyID sortProperty);

    // Every key with its items, in storage order, for tests and logs.
    QString debugText() const;

private:
    struct Data : QSharedData
    {
        MediaCollectionParams params;
        int count = 0;
        QVector<QList<MediaItemPtr>> lists;
        QVector<MediaCollectionKey> keys;
    };
    struct Place { int key = -1; int item = -1; bool newKey = false; };

    MediaCollectionKey keyOf(const MediaItem& item) const;
    int keyLowerBound(const MediaCollectionKey& key) const;
    int itemLowerBound(const QList<MediaItemPtr>& list, const MediaItem& item) const;
    int identityIn(const QList<MediaItemPtr>& list, int from, const MediaItemPtr& item) const;
    QList<MediaItemPtr>& findOrInsertKey(const MediaCollectionKey& key);
    Place storageIndexOf(const MediaItemPtr& item) const;
    Place storageInsertIndex(const MediaItem& item) const;
    Place toStorage(const Index& index) const;
    Index toPublic(int key, int item) const;
    int publicKey(int storageKey) const;
    int storageKey(int publicKey) const;
    // Items of the keys shown before public key index k.
    int itemsBefore(int publicKeyIndex) const;
    MediaItemPtr takeAt(int key, int item, bool removeEmptyKey);
    void removeKeyAt(int key);
    Place futureToStorage(const FutureIndex& index) const;
    template <typename Emit>
    void walkMerge(const OrderedMediaCollection& other, MergeMode mode, Emit&& report) const;

    QSharedDataPointer<Data> d;
};

QDebug operator<<(QDebug debug, const OrderedMediaCollection& collection);
QDebug operator<<(QDebug debug, const MediaCollectionKey& key);
