#pragma once

#include "AbstractPropertyFilter.h"
#include "MediaItemPropertyID.h"
#include "VirtualPath.h"

#include <memory>
#include <utility>

// Lets through the items that carry one virtual path (a keyword, a
// collection), or with the subtree that path or one below it. Paths compare
// by their encoded text, case and all.
class VirtualPathPropertyFilter : public AbstractPropertyFilter
{
public:
    VirtualPathPropertyFilter(const VirtualPath& path, bool recursive);

    const VirtualPath& path() const { return m_path; }
    bool isRecursive() const { return m_recursive; }

    bool isEqual(const AbstractPropertyFilter& other) const override;
    bool isSubsetOf(const AbstractPropertyFilter& other) const override;
    // The value is either an item's whole set of paths (VirtualPaths) or one
    // path.
    bool filtersOut(const QVariant& value) const override;

private:
    bool passes(const VirtualPath& value) const;

    VirtualPath m_path;
    bool m_recursive;
};

using PathFilterOfProperty = std::pair<MediaItemPropertyID, std::shared_ptr<AbstractPropertyFilter>>;

// The filter of the items of a virtual path and the property it tests: a
// smart collection's query for a dynamic path (where "below" has no
// meaning), the item's virtual paths for any other.
PathFilterOfProperty virtualPathFilter(const VirtualPath& path, bool recursive);
