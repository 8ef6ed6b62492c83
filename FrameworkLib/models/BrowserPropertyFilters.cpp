/*
 * Translates the browser's filter choices into property filters and stores them in the collection
 * parameters under the matching property. The setters differ in how they treat a choice that
 * selects nothing: some remove the filter, while the search results keep one.
 */
#include "BrowserPropertyFilters.h"

#include "PropertyFilterComparison.h"
#include "PropertyFilterSet.h"

void BrowserPropertyFilters::setRatingFilter(MediaCollectionParams& params, int comparison, int rating)
{
    // Only this pair is special; a rating of 0 with another comparison still installs a filter.
    if (comparison == PropertyFilterComparison<int>::AtLeast && rating == 0) {
        params.removeFilter(MPR_StarRating);
        return;
    }
    params.setFilter(MPR_StarRating, std::make_shared<PropertyFilterComparison<int>>(comparison, rating));
}

void BrowserPropertyFilters::setFlagFilter(MediaCollectionParams& params, const QSet<int>& states)
{
    if (states.isEmpty())
        params.removeFilter(MPR_PickFlag);
    else
        params.setFilter(MPR_PickFlag, makeFlagFilter(states));
}

void BrowserPropertyFilters::setColorLabelFilter(MediaCollectionParams& params, const QSet<int>& labels)
{
    // Label 0 and numbers outside 1..5 all map to the empty name, so the labels 0, 1 and 7 give
    // just two entries.
    QSet<QString> names;
    for (int label : labels)
        names.insert(colorLabelName(label));
    params.setColorLabelFilter(names);
}

void BrowserPropertyFilters::setSearchResultFilter(MediaCollectionParams& params, const QSet<QUuid>& ids)
{
    params.setFilter(MPR_Uuid, makeSearchResultFilter(ids));
}

std::shared_ptr<AbstractPropertyFilter> BrowserPropertyFilters::makeFlagFilter(const QSet<int>& states)
{
    return std::make_shared<PropertyFilterSet<int>>(states);
}

std::shared_ptr<AbstractPropertyFilter> BrowserPropertyFilters::makeSearchResultFilter(const QSet<QUuid>& ids)
{
    return std::make_shared<PropertyFilterSet<QUuid>>(ids);
}

// The names are filter values, not display text, and are therefore not translated.
QString BrowserPropertyFilters::colorLabelName(int label)
{
    switch (label) {
    case 1: return QStringLiteral("Red");
    case 2: return QStringLiteral("Yellow");
    case 3: return QStringLiteral("Green");
    case 4: return QStringLiteral("Blue");
    case 5: return QStringLiteral("Purple");
    default: return QString();
    }
}
