#pragma once

#include "ActiveImageCacheEntry.h"
#include "IntRect.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <memory>

class BFImageBuffer;

// The way a pipeline run and its stages reach the stage results of the item
// being edited, held in the media cache's active-item lane. Holds no images
// itself. Unbound (null itemId) every operation does nothing, and so does a
// bound one while no media cache is installed.
class ActiveItemRenderCacheInterface
{
public:
    static constexpr int kRenderAllLayers = 11;

    ActiveItemRenderCacheInterface() = default;
    ActiveItemRenderCacheInterface(const ActiveItemRenderCacheInterface&) = default;
    ActiveItemRenderCacheInterface& operator=(const ActiveItemRenderCacheInterface&) = default;
    ActiveItemRenderCacheInterface(ActiveItemRenderCacheInterface&&) = default;
    ActiveItemRenderCacheInterface& operator=(ActiveItemRenderCacheInterface&&) = default;
    virtual ~ActiveItemRenderCacheInterface() = default;

    // Stands for a result without image inside the media cache, which keeps
    // only results with an image: model 666, no channels, colour space 9999,
    // (0, 0, 1, 1), one byte per sample.
    static const std::shared_ptr<BFImageBuffer>& placeholderImage();
    static const QString& keySeparator();  // "-=-"

    // The stored result of the stage when its area fits; an entry whose
    // image was the placeholder comes back without image. The last argument
    // is not used.
    virtual std::shared_ptr<ActiveImageCacheEntry> LoadStageResult(const IntRect& blockInputArea,
                                                                   const IntRect& stageOutputArea, int stageIndex,
                                                                   const QString& stageName, int unused);
    // Stores the entry; an entry without image gets the placeholder (the
    // caller's entry is changed).
    virtual void StoreStageResult(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect& blockInputArea,
                                  int stageIndex, const QString& stageName, int unused);
    // Keeps the stage's stored results of this kind alive during the job.
    virtual void KeepStageResults(int stageIndex, const QString& stageName);
    // The stored result whatever its area, with lastUsed; the placeholder is
    // left in place.
    virtual std::shared_ptr<ActiveImageCacheEntry> LoadStageResultByKey(int stageIndex, const QString& stageName);

    bool HasItem() const { return !itemId.isNull(); }
    QString RequestKindName() const;
    // "index-=-stageName-=-kindName".
    QString MakeKey(const QString& stageName, int stageIndex) const;
    void TouchKeptKeys();
    void PrepareForStore();
    // Drops this kind's results of stages at or after firstStage that are not
    // in keep.
    void DropResultsFrom(int firstStage, const QSet<int>& keep);
    void RememberRun(int firstStage, int stageCount, const QSet<int>& keep);
    void DropRememberedResults();

    // Per-layer images and masks of a render of all layers (kind 11 only).
    std::shared_ptr<ActiveImageCacheEntry> LayerImage(const IntRect&, const IntRect&, int layer) const;
    std::shared_ptr<ActiveImageCacheEntry> LayerMask(const IntRect&, const IntRect&, int layer) const;
    void SetLayerImage(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect&, int layer);
    void SetLayerMask(std::shared_ptr<ActiveImageCacheEntry> entry, const IntRect&, int layer);

    QMap<int, QVariant> requestValues;
    QMap<int, QVariant> jobValues;
    QUuid itemId;
    int requestKind = -1;
    QMap<int, std::shared_ptr<ActiveImageCacheEntry>> layerImages;
    QMap<int, std::shared_ptr<ActiveImageCacheEntry>> layerMasks;
    QStringList keptKeys;
    bool prepared = false;
    int rememberedFirstStage = -1;
    int rememberedStageCount = 0;
    QSet<int> rememberedKeepSet;

private:
    bool BoundWithLayers() const { return HasItem() && requestKind == kRenderAllLayers; }
};

// Before a run's stages run: drops every result of this kind of the item from
// firstStage on (all of them, kept ones included, when firstStage <= 0),
// sparing the stages in keep.
void DropStaleStageResults(ActiveItemRenderCacheInterface& cache, int firstStage, int stageCount,
                           const QSet<int>& keep);
