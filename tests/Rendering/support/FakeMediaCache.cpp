/*
 * Keeps results in a map from item id to key to record, and is the installed media cache from
 * construction to destruction. Storing fills the map, and both lookups build a new entry from a
 * record, one checking areas and the other not. Storing and touching share one counter, so a
 * higher lastUsed means more recent use. Raw reads are answered by a callback that the test may
 * supply.
 */
#include "FakeMediaCache.h"

// The earlier instance is saved before this one replaces it. Nested fakes must be destroyed in
// reverse order, or a destroyed one could be installed again.
FakeMediaCache::FakeMediaCache() : m_previous(MediaCacheInterface::instance())
{
    MediaCacheInterface::setInstance(this);
}

FakeMediaCache::~FakeMediaCache()
{
    MediaCacheInterface::setInstance(m_previous);
}

std::shared_ptr<ActiveImageCacheEntry> FakeMediaCache::activeItemResult(const QUuid& itemId, const QString& key,
                                                                        const IntRect& blockArea,
                                                                        const IntRect& outputArea)
{
    // Null means that nothing is recorded under the key. A record that does not fit still yields
    // an entry, with its parameter values but no image.
    auto item = items.find(itemId);
    if (item == items.end() || !item->contains(key))
        return nullptr;
    Stored const& stored = (*item)[key];
    auto entry = std::make_shared<ActiveImageCacheEntry>();
    entry->parameterValues = stored.values;
    // The block area must match exactly: a record for 0..64 does not serve a request for 0..32. A
    // placeholder skips only the coverage test, not the area match.
    bool const fits = stored.image && !stored.imageDropped && stored.area == blockArea &&
                      (stored.placeholder || outputArea.EnclosedBy(stored.image->area));
    if (fits)
        entry->image = stored.image;
    else
        entry->imageMissing = !stored.placeholder;
    return entry;
}

void FakeMediaCache::storeActiveItemResult(const QUuid& itemId, std::shared_ptr<ActiveImageCacheEntry> entry,
                                           const IntRect& area, const QString& key, bool isPlaceholder)
{
    // An entry without an image leaves an existing record under the key untouched.
    if (!entry || !entry->image)
        return;
    Stored stored;
    stored.image = entry->image;
    stored.area = area;
    stored.values = entry->parameterValues;
    stored.placeholder = isPlaceholder;
    // Incrementing first makes the earliest stamp 1, above the default of 0.
    stored.lastUsed = ++clock;
    items[itemId][key] = stored;
}

QStringList FakeMediaCache::activeItemKeys(const QUuid& itemId)
{
    return items.value(itemId).keys();
}

void FakeMediaCache::touchActiveItemResult(const QUuid& itemId, const QString& key)
{
    // Recorded even when the item or key is unknown.
    touched.append(key);
    auto item = items.find(itemId);
    if (item != items.end() && item->contains(key))
        (*item)[key].lastUsed = ++clock;
}

void FakeMediaCache::dropActiveItemResult(const QUuid& itemId, const QString& key)
{
    auto item = items.find(itemId);
    if (item != items.end())
        item->remove(key);
}

std::shared_ptr<ActiveImageCacheEntry> FakeMediaCache::activeItemResultByKey(const QUuid& itemId,
                                                                             const QString& key)
{
    auto item = items.find(itemId);
    if (item == items.end() || !item->contains(key))
        return nullptr;
    Stored const& stored = (*item)[key];
    auto entry = std::make_shared<ActiveImageCacheEntry>();
    entry->parameterValues = stored.values;
    entry->imageMissing = stored.imageDropped;
    if (!stored.imageDropped)
        entry->image = stored.image;
    entry->setLastUsed(stored.lastUsed);
    return entry;
}

void FakeMediaCache::prepareActiveItemStore(const QUuid& itemId, const QString& kindName)
{
    // Decided once, before anything is erased. With 11 items every item except itemId goes, rather
    // than just enough to get back to 10.
    bool const tooMany = items.size() > 10;
    for (auto item = items.begin(); item != items.end();)
    {
        if (item.key() == itemId)
        {
            ++item;
            continue;
        }
        if (tooMany)
        {
            item = items.erase(item);
            continue;
        }
        // keys() returns a separate list, so removing from the map inside the loop does not
        // disturb the iteration.
        for (QString const& key : item->keys())
            if (key.endsWith(kindName))
                item->remove(key);
        ++item;
    }
}

void FakeMediaCache::readRawImageFromDisk(const ImageMediaItem&, const MediaParams&, const IntRect& sourceArea,
                                          const IntRect& sizeRect, int kind, std::shared_ptr<BFImageBuffer>& destination,
                                          ProgressAbortDelegate*, bool, const PixelOrganization&, int, bool)
{
    // The kind is logged even without a reader, in which case destination stays as the caller
    // passed it.
    rawReadKinds << kind;
    if (rawReader)
        destination = rawReader(sourceArea, sizeRect);
}
