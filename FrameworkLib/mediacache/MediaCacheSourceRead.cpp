#include "MediaCache.h"

#include "ImageIO2.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "ReadImageOptions.h"
#include "ReadImageResult.h"
#include "RenderAbortException.h"
#include "RunCameraDenoise.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <new>

namespace {

bool aborted(const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    return abort && abort->AbortRequested();
}

bool isPseudoPath(const QString& path)
{
    return path == ImageIO2::kHostImagePath || path == ImageIO2::kHostImageMaskPath
        || QFileInfo(path).fileName() == QLatin1String("GPUProfiler.raf");
}

IntRect wholeImage(const QSize& size)
{
    return IntRect(0, 0, size.width(), size.height());
}

}  // namespace

void MediaCache::readSourceRaster(ImageMediaItem& item, const MediaParams& edit, const IntRect& frame,
                                  const IntRect& area, int kind, const std::shared_ptr<ProgressAbortDelegate>& abort,
                                  bool allowThumbnail, BFImageBufferPtr& raster)
{
    raster.reset();
    const bool finalRendering = kind == MediaCacheRequest::FinalRendering;
    bool needsThumb = false;
    bool needsPreview = false;
    bool needsOneToOne = false;
    IntRect found;
    bool exact = false;
    if (!finalRendering)
        findSourceRaster(item, true, allowThumbnail, area, frame, raster, found, exact, needsThumb, needsPreview,
                         needsOneToOne);
    if (!raster) {
        if (!needsThumb && !needsPreview && !needsOneToOne)
            needsOneToOne = true;
        readStandardImageFromDisk(item, kind, allowThumbnail, raster, needsThumb, needsPreview, needsOneToOne, abort,
                                  edit, !finalRendering);
        if (!raster)
            return;
        found = raster->area;
        exact = raster->area == area;
    }
    if (aborted(abort)) {
        raster.reset();
        return;
    }
    if (exact && raster->area == area)
        return;
    // A held or read size class brought to the frame the job renders.
    const IntRect sourceFrame = found.IsEmpty() ? raster->area : found;
    BFImageBufferPtr resized = RunResizePipeline(raster, sourceFrame, frame, area, renderThreadCount(), abort);
    raster = aborted(abort) ? BFImageBufferPtr() : resized;
}

void MediaCache::readStandardImageFromDisk(ImageMediaItem& item, int kind, bool allowThumbnail,
                                           BFImageBufferPtr& result, bool needsThumb, bool needsPreview,
                                           bool needsOneToOne, const std::shared_ptr<ProgressAbortDelegate>& abort,
                                           const MediaParams& edit, bool storeInSourceLane)
{
    const QString path = item.filePath();
    if (!isPseudoPath(path) && !QFile::exists(path)) {
        item.setMediaFileValidity(4);
        return;
    }
    const std::shared_ptr<ImageIO2> reader = createReader(path);
    if (!reader) {
        item.setMediaFileValidity(2);
        return;
    }
    int threadCount = kind == MediaCacheRequest::DiskCaching ? 1 : renderThreadCount(false);
    const bool finalRendering = kind == MediaCacheRequest::FinalRendering;
    const IntRect fullFrame = wholeImage(item.imageSize());
    const IntRect croppedFrame = wholeImage(item.croppedSize());
    bool purge = false;

    auto readFile = [&](const IntRect& readRect, bool fullSize, bool optionsAllowThumbnail, int threads,
                        BFImageBufferPtr& raster) {
        ReadImageOptions options;
        if (!fullSize) {
            options.requestedWidth = readRect.Width();
            options.requestedHeight = readRect.Height();
        }
        options.threadCount = threads;
        options.orientation = item.orientation();
        options.progress = abort;
        options.allowThumbnail = optionsAllowThumbnail;
        options.aux = item.metadata().focalLength;
        options.auxName = item.metadata().lensName;
        LogToConsoleIfDebug(QStringLiteral("readStandardImageFromDisk for File %1 and job %2 AllowThumbnail %3")
                                .arg(path, MediaCacheRequest::kindName(kind))
                                .arg(allowThumbnail ? 1 : 0));
        return fullSize ? reader->read(raster, options) : reader->readImage(raster, options);
    };
    // The outcome of a read, kept in the item; a read without a raster counts
    // as a failure for the flow.
    auto judge = [&](const ReadImageResult& outcome, const BFImageBufferPtr& raster) {
        if (outcome.Succeeded() && raster) {
            item.setMediaFileValidity(0);
            return true;
        }
        setValidityFromReadResult(item, outcome);
        return false;
    };
    auto store = [&](const QString& sizeClass, const IntRect& frame, const BFImageBufferPtr& raster) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = item.id();
        entry->frameRect = frame;
        entry->preCache = kind == MediaCacheRequest::PreCacheStandardSize;
        entry->setRaster(raster);
        entry->diskKind = sizeClass;
        m_sourceLane.insert(item.id(), sizeClass, entry, abort);
    };

    try {
        if (finalRendering) {
            BFImageBufferPtr raster;
            const ReadImageResult outcome = readFile(fullFrame, true, false, threadCount, raster);
            if (aborted(abort))
                return;
            if (judge(outcome, raster)) {
                RunCameraDenoise(result, item, raster, raster->area, fullFrame, fullFrame, edit, threadCount, abort);
                if (aborted(abort))
                    return;
            }
        } else {
            bool thumbFromDisk = false;
            if (needsOneToOne) {
                BFImageBufferPtr raster;
                const ReadImageResult outcome = readFile(fullFrame, true, allowThumbnail, threadCount, raster);
                if (aborted(abort)) {
                    result.reset();
                    return;
                }
                if (judge(outcome, raster)) {
                    RunCameraDenoise(result, item, raster, raster->area, fullFrame, fullFrame, edit, threadCount,
                                     abort);
                    if (aborted(abort)) {
                        result.reset();
                        return;
                    }
                    purge = purge || !allowThumbnail;
                }
                if (result && storeInSourceLane) {
                    store(QStringLiteral("OneToOne"), fullFrame, result);
                    countSourceRead();
                }
            }
            if (needsPreview || (needsThumb && !thumbFromDisk)) {
                IntRect frame;
                double scale = 1.0;
                scaleRectToFit(croppedFrame, m_precacheSize, frame, scale, false);
                const bool readPreview = needsPreview || (needsThumb && !allowThumbnail);
                if (!result && readPreview) {
                    const IntRect readRect = sourceRectForFrame(item, frame, edit);
                    BFImageBufferPtr raster;
                    const ReadImageResult outcome = readFile(readRect, false, allowThumbnail, threadCount, raster);
                    if (aborted(abort)) {
                        result.reset();
                        return;
                    }
                    if (judge(outcome, raster)) {
                        if (!item.params().needsLegacyCropHandling())
                            frame = readRect;
                        RunCameraDenoise(result, item, raster, raster->area, frame, frame, edit, threadCount, abort);
                    }
                }
                if (aborted(abort)) {
                    result.reset();
                    return;
                }
                if (result && storeInSourceLane) {
                    store(QStringLiteral("Preview"), frame, result);
                    countSourceRead();
                    purge = purge || !allowThumbnail;
                }
            }
            if (needsThumb) {
                IntRect frame;
                double scale = 1.0;
                scaleRectToFit(croppedFrame, m_thumbnailSize, frame, scale, false);
                if (result) {
                    result = RunResizePipeline(result, result->area, frame, frame, threadCount, abort);
                } else {
                    if (allowThumbnail)
                        threadCount = 1;
                    const IntRect readRect = sourceRectForFrame(item, frame, edit);
                    BFImageBufferPtr raster;
                    const ReadImageResult outcome = readFile(readRect, false, allowThumbnail, threadCount, raster);
                    if (aborted(abort)) {
                        result.reset();
                        return;
                    }
                    if (judge(outcome, raster)) {
                        if (!item.params().needsLegacyCropHandling())
                            frame = readRect;
                        RunCameraDenoise(result, item, raster, raster->area, frame, frame, edit, threadCount, abort);
                    }
                }
                if (result && storeInSourceLane && !aborted(abort)) {
                    store(QStringLiteral("Thumb"), frame, result);
                    if (!thumbFromDisk)
                        countSourceRead();
                    purge = purge || !allowThumbnail;
                }
            }
        }

        if (purge) {
            bool first = false;
            {
                QMutexLocker locker(&m_fullyReadItemsMutex);
                if (!m_fullyReadItems.contains(item.id())) {
                    if (m_fullyReadItems.size() >= 20001)
                        m_fullyReadItems.clear();
                    m_fullyReadItems.insert(item.id());
                    first = true;
                }
            }
            // What earlier thumbnail-based work left behind gives way to the
            // first full read.
            if (first) {
                m_sourceLane.removeFromThumbnail(item.id());
                m_renderedLane.removeFromThumbnail(item.id());
                m_activeItemLane.removeItem(item.id());
            }
        }
    } catch (const RenderAbortException&) {
    } catch (const std::bad_alloc&) {
        // Memory is not the file's fault: the file keeps its validity.
        result.reset();
        LogToConsole(QStringLiteral("readStandardImageFromDisk: Out of memory reading [%1]").arg(path));
    } catch (const std::exception& error) {
        result.reset();
        if (item.isRenderable())
            item.setMediaFileValidity(3);
        LogToConsole(QStringLiteral("readStandardImageFromDisk: exception reading [%1]: %2")
                         .arg(path, QString::fromUtf8(error.what())));
    } catch (...) {
        result.reset();
        if (item.isRenderable())
            item.setMediaFileValidity(3);
        LogToConsole(QStringLiteral("readStandardImageFromDisk: Unknown error reading [%1]").arg(path));
    }
    if (aborted(abort))
        result.reset();
}
