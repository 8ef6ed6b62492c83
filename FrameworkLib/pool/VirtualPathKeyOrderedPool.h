#pragma once

#include "MediaList.h"
#include "VirtualPath.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

class QTextStream;

// What the media items pool knows of every keyword or collection path whose
// items were asked for: whether they are loaded (for the path itself, or
// for its whole branch), the items, the folders they lie in, and the items
// taken away while a load was still under way. Keys are ordered by their
// encoded texts compared case-sensitively, so a path's branch directly
// follows it. Not thread-safe: its owner calls it under its own mutex.
class VirtualPathKeyOrderedPool
{
public:
    enum State { NotLoaded = 0, Loaded = 1, DeepLoaded = 2 };

    using ItemSet = std::unordered_set<MediaItemPtr>;
    // Per visited key, its items sorted by folder, file name and copy.
    using Collected = QList<QPair<VirtualPath, MediaList>>;
    using ItemsByPath = std::vector<std::pair<VirtualPath, ItemSet>>;

    struct Entry
    {
        State state = NotLoaded;
        QSet<QString> folders;
        ItemSet items;
        ItemSet trash;
    };

    // Records a finished load of the key's items; false when it was loaded already.
    bool insert(const VirtualPath& key, const ItemSet& items);
    // Makes sure every ancestor of the key is a key.
    void addBranchFor(const VirtualPath& key, bool useRootState);
    // The key becomes a fully loaded, empty path.
    void addDeepLoaded(const VirtualPath& key);
    void markDeepLoaded(const VirtualPath& key);
    bool isLoaded(const VirtualPath& key, bool deep) const;
    // Whether the key is a key loaded as asked (deep: with its branch). A
    // path below a fully loaded key becomes a fully loaded key of its own:
    // every item it may have is in memory already.
    bool holdKey(const VirtualPath& key, bool deep);
    // The state and folders of the nearest ancestor that is a key.
    QPair<State, QSet<QString>> nearestRoot(const VirtualPath& key) const;
    // The folders of the key's items; answers whether a load is needed.
    bool folders(QSet<QString>& result, const VirtualPath& key, bool recursive) const;
    // The items of the key (and its branch); answers whether a load is needed.
    bool collect(Collected& target, const VirtualPath& key, bool recursive);
    // The same, leaving out keys that are not loaded.
    bool collectLoaded(Collected& target, const VirtualPath& key, bool recursive);
    // The key becomes a fully loaded path with no items (an entry it had is
    // replaced), and so does every key of its branch; its ancestors become keys.
    void setDeepLoaded(const VirtualPath& key);
    // Moves the item sets of the key (and its branch) out; the keys stay.
    ItemsByPath takeItems(const VirtualPath& key, bool recursive);
    ItemsByPath itemsOf(const VirtualPath& key, bool recursive) const;
    // Puts items into a path that has none; the caller's set is emptied.
    // False when the path is no key or still has items (recorded as the error).
    bool set(const VirtualPath& key, ItemSet& items);

    // The item carries the key now: it joins the key's items and leaves
    // those that left the key. A key without an entry gets one, in the given
    // state with empty sets.
    void addItem(const VirtualPath& key, const MediaItemPtr& item, State stateOfNewKey = NotLoaded);
    // The item no longer carries the key (or is gone): it leaves the key's
    // items and is kept among those that left, so that a load still under
    // way does not bring it back.
    void removeItem(const VirtualPath& key, const MediaItemPtr& item);

    // Keeping the entries of loaded items in step.
    Entry* entry(const VirtualPath& key);
    const Entry* entry(const VirtualPath& key) const;
    bool contains(const VirtualPath& key) const { return m_keys.count(key) > 0; }
    int keyCount() const { return int(m_keys.size()); }

    void dump(QTextStream& out) const;
    bool hasError() const { return m_hasError; }
    QString lastError() const { return m_lastError; }

    // The media items' order: folder, file name, then virtual copy.
    static bool itemLess(const MediaItemPtr& a, const MediaItemPtr& b);

private:
    struct KeyLess
    {
        bool operator()(const VirtualPath& a, const VirtualPath& b) const
        {
            return a.toString().compare(b.toString(), Qt::CaseSensitive) < 0;
        }
    };
    using Keys = std::map<VirtualPath, Entry, KeyLess>;

    void fail(const QString& message);
    // The key and then every key of its branch, in order.
    template <typename Map, typename Visit>
    static void walkBranch(Map& keys, const VirtualPath& key, bool recursive, const Visit& visit);
    bool collectKeys(Collected& target, const VirtualPath& key, bool recursive, bool loadedOnly);
    void addSorted(Collected& target, const VirtualPath& key, const ItemSet& items);

    Keys m_keys;
    QString m_lastError;
    bool m_hasError = false;
};
