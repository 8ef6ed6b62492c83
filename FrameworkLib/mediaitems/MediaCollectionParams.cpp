/*
 * Stores the sort direction and filters of an ordered collection and tests items and whole groups
 * against them. Filters are kept by property, so a property has one at most and a later one
 * replaces it. An item is asked for its own values, filter by filter, while a group is judged by
 * its key value alone where that is enough.
 */
#include "MediaCollectionParams.h"

#include "FilePathString.h"
#include "PathPropertyFilter.h"
#include "PropertyFilterComparison.h"
#include "PropertyFilterSet.h"
#include "DynamicVirtualPathPropertyFilter.h"
#include "VirtualPathPropertyFilter.h"

// A descending star-rating collection, say, is not mirrored: its groups run backwards while the
// items inside each keep their order.
bool MediaCollectionParams::isMirrored() const
{
    return isDescending()
        && (sortProperty == MPR_Path || sortProperty == MPR_EditedCaptureTime || sortProperty == MPR_EditTime);
}

void MediaCollectionParams::setSortOrder(int order)
{
    changed = (order != sortOrder);
    sortOrder = order;
}

void MediaCollectionParams::setFilter(MediaItemPropertyID property, const std::shared_ptr<AbstractPropertyFilter>& filter)
{
    filters.insert(property, PropertyFilterEntry { property, filter });
    changed = true;
}

void MediaCollectionParams::removeFilter(MediaItemPropertyID property)
{
    filters.remove(property);
}

void MediaCollectionParams::setPathFilter(const UniPath& path)
{
    switch (path.kind()) {
    case UniPath::NoPath:
        // The tie to a path can sit under any of these three properties, so all are cleared.
        for (MediaItemPropertyID property : { MPR_Path, MPR_VirtualPaths, MPR_Query })
            removeFilter(property);
        return;
    case UniPath::FolderPath:
        setFilter(MPR_Path, std::make_shared<PathPropertyFilter>(path.folder(), path.flag() != 0));
        break;
    default: {
        // The property comes with the filter, so this code need not know by which one the path is
        // tested.
        const PathFilterOfProperty filter = virtualPathFilter(path.virtualPath(), path.flag() != 0);
        setFilter(filter.first, filter.second);
        break;
    }
    }
    hasPathFilter = true;
}

void MediaCollectionParams::setColorLabelFilter(const QSet<QString>& labels)
{
    // An empty set means no restriction; stored as a filter, it would hold no label for an item to
    // match.
    if (labels.isEmpty())
        removeFilter(MPR_ColorLabel);
    else
        setFilter(MPR_ColorLabel, std::make_shared<PropertyFilterSet<QString>>(labels));
}

void MediaCollectionParams::setFilters(const Filters& newFilters)
{
    // Equal filters return early, so storing the same set again does not mark the parameters as
    // changed.
    if (newFilters == filters)
        return;
    filters = newFilters;
    changed = true;
}

// With a star and a label filter here and the same star filter in force, only the label filter
// comes back. A filter that is in force but absent here is not reported; a caller that needs
// removals has to compare the other way round.
MediaCollectionParams::Filters MediaCollectionParams::changedFilters(const Filters& inForce) const
{
    Filters result;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        const auto there = inForce.constFind(it.key());
        if (there == inForce.cend() || *there != *it)
            result.insert(it.key(), *it);
    }
    return result;
}

namespace {

// Gives null when the property has no filter, when its entry holds none, or when the filter is of
// another class. The caller then skips that test, so such an entry rejects no item.
template <typename Filter>
const Filter* filterOf(const MediaCollectionParams::Filters& filters, MediaItemPropertyID property)
{
    const auto it = filters.constFind(property);
    if (it == filters.constEnd())
        return nullptr;
    return dynamic_cast<const Filter*>(it->filter.get());
}

} // namespace

// The first filter to reject the item ends the test; an item has to pass all of those checked
// here.
bool MediaCollectionParams::isFilteredOut(const MediaItem& item) const
{
    if (filters.isEmpty())
        return false;
    // Only the folder is compared, so the file name plays no part.
    if (const auto* path = filterOf<PathPropertyFilter>(filters, MPR_Path))
        if (!path->passes(item.filePath().folder()))
            return true;
    if (const auto* pick = filterOf<PropertyFilterSet<int>>(filters, MPR_PickFlag))
        if (!pick->contains(item.pickFlag()))
            return true;
    if (const auto* label = filterOf<PropertyFilterSet<QString>>(filters, MPR_ColorLabel))
        if (!label->contains(item.colorLabel()))
            return true;
    if (const auto* stars = filterOf<PropertyFilterComparison<int>>(filters, MPR_StarRating))
        if (!stars->passes(item.starRating()))
            return true;
    if (const auto* ids = filterOf<PropertyFilterSet<QUuid>>(filters, MPR_Uuid))
        if (!ids->contains(item.id()))
            return true;
    if (const auto* paths = filterOf<VirtualPathPropertyFilter>(filters, MPR_VirtualPaths))
        if (paths->filtersOut(QVariant::fromValue(item.virtualPaths())))
            return true;
    if (const auto* query = filterOf<DynamicVirtualPathPropertyFilter>(filters, MPR_Query))
        if (!query->query().matches(item))
            return true;
    return false;
}

bool MediaCollectionParams::isKeyFilteredOut(MediaItemPropertyID property, const QVariant& value) const
{
    if (filters.isEmpty())
        return false;
    // A filter on the key's own property settles the matter without looking further. An entry
    // without a filter object lets the group through.
    const auto it = filters.constFind(property);
    if (it != filters.cend())
        return it->filter && it->filter->filtersOut(value);
    // A file-path group goes whole by the item's own folder test: a prefix
    // under include-subfolders, the exact folder with the flag clear. Both
    // sides are in folder form, so "/ab/" is not below "/a/", and letters
    // keep their case as the file system does. Using the item test keeps the
    // whole-group shortcut from dropping an item that would pass alone.
    if (property == MPR_FilePath)
        if (const auto* path = filterOf<PathPropertyFilter>(filters, MPR_Path))
            return !path->passes(value.value<FilePathString>().folder());
    // Filters on other properties cannot be judged from this key, so the group stays and its items
    // need isFilteredOut.
    return false;
}
