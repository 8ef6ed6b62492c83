#pragma once

#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "PropertyFilterEntry.h"

#include <QHash>
#include <QVariant>

// How an ordered collection groups, sorts and admits its items: the property
// whose value gives every item its group key, how date keys are cut, the
// direction and the filters an item must pass.
struct MediaCollectionParams
{
    enum GroupBy { ByDay = 0, ByMonth = 1, ByYear = 2 };
    using Filters = QHash<MediaItemPropertyID, PropertyFilterEntry>;

    MediaItemPropertyID sortProperty = MPR_Path;
    // The one key value of collections sorted by virtual paths or a query.
    QVariant fixedKeyValue;
    int sortOrder = Qt::AscendingOrder;
    int groupBy = ByDay;
    Filters filters;
    bool changed = false;

    bool isDescending() const { return sortOrder != Qt::AscendingOrder; }
    // Descending folder, edited-capture-time and edit-time collections show
    // the items of each group in reverse as well.
    bool isMirrored() const;

    void setSortOrder(int order);
    void setFilter(MediaItemPropertyID property, const std::shared_ptr<AbstractPropertyFilter>& filter);
    void removeFilter(MediaItemPropertyID property);

    // Whether one of the filters rejects the item.
    bool isFilteredOut(const MediaItem& item) const;
};
