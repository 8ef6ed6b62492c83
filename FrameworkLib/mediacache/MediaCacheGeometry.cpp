/*
 * Works out which rectangles the cache renders, scales and looks up, and turns a cached raster
 * into output without a new render. The fit helpers shrink a cropped item to the thumbnail or
 * pre-cache size, and those sizes then decide which cached class can serve a request. A lookup
 * yields a raster and the frame it covers; the output organization and profile are chosen next,
 * and the output pipeline converts it. Apart from the cache lanes, which are searched here and not
 * filled, the results depend on the arguments and the configured sizes.
 */
#include "MediaCache.h"

#include "ColorProfileWrapper.h"
#include "CropRotateValue.h"
#include "FourCharCode.h"
#include "JobProcessor.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"

#include <QStringList>
#include <QThreadPool>

#include <lcms2.h>

#include <climits>
#include <cmath>

namespace {

// Halves round upwards, so 2.5 gives 3 and -2.5 gives -2.
int roundedEdge(double value)
{
    const double rounded = std::floor(value + 0.5);
    // Written as a negated range test so that NaN fails it too; converting such a value to int
    // would be undefined.
    if (!(rounded >= double(INT_MIN) && rounded <= double(INT_MAX)))
        return INT_MIN;
    return int(rounded);
}

bool readsTrue(const QVariant& value)
{
    return value.isValid() && value.toBool();
}

// A layer's value, else the edit's global one; invalid when neither holds it.
QVariant currentOrGlobal(const MediaParams& edit, int key)
{
    const MediaParams::Layer layer = edit.currentLayer();
    // Presence decides, not validity: an invalid value stored on the layer still hides the global
    // one.
    if (layer.values.contains(key))
        return layer.values.value(key);
    return edit.global().values.value(key);
}

}  // namespace

// Takes the smaller of the two ratios, so the whole source fits: 6000x4000 into 1920x1080 gives
// 0.32 and 0.27, hence 1620x1080. An empty source yields the full target and leaves scale
// untouched, so callers must initialise it.
void MediaCache::scaleRectToFit(const IntRect& source, const QSize& target, IntRect& out, double& scale,
                                bool allowEnlarge)
{
    if (source.IsEmpty()) {
        out = IntRect(0, 0, target.width(), target.height());
        return;
    }
    double sx = double(target.width()) / double(source.Width());
    double sy = double(target.height()) / double(source.Height());
    if (!allowEnlarge) {
        sx = std::min(sx, 1.0);
        sy = std::min(sy, 1.0);
    }
    scale = std::min(sx, sy);
    // The edges are scaled, not the size, so a source that does not start at 0,0 has its origin
    // scaled as well.
    out = IntRect(roundedEdge(source.left * scale), roundedEdge(source.top * scale), roundedEdge(source.right * scale),
                  roundedEdge(source.bottom * scale));
    // A very thin source would round to nothing: 10000x10 into 100x100 scales by 0.01 and its
    // bottom edge becomes 0. Each side keeps at least one pixel.
    if (out.right <= out.left)
        out.right = out.left + 1;
    if (out.bottom <= out.top)
        out.bottom = out.top + 1;
}

IntRect MediaCache::thumbnailRectFor(const ImageMediaItem& item) const
{
    const QSize cropped = item.croppedSize();
    IntRect rect;
    double scale = 1.0;
    scaleRectToFit(IntRect(0, 0, cropped.width(), cropped.height()), m_thumbnailSize, rect, scale, false);
    return rect;
}

IntRect MediaCache::precacheRectFor(const ImageMediaItem& item) const
{
    const QSize cropped = item.croppedSize();
    IntRect rect;
    double scale = 1.0;
    scaleRectToFit(IntRect(0, 0, cropped.width(), cropped.height()), m_precacheSize, rect, scale, false);
    return rect;
}

// The text serves as a lane key, so rasters made for different frames of one item stay apart.
QString MediaCache::frameKey(const IntRect& frame)
{
    return QStringLiteral("{%1,%2,%3,%4}").arg(frame.left).arg(frame.top).arg(frame.right).arg(frame.bottom);
}

// Starts from the raster's layout and changes only alpha and colour space. Other kinds than
// FinalRendering take the request's display profile and keep the raster's colour space in out; a
// final rendering resolves a colour space first and derives the profile from it.
void MediaCache::outputPixelOrganization(const PixelOrganization& raster, const PixelOrganization& source,
                                         const MediaCacheRequest& request, PixelOrganization& out,
                                         ColorManager::ColorProfilePtr& profile)
{
    out = raster;
    if (request.dropAlpha) {
        out.hasAlpha = false;
        out.totalChannels = out.colorChannels;
    }
    if (request.kind != MediaCacheRequest::FinalRendering) {
        profile = request.displayProfile;
        return;
    }
    int colorSpace = request.colorSpace;
    // Without a requested space the source's own is kept, except camera native, which is replaced
    // by ProPhoto RGB.
    if (colorSpace == PixelOrganization::kColorSpaceUnassigned) {
        colorSpace = source.colorSpace;
        if (colorSpace == ColorManager::kCameraNative)
            colorSpace = ColorManager::kProPhotoRGB;
    }
    // The source's own profile: SetColorSpace would drop the bytes of a
    // raster that is already in 5000, as an unedited render is.
    if (colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile
        && request.colorSpace == PixelOrganization::kColorSpaceUnassigned)
        out.SetEmbeddedProfile(source.iccProfile);
    else
        out.SetColorSpace(colorSpace);
    profile = ColorManager::instance().profileFor(out);
    // A profile may exist and still not work as a destination, for instance one made for input
    // only. The organization and the profile must then change together, or the pixels would be
    // labelled with a space they are not in.
    if (profile && profile->handle()
        && !cmsIsIntentSupported(static_cast<cmsHPROFILE>(profile->handle()), INTENT_PERCEPTUAL,
                                 LCMS_USED_AS_OUTPUT)) {
        out.SetColorSpace(ColorManager::kSRGB);
        profile = ColorManager::instance().standardProfile(ColorManager::kSRGB);
    }
}

// Returns empty whenever the answer would need a new render or a wait, so callers must handle a
// null result.
BFImageBufferPtr MediaCache::cachedImageFor(const std::shared_ptr<ImageMediaItem>& item,
                                            const MediaCacheRequest& request)
{
    if (!item)
        return {};
    const MediaParams& edit = item->renderedParams();
    // Detached copies count as rendered whatever the request says; other items only if the current
    // edit is applied and changes pixels. Items of file type 1 use the source lane.
    const bool rendered = item->fileType() != 1
        && (item->isDetachedCopy() || (request.applyCurrentEdit && JobProcessor::editChangesPixels(edit)));
    ImageCacheLane& lane = rendered ? m_renderedLane : m_sourceLane;
    // The decimal render hash ties the raster to these exact edit settings, in the same key form
    // that storeRendered uses.
    const QString key = rendered ? QString::number(edit.renderHash()) : QString();
    IntRect found;
    BFImageBufferPtr raster =
        lane.findCachedImage(item->id(), key, request.sourceArea, request.targetArea, !rendered, found);
    if (!raster || raster->organization.colorSpace == ColorManager::kCameraNative)
        return {};
    PixelOrganization organization;
    ColorManager::ColorProfilePtr profile;
    outputPixelOrganization(raster->organization, raster->organization, request, organization, profile);
    // An empty source area means no particular part was asked for, so the area that the lookup
    // reported is used.
    const IntRect frame = request.sourceArea.IsEmpty() ? found : request.sourceArea;
    // Never wait for a busy pool: the caller shows this at once or not at all.
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->activeThreadCount() >= pool->maxThreadCount())
        return {};
    return RunOutputPipeline(raster, frame, request.kind, request.maxChannelValue, organization, profile, 1, true);
}

// Searches from the most specific raster to the largest: the exact frame, then Thumb, Preview and
// OneToOne. The needs flags go both ways: on entry they tell what the caller already wants, on
// return what has to be made. When enabled is false nothing is touched.
void MediaCache::findSourceRaster(const ImageMediaItem& item, bool enabled, bool allowThumbnail, const IntRect& S,
                                  const IntRect& R, BFImageBufferPtr& raster, IntRect& frame, bool& exact,
                                  bool& needsThumb, bool& needsPreview, bool& needsOneToOne)
{
    if (!enabled)
        return;
    const QUuid id = item.id();
    raster = m_sourceLane.findRaster(id, frameKey(R), R, S, allowThumbnail, frame, true);
    if (raster) {
        // Only a hit under the frame's own key sets exact; hits in the size classes leave the
        // caller's value.
        exact = raster->area == S;
        return;
    }

    // Overwrites needsOneToOne, so a request that came in as true is cleared when the full-size
    // raster is found.
    const auto fullSize = [&] {
        if (m_sourceLane.containsUsable(id, QStringLiteral("OneToOne"), allowThumbnail))
            raster = m_sourceLane.findRaster(id, QStringLiteral("OneToOne"), R, S, allowThumbnail, frame, true);
        needsOneToOne = !raster;
    };

    const bool isFullSize = R.Width() == item.croppedSize().width() && R.Height() == item.croppedSize().height();
    const IntRect thumb = thumbnailRectFor(item);
    // With a 160 pixel wide thumbnail, a 120 pixel wide R can be served from it. A caller that
    // already needs the thumbnail enters here too, but a smaller thumbnail is not used as the
    // raster.
    if (thumb.Width() >= R.Width() || needsThumb) {
        if (thumb.Width() >= R.Width() && m_sourceLane.containsUsable(id, QStringLiteral("Thumb"), allowThumbnail)) {
            raster = m_sourceLane.findRaster(id, QStringLiteral("Thumb"), R, S, allowThumbnail, frame, true);
            if (raster)
                return;
        }
        needsThumb = true;
        // A thumbnail-made source serves: the preview class is not needed.
        if (allowThumbnail) {
            // The full size is looked up unless it is already wanted for a smaller R; in that case
            // the flag stays set without a search.
            if (!needsOneToOne || isFullSize)
                fullSize();
            return;
        }
    }
    const IntRect preview = precacheRectFor(item);
    // A preview narrower than R would have to be enlarged, so only the full size will do.
    if (preview.Width() < R.Width()) {
        needsOneToOne = true;
        fullSize();
        return;
    }
    if (m_sourceLane.containsUsable(id, QStringLiteral("Preview"), allowThumbnail)) {
        raster = m_sourceLane.findRaster(id, QStringLiteral("Preview"), R, S, allowThumbnail, frame, true);
        if (raster)
            return;
    }
    needsPreview = true;
    // While the preview is still to be made, a full-size raster is considered only if the caller
    // wants it anyway or R is the full size.
    if (needsOneToOne || isFullSize)
        fullSize();
}

// Starts with the frame itself, widens it to the whole image if a crop is active, and lets a crop
// transform override both.
IntRect MediaCache::sourceRectForFrame(const ImageMediaItem& item, const IntRect& frame, const MediaParams& edit)
{
    IntRect result = frame;
    const QVariant enabledValue = currentOrGlobal(edit, fourCharCode("CRtE"));
    // A missing switch counts as on; only a stored false value disables the crop.
    const bool cropEnabled = !enabledValue.isValid() || readsTrue(enabledValue);
    const QVariant cropValue = currentOrGlobal(edit, fourCharCode("CrRt"));
    if (cropEnabled && cropValue.isValid()) {
        QString text = cropValue.toString().trimmed();
        text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        const QStringList parts = text.split(QLatin1Char(','));
        // The crop is used only if it has five comma-separated numbers; other text leaves the
        // frame as it is.
        bool wellFormed = text.isEmpty() || parts.size() == 5;
        for (const QString& part : parts) {
            if (!wellFormed || text.isEmpty())
                break;
            part.trimmed().toDouble(&wellFormed);
        }
        if (wellFormed && !text.isEmpty()) {
            const CropRotateValue crop(cropValue.toString(), true);
            const QSize uncropped = item.imageSize();
            const double cropWidth = (crop.right - crop.left) * uncropped.width();
            if (cropWidth > 0) {
                // For a 6000x4000 image cropped to 0.25 through 0.75 of its width, the crop is
                // 3000 wide. A frame 1500 wide gives 0.5, so the whole image is needed at
                // 3000x2000. The limit of 1 prevents enlarging, and rounding up avoids falling a
                // pixel short.
                const float v = std::min(1.0f, float(frame.Width()) / float(cropWidth));
                result = IntRect(0, 0, int(std::ceil(v * uncropped.width())), int(std::ceil(v * uncropped.height())));
            }
        }
    }
    // A crop transform needs the whole image at the size its crop takes to
    // cover the frame.
    const IntRect transformed =
        LumivaneRenderPipeline::transformedOutputArea(edit, frame, item.imageSize(), item.orientation());
    if (transformed != frame)
        result = transformed;
    return result;
}
