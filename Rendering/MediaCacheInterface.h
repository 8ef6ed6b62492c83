#pragma once

#include "ActiveImageCacheEntry.h"
#include "IntRect.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

class BFImageBuffer;
class ImageMediaItem;
class MediaParams;
class PixelOrganization;
class ProgressAbortDelegate;

// What the render framework asks of the media cache: its active-item lane,
// which holds the stage results of the item being edited, and the re-read of
// an item's raw file at another size. The media cache implements it and
// installs itself; until one is installed, no stage result is kept and no raw
// file can be read again.
class MediaCacheInterface
{
public:
    virtual ~MediaCacheInterface();

    // The installed media cache, or null.
    static MediaCacheInterface* instance();
    // Installs the process-wide cache (null uninstalls). Not thread-safe:
    // call before any render runs.
    static void setInstance(MediaCacheInterface* cache);

    // Name of a render request kind: 0 "FinalRendering" ... 12 "AutoAnalyze";
    // empty for other values.
    static QString kindName(int kind);

    // The item's result under key when its recorded area fits both areas; an
    // entry without image (imageMissing unless the recorded image was the
    // placeholder) when only its values are still recorded; empty otherwise.
    virtual std::shared_ptr<ActiveImageCacheEntry> activeItemResult(const QUuid& itemId, const QString& key,
                                                                    const IntRect& blockArea,
                                                                    const IntRect& outputArea) = 0;
    // Stores entry's image with its area and records its values; nothing when
    // the entry or its image is missing or the image exceeds the lane.
    virtual void storeActiveItemResult(const QUuid& itemId, std::shared_ptr<ActiveImageCacheEntry> entry,
                                       const IntRect& area, const QString& key, bool isPlaceholder) = 0;
    virtual QStringList activeItemKeys(const QUuid& itemId) = 0;
    virtual void touchActiveItemResult(const QUuid& itemId, const QString& key) = 0;
    virtual void dropActiveItemResult(const QUuid& itemId, const QString& key) = 0;
    // The entry under key whatever its area, with lastUsed filled; empty when none.
    virtual std::shared_ptr<ActiveImageCacheEntry> activeItemResultByKey(const QUuid& itemId,
                                                                         const QString& key) = 0;
    // For every other item, drops its results whose key ends with kindName,
    // and all of them when more than 10 items hold results.
    virtual void prepareActiveItemStore(const QUuid& itemId, const QString& kindName) = 0;

    // Decodes the item's raw file again: sourceArea of the image at the size
    // of sizeRect into destination; leaves destination empty when it cannot.
    virtual void readRawImageFromDisk(const ImageMediaItem& item, const MediaParams& params,
                                      const IntRect& sourceArea, const IntRect& sizeRect, int kind,
                                      std::shared_ptr<BFImageBuffer>& destination,
                                      ProgressAbortDelegate* progressAbort, bool userFlag,
                                      const PixelOrganization& organization, int maxValue, bool flag) = 0;
};
