#pragma once

#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// A named table from item to key to shared entries, with the bytes it holds.
// Under one key the entries are kept newest first. Every operation takes the
// lane's recursive read-write lock for its whole run; totalSize is also read
// without the lock (by fill checks), so it is atomic.
//
// Invariant: totalSize is the sum of size() of the held entries; an entry
// whose detached flag is set changes no total.
template <class T>
class CacheLane
{
public:
    using EntryPtr = std::shared_ptr<T>;
    using EntryList = QList<EntryPtr>;
    using KeyTable = QHash<QString, EntryList>;

    explicit CacheLane(const QString& name) : m_name(name) {}
    virtual ~CacheLane()
    {
        // Entries still shared by jobs must never reach back into a lane
        // that is gone.
        QWriteLocker locker(&m_lock);
        for (const KeyTable& keys : qAsConst(m_entries))
            for (const EntryList& list : keys)
                for (const EntryPtr& entry : list)
                    entry->detached = true;
    }
    CacheLane(const CacheLane&) = delete;
    CacheLane& operator=(const CacheLane&) = delete;

    QString name() const { return m_name; }
    void setKeepAllKeys(bool keep) { m_keepAllKeys = keep; }
    void setMultiEntries(bool multi) { m_multiEntries = multi; }
    void setCompressionAllowed(bool allowed) { m_compressionAllowed = allowed; }
    void setKeepEntriesOnPrune(bool keep) { m_keepEntriesOnPrune = keep; }
    bool keepAllKeys() const { return m_keepAllKeys; }
    bool multiEntries() const { return m_multiEntries; }
    bool compressionAllowed() const { return m_compressionAllowed; }
    bool keepEntriesOnPrune() const { return m_keepEntriesOnPrune; }

    uint64_t totalSize() const { return m_totalSize.load(std::memory_order_relaxed); }

    void store(const QUuid& item, const QString& key, const EntryPtr& entry)
    {
        QWriteLocker locker(&m_lock);
        entry->lastUsed = T::clockNow();
        if (!m_keepAllKeys)
            removeOtherKeys(item, key);
        entry->detached = false;
        EntryList& list = m_entries[item][key];
        if (m_multiEntries) {
            list.prepend(entry);
        } else {
            for (const EntryPtr& old : qAsConst(list))
                detach(old);
            list = EntryList{entry};
        }
        addSize(entry->size());
        onStored();
    }

    // The most recently stored entry under key, or empty.
    EntryPtr entry(const QUuid& item, const QString& key) const
    {
        QReadLocker locker(&m_lock);
        const EntryList* list = findList(item, key);
        return list && !list->isEmpty() ? list->first() : EntryPtr();
    }

    bool contains(const QUuid& item, const QString& key) const
    {
        QReadLocker locker(&m_lock);
        const EntryList* list = findList(item, key);
        return list && !list->isEmpty();
    }

    // One element per entry: a key of two entries is listed twice.
    QList<QString> keys(const QUuid& item) const
    {
        QReadLocker locker(&m_lock);
        QList<QString> result;
        const auto it = m_entries.constFind(item);
        if (it == m_entries.constEnd())
            return result;
        for (auto k = it->constBegin(); k != it->constEnd(); ++k)
            for (int i = 0; i < k->size(); ++i)
                result.append(k.key());
        return result;
    }

    QHash<QUuid, QSet<QString>> allKeys() const
    {
        QReadLocker locker(&m_lock);
        QHash<QUuid, QSet<QString>> result;
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
            QSet<QString> keys;
            for (auto k = it->constBegin(); k != it->constEnd(); ++k)
                if (!k->isEmpty())
                    keys.insert(k.key());
            if (!keys.isEmpty())
                result.insert(it.key(), keys);
        }
        return result;
    }

    // Entries of an invalidated item never reach the disk cache.
    void removeItem(const QUuid& item)
    {
        QWriteLocker locker(&m_lock);
        const auto it = m_entries.find(item);
        if (it == m_entries.end())
            return;
        for (const EntryList& list : qAsConst(*it))
            for (const EntryPtr& entry : list) {
                entry->diskKind.clear();
                detach(entry);
            }
        m_entries.erase(it);
    }

    void removeKey(const QUuid& item, const QString& key)
    {
        QWriteLocker locker(&m_lock);
        KeyTable& keys = m_entries[item];
        const auto it = keys.find(key);
        if (it == keys.end())
            return;
        for (const EntryPtr& entry : qAsConst(*it))
            detach(entry);
        keys.erase(it);
    }

    void touch(const QUuid& item, const QString& key)
    {
        QWriteLocker locker(&m_lock);
        const int64_t now = T::clockNow();
        for (const EntryPtr& entry : qAsConst(m_entries[item][key]))
            entry->lastUsed = now;
    }

    void clear() { takeAll(); }

    // Empties the lane and hands its entries over: the caller chooses where
    // they go, and none goes under the lane's lock.
    std::vector<EntryPtr> takeAll()
    {
        std::vector<EntryPtr> taken;
        QWriteLocker locker(&m_lock);
        for (const KeyTable& keys : qAsConst(m_entries))
            for (const EntryList& list : keys)
                for (const EntryPtr& entry : list) {
                    entry->detached = true;
                    taken.push_back(entry);
                }
        m_entries.clear();
        m_totalSize.store(0, std::memory_order_relaxed);
        return taken;
    }

protected:
    // End of every store, with the write lock held.
    virtual void onStored() {}
    // Without keepAllKeys, before a store; with the write lock held.
    virtual void removeOtherKeys(const QUuid&, const QString&) {}

    const EntryList* findList(const QUuid& item, const QString& key) const
    {
        const auto it = m_entries.constFind(item);
        if (it == m_entries.constEnd())
            return nullptr;
        const auto k = it->constFind(key);
        return k == it->constEnd() ? nullptr : &k.value();
    }

    // The same for changing the list; write lock held. Named apart from
    // findList so that a read path in a non-const method never takes it: a
    // non-const find detaches the shared tables, and two readers detaching at
    // once free the same nodes twice.
    EntryList* findListToChange(const QUuid& item, const QString& key)
    {
        const auto it = m_entries.find(item);
        if (it == m_entries.end())
            return nullptr;
        const auto k = it->find(key);
        return k == it->end() ? nullptr : &k.value();
    }

    // Takes a held entry's bytes off the total and marks it detached; the
    // caller erases it from its list. Write lock held.
    void detach(const EntryPtr& entry)
    {
        if (!entry->detached.exchange(true))
            subtractSize(entry->size());
    }

    void addSize(uint64_t bytes) { m_totalSize.fetch_add(bytes, std::memory_order_relaxed); }
    void subtractSize(uint64_t bytes) { m_totalSize.fetch_sub(bytes, std::memory_order_relaxed); }

    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
    QHash<QUuid, KeyTable> m_entries;

private:
    QString m_name;
    std::atomic<uint64_t> m_totalSize{0};
    bool m_keepAllKeys = true;
    bool m_multiEntries = true;
    bool m_compressionAllowed = true;
    bool m_keepEntriesOnPrune = false;
};
