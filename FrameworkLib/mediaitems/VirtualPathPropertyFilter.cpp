/*
 * Filters items by a virtual path, alone or with what lies below it, using a text prefix as the
 * test for "below". filtersOut() takes either a set of paths or a single path, and isSubsetOf()
 * applies the same prefix rule to the paths of two filters. virtualPathFilter() chooses the kind
 * of filter for a path and the property it is to test.
 */
#include "VirtualPathPropertyFilter.h"

#include "DynamicVirtualPathPropertyFilter.h"
#include "VirtualPaths.h"

namespace {

bool startsWith(const VirtualPath& path, const VirtualPath& head)
{
    return path.toString().startsWith(head.toString());
}

} // namespace

VirtualPathPropertyFilter::VirtualPathPropertyFilter(const VirtualPath& path, bool recursive)
    : AbstractPropertyFilter(PathFilter), m_path(path), m_recursive(recursive)
{
}

bool VirtualPathPropertyFilter::isEqual(const AbstractPropertyFilter& other) const
{
    const auto* path = dynamic_cast<const VirtualPathPropertyFilter*>(&other);
    return path && path->m_path == m_path && path->m_recursive == m_recursive;
}

bool VirtualPathPropertyFilter::isSubsetOf(const AbstractPropertyFilter& other) const
{
    const auto* path = dynamic_cast<const VirtualPathPropertyFilter*>(&other);
    if (!path)
        return false;
    // A subtree does not count as part of a single path, even when both filters name the same
    // path.
    if (m_recursive && !path->m_recursive)
        return false;
    if (!path->m_recursive)
        return m_path == path->m_path;
    // An empty path is settled before the prefix test and lies within another recursive filter
    // just when that one's path is empty too.
    if (m_path.isEmpty())
        return path->m_path.isEmpty();
    return startsWith(m_path, path->m_path);
}

bool VirtualPathPropertyFilter::passes(const VirtualPath& value) const
{
    if (!m_recursive)
        return value == m_path;
    // Likewise, an empty value passes a recursive filter just when the filter's own path is empty.
    if (value.isEmpty())
        return m_path.isEmpty();
    return startsWith(value, m_path);
}

bool VirtualPathPropertyFilter::filtersOut(const QVariant& value) const
{
    if (value.canConvert<VirtualPaths>()) {
        // With the subtree, an item tagged with the path or anything below it
        // belongs; one tagged only above it does not.
        const int flags = m_recursive ? (VirtualPaths::ExactMatch | VirtualPaths::DescendantMatch)
                                      : VirtualPaths::ExactMatch;
        return !value.value<VirtualPaths>().contains(m_path, flags);
    }
    return !passes(value.value<VirtualPath>());
}

PathFilterOfProperty virtualPathFilter(const VirtualPath& path, bool recursive)
{
    // A dynamic path is filed under MPR_Query instead of the item's paths, and recursive has no
    // effect on it.
    if (path.isValid() && path.isDynamic())
        return { MPR_Query, std::make_shared<DynamicVirtualPathPropertyFilter>(path) };
    return { MPR_VirtualPaths, std::make_shared<VirtualPathPropertyFilter>(path, recursive) };
}
