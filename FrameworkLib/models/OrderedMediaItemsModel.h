#pragma once

#include "MediaCollectionParams.h"
#include "MediaItemsModel.h"
#include "OrderedMediaCollection.h"
#include "PendingChanges.h"

#include <QHash>

#include <functional>
#include <QSet>
#include <QVector>

// Positions of the shown collection: (group row, item row), and a place to
// insert at with whether the item opens a new group there.
using MediaCollectionIndex = OrderedMediaCollection::Index;
using MediaCollectionInsertIndex = OrderedMediaCollection::FutureIndex;

// The browser's ordered model: the items of one source (a folder with or
// without its subfolders, or a virtual path) filtered, sorted and grouped
// as the model's filter and sort settings ask. It keeps every item the
// source gave (unfiltered), so that widened filters are served without
// asking the pool again, and the shown collection, whose rows the concrete
// model announces.
//
// Item changes: the changing notice works out, while the item still holds
// its old values, what the change does to the rows (a pending change of one
// item, or a batch; a nested attribute change puts the pending one aside
// until it is applied). The updated notice applies it: data changes first,
// then removals, row moves, then arrivals; rows the records could not
// account for (records of mixed kinds, values that order items in ways the
// records did not foresee) are settled against the items' new values in
// the same steps. Batches of a source other than the current one (answers
// still queued for a previous folder) are dropped.
class OrderedMediaItemsModel : public MediaItemsModel
{
    Q_OBJECT

public:
    bool isReorderingForDefault() const override { return m_reorderingForDefault; }
    using Index = OrderedMediaCollection::Index;
    using FutureIndex = OrderedMediaCollection::FutureIndex;

    explicit OrderedMediaItemsModel(QObject* parent = nullptr);
    ~OrderedMediaItemsModel() override;

    const OrderedMediaCollection& collection() const { return m_collection; }
    // Every item the pool gave for the current source, unfiltered, and
    // whether that is all of the source.
    const OrderedMediaCollection& sourceCollection() const { return m_sourceCollection; }
    bool isSourceComplete() const { return m_sourceComplete; }
    const QSet<QUuid>& searchResultIds() const { return m_searchResultIds; }
    // The source of the settings' paths filter: a folder (kind 1) with the
    // recursive flag, a virtual path (kind 2), or none.
    UniPath currentSource() const;
    MediaCollectionParams paramsFromSettings() const;

    // The collection of the items that pass the parameters, built in one
    // sort (items outside the filters are left out).
    static OrderedMediaCollection buildCollection(const MediaCollectionParams& params, const MediaList& items);
    // The same for the items of the source collection, which its own path
    // filters admitted; a source sorted and grouped alike keeps its order.
    static OrderedMediaCollection collectionFromSource(const MediaCollectionParams& params,
                                                       const OrderedMediaCollection& source);
    // The items of a collection that keep passes, in its order, under
    // parameters of the same sort property and grouping.
    static OrderedMediaCollection restricted(const OrderedMediaCollection& source, const MediaCollectionParams& params,
                                             const std::function<bool(const MediaItemPtr&)>& keep);
    // Whether one of the parameters' filters rejects the item.
    static bool rejects(const MediaCollectionParams& params, const MediaItem& item);

    void reload() override;
    void addMoreMediaItems(const VirtualPath& path, const MediaList& items, bool more) override;
    void addMediaItems(const MediaList& items) override;
    void removeMediaItems(const MediaList& items) override;
    void applySearchResults(const UniPath& path, const QSet<QUuid>& ids) override;
    void addFilteredInMediaItems(const UniPath& path, const QString& folder, const MediaList& items,
                                 const QVariant& data) override;
    void removeFilteredOutMediaItems(const UniPath& path, const QString& folder, const MediaList& items,
                                     const QVariant& data) override;

public slots:
    void onSortRoleChanged(int role);
    void onGroupByChanged(int groupBy);
    void onSortOrderChanged(Qt::SortOrder order);
    void updateFilter();
    void onSearchQueryChanged();

protected:
    // The pool's answer for a source (watched from now on: further items
    // arrive as batches of the path), and what the pool holds for it now
    // without watching; *complete tells whether that is all of it.
    virtual OrderedMediaCollection watchSource(const VirtualPath& path, bool recursive, bool* complete);
    virtual OrderedMediaCollection poolItemsForSource(const VirtualPath& path, bool recursive, bool* complete);
    // The unfiltered items of the current source: the model's own
    // collection while it is complete, else the pool's current answer
    // (*complete: whether that is all of the source).
    OrderedMediaCollection fullSourceCollection(bool* complete = nullptr);

    // Row operations of the concrete model; each changes m_collection and
    // announces exactly what changed. Positions are those shown.
    // Around a model reset that replaces the collection: the group rows go
    // before, and are made for the new collection after.
    virtual void clearGroupRows() = 0;
    virtual void rebuildGroupRows() = 0;
    // Makes the rows equal to the target: removals, one layout change when
    // the order differs, then insertions.
    virtual void syncRows(const OrderedMediaCollection& target) = 0;
    // Shows the items of a collection ordered like the shown one that are
    // not shown yet; skipPresent: a group of items as many as the shown
    // group is taken to be shown already.
    virtual void mergeMediaItems(const OrderedMediaCollection& items, int skipPresent) = 0;
    virtual bool insertMediaItemAt(const MediaCollectionInsertIndex& to, const MediaItemPtr& item) = 0;
    // The item taken out; an empty item when the position holds none.
    virtual MediaItemPtr takeMediaItemAt(const MediaCollectionIndex& at) = 0;
    // Positions in ascending order; returns nothing.
    virtual MediaList removeMediaItemsAt(const QVector<MediaCollectionIndex>& positions) = 0;
    // False when nothing moved. The target counts the rows as they stand
    // before the move.
    virtual bool moveMediaItem(const MediaCollectionIndex& from, const MediaCollectionInsertIndex& to,
                               const MediaItemPtr& item) = 0;
    // Moves each item to where its current values put it; the items moved.
    virtual MediaList repositionMediaItems(const QVector<MediaCollectionIndex>& positions) = 0;
    // Pairs applied one after the other, each target counting the rows as
    // the moves before it left them; the roles of each item announced
    // before it moves. The items moved.
    virtual MediaList moveMediaItems(const QVector<MediaCollectionIndex>& from,
                                     const QVector<MediaCollectionInsertIndex>& to, const QVector<int>& roles) = 0;
    virtual bool notifyMediaItemChanged(const MediaCollectionIndex& at, const QVector<int>& roles) = 0;
    virtual bool notifyMediaItemsChanged(const QVector<MediaCollectionIndex>& positions, const QVector<int>& roles) = 0;

    // Handler notices: the changing ones record, the updated ones apply.
    void mediaItemAboutToBeFilled(int origin, const MediaItemPtr& item, const MediaItemPtr& source) override;
    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemEditValueChanged(int origin, const MediaItemPtr& item, int number, const QVariant& value) override;
    void mediaItemPropertiesChanged(int origin, const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values) override;
    void mediaItemRenderParamsChanged(int origin, const MediaItemPtr& item, const MediaParams& params) override;
    void mediaItemRenderParamChanged(int origin, const MediaItemPtr& item, int key, const QVariant& value) override;
    void mediaItemFileChanged(int origin, const MediaItemPtr& item, const MediaFile& file,
                              const QVector<int>& changedProperties) override;
    void mediaItemUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemRenderParamsUpdated(int origin, const MediaItemPtr& item) override;
    void mediaItemsPropertyChanged(int origin, const MediaList& items, int property, const QVariant& value) override;
    void mediaItemsEditValueChanged(int origin, const MediaList& items, int number, const QVariant& value) override;
    void mediaItemsPropertyValuesChanged(int origin, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void mediaItemsRenderParamsChanged(int origin, const MediaList& items, const MediaParams& params) override;
    void mediaItemsRenderParamChanged(int origin, const MediaList& items, int key, const QVariant& value) override;
    void mediaItemsRenderParamValuesChanged(int origin, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override;
    void mediaItemsRenderParamsUpdated(int origin, const MediaList& items) override;
    void itemsChangedElsewhere(const MediaList& items) override;

    // The pending change. A nested change stashes it and restores it once
    // applied; clearing leaves the stash as it is.
    const PendingChanges& pendingChanges() const { return m_pending; }
    const QVector<PendingChanges>& stashedChanges() const { return m_stashedChanges; }
    void stashPendingChanges();
    void restorePendingChanges();
    void clearPendingChanges();
    // Sorts the items into those outside and inside the source before their
    // change, so that the update can follow them into or out of it.
    void classifyScope(const MediaList& items);
    // Where the item will be shown once the property holds the value;
    // invalid when the filters will reject it.
    FutureIndex targetPositionFor(const MediaItemPtr& item, int property, const QVariant& value) const;
    // For the items as they are and as they will be with the property set
    // to the value: where each stands and where it goes, in the order a
    // view hears single moves.
    std::pair<QVector<Index>, QVector<FutureIndex>> planBatchMoves(const MediaList& items, int property,
                                                                   const QVariant& value);
    PendingChangeRecord makeChange(const Index& from, const FutureIndex& to) const;
    bool isValidIndex(const Index& index) const;
    bool isValidInsertIndex(const FutureIndex& index) const;

    // Whether a shown item at this index still stands in order.
    bool standsInOrder(const Index& index, const MediaItemPtr& item) const;

    OrderedMediaCollection m_collection;

private:
    void connectSettings();
    void applyParams(const MediaCollectionParams& params);

    // Recording changes (OrderedMediaItemsModelChanges.cpp).
    PendingChangeRecord dataChange(const Index& at) const;
    // Where the item is shown: only items of the source that the filters
    // let through are looked up.
    Index shownIndexOf(const MediaItemPtr& item) const;
    // A copy of the item holding the new values.
    static MediaItemPtr changedCopy(const MediaItemPtr& item, const QVector<int>& properties,
                                    const QVector<QVariant>& values);
    FutureIndex targetPositionOf(const MediaItemPtr& changed) const;
    // Whether a change of the property can move the item, or take it into
    // or out of the rows.
    bool needsFullEvaluation(int property) const;
    // The items of a notice this model follows (those of the source, and
    // with scope any item), with where each is shown; positions: their
    // places in the notice's list.
    QVector<PendingChanges::ChangedItem> followedItems(const MediaList& items, bool scope,
                                                       QVector<int>* positions = nullptr) const;
    void forgetPendingItems(const QSet<const MediaItem*>& items);
    // Turns the pending change into a batch; a single change pending so far
    // becomes its first record.
    void beginBatch();
    // The records of a batch notice: a fresh batch takes them as they are,
    // one joining a pending change merges them in.
    void pushBatch(const QVector<PendingChangeRecord>& records, const QVector<int>& roles, bool fresh);
    void recordBatchData(const QVector<PendingChanges::ChangedItem>& changed, const QVector<int>& roles, bool fresh);
    void recordRenderParamsBatch(const MediaList& items, const QVector<int>& roles);
    void recordItemChange(const MediaItemPtr& item, const Index& from, const PendingChangeRecord& record,
                          const QVector<int>& roles);
    // One item's change of these properties; changed: a copy already
    // holding the new values (else one is made).
    void recordItemValues(const MediaItemPtr& item, const QVector<int>& properties, const QVector<QVariant>& values,
                          const QVector<int>& roles, MediaItemPtr changed = MediaItemPtr());
    // Applying changes: on an update that names an item of the pending change.
    bool concernsPendingChange(const MediaList& items) const;
    void applyPendingChanges();
    void settleRows(const PendingChanges& pending, QSet<const MediaItem*> announced, QVector<Index> removals);
    // Moves shown items that no longer stand in order to their places.
    void placeMisplaced(const MediaList& items);
    MediaList shownItems() const;
    void updateTotalForScopeChanges(const PendingChanges& pending);
    // Whether every filter of b has a counterpart in a that lets no more
    // through (filters of a alone are not looked at).
    static bool isAtLeastAsNarrow(const MediaCollectionParams& a, const MediaCollectionParams& b);
    // Takes the items of the pool's answer that the model has not heard of
    // yet into the source, so that their batches, still on the way, are
    // not shown twice.
    void absorbSourceItems(const OrderedMediaCollection& items, bool complete);
    void setSourceComplete(bool complete);
    VirtualPath sourcePath() const;
    // What the rows become under new parameters: with the same sort
    // property and grouping the shown order is kept and newcomers merged in;
    // otherwise the source is sorted anew.
    OrderedMediaCollection targetFor(const MediaCollectionParams& params, const OrderedMediaCollection& source) const;
    // The notice is about the smart collection this model shows.
    bool isDynamicSource(const UniPath& path) const;
    bool inSourceScope(const MediaItem& item) const;
    bool isSearchActive() const;
    // Takes the items of the source that it does not hold yet into it, and
    // shows those the filters let through.
    void admitMediaItems(const MediaList& items);
    void addSourceItem(const MediaItemPtr& item);
    void removeSourceItem(const MediaItemPtr& item);
    void updateTotal();
    // The first items of a source never shown before, arriving after an
    // empty start, switch the settings to folder order, by day, ascending.
    void checkDefaultOrder();

    UniPath m_source;
    MediaCollectionParams m_scopeParams;
    OrderedMediaCollection m_sourceCollection;
    // The source's items by identity, for the membership tests of every
    // notice (an item whose folder changed is no longer where its key says).
    QSet<const MediaItem*> m_sourceSet;
    bool m_sourceComplete = false;
    bool m_loadFailed = false;
    QSet<QUuid> m_searchResultIds;
    PendingChanges m_pending;
    QVector<PendingChanges> m_stashedChanges;
    QSet<UniPath> m_visitedSources;
    bool m_hasItems = false;
    bool m_defaultOrderCheck = false;
    bool m_reorderingForDefault = false;
};
