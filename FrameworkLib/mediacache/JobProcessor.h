#pragma once

#include "BFImageBuffer.h"
#include "BFThread.h"
#include "IntRect.h"
#include "MediaCacheJobEntry.h"

#include <QMap>
#include <QVariant>

#include <QMutex>
#include <QWaitCondition>

class ActiveItemRenderCacheInterface;
class MediaCache;
class MediaParams;
class PixelOrganization;

// One job thread of the media cache: runs the job of its current entry and
// reports it with complete, exactly once per run.
class JobProcessor : public BFThread
{
    Q_OBJECT

public:
    explicit JobProcessor(MediaCache* cache);

    // Main thread, before the worker is started: the job to run. The worker
    // counts as busy from here until its run has ended.
    void setEntry(const MediaCacheJobEntry& entry);
    bool isBusy() const;
    // Blocks until no job is set or running.
    void waitUntilIdle();

    // Whether the edit changes pixels: a display mode, or any key outside the
    // naming, crop and setting-info keys.
    static bool editChangesPixels(const MediaParams& edit);
    // The edit with every layer emptied that holds no transform.
    static void stripEditKeepingCrop(MediaParams& edit);
    // A constrained transform layer of an edit that replaces the item's own
    // keeps its crop on the item's pixels (orientation and uncropped size).
    static void constrainTransform(MediaParams& edit, const ImageMediaItem& item);
    // The strokes of every layer above a visible preview-only transform
    // layer, mapped through that transform for the item's orientation and
    // its uncropped size as shown.
    static void projectStrokesAbovePreviewTransform(MediaParams& edit, const ImageMediaItem& item);
    // The item's texts for text watermarks, by field index 0..17.
    static QMap<int, QVariant> watermarkMetadata(const ImageMediaItem& item, const MediaCacheRequest& request);
    // Image rectangle, frame and output area of a job.
    struct Geometry {
        IntRect image;
        IntRect frame;
        IntRect output;
    };
    static Geometry computeJobGeometry(const ImageMediaItem& item, const MediaCacheRequest& request,
                                       const MediaParams& edit);
    // The maximum sample value of an output.
    static int outputMaxValue(const MediaCacheRequest& request, int sourceMaxValue, bool pluginLaunch);
    // The edit an automatic analysis hands back, from the (key, value) pairs
    // it found: integer parameters rounded half away from zero, real ones as
    // they are; white balance only for raw files and only when both values
    // were found, as half the slider movement from the analysis' white point;
    // "DPve" reset when the tone or dynamic-contrast adjustment runs.
    static MediaParams autoAnalysisEdit(const QList<QPair<int, float>>& found, const MediaParams& edit,
                                        const AutoSettings& settings, bool rawFile, double whiteX, double whiteY);
    // The noise reduction's decided mode (CFtp: 1 profile, 2 manual) and
    // profile name (CFnp) for the item, written into the render's edit.
    static void storeNoiseReduction(const ImageMediaItem& item, MediaParams& edit);

signals:
    void complete(MediaCacheJobEntry entry, QVariant result);

public slots:
    void process() override;

private:
    QVariant runJob(MediaCacheJobEntry& entry);
    // The raster with the edit's watermark items drawn (itself without
    // items), placed on frame; null, with the failure recorded, when they
    // could not be drawn.
    BFImageBufferPtr applyWatermarks(MediaCacheJobEntry& entry, const BFImageBufferPtr& raster,
                                     const IntRect& frame, const MediaParams& edit, int threads);
    BFImageBufferPtr renderEdit(MediaCacheJobEntry& entry, BFImageBufferPtr source, MediaParams& edit,
                                const MediaParams& reference, const Geometry& geometry, int threads,
                                ActiveItemRenderCacheInterface& renderCache);
    // The automatic analysis of the rendered raster, starting from edit (the
    // request's as submitted), as an edit of its proposals; invalid, with
    // the failure recorded, when it stops.
    QVariant autoAnalysisResult(MediaCacheJobEntry& entry, const BFImageBufferPtr& raster, const MediaParams& edit);
    QVariant renderAllLayers(const MediaCacheJobEntry& entry, const ActiveItemRenderCacheInterface& renderCache,
                             const BFImageBufferPtr& raster, const PixelOrganization& source, int sourceMaxValue,
                             const MediaParams& edit, int threads);
    BFImageBufferPtr fetchFromRenderedLane(MediaCacheJobEntry& entry, const MediaParams& reference,
                                           const Geometry& geometry, int threads, bool& isAnswer);
    BFImageBufferPtr convertForOutput(const MediaCacheJobEntry& entry, const BFImageBufferPtr& raster,
                                      const PixelOrganization& source, int sourceMaxValue, const IntRect& frame,
                                      int threads);
    void finishResult(MediaCacheJobEntry& entry, QVariant& result);
    void setIdle();

    MediaCache* m_cache;
    MediaCacheJobEntry m_entry;
    mutable QMutex m_busyMutex;
    QWaitCondition m_idle;
    bool m_busy = false;
};
