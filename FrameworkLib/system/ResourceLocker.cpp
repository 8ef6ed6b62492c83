#include "ResourceLocker.h"

#include <QHash>

namespace
{
template <typename Key>
class LockRegistry
{
public:
    ResourceLocker::Handle handleFor(const Key& key)
    {
        ResourceLocker::Handle handle;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            auto it = m_entries.find(key);
            if (it == m_entries.end()) {
                if (m_entries.size() > ResourceLocker::kPruneAbove)
                    pruneExcept(key);
                it = m_entries.insert(key, std::make_shared<std::mutex>());
            }
            handle = it.value();
        }
        // Never wait for a key while holding the registry.
        handle->lock();
        return handle;
    }

    int count()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries.size();
    }

private:
    // Drops every entry that only the registry refers to: nobody holds it
    // or waits for it.
    void pruneExcept(const Key& key)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it.key() != key && it.value().use_count() == 1)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }

    std::mutex m_mutex;
    QHash<Key, ResourceLocker::Handle> m_entries;
};

// The registries are never destroyed: caches that static destructors empty
// at exit still lock their files after this file's statics have gone.
LockRegistry<QString>& textRegistry()
{
    static auto* registry = new LockRegistry<QString>;
    return *registry;
}

LockRegistry<quint64>& addressRegistry()
{
    static auto* registry = new LockRegistry<quint64>;
    return *registry;
}
}  // namespace

ResourceLocker::Handle ResourceLocker::lock(const QString& key)
{
    return textRegistry().handleFor(key);
}

ResourceLocker::Handle ResourceLocker::lock(const void* address)
{
    return addressRegistry().handleFor(static_cast<quint64>(reinterpret_cast<std::uintptr_t>(address)));
}

void ResourceLocker::unlock(Handle& handle)
{
    if (!handle)
        return;
    handle->unlock();
    handle.reset();
}

int ResourceLocker::textEntryCount()
{
    return textRegistry().count();
}

int ResourceLocker::addressEntryCount()
{
    return addressRegistry().count();
}
