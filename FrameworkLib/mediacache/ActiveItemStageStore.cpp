/*
 * Keeps stage results in two places: rasters go into the lane passed in, while the parameter
 * values and placeholder flags go into tables of its own, keyed by item and then by key. A store
 * writes all three under the mutex, and a load joins them again, falling back to the values alone
 * when the lane has no fitting raster. Removing lane entries leaves the tables as they are; they
 * shrink only through forgetItem or when a drop finds too many items recorded.
 */
#include "ActiveItemStageStore.h"

#include <QMutexLocker>
#include <QSet>

#include "ImageCacheLane.h"

ActiveItemStageStore::ActiveItemStageStore(ImageCacheLane& lane, Limits limits)
    : m_lane(lane), m_limits(std::move(limits))
{
}

ActiveImageCacheEntryPtr ActiveItemStageStore::load(const QUuid& item, const QString& key,
                                                    const IntRect& requestArea, const IntRect& rasterArea)
{
    QMutexLocker locker(&m_mutex);
    IntRect frame;
    ActiveImageCacheEntryPtr result;
    if (BFImageBufferPtr raster = m_lane.findRaster(item, key, requestArea, rasterArea, true, frame, false))
        result = std::make_shared<ActiveImageCacheEntry>(raster, QVariant());
    const auto values = m_values.constFind(item);
    // A raster found without recorded values, as after forgetItem, is returned with an empty
    // QVariant; with neither raster nor values the result is null.
    if (values == m_values.constEnd() || !values->contains(key))
        return result;
    if (!result) {
        result = std::make_shared<ActiveImageCacheEntry>();
        // A result stored with isPlaceholder false reports its pixels as missing here, so the
        // caller knows to run the stage again. One stored as a placeholder reports false, because
        // it had no real pixels to lose.
        result->imageMissing = !m_placeholders.value(item).value(key, false);
    }
    result->parameterValues = values->value(key);
    return result;
}

void ActiveItemStageStore::store(const QUuid& item, const QString& key, const ActiveImageCacheEntryPtr& entry,
                                 const IntRect& requestArea, bool isPlaceholder)
{
    if (!entry || !entry->image)
        return;
    const uint64_t limit = m_limits.laneLimit ? m_limits.laneLimit() : 0;
    const uint64_t size = entry->image->bufferSize;
    if (size > limit)
        return;
    const ImageCacheEntryPtr current = m_lane.entry(item, key);
    const uint64_t oldSize = current ? current->size() : 0;
    if (size > oldSize) {
        // The entry being replaced still counts in the total, so its bytes are taken off. With a
        // limit of 100, a total of 90, an old size of 10 and a new size of 30, the lane would
        // reach 110, and prune is called with 70 to leave room for the 30. That subtraction cannot
        // wrap, since larger images have already been turned away.
        const uint64_t after = m_lane.totalSize() + size - oldSize;
        const bool brush = m_limits.brushActive && m_limits.brushActive();
        const uint64_t ceiling = brush && m_limits.capacity ? m_limits.capacity() : limit;
        if (ceiling < after)
            m_lane.prune(limit - size);
    }
    auto stored = std::make_shared<ImageCacheEntry>();
    stored->item = item;
    stored->frameRect = requestArea;
    stored->setRaster(entry->image);

    QMutexLocker locker(&m_mutex);
    m_lane.insert(item, key, stored);
    m_values[item][key] = entry->parameterValues;
    m_placeholders[item][key] = isPlaceholder;
}

ActiveImageCacheEntryPtr ActiveItemStageStore::peek(const QUuid& item, const QString& key)
{
    const ImageCacheEntryPtr held = m_lane.entry(item, key);
    if (!held)
        return nullptr;
    auto result = std::make_shared<ActiveImageCacheEntry>();
    result->image = m_lane.fetchRaster(held, false);
    // Unlike load, this looks only at whether a raster could be fetched and ignores the
    // placeholder flag.
    result->imageMissing = !result->image;
    QMutexLocker locker(&m_mutex);
    const auto values = m_values.constFind(item);
    if (values != m_values.constEnd() && values->contains(key))
        result->parameterValues = values->value(key);
    result->lastUsed = int(held->lastUsed.load());
    return result;
}

void ActiveItemStageStore::touch(const QUuid& item, const QString& key)
{
    m_lane.touch(item, key);
}

void ActiveItemStageStore::removeResults(const QUuid& item, const QString& key)
{
    m_lane.removeKey(item, key);
}

void ActiveItemStageStore::drop(const QUuid& item, const QString& key)
{
    m_lane.removeKey(item, key);
    QMutexLocker locker(&m_mutex);
    // With 20 items recorded nothing is trimmed; the 21st makes the next drop do it.
    if (m_values.size() <= kMaxItemsWithValues)
        return;
    QSet<QUuid> present;
    for (const CacheEntryRecord& record : m_lane.records())
        present.insert(record.item);
    // The item just dropped loses its values here too, unless the lane still holds another of its
    // keys.
    for (auto it = m_values.begin(); it != m_values.end();)
        it = present.contains(it.key()) ? std::next(it) : m_values.erase(it);
    for (auto it = m_placeholders.begin(); it != m_placeholders.end();)
        it = present.contains(it.key()) ? std::next(it) : m_placeholders.erase(it);
}

QStringList ActiveItemStageStore::keys(const QUuid& item) const
{
    return m_lane.keys(item);
}

void ActiveItemStageStore::forgetItem(const QUuid& item)
{
    // Only the tables are cleared; rasters of the item stay in the lane until they are removed or
    // pruned there.
    QMutexLocker locker(&m_mutex);
    m_values.remove(item);
    m_placeholders.remove(item);
}

int ActiveItemStageStore::itemsWithValues() const
{
    QMutexLocker locker(&m_mutex);
    return m_values.size();
}
