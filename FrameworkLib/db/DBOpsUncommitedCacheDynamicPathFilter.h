#pragma once

#include "DBOpsUncommitedCacheFilter.h"

// The members of one virtual path the pool watches: the items that carry the
// path. A smart collection (a path whose data is a query) needs the query
// language of the media item queries, which this program cannot read yet:
// such a filter says so once and keeps every item out rather than guess.
class DBOpsUncommitedCacheDynamicPathFilter : public DBOpsUncommitedCacheFilter
{
    Q_OBJECT
public:
    explicit DBOpsUncommitedCacheDynamicPathFilter(const UniPath& path, QObject* parent = nullptr);
};
