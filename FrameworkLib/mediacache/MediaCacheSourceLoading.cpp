#include "MediaCache.h"

#include "CameraProfileRebinding.h"
#include "FileTypes.h"
#include "LensCorrectionPipeline.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "ResourceLocker.h"

namespace {

bool aborted(const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    return abort && abort->AbortRequested();
}

// The lock of one item's read: thumbnail-allowed and full reads of one item
// are independent.
QString itemReadKey(const ImageMediaItem& item, bool allowThumbnail)
{
    return item.id().toString() + (allowThumbnail ? QStringLiteral("allowed") : QStringLiteral("NotAllowed"));
}

}  // namespace

bool MediaCache::thumbnailFromScaledDecode(const ImageMediaItem& item, int kind, bool needsThumb, bool needsPreview)
{
    // 3 JPEG, 4 TIFF, 5 PNG. A final rendering reads the whole picture,
    // and the disk cache's precaching asks for each class itself.
    const int type = fileTypeForPath(item.filePath());
    return kind != MediaCacheRequest::FinalRendering && kind != MediaCacheRequest::DiskCaching && needsThumb &&
           !needsPreview && (type == 3 || type == 4 || type == 5);
}

MediaParams MediaCache::sourceReadEdit(const ImageMediaItem& item, const MediaParams& params)
{
    MediaParams edit(params);
    ResolveLensCorrectionModes(item.filePath(), edit);
    return edit;
}

void MediaCache::loadSourceImage(ImageMediaItem& item, const MediaParams& params, const IntRect& area,
                                 const IntRect& target, int kind, BFImageBufferPtr& image,
                                 const std::shared_ptr<ProgressAbortDelegate>& abort, bool allowThumbnail,
                                 PixelOrganization& organization, int& maxValue, bool store, QString* refusal)
{
    // The reader gets a private copy of the edit, its lens modes those of
    // this file.
    const MediaParams edit = sourceReadEdit(item, params);
    const int threads = kind == MediaCacheRequest::FullResPreview ? renderThreadCount() : 1;

    BFImageBufferPtr raster;
    IntRect frame;
    bool exact = false;
    bool needsThumb = false;
    bool needsPreview = false;
    bool needsOneToOne = false;
    // A final rendering never starts from the source lane: its rasters may
    // be rebuilt from the lossy compressed form (read back from the disk
    // cache on a later start, or squeezed in memory), and an export must
    // give the same bytes in every process. It decodes the file, or takes
    // the read cache's decoded raster.
    const bool fromLane = kind != MediaCacheRequest::FinalRendering;
    findSourceRaster(item, fromLane, allowThumbnail, area, target, raster, frame, exact, needsThumb, needsPreview,
                     needsOneToOne);
    if (!raster) {
        // One read per item: a thread that waited here normally finds what
        // the first one stored.
        ResourceLockGuard guard(itemReadKey(item, allowThumbnail));
        if (aborted(abort))
            return;
        exact = needsThumb = needsPreview = needsOneToOne = false;
        findSourceRaster(item, fromLane, allowThumbnail, area, target, raster, frame, exact, needsThumb, needsPreview,
                         needsOneToOne);
        if (!raster) {
            if (aborted(abort))
                return;
            // A thumbnail needs no more than its size class where the
            // decoder scales down while it decodes, at a small part of a
            // whole decode. A full-size raster waits for a preview's read.
            if (thumbnailFromScaledDecode(item, kind, needsThumb, needsPreview))
                needsOneToOne = false;
            // A final rendering asks nothing of the lane, so it has no need
            // from it: it reads the full size.
            if (!fromLane)
                needsOneToOne = true;
            // Marks the media file when the file itself is at fault (never
            // for running out of memory), and only while the item passes
            // the usability test of the cache's reads.
            readStandardImageFromDisk(item, kind, allowThumbnail, raster, needsThumb, needsPreview, needsOneToOne,
                                      abort, edit, kind != MediaCacheRequest::FinalRendering, refusal);
            if (raster) {
                frame = raster->area;
                exact = raster->area == area && frame == target;
            }
        }
        if (raster) {
            organization = raster->organization;
            maxValue = raster->maxValue;
        }
    }

    if (aborted(abort)) {
        if (exact && raster)
            image = raster;
        return;
    }
    if (!raster)
        return;
    if (exact && raster->area == area) {
        image = CameraProfileRebinding::rebound(raster, params);
        return;
    }

    const IntRect sourceFrame = frame.IsEmpty() ? raster->area : frame;
    BFImageBufferPtr resized = RunResizePipeline(raster, sourceFrame, target, area, threads, abort);
    if (aborted(abort) || !resized)
        return;
    image = CameraProfileRebinding::rebound(resized, params);
    if (kind != MediaCacheRequest::FinalRendering && store) {
        auto entry = std::make_shared<ImageCacheEntry>();
        entry->item = item.id();
        entry->frameRect = target;
        entry->preCache = kind == MediaCacheRequest::PreCacheStandardSize;
        entry->setRaster(resized);
        m_sourceLane.insert(item.id(), frameKey(target), entry, abort);
    }
}
