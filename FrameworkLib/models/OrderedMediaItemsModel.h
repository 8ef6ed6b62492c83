#pragma once

#include "MediaCollectionParams.h"
#include "MediaItemsModel.h"
#include "OrderedMediaCollection.h"

#include <QHash>

#include <functional>
#include <QSet>
#include <QVector>

// The browser's ordered model: the items of one source (a folder with or
// without its subfolders, or a virtual path) filtered, sorted and grouped
// as the model's filter and sort settings ask. It keeps every item the
// source gave (unfiltered), so that widened filters are served without
// asking the pool again, and the shown collection, whose rows the concrete
// model announces.
//
// Item changes: the changing notice records where a shown item stands
// (its values are still the old ones); the updated notice announces the
// data changes first, then removes the rows of items the filters now
// reject (from the last row up), re-sorts when an item no longer stands in
// order, and inserts items that now pass. Batches of a source other than
// the current one (answers still queued for a previous folder) are dropped.
class OrderedMediaItemsModel : public MediaItemsModel
{
    Q_OBJECT

public:
    using Index = OrderedMediaCollection::Index;

    explicit OrderedMediaItemsModel(QObject* parent = nullptr);
    ~OrderedMediaItemsModel() override;

    const OrderedMediaCollection& collection() const { return m_collection; }
    const MediaList& sourceItems() const { return m_sourceItems; }
    const QSet<QUuid>& searchResultIds() const { return m_searchResultIds; }
    // The source of the settings' paths filter: a folder (kind 1) with the
    // recursive flag, a virtual path (kind 2), or none.
    UniPath currentSource() const;
    MediaCollectionParams paramsFromSettings() const;

    // The collection of the items that pass the parameters, built in one
    // sort (items outside the filters are left out).
    static OrderedMediaCollection buildCollection(const MediaCollectionParams& params, const MediaList& items);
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
    // The items the pool holds for a source now.
    virtual MediaList loadSourceItems(const UniPath& source);

    // Row operations of the concrete model; each changes m_collection and
    // announces exactly what changed.
    // Inside a model reset: the collection becomes the shown one.
    virtual void installCollection(const OrderedMediaCollection& collection) = 0;
    // Makes the rows equal to the target: removals, one layout change when
    // the order differs, then insertions.
    virtual void syncRows(const OrderedMediaCollection& target) = 0;
    virtual bool insertShownItem(const MediaItemPtr& item) = 0;
    virtual void removeShownItemsAt(QVector<Index> indexes) = 0;
    virtual void notifyShownItemChanged(const Index& index, const QVector<int>& roles) = 0;
    // Re-sorts the shown items under the current parameters in one layout change.
    virtual void relayoutShown() = 0;

    void mediaItemPropertyChanged(int origin, const MediaItemPtr& item, int property, const QVariant& value) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;
    void itemsChangedElsewhere(const MediaList& items) override;

    // Whether a shown item at this index still stands in order.
    bool standsInOrder(const Index& index, const MediaItemPtr& item) const;

    OrderedMediaCollection m_collection;

private:
    struct Pending
    {
        MediaItemPtr item;
        Index from { -1, -1 };
        QVector<int> roles;
    };

    void connectSettings();
    void applyParams(const MediaCollectionParams& params);
    // What the rows become under new parameters: with the same sort
    // property and grouping the shown order is kept and newcomers merged in;
    // otherwise the source is sorted anew.
    OrderedMediaCollection targetFor(const MediaCollectionParams& params) const;
    // The notice is about the smart collection this model shows.
    bool isDynamicSource(const UniPath& path) const;
    bool inSourceScope(const MediaItem& item) const;
    bool isSearchActive() const;
    void addSourceItem(const MediaItemPtr& item);
    void removeSourceItem(const MediaItemPtr& item);
    void updateTotal();
    // The first items of a source never shown before, arriving after an
    // empty start, switch the settings to folder order, by day, ascending.
    void checkDefaultOrder();

    UniPath m_source;
    MediaCollectionParams m_scopeParams;
    MediaList m_sourceItems;
    QSet<const MediaItem*> m_sourceSet;
    QSet<QUuid> m_searchResultIds;
    QVector<Pending> m_pending;
    QHash<const MediaItem*, int> m_pendingOf;
    QSet<UniPath> m_visitedSources;
    bool m_hasItems = false;
    bool m_defaultOrderCheck = false;
};
