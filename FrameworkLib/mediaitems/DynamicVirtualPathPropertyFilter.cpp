/*
 * Decides by query whether an item belongs to a smart collection: the constructor turns the path
 * into a query, and later tests go to that stored query. Two filters count as equal when their
 * queries do not differ, even if their paths do.
 */
#include "DynamicVirtualPathPropertyFilter.h"

DynamicVirtualPathPropertyFilter::DynamicVirtualPathPropertyFilter(const VirtualPath& path)
    : AbstractPropertyFilter(PathFilter), m_path(path), m_query(MediaItemsQuery::fromVirtualPath(path))
{
}

bool DynamicVirtualPathPropertyFilter::isEqual(const AbstractPropertyFilter& other) const
{
    const auto* dynamic = dynamic_cast<const DynamicVirtualPathPropertyFilter*>(&other);
    return dynamic && !m_query.query()->differs(*dynamic->m_query.query());
}

bool DynamicVirtualPathPropertyFilter::isSubsetOf(const AbstractPropertyFilter& other) const
{
    const auto* dynamic = dynamic_cast<const DynamicVirtualPathPropertyFilter*>(&other);
    return dynamic && takes(dynamic->m_query);
}

bool DynamicVirtualPathPropertyFilter::takes(const MediaItemsQuery& query) const
{
    return m_query.query()->matches(*query.query());
}

bool DynamicVirtualPathPropertyFilter::filtersOut(const QVariant& value) const
{
    // The stored type must be exactly one of the two; no conversion is tried, so a path held as a
    // plain string is left out.
    const int type = value.userType();
    if (type == qMetaTypeId<MediaItemsQuery>())
        return !takes(value.value<MediaItemsQuery>());
    if (type == qMetaTypeId<VirtualPath>())
        return !takes(MediaItemsQuery::fromVirtualPath(value.value<VirtualPath>()));
    return true;
}
