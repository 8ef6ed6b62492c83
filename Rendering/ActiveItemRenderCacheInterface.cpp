/*
 * Translates the stage results of a pipeline run into keyed entries of the media cache and back.
 * Each key joins stage index, stage name and request kind, so results of different kinds do not
 * mix, and dropping or keeping works by splitting the keys again. A result without image travels
 * as a shared placeholder that is recognised by its pointer. Results of single layers take another
 * path: they stay in maps of this object and never reach the media cache.
 */
#include "ActiveItemRenderCacheInterface.h"

#include "BFImageBuffer.h"
#include "MediaCacheInterface.h"
#include "PixelOrganization.h"

namespace {

// The one gate to the media cache: null when no item is bound or no cache is installed, and
// callers then return early.
MediaCacheInterface* boundCache(const ActiveItemRenderCacheInterface& cache)
{
    return cache.HasItem() ? MediaCacheInterface::instance() : nullptr;
}

std::shared_ptr<BFImageBuffer> makePlaceholder()
{
    PixelOrganization organization(ColorModelSingleChannel, 0, false);
    organization.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    return std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, 1, 1), 1, false);
}

}  // namespace

// Made once, on first use, and shared from then on. Code compares against this very pointer, not
// the contents, so a second buffer with the same layout would not count as the placeholder.
const std::shared_ptr<BFImageBuffer>& ActiveItemRenderCacheInterface::placeholderImage()
{
    static const std::shared_ptr<BFImageBuffer> placeholder = makePlaceholder();
    return placeholder;
}

const QString& ActiveItemRenderCacheInterface::keySeparator()
{
    static const QString separator = QStringLiteral("-=-");
    return separator;
}

std::shared_ptr<ActiveImageCacheEntry> ActiveItemRenderCacheInterface::LoadStageResult(const IntRect& blockInputArea,
                                                                                       const IntRect& stageOutputArea,
                                                                                       int stageIndex,
                                                                                       const QString& stageName, int)
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache)
        return nullptr;
    std::shared_ptr<ActiveImageCacheEntry> entry =
        cache->activeItemResult(itemId, MakeKey(stageName, stageIndex), blockInputArea, stageOutputArea);
    if (entry && entry->image == placeholderImage())
        entry->image.reset();
    return entry;
}

void ActiveItemRenderCacheInterface::StoreStageResult(std::shared_ptr<ActiveImageCacheEntry> entry,
                                                      const IntRect& blockInputArea, int stageIndex,
                                                      const QString& stageName, int)
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache || !entry)
        return;
    // The kept results are touched before the new one goes in, so that they count as recently used
    // when the cache takes the store.
    TouchKeptKeys();
    PrepareForStore();
    if (!entry->image)
        entry->image = placeholderImage();
    // The last argument tells the cache that the entry has no real image. Comparing again, rather
    // than remembering the branch above, also covers an entry that arrived with the placeholder,
    // as LoadStageResultByKey() returns it.
    cache->storeActiveItemResult(itemId, entry, blockInputArea, MakeKey(stageName, stageIndex),
                                 entry->image == placeholderImage());
}

// Matches on index, name and kind together: for stage 3 a key must split into "3", the stage name
// and this object's kind. The keys found are added to keptKeys and touched at once, then again
// before each store.
void ActiveItemRenderCacheInterface::KeepStageResults(int stageIndex, const QString& stageName)
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache)
        return;
    QString const indexText = QString::number(stageIndex);
    QString const kind = RequestKindName();
    for (QString const& key : cache->activeItemKeys(itemId))
    {
        QStringList const parts = key.split(keySeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() >= 3 && parts.at(0) == indexText && parts.at(1) == stageName && parts.at(2) == kind)
            keptKeys.append(key);
    }
    TouchKeptKeys();
}

// Unlike LoadStageResult(), this does no area check and leaves the placeholder in, so a caller has
// to compare the image with placeholderImage() before using it.
std::shared_ptr<ActiveImageCacheEntry> ActiveItemRenderCacheInterface::LoadStageResultByKey(int stageIndex,
                                                                                            const QString& stageName)
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache)
        return nullptr;
    return cache->activeItemResultByKey(itemId, MakeKey(stageName, stageIndex));
}

QString ActiveItemRenderCacheInterface::RequestKindName() const
{
    return MediaCacheInterface::kindName(requestKind);
}

// The order of the parts is relied on by KeepStageResults() and DropResultsFrom(), which read
// index, name and kind at positions 0, 1 and 2.
QString ActiveItemRenderCacheInterface::MakeKey(const QString& stageName, int stageIndex) const
{
    return QString::number(stageIndex) + keySeparator() + stageName + keySeparator() + RequestKindName();
}

void ActiveItemRenderCacheInterface::TouchKeptKeys()
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache)
        return;
    for (QString const& key : keptKeys)
        cache->touchActiveItemResult(itemId, key);
}

void ActiveItemRenderCacheInterface::PrepareForStore()
{
    if (prepared)
        return;
    // Set before the call, so the cache is prepared at most once for this object; copies carry the
    // flag along. The kind passed is that of all layers, whatever requestKind is.
    prepared = true;
    if (MediaCacheInterface* const cache = boundCache(*this))
        cache->prepareActiveItemStore(itemId, MediaCacheInterface::kindName(kRenderAllLayers));
}

void ActiveItemRenderCacheInterface::DropResultsFrom(int firstStage, const QSet<int>& keep)
{
    MediaCacheInterface* const cache = boundCache(*this);
    if (!cache)
        return;
    QString const kind = RequestKindName();
    for (QString const& key : cache->activeItemKeys(itemId))
    {
        QStringList const parts = key.split(keySeparator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (parts.size() < 3)
            continue;
        bool isNumber = false;
        int const stage = parts.at(0).toInt(&isNumber);
        if (!isNumber)
            continue;
        // With firstStage 3 and 5 in keep, stages 3 and 7 of this kind are dropped, while 2 and 5
        // stay. Keys with fewer than three parts or without a leading number were passed over
        // above.
        if (!keep.contains(stage) && stage >= firstStage && parts.at(2) == kind)
            cache->dropActiveItemResult(itemId, key);
    }
}

// Only a bound run of all layers is remembered; for other kinds the earlier values stay as they
// are.
void ActiveItemRenderCacheInterface::RememberRun(int firstStage, int stageCount, const QSet<int>& keep)
{
    if (!BoundWithLayers())
        return;
    rememberedFirstStage = firstStage;
    rememberedStageCount = stageCount;
    rememberedKeepSet = keep;
}

void ActiveItemRenderCacheInterface::DropRememberedResults()
{
    // A first stage of -1 means that no run was remembered. The values are not cleared afterwards,
    // so a second call drops by the same rule again.
    if (!BoundWithLayers() || rememberedFirstStage == -1)
        return;
    DropStaleStageResults(*this, rememberedFirstStage, rememberedStageCount, rememberedKeepSet);
}

std::shared_ptr<ActiveImageCacheEntry> ActiveItemRenderCacheInterface::LayerImage(const IntRect&, const IntRect&,
                                                                                  int layer) const
{
    // Null for a layer that was never set, as well as for another kind or no item. The two areas
    // are ignored: a layer has one entry, whatever region is asked for.
    return BoundWithLayers() ? layerImages.value(layer) : nullptr;
}

std::shared_ptr<ActiveImageCacheEntry> ActiveItemRenderCacheInterface::LayerMask(const IntRect&, const IntRect&,
                                                                                 int layer) const
{
    return BoundWithLayers() ? layerMasks.value(layer) : nullptr;
}

void ActiveItemRenderCacheInterface::SetLayerImage(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect&,
                                                   int layer)
{
    // Replaces an earlier entry of the same layer. This needs no media cache, since the map
    // belongs to this object.
    if (BoundWithLayers())
        layerImages.insert(layer, std::move(entry));
}

void ActiveItemRenderCacheInterface::SetLayerMask(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect&,
                                                  int layer)
{
    if (BoundWithLayers())
        layerMasks.insert(layer, std::move(entry));
}

void DropStaleStageResults(ActiveItemRenderCacheInterface& cache, int firstStage, int, const QSet<int>& keep)
{
    // A run from the very start makes the kept stages stale too, so the keep set is replaced by an
    // empty one.
    if (firstStage <= 0)
        cache.DropResultsFrom(firstStage, QSet<int>());
    else
        cache.DropResultsFrom(firstStage, keep);
}
