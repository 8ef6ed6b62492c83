#include "MediaItemsPool.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Pools
{
    QMutex mutex;
    QHash<QString, QList<MediaParams>> items;
};

Pools &pools()
{
    static Pools instance;
    return instance;
}

} // namespace

MediaItemsPool::MediaItemsPool(const QString &name)
    : m_name(name)
{
}

int MediaItemsPool::itemCount() const
{
    Pools &all = pools();
    QMutexLocker locker(&all.mutex);
    return all.items.value(m_name).size();
}

bool MediaItemsPool::firstItemParameters(MediaParams &params) const
{
    Pools &all = pools();
    QMutexLocker locker(&all.mutex);
    const auto it = all.items.constFind(m_name);
    if (it == all.items.constEnd() || it->isEmpty())
        return false;
    params = it->first();
    return true;
}

void MediaItemsPool::addItem(const QString &name, const MediaParams &params)
{
    Pools &all = pools();
    QMutexLocker locker(&all.mutex);
    all.items[name].append(params);
}

void MediaItemsPool::clear(const QString &name)
{
    Pools &all = pools();
    QMutexLocker locker(&all.mutex);
    all.items.remove(name);
}
