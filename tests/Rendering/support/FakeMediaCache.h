#pragma once

#include "BFImageBuffer.h"
#include "MediaCacheInterface.h"

#include <QMap>

#include <functional>

// An in-memory active-item lane, installed as the media cache while it lives
// (the cache installed before it comes back afterwards).
// Matching rule: the recorded block area equals the asked one and the image
// covers the stage's output area.
class FakeMediaCache : public MediaCacheInterface
{
public:
    struct Stored
    {
        BFImageBufferPtr image;
        IntRect area;
        QVariant values;
        bool placeholder = false;
        bool imageDropped = false;
        int lastUsed = 0;
    };

    FakeMediaCache();
    ~FakeMediaCache() override;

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

    QMap<QUuid, QMap<QString, Stored>> items;
    QStringList touched;
    int clock = 0;
    // Answers readRawImageFromDisk when set.
    std::function<BFImageBufferPtr(const IntRect& sourceArea, const IntRect& sizeRect)> rawReader;
    // The request kind of every readRawImageFromDisk call, in order.
    QList<int> rawReadKinds;

private:
    // Installed again when the fake goes.
    MediaCacheInterface* m_previous = nullptr;
};
