/*
 * Keeps the items of known paths in an ordered map and answers from memory, telling callers when a
 * load is still needed. A finished load enters through insert, while addItem and removeItem record
 * single changes that may come before or after it. The state of an entry decides the answers: a
 * path without one is judged by its nearest ancestor entry, and a DeepLoaded ancestor vouches for
 * what lies below it. Branch reads share walkBranch, which relies on the map's order. Problems are
 * recorded through fail.
 */
#include "VirtualPathKeyOrderedPool.h"

#include "FolderKeyOrderedPool.h"

#include <QTextStream>

#include <algorithm>

namespace {

QString describe(const MediaItemPtr& item)
{
    return QStringLiteral("(%1 vfn:%2)").arg(item->filePath().toString(), item->virtualFileId().toString());
}

} // namespace

// addSorted uses this order both for its binary search and to spot duplicates: two items count as
// the same when neither sorts before the other. A later criterion matters just when the earlier
// ones tie, so a master and its copies, which share folder and file name, end up side by side.
bool VirtualPathKeyOrderedPool::itemLess(const MediaItemPtr& a, const MediaItemPtr& b)
{
    const int byFolder = FolderKeyOrderedPool::compareNames(a->filePath().folder(), b->filePath().folder());
    if (byFolder != 0)
        return byFolder < 0;
    const int byName = FolderKeyOrderedPool::compareNames(a->filePath().fileName(), b->filePath().fileName());
    if (byName != 0)
        return byName < 0;
    const VirtualFileId& x = a->virtualFileId();
    const VirtualFileId& y = b->virtualFileId();
    // A master (one id) sorts before its copies.
    if ((x.ids.size() == 1) != (y.ids.size() == 1))
        return x.ids.size() < y.ids.size();
    // Reached when both items have one id or neither does; the ids themselves then decide.
    return VirtualFileId::compare(x, y) < 0;
}

// A later error replaces the text of an earlier one, and nothing in this class resets the flag.
void VirtualPathKeyOrderedPool::fail(const QString& message)
{
    m_lastError = message;
    m_hasError = true;
}

// A template so that const readers and takeItems, which changes the entries, share one walk. A key
// without an entry visits nothing, even if entries exist below it.
template <typename Map, typename Visit>
void VirtualPathKeyOrderedPool::walkBranch(Map& keys, const VirtualPath& key, bool recursive, const Visit& visit)
{
    auto it = keys.find(key);
    if (it == keys.end())
        return;
    visit(*it);
    if (!recursive)
        return;
    // The first key outside the branch ends the walk. With keys a, a/b, a/b/c and d, a walk from a
    // visits three entries and stops at d.
    for (++it; it != keys.end() && key.isAncestorOf(it->first); ++it)
        visit(*it);
}

// The entry may already hold items from addItem and trash from removeItem, both recorded before
// the load ended. A key that is Loaded or DeepLoaded is refused and its entry stays as it was.
bool VirtualPathKeyOrderedPool::insert(const VirtualPath& key, const ItemSet& items)
{
    Entry& entry = m_keys[key];
    if (entry.state != NotLoaded) {
        fail(QStringLiteral("VirtualPathKeyOrderedPool::insert: Key %1 already loaded.").arg(key.toString()));
        return false;
    }
    entry.items.insert(items.begin(), items.end());
    // Must follow the merge: if the load brings x and y but y was removed meanwhile, y is in the
    // trash and x alone stays. The folders are gathered afterwards, so y adds none.
    for (const MediaItemPtr& item : entry.trash)
        entry.items.erase(item);
    entry.state = Loaded;
    for (const MediaItemPtr& item : entry.items)
        entry.folders.insert(item->filePath().folder());
    // Ancestors made here stay NotLoaded, since this load says nothing about their own items.
    addBranchFor(key, false);
    return true;
}

// Climbs from the parent to the first path that is a key, or to the empty path, which gets no
// entry. For a/b/c with a known, it adds a/b and stops at a.
void VirtualPathKeyOrderedPool::addBranchFor(const VirtualPath& key, bool useRootState)
{
    QList<VirtualPath> added;
    VirtualPath p = key.parent();
    while (!p.isEmpty() && !contains(p)) {
        m_keys[p] = Entry();
        added << p;
        p = p.parent();
    }
    // The empty test comes first so that operator[] cannot create an entry for the empty path.
    if (p.isEmpty() || m_keys[p].state != DeepLoaded)
        return;
    // The new keys lie below a DeepLoaded one, so they take over its state; left NotLoaded, they
    // would hide it from nearestRoot and cause needless loads.
    if (useRootState) {
        for (const VirtualPath& ancestor : added)
            m_keys[ancestor].state = DeepLoaded;
    } else {
        fail(QStringLiteral("addBranchFor: Folder %1 has root %2 which is DeepLoaded but useRootState is false")
                 .arg(key.toString(), p.toString()));
    }
}

// Replaces a whole entry, items and trash included, but leaves the entries below the key alone,
// unlike setDeepLoaded.
void VirtualPathKeyOrderedPool::addDeepLoaded(const VirtualPath& key)
{
    Entry fresh;
    fresh.state = DeepLoaded;
    m_keys[key] = fresh;
    addBranchFor(key, true);
}

void VirtualPathKeyOrderedPool::markDeepLoaded(const VirtualPath& key)
{
    // The key itself need not have an entry: marking starts at the first key that does not sort
    // before it. An error is recorded just when no such key exists.
    auto it = m_keys.lower_bound(key);
    if (it == m_keys.end()) {
        fail(QStringLiteral("VirtualPathKeyOrderedPool::markDeepLoaded: Failed to find root key %1.").arg(key.toString()));
        return;
    }
    const QString prefix = key.toString();
    for (; it != m_keys.end() && it->first.toString().startsWith(prefix); ++it) {
        if (it->first.isEmpty() && !key.isEmpty())
            continue;
        it->second.state = DeepLoaded;
    }
}

// A DeepLoaded key also passes the shallow test. A key with an entry answers for itself, whatever
// its ancestors' state.
bool VirtualPathKeyOrderedPool::isLoaded(const VirtualPath& key, bool deep) const
{
    const auto it = m_keys.find(key);
    if (it != m_keys.end())
        return deep ? it->second.state == DeepLoaded : it->second.state != NotLoaded;
    return nearestRoot(key).first == DeepLoaded;
}

bool VirtualPathKeyOrderedPool::holdKey(const VirtualPath& key, bool deep)
{
    const auto it = m_keys.find(key);
    if (it != m_keys.end())
        return deep ? it->second.state == DeepLoaded : it->second.state != NotLoaded;
    if (nearestRoot(key).first != DeepLoaded)
        return false;
    // For example, holding a/b/c below a DeepLoaded a creates a/b/c, and addBranchFor then fills
    // in a/b, both DeepLoaded.
    setDeepLoaded(key);
    return true;
}

// The key's own entry is not consulted. With no ancestor entry the answer is NotLoaded and no
// folders.
QPair<VirtualPathKeyOrderedPool::State, QSet<QString>> VirtualPathKeyOrderedPool::nearestRoot(const VirtualPath& key) const
{
    for (VirtualPath p = key.parent(); !p.isEmpty(); p = p.parent()) {
        const auto it = m_keys.find(p);
        if (it != m_keys.end())
            return { it->second.state, it->second.folders };
    }
    return { NotLoaded, {} };
}

// An absent key needs no load if its nearest ancestor entry is DeepLoaded; the empty result is
// then the full answer.
bool VirtualPathKeyOrderedPool::folders(QSet<QString>& result, const VirtualPath& key, bool recursive) const
{
    result.clear();
    if (m_keys.empty())
        return true;
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return nearestRoot(key).first != DeepLoaded;
    if (!recursive) {
        if (it->second.state == NotLoaded)
            return true;
        result = it->second.folders;
        return false;
    }
    walkBranch(m_keys, key, true, [&result](const Keys::value_type& visited) {
        if (visited.second.state != NotLoaded)
            result += visited.second.folders;
    });
    // A recursive answer is complete just when the key is DeepLoaded. A Loaded key still asks for
    // a load, though the folders known so far are in the result.
    return it->second.state != DeepLoaded;
}

void VirtualPathKeyOrderedPool::addSorted(Collected& target, const VirtualPath& key, const ItemSet& items)
{
    MediaList sorted;
    sorted.reserve(int(items.size()));
    for (const MediaItemPtr& item : items) {
        const auto place = std::lower_bound(sorted.begin(), sorted.end(), item, itemLess);
        // lower_bound gives the first element not less than the item; if the item is not less than
        // that one either, they are equal and the second is left out.
        if (place != sorted.end() && !itemLess(item, *place)) {
            fail(QStringLiteral("FolderKeyOrderedPool::__insert: Error - item already exists: %1.")
                     .arg(item->filePath().toString()));
            continue;
        }
        sorted.insert(place, item);
    }
    target.append({ key, sorted });
}

// Answers true when a load is needed, and the target may hold a partial result even then. Without
// loadedOnly, items that addItem put into a NotLoaded key are included.
bool VirtualPathKeyOrderedPool::collectKeys(Collected& target, const VirtualPath& key, bool recursive, bool loadedOnly)
{
    target.clear();
    if (m_keys.empty())
        return true;
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return nearestRoot(key).first != DeepLoaded;
    const State state = it->second.state;
    if (!recursive) {
        if (loadedOnly && state == NotLoaded)
            return true;
        addSorted(target, key, it->second.items);
        return state == NotLoaded;
    }
    walkBranch(m_keys, key, true, [&](const Keys::value_type& visited) {
        if (!loadedOnly || visited.second.state != NotLoaded)
            addSorted(target, visited.first, visited.second.items);
    });
    return state != DeepLoaded;
}

bool VirtualPathKeyOrderedPool::collect(Collected& target, const VirtualPath& key, bool recursive)
{
    return collectKeys(target, key, recursive, false);
}

bool VirtualPathKeyOrderedPool::collectLoaded(Collected& target, const VirtualPath& key, bool recursive)
{
    return collectKeys(target, key, recursive, true);
}

void VirtualPathKeyOrderedPool::setDeepLoaded(const VirtualPath& key)
{
    // The entry has to exist before markDeepLoaded, whose search then finds at least this key.
    m_keys[key] = Entry();
    markDeepLoaded(key);
    addBranchFor(key, true);
}

VirtualPathKeyOrderedPool::ItemsByPath VirtualPathKeyOrderedPool::takeItems(const VirtualPath& key, bool recursive)
{
    ItemsByPath result;
    walkBranch(m_keys, key, recursive, [&result](Keys::value_type& visited) {
        result.emplace_back(visited.first, std::move(visited.second.items));
        // A moved-from set has no promised content, so it is cleared explicitly. State, folders
        // and trash stay.
        visited.second.items.clear();
    });
    return result;
}

VirtualPathKeyOrderedPool::ItemsByPath VirtualPathKeyOrderedPool::itemsOf(const VirtualPath& key, bool recursive) const
{
    ItemsByPath result;
    walkBranch(m_keys, key, recursive,
               [&result](const Keys::value_type& visited) { result.emplace_back(visited.first, visited.second.items); });
    return result;
}

bool VirtualPathKeyOrderedPool::set(const VirtualPath& key, ItemSet& items)
{
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return false;
    if (!it->second.items.empty()) {
        fail(QStringLiteral("VirtualPath %1 is not empty and cannot be set.").arg(key.toString()));
        return false;
    }
    // The entry's set is known to be empty here, so the swap hands the caller an empty set without
    // copying items.
    if (!items.empty())
        std::swap(it->second.items, items);
    return true;
}

void VirtualPathKeyOrderedPool::addItem(const VirtualPath& key, const MediaItemPtr& item, State stateOfNewKey)
{
    auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        it = m_keys.emplace(key, Entry()).first;
        it->second.state = stateOfNewKey;
    }
    // Leaving the trash matters: an item removed and then added again during a load would
    // otherwise be erased by insert.
    it->second.trash.erase(item);
    it->second.items.insert(item);
}

void VirtualPathKeyOrderedPool::removeItem(const VirtualPath& key, const MediaItemPtr& item)
{
    // Creates a NotLoaded entry when there is none, so that a removal is remembered even before
    // the key's load arrives.
    Entry& entry = m_keys[key];
    entry.items.erase(item);
    entry.trash.insert(item);
}

// Map nodes do not move, so the pointer stays valid when other keys are added.
VirtualPathKeyOrderedPool::Entry* VirtualPathKeyOrderedPool::entry(const VirtualPath& key)
{
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : &it->second;
}

const VirtualPathKeyOrderedPool::Entry* VirtualPathKeyOrderedPool::entry(const VirtualPath& key) const
{
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : &it->second;
}

void VirtualPathKeyOrderedPool::dump(QTextStream& out) const
{
    static const char* const names[] = { "NotLoaded", "Loaded", "DeepLoaded" };
    out << "VirtualPathKeyOrderedPool:\n"
        << "Keys size = " << m_keys.size() << "\n";
    for (const auto& key : m_keys) {
        const int state = key.second.state;
        out << "Key:" << key.first.toString() << " State:<" << (state >= 0 && state <= 2 ? names[state] : "Unknown")
            << ">\n";
        out << "]\n\tMIS: Size = " << key.second.items.size() << " [";
        for (const MediaItemPtr& item : key.second.items)
            out << describe(item);
        out << "]\n\tMIS Trash: Size = " << key.second.trash.size() << " [";
        for (const MediaItemPtr& item : key.second.trash)
            out << "VirtualFilePath: " << describe(item) << " ";
        out << "] \n";
    }
}
