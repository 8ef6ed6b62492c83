#pragma once

#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "PropertyFilterEntry.h"
#include "UniPath.h"

#include <QHash>
#include <QSet>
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
    // Set once the collection was tied to a folder or a virtual path; taking
    // the path away again leaves it set.
    bool hasPathFilter = false;

    bool isDescending() const { return sortOrder != Qt::AscendingOrder; }
    // Descending folder, edited-capture-time and edit-time collections show
    // the items of each group in reverse as well.
    bool isMirrored() const;

    void setSortOrder(int order);
    void setFilter(MediaItemPropertyID property, const std::shared_ptr<AbstractPropertyFilter>& filter);
    void removeFilter(MediaItemPropertyID property);
    // Ties the collection to the items of a folder or a virtual path (with
    // what lies below when the path's flag is set); a path of no kind
    // removes every path filter.
    void setPathFilter(const UniPath& path);

    // An empty set removes the colour-label filter; any other replaces it.
    void setColorLabelFilter(const QSet<QString>& labels);
    void setFilters(const Filters& newFilters);
    // The filters of these parameters that the given ones (those in force)
    // lack or hold in another form.
    Filters changedFilters(const Filters& inForce) const;

    // Whether one of the filters rejects the item.
    bool isFilteredOut(const MediaItem& item) const;
    // Whether a whole group with this key value goes; false when only its
    // items one by one can tell.
    bool isKeyFilteredOut(MediaItemPropertyID property, const QVariant& value) const;
};
