#include "MediaCache.h"

#include "ColorManager.h"
#include "DiskCache.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "LogToConsole.h"
#include "MediaCacheActiveItems.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "PrePostReadCache.h"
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

// The options of a final rendering's whole-file read.
ReadImageOptions fullReadOptions(const ImageMediaItem& item, int threads,
                                 const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    ReadImageOptions options;
    options.threadCount = threads;
    options.orientation = item.orientation();
    options.progress = abort;
    options.allowThumbnail = false;
    options.aux = item.metadata().focalLength;
    options.auxName = item.metadata().lensName;
    return options;
}

}  // namespace

void MediaCache::decodeAhead(const ImageMediaItem& item)
{
    const QString path = item.filePath();
    // A raw file's develop needs about as much memory as a render: it waits
    // for its turn.
    const int type = fileTypeForPath(path);
    if (m_stopped || isPseudoPath(path) || type == 1 || type == 2 || type == 7)
        return;
    const std::shared_ptr<ImageIO2> reader = createReader(path);
    if (!reader)
        return;
    // Fixed here on the main thread: the decode's thread never touches the item.
    // It runs beside a render, whose threads have the cores: one thread.
    const ReadImageOptions base = fullReadOptions(item, 1, nullptr);
    const bool started = m_decodeAhead.start(
        SourceDecodeAhead::keyOf(item),
        [reader, base](BFImageBufferPtr& raster, const std::shared_ptr<ProgressAbortDelegate>& abort) {
            ReadImageOptions options = base;
            options.progress = abort;
            return reader->read(raster, options);
        });
    if (started)
        LogToConsole(QStringLiteral("Decoding %1 ahead").arg(path));
}

uint64_t MediaCache::fullDecodeBytes(const ImageMediaItem& item)
{
    // Up to four 8-bit samples a pixel as decoded, four 16-bit ones after.
    constexpr uint64_t kBytesPerPixel = 4 + 8;
    const QSize size = item.imageSize();
    return uint64_t(std::max(0, size.width())) * uint64_t(std::max(0, size.height())) * kBytesPerPixel;
}

void MediaCache::readStandardImageFromDisk(ImageMediaItem& item, int kind, bool allowThumbnail,
                                           BFImageBufferPtr& result, bool needsThumb, bool needsPreview,
                                           bool needsOneToOne, const std::shared_ptr<ProgressAbortDelegate>& abort,
                                           const MediaParams& edit, bool storeInSourceLane, QString* refusal)
{
    const QString path = item.filePath();
    // A file that is gone, has no reader or fails to read says so whatever
    // else is wrong with the item. Exceptions mark only an item that is
    // otherwise shown from its file; a refused sidecar counts as usable.
    auto markUnreadable = [&item](int validity) {
        if (item.isRenderable())
            item.setMediaFileValidity(validity);
    };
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
    // A final rendering always decodes the file (or takes the read cache's
    // full-size raster).
    DiskCache* const disk = finalRendering ? nullptr : connectedDiskCache();
    PrePostReadCache& readCache = PrePostReadCache::instance();

    // The compressed form of the item's size class on disk, its raster in
    // raster; empty and raster untouched when the disk has none.
    auto fromDisk = [&](const QString& sizeClass, BFImageBufferPtr& raster) -> MediaCompressorPtr {
        if (!disk)
            return nullptr;
        // A segmentation region is found on the file's own pixels, never on
        // the lossy disk copy.
        return disk->loadImage(item.id(), sizeClass, item.hasSegmentationRegions(), raster);
    };
    // Set by readFile: the raster came from the file, not the read cache.
    bool decodedFromFile = false;
    auto readFile = [&](const IntRect& readRect, bool fullSize, bool optionsAllowThumbnail, int threads,
                        BFImageBufferPtr& raster) {
        const ReadImageResult cached = fullSize
            ? readCache.findExactSize(item, QSize(readRect.Width(), readRect.Height()), raster, allowThumbnail)
            : readCache.findClosestWidth(item, readRect.Width(), raster, allowThumbnail);
        decodedFromFile = !cached.Succeeded();
        if (!decodedFromFile)
            return cached;
        ReadImageOptions options = fullReadOptions(item, threads, abort);
        if (!fullSize) {
            options.requestedWidth = readRect.Width();
            options.requestedHeight = readRect.Height();
            // What the window shows is decoded within its budget; a final
            // rendering takes what it needs.
            if (!finalRendering)
                options.memoryBudget = decodeMemoryBudget();
        }
        options.allowThumbnail = optionsAllowThumbnail;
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
        if (outcome.Succeeded()) {
            // A reader that reports success without pixels cannot read the
            // file: it is unreadable, not valid.
            markUnreadable(3);
            LogToConsole(QStringLiteral("readStandardImageFromDisk: no pixels read from [%1]").arg(path));
            return false;
        }
        setValidityFromReadResult(item, outcome);
        // A view hears why it stays empty, as for a whole decode.
        if (outcome.failInfo == ReadImageFailInfo::OverMemoryBudget && refusal && refusal->isEmpty())
            *refusal = QStringLiteral("the image is too large to show: %1").arg(outcome.failureDetail);
        return false;
    };
    // Decoded rasters are offered to the read cache (it keeps only the
    // current item's).
    auto offer = [&](const BFImageBufferPtr& raster, bool always) {
        if (decodedFromFile && (always || !allowThumbnail))
            readCache.addImage(item, raster);
    };
    auto store = [&](const QString& sizeClass, const IntRect& frame, const BFImageBufferPtr& raster,
                     const MediaCompressorPtr& compressed) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = item.id();
        entry->frameRect = frame;
        entry->preCache = kind == MediaCacheRequest::PreCacheStandardSize;
        entry->setRaster(raster);
        entry->diskKind = sizeClass;
        entry->compressed = compressed;
        m_sourceLane.insert(item.id(), sizeClass, entry, abort);
    };

    // A preview or thumbnail read from the file into result, denoised; frame
    // becomes the area read unless the edit crops the old way. False when
    // the job was aborted (result is then empty).
    auto readReduced = [&](IntRect& frame, bool embeddedAllowed) {
        const IntRect readRect = sourceRectForFrame(item, frame, edit);
        BFImageBufferPtr raster;
        const ReadImageResult outcome = readFile(readRect, false, embeddedAllowed, threadCount, raster);
        if (aborted(abort)) {
            result.reset();
            return false;
        }
        if (judge(outcome, raster)) {
            offer(raster, false);
            if (!item.params().needsLegacyCropHandling())
                frame = readRect;
            RunCameraDenoise(result, item, raster, raster->area, frame, frame, edit, threadCount, abort,
                             allowThumbnail);
        }
        return true;
    };

    try {
        if (finalRendering) {
            BFImageBufferPtr raster;
            ReadImageResult outcome(GenericResultCode::Failed);
            if (m_decodeAhead.take(SourceDecodeAhead::keyOf(item), raster, outcome, abort)) {
                LogToConsole(QStringLiteral("readStandardImageFromDisk: %1 was decoded ahead").arg(path));
                decodedFromFile = true;
            } else if (!aborted(abort)) {
                outcome = readFile(fullFrame, true, false, threadCount, raster);
            }
            if (aborted(abort))
                return;
            if (judge(outcome, raster)) {
                offer(raster, true);
                RunCameraDenoise(result, item, raster, raster->area, fullFrame, fullFrame, edit, threadCount, abort,
                                 allowThumbnail);
                if (aborted(abort))
                    return;
            }
        } else {
            bool thumbFromDisk = false;
            if (needsOneToOne) {
                const MediaCompressorPtr compressedFull = fromDisk(QStringLiteral("OneToOne"), result);
                // A whole picture beyond the budget is not decoded for the
                // window: a smaller class serves where one is asked for, and
                // a full-size view is told why it stays empty. A camera
                // file's embedded preview is no whole decode.
                const int type = fileTypeForPath(path);
                const bool embedded = allowThumbnail && (type == 1 || type == 2 || type == 7);
                const uint64_t budget = decodeMemoryBudget();
                const bool tooLarge = !result && !embedded && budget != 0 && fullDecodeBytes(item) > budget;
                if (tooLarge) {
                    const QString why = ImageIO2::memoryBudgetReason(fullDecodeBytes(item), budget);
                    LogToConsole(QStringLiteral("readStandardImageFromDisk: %1 is not decoded at full size: %2")
                                     .arg(path, why));
                    if (refusal && !needsThumb && !needsPreview)
                        *refusal = QStringLiteral("the image is too large to show at full size: %1").arg(why);
                }
                if (!result && !tooLarge) {
                    BFImageBufferPtr raster;
                    const ReadImageResult outcome = readFile(fullFrame, true, allowThumbnail, threadCount, raster);
                    if (aborted(abort)) {
                        result.reset();
                        return;
                    }
                    if (judge(outcome, raster)) {
                        offer(raster, false);
                        RunCameraDenoise(result, item, raster, raster->area, fullFrame, fullFrame, edit, threadCount,
                                         abort, allowThumbnail);
                        if (aborted(abort)) {
                            result.reset();
                            return;
                        }
                        purge = purge || !allowThumbnail;
                    }
                }
                if (result && storeInSourceLane) {
                    store(QStringLiteral("OneToOne"), fullFrame, result, compressedFull);
                    countSourceRead();
                }
            }
            // The frame of the thumbnail class, and the area a read of it gives.
            IntRect thumbFrame;
            {
                double scale = 1.0;
                scaleRectToFit(croppedFrame, m_thumbnailSize, thumbFrame, scale, false);
            }
            const IntRect thumbReadRect = sourceRectForFrame(item, thumbFrame, edit);
            if (needsThumb && allowThumbnail && !needsPreview) {
                BFImageBufferPtr diskThumb;
                // As for the preview: one made under another crop is not
                // this edit's.
                if (fromDisk(QStringLiteral("Thumb"), diskThumb) && diskThumb
                    && diskThumb->Width() == thumbReadRect.Width() && diskThumb->Height() == thumbReadRect.Height()) {
                    result = diskThumb;
                    thumbFromDisk = true;
                }
            }
            MediaCompressorPtr compressedPreview;
            if (needsPreview || (needsThumb && !thumbFromDisk)) {
                IntRect frame;
                double scale = 1.0;
                scaleRectToFit(croppedFrame, m_precacheSize, frame, scale, false);
                BFImageBufferPtr diskPreview;
                compressedPreview = fromDisk(QStringLiteral("Preview"), diskPreview);
                if (diskPreview) {
                    // The disk holds the uncropped image: under another crop
                    // it is not the raster a read would give, so read again.
                    const IntRect readRect = sourceRectForFrame(item, frame, edit);
                    if (diskPreview->Width() == readRect.Width() && diskPreview->Height() == readRect.Height())
                        result = diskPreview;
                    else
                        compressedPreview.reset();
                }
                const bool readPreview = needsPreview || (needsThumb && !allowThumbnail);
                if (!result && readPreview && !readReduced(frame, allowThumbnail))
                    return;
                if (aborted(abort)) {
                    result.reset();
                    return;
                }
                if (result && storeInSourceLane) {
                    store(QStringLiteral("Preview"), frame, result, compressedPreview);
                    if (!compressedPreview)
                        countSourceRead();
                    purge = purge || !allowThumbnail;
                }
            }
            if (needsThumb) {
                IntRect frame = thumbFrame;
                if (thumbFromDisk) {
                    // Made as a read makes it: kept as it is, framed as a read.
                    // It holds the whole image at the scale of the crop, so a
                    // resize to the cropped thumbnail frame would squeeze the
                    // whole image into the crop's shape.
                    if (!item.params().needsLegacyCropHandling())
                        frame = thumbReadRect;
                } else if (result) {
                    result = RunResizePipeline(result, result->area, frame, frame, threadCount, abort);
                } else {
                    if (allowThumbnail)
                        threadCount = 1;
                    // A scaled decode stands for the picture itself; an
                    // embedded preview would not.
                    const bool scaled = thumbnailFromScaledDecode(item, kind, needsThumb, needsPreview);
                    if (!readReduced(frame, allowThumbnail && !scaled))
                        return;
                }
                if (result && storeInSourceLane && !aborted(abort)) {
                    // A thumbnail from disk goes without its form (resized, it
                    // would no longer match): only the preview's (none then).
                    store(QStringLiteral("Thumb"), frame, result, compressedPreview);
                    if (!thumbFromDisk)
                        countSourceRead();
                    purge = purge || !allowThumbnail;
                }
            }
        }

        // The item's pixels were met in the camera's own colours.
        if (result && !result->userFlag && result->organization.colorSpace == ColorManager::kCameraNative)
            item.setInCOLORSPACE_CAMERA();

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
                m_activeItems->store().forgetItem(item.id());
            }
        }
    } catch (const RenderAbortException&) {
    } catch (const std::bad_alloc&) {
        // Memory is not the file's fault: the file keeps its validity.
        result.reset();
        LogToConsole(QStringLiteral("readStandardImageFromDisk: Out of memory reading [%1]").arg(path));
        emit sourceReadOutOfMemory();
    } catch (const std::exception& error) {
        result.reset();
        markUnreadable(3);
        LogToConsole(QStringLiteral("readStandardImageFromDisk: exception reading [%1]: %2")
                         .arg(path, QString::fromUtf8(error.what())));
    } catch (...) {
        result.reset();
        markUnreadable(3);
        LogToConsole(QStringLiteral("readStandardImageFromDisk: Unknown error reading [%1]").arg(path));
    }
    if (aborted(abort))
        result.reset();
}
