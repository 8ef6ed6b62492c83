#include "VirtualPathsPreset.h"

VirtualPathsPreset::VirtualPathsPreset() = default;

VirtualPathsPreset::VirtualPathsPreset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id,
                                       const QSet<VirtualPath>& paths)
    : m_scheme(scheme)
    , m_id(id)
{
    for (const VirtualPath& path : paths)
        add(path);
}

VirtualPathList VirtualPathsPreset::add(const VirtualPath& path, VirtualPath* stored)
{
    if (path.schemeType() != m_scheme)
        return {};
    // Ancestors are tree nodes: they never take the data of the path below
    // them (a smart collection's query would make its parent one too).
    VirtualPathList missing;
    VirtualPath current = path;
    while (!current.isEmpty() && !contains(current)) {
        missing.prepend(current);
        const VirtualPath up = current.parent();
        current = up.withoutData(up);
    }
    // Below a stored ancestor each new path is also kept without its data,
    // so that the branch of the ancestor reaches it by its levels alone.
    if (!current.isEmpty()) {
        for (const VirtualPath& node : missing)
            store(node.withoutData(node));
    }
    // The caller's path is kept as it is: its data (a smart collection's
    // query, a note) is what it is asked for by.
    for (const VirtualPath& node : missing)
        store(node);
    if (stored)
        *stored = storedPath(path, path);
    return missing;
}

VirtualPathList VirtualPathsPreset::addPaths(const VirtualPathList& paths, VirtualPathList* stored)
{
    VirtualPathList added;
    for (const VirtualPath& path : paths) {
        VirtualPath instance;
        added += add(path, &instance);
        if (stored && path.schemeType() == m_scheme && !path.isEmpty())
            stored->append(instance);
    }
    return added;
}

VirtualPath VirtualPathsPreset::findOrCreateByName(const QString& name, bool* created)
{
    if (created)
        *created = false;
    // Any stored path holding the name at some level answers it: the first
    // in the order of encoded texts.
    const auto holders = m_fragmentIndex.constFind(name.toLower());
    if (holders != m_fragmentIndex.constEnd() && !holders->isEmpty())
        return holders->first();
    const VirtualPath flat(m_scheme, name);
    if (flat.isEmpty() || flat.fragments().first().isEmpty())
        return VirtualPath(VirtualPath::UnknownScheme, VirtualPath::Fragments());
    store(flat);
    if (created)
        *created = true;
    return flat;
}

VirtualPathList VirtualPathsPreset::remove(const VirtualPath& path)
{
    if (path.schemeType() != m_scheme || path.isEmpty())
        return {};
    VirtualPathList removed;
    for (auto it = m_paths.lowerBound(Key(path)); it != m_paths.end() && inBranch(path, *it); ++it)
        removed.prepend(*it);
    for (const VirtualPath& p : removed) {
        m_paths.remove(Key(p));
        unindex(p);
    }
    return removed;
}

VirtualPathsPreset::Renames VirtualPathsPreset::rename(const VirtualPath& from, const VirtualPath& to)
{
    // A target equal to the source but for letter case renames the branch;
    // one below the source cannot hold it.
    if (from.schemeType() != m_scheme || to.schemeType() != m_scheme || from.isEmpty() || to.isEmpty()
        || from == to || (inBranch(from, to) && Key(from).text != Key(to).text))
        return {};
    Renames renames;
    const int depth = from.fragments().size();
    for (const VirtualPath& old : remove(from)) {
        // The branch may differ from `from` in letter case, so the levels
        // are replaced by count rather than by the encoded prefix.
        const VirtualPath moved(m_scheme, to.fragments() + old.fragments().mid(depth));
        add(moved);
        renames.append({ old, moved });
    }
    return renames;
}

VirtualPathList VirtualPathsPreset::paths() const
{
    return m_paths.values();
}

bool VirtualPathsPreset::contains(const VirtualPath& path) const
{
    return m_paths.contains(Key(path));
}

VirtualPath VirtualPathsPreset::storedPath(const VirtualPath& path, const VirtualPath& fallback) const
{
    return m_paths.value(Key(path), fallback);
}

VirtualPathList VirtualPathsPreset::pathsWithFragment(const QString& fragment) const
{
    return m_fragmentIndex.value(fragment.toLower()).values();
}

VirtualPath VirtualPathsPreset::pathEndingIn(const QString& name) const
{
    const auto holders = m_lastLevelIndex.constFind(name.toCaseFolded());
    if (holders == m_lastLevelIndex.constEnd() || holders->isEmpty())
        return VirtualPath();
    return holders->first();
}

bool VirtualPathsPreset::operator==(const VirtualPathsPreset& other) const
{
    if (m_scheme != other.m_scheme || m_paths.size() != other.m_paths.size()
        || m_fragmentIndex.size() != other.m_fragmentIndex.size())
        return false;
    for (auto a = m_paths.begin(), b = other.m_paths.begin(); a != m_paths.end(); ++a, ++b) {
        if (a.key().text != b.key().text)
            return false;
    }
    for (auto it = m_fragmentIndex.begin(); it != m_fragmentIndex.end(); ++it) {
        const auto theirs = other.m_fragmentIndex.constFind(it.key());
        if (theirs == other.m_fragmentIndex.constEnd() || theirs->keys() != it->keys())
            return false;
    }
    return true;
}

bool VirtualPathsPreset::inBranch(const VirtualPath& root, const VirtualPath& path) const
{
    return Key(path).text.startsWith(Key(root).text);
}

void VirtualPathsPreset::store(const VirtualPath& path)
{
    const Key key(path);
    if (m_paths.contains(key))
        return;
    m_paths.insert(key, path);
    index(path);
}

void VirtualPathsPreset::index(const VirtualPath& path)
{
    const VirtualPath::Fragments fragments = path.fragments();
    if (!fragments.isEmpty())
        m_lastLevelIndex[fragments.last().toCaseFolded()].insert(Key(path), path);
    for (const QString& fragment : fragments) {
        QMap<QString, VirtualPath>& holders = m_fragmentIndex[fragment.toLower()];
        if (!holders.contains(path.toString()))
            holders.insert(path.toString(), path);
    }
}

void VirtualPathsPreset::unindex(const VirtualPath& path)
{
    const VirtualPath::Fragments fragments = path.fragments();
    if (!fragments.isEmpty()) {
        const auto last = m_lastLevelIndex.find(fragments.last().toCaseFolded());
        if (last != m_lastLevelIndex.end()) {
            last->remove(Key(path));
            if (last->isEmpty())
                m_lastLevelIndex.erase(last);
        }
    }
    for (const QString& fragment : fragments) {
        auto it = m_fragmentIndex.find(fragment.toLower());
        if (it == m_fragmentIndex.end())
            continue;
        it->remove(path.toString());
        if (it->isEmpty())
            m_fragmentIndex.erase(it);
    }
}
