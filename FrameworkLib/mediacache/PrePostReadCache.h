#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QReadWriteLock>
#include <QSize>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

#include "BFImageBuffer.h"
#include "ReadImageResult.h"

class ImageMediaItem;

// A handful of decoded source rasters of the browser's current item, at the
// sizes they were read, so that a repeated read of that item is served
// without decoding its file again. Accepts only rasters of the current item
// (16-bit and float; 8-bit ones are never kept) and drops them when the
// item's orientation, file content or noise-reduction settings change.
//
// addImage and the lookups run on job threads; the slots on the main thread.
// Rasters are shared, so one handed out stays valid when the cache empties.
class PrePostReadCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 5;

    // The browser's current item (empty when there is none). Installed by the
    // main window; without one the cache follows no item.
    using CurrentItemProvider = std::function<std::shared_ptr<ImageMediaItem>()>;

    static PrePostReadCache& instance();

    PrePostReadCache() = default;

    void setCurrentItemProvider(CurrentItemProvider provider);

    // Offers a raster of the item.
    void addImage(const ImageMediaItem& item, const BFImageBufferPtr& raster);
    // Success (code 0) with a kept raster of exactly that size; code 2 and
    // raster untouched otherwise.
    ReadImageResult findExactSize(const ImageMediaItem& item, const QSize& size, BFImageBufferPtr& raster,
                                  bool allowThumbnail) const;
    // Success with the narrowest kept raster at least width wide (the earlier
    // of two equally close).
    ReadImageResult findClosestWidth(const ImageMediaItem& item, int width, BFImageBufferPtr& raster,
                                     bool allowThumbnail) const;
    void clear();
    // The item's edit or file changed.
    void onItemInvalidated(const ImageMediaItem& item);

    int count() const;
    QUuid currentId() const;

    // The usability rule of the cache's file reads: an identifier, sidecar
    // validity 0, file validity 0 or 8191, known stored dimensions.
    static bool isUsable(const ImageMediaItem& item);
    // Hash of the item's noise-reduction values.
    static unsigned noiseHashOf(const ImageMediaItem& item);

public slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    static bool allowed(const BFImageBuffer& raster, bool allowThumbnail);
    void emptyEntries();

    CurrentItemProvider m_provider;
    mutable QReadWriteLock m_lock;  // guards m_entries, m_cachedId and m_currentId
    QList<BFImageBufferPtr> m_entries;
    QUuid m_cachedId;
    QUuid m_currentId;
    // Main thread only.
    int m_orientation = 0;
    QUuid m_fileHash;
    unsigned m_noiseHash = 0;
    bool m_noiseHashKnown = false;
};
