#pragma once

#include "AbstractPropertyFilter.h"
#include "MediaItemsQuery.h"
#include "VirtualPath.h"

// Lets through the items a smart collection's query takes. The query is
// read from the collection's path once, when the filter is made.
class DynamicVirtualPathPropertyFilter : public AbstractPropertyFilter
{
public:
    explicit DynamicVirtualPathPropertyFilter(const VirtualPath& path);

    const VirtualPath& path() const { return m_path; }
    const MediaItemsQuery& query() const { return m_query; }

    bool isEqual(const AbstractPropertyFilter& other) const override;
    bool isSubsetOf(const AbstractPropertyFilter& other) const override;
    // The value is an item's query (the query that stands for the item) or
    // a path whose query is tested; anything else is left out.
    bool filtersOut(const QVariant& value) const override;

private:
    bool takes(const MediaItemsQuery& query) const;

    VirtualPath m_path;
    MediaItemsQuery m_query;
};
