#include "DBOpsUncommitedCacheDynamicPathFilter.h"

// A smart collection's members: its query's criteria, every one or any by
// the query's mode; a query that keeps no usable criterion takes every item
// in mode 1 and none otherwise.
DBOpsUncommitedCacheDynamicPathFilter::DBOpsUncommitedCacheDynamicPathFilter(const UniPath& path, QObject* parent)
    : DBOpsUncommitedCacheFilter(DynamicPathFilter, path, QVariant(), parent)
{
    if (path.kind() != UniPath::VirtualPathKind || !path.virtualPath().isDynamic())
        return;
    const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(path.virtualPath());
    m_matchAll = query.query()->mode() == 1;
    const SearchCriteria criteria = query.searchValues();
    if (criteria.isEmpty())
        m_judgesNothingIn = !m_matchAll;
    else
        setPropertyCriteria(criteria);
}
