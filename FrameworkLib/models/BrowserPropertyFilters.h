#pragma once

#include "MediaCollectionParams.h"

#include <QSet>
#include <QUuid>

#include <memory>

// The filters the browser puts into the parameters of its ordered
// collection: rating, pick flag, colour label and search results. Each
// builder replaces an earlier filter of the same property.
class BrowserPropertyFilters
{
public:
    // Comparison 1 (at least) with rating 0 lets everything through: the
    // rating filter goes. Any other pair filters by comparison and value.
    static void setRatingFilter(MediaCollectionParams& params, int comparison, int rating);
    // An empty choice removes the pick-flag filter instead of rejecting all.
    static void setFlagFilter(MediaCollectionParams& params, const QSet<int>& states);
    // Colour labels 1 "Red" … 5 "Purple", 0 the empty label; an empty set
    // removes the filter.
    static void setColorLabelFilter(MediaCollectionParams& params, const QSet<int>& labels);
    // Kept also when empty: nothing passes until the results arrive.
    static void setSearchResultFilter(MediaCollectionParams& params, const QSet<QUuid>& ids);

    static std::shared_ptr<AbstractPropertyFilter> makeFlagFilter(const QSet<int>& states);
    static std::shared_ptr<AbstractPropertyFilter> makeSearchResultFilter(const QSet<QUuid>& ids);
    static QString colorLabelName(int label);
};
