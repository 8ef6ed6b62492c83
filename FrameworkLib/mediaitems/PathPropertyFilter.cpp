/*
 * Tests whether an item's folder is the filter's folder or, with subfolders, lies below it. The
 * constructor and passes() both bring folders to the form of toFolderPath, so plain text
 * comparison is enough, and filtersOut() and isSubsetOf() build on passes().
 */
#include "PathPropertyFilter.h"

#include "FilePathString.h"

PathPropertyFilter::PathPropertyFilter(const QString& folder, bool includeSubfolders)
    : AbstractPropertyFilter(PathFilter), m_folder(toFolderPath(folder)), m_includeSubfolders(includeSubfolders)
{
}

bool PathPropertyFilter::passes(const QString& itemFolder) const
{
    const QString folder = toFolderPath(itemFolder);
    if (!m_includeSubfolders)
        return folder == m_folder;
    // Any text starts with an empty prefix, so without this case an empty filter folder would let
    // through any folder.
    if (m_folder.isEmpty())
        return folder.isEmpty();
    // Both end in '/', so a folder whose name only begins with the filter's
    // last name is not taken for one below it.
    return folder.startsWith(m_folder);
}

bool PathPropertyFilter::isEqual(const AbstractPropertyFilter& other) const
{
    const auto* path = dynamic_cast<const PathPropertyFilter*>(&other);
    return path && path->m_folder == m_folder && path->m_includeSubfolders == m_includeSubfolders;
}

bool PathPropertyFilter::isSubsetOf(const AbstractPropertyFilter& other) const
{
    const auto* path = dynamic_cast<const PathPropertyFilter*>(&other);
    if (!path)
        return false;
    if (isEqual(other))
        return true;
    // Testing the folder alone is enough: /a/b/ starts with /a/, so whatever lies below /a/b/ does
    // too.
    return path->m_includeSubfolders && path->passes(m_folder);
}

bool PathPropertyFilter::filtersOut(const QVariant& value) const
{
    return !passes(value.toString());
}
