/*
 * Holds each pixmap in a heap entry that is reachable both by id through a hash and by age through
 * a doubly linked list. The front of the list is evicted first, and the back was used last. The
 * hash, the list and the running pixel total have to change together, which insert, prune and
 * clear see to. The cache owns the entries.
 */
#include "ThumbnailRenderCache.h"

ThumbnailRenderCache::ThumbnailRenderCache(QObject* parent) : QObject(parent)
{
}

ThumbnailRenderCache::~ThumbnailRenderCache()
{
    qDeleteAll(m_entries);
}

// Widened before multiplying, since 50000 by 50000 is 2,500,000,000 and does not fit an int.
qint64 ThumbnailRenderCache::pixelsOf(const QPixmap& pixmap)
{
    return pixmap.isNull() ? 0 : qint64(pixmap.width()) * pixmap.height();
}

void ThumbnailRenderCache::insert(const QUuid& id, const QPixmap& pixmap, bool fromThumbnailData, bool speculative)
{
    Entry* entry = m_entries.value(id);
    if (!entry) {
        entry = new Entry;
        entry->id = id;
        entry->pixmap = pixmap;
        entry->fromThumbnailData = fromThumbnailData;
        m_entries.insert(id, entry);
        m_size += pixelsOf(pixmap);
        if (speculative)
            pushFront(entry);
        else
            pushBack(entry);
    } else {
        // The old pixmap leaves the total before it is replaced: 200 by 150 giving way to 400 by
        // 300 adds 120,000 - 30,000 = 90,000.
        m_size -= pixelsOf(entry->pixmap);
        entry->pixmap = pixmap;
        entry->fromThumbnailData = fromThumbnailData;
        m_size += pixelsOf(pixmap);
        if (speculative)
            moveToFront(entry);
        else
            moveToBack(entry);
    }
    // prune emits sizeChanged itself, so an insert signals once either way.
    if (m_size > m_max)
        prune();
    else
        emit sizeChanged(m_size);
}

bool ThumbnailRenderCache::find(const QUuid& id, QPixmap& pixmap, bool& fromThumbnailData)
{
    Entry* entry = m_entries.value(id);
    if (!entry)
        return false;
    pixmap = entry->pixmap;
    fromThumbnailData = entry->fromThumbnailData;
    moveToBack(entry);
    return true;
}

// A maximum of 0 is ignored and the former one stays.
void ThumbnailRenderCache::setMax(qint64 max)
{
    if (max == 0 || max == m_max)
        return;
    m_max = max;
    if (m_size > m_max)
        prune();
}

void ThumbnailRenderCache::prune()
{
    // With a maximum of 100,000,000 this evicts until at most 80,000,000 pixels are left. A single
    // pixmap larger than that is evicted as well, even when just inserted.
    const qint64 lowWater = qint64(double(m_max) * 0.8);
    while (m_size > lowWater && m_front) {
        Entry* entry = m_front;
        unlink(entry);
        m_size -= pixelsOf(entry->pixmap);
        m_entries.remove(entry->id);
        delete entry;
    }
    emit sizeChanged(m_size);
}

void ThumbnailRenderCache::clear()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    m_size = 0;
    m_front = nullptr;
    m_back = nullptr;
    emit sizeChanged(0);
}

void ThumbnailRenderCache::unlink(Entry* entry)
{
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_front = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_back = entry->prev;
    // The push methods expect an entry that is in no list.
    entry->prev = nullptr;
    entry->next = nullptr;
}

void ThumbnailRenderCache::pushFront(Entry* entry)
{
    entry->prev = nullptr;
    entry->next = m_front;
    if (m_front)
        m_front->prev = entry;
    else
        m_back = entry;
    m_front = entry;
}

void ThumbnailRenderCache::pushBack(Entry* entry)
{
    entry->next = nullptr;
    entry->prev = m_back;
    if (m_back)
        m_back->next = entry;
    else
        m_front = entry;
    m_back = entry;
}

void ThumbnailRenderCache::moveToFront(Entry* entry)
{
    if (entry == m_front)
        return;
    unlink(entry);
    pushFront(entry);
}

void ThumbnailRenderCache::moveToBack(Entry* entry)
{
    if (entry == m_back)
        return;
    unlink(entry);
    pushBack(entry);
}
