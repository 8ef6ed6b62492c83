#pragma once

#include <atomic>

#include "ActiveItemStageStore.h"
#include "MediaCacheInterface.h"

class MediaCache;

// The media cache as the render framework sees it: stage results of the
// item being edited go to the cache's active-item store, raw re-reads to its
// source loading. The process-wide cache installs it as
// MediaCacheInterface::instance().
class MediaCacheActiveItems : public MediaCacheInterface
{
public:
    // More items than this holding stage results: a new store first drops
    // every other item's results.
    static constexpr int kMaxItemsWithResults = 10;

    explicit MediaCacheActiveItems(MediaCache& cache);

    // Set by the in-preview brush tool while it paints: the active item's
    // results may then use the whole budget and are left out of pruning.
    static void setBrushToolActive(bool active);
    static bool brushToolActive();

    ActiveItemStageStore& store() { return m_store; }

    std::shared_ptr<ActiveImageCacheEntry> activeItemResult(const QUuid& itemId, const QString& key,
                                                            const IntRect& blockArea,
                                                            const IntRect& outputArea) override;
    void storeActiveItemResult(const QUuid& itemId, std::shared_ptr<ActiveImageCacheEntry> entry,
                               const IntRect& area, const QString& key, bool isPlaceholder) override;
    QStringList activeItemKeys(const QUuid& itemId) override;
    void touchActiveItemResult(const QUuid& itemId, const QString& key) override;
    void dropActiveItemResult(const QUuid& itemId, const QString& key) override;
    std::shared_ptr<ActiveImageCacheEntry> activeItemResultByKey(const QUuid& itemId, const QString& key) override;
    void prepareActiveItemStore(const QUuid& itemId, const QString& kindName) override;
    void readRawImageFromDisk(const ImageMediaItem& item, const MediaParams& params, const IntRect& sourceArea,
                              const IntRect& sizeRect, int kind, std::shared_ptr<BFImageBuffer>& destination,
                              ProgressAbortDelegate* progressAbort, bool userFlag,
                              const PixelOrganization& organization, int maxValue, bool flag) override;

private:
    MediaCache& m_cache;
    ActiveItemStageStore m_store;
};
