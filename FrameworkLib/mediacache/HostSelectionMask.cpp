/*
 * Turns the host's selection into a mask raster placed in the render's frame. read() asks the host
 * whether there is a selection, fetches the mask item through the installed accessor, lets area()
 * work out the covered rectangle and reads just that part through the cache.
 */
#include "HostSelectionMask.h"

#include "IHostImageSource.h"
#include "InstalledAccessor.h"
#include "MediaCacheInterface.h"
#include "MediaParams.h"
#include "PixelOrganization.h"


namespace {

InstalledAccessor<ImageMediaItemPtr>& installedAccessor()
{
    static InstalledAccessor<ImageMediaItemPtr> accessor;
    return accessor;
}

ImageMediaItemPtr maskItem()
{
    return installedAccessor().get();
}

}  // namespace

void HostSelectionMask::setItemAccessor(ItemAccessor accessor)
{
    installedAccessor().install(std::move(accessor));
}

bool HostSelectionMask::isMaskItem(const ImageMediaItem& item)
{
    const ImageMediaItemPtr mask = maskItem();
    // Compared by id, so a copy matches; without a mask item the answer is false.
    return mask && mask->id() == item.id();
}

IntRect HostSelectionMask::area(const IntRect& documentArea, const IntRect& frame, int croppedWidth)
{
    // Guards the division below.
    if (croppedWidth <= 0)
        return IntRect();
    const float scale = float(frame.Width()) / float(croppedWidth);
    // A 4000 by 3000 document at the origin, croppedWidth 4000 and a 1000 by 500 frame give scale
    // 0.25, so 1000 by 750, cut to 1000 by 500.
    IntRect covered = documentArea.ScaledWithRounding(scale);
    covered.Intersect(frame);
    return covered;
}

HostSelectionMask::Outcome HostSelectionMask::read(MediaCacheInterface& reader, IHostImageSource* host,
                                                   const IntRect& frame, int croppedWidth, int kind,
                                                   ProgressAbortDelegate* abort, bool allowThumbnail,
                                                   BFImageBufferPtr& mask, QString& why)
{
    // Cleared first, so a caller does not mistake an older raster for this result.
    mask.reset();
    if (!host) {
        why = QStringLiteral("the host cannot be asked for its selection");
        return Failed;
    }
    // Asked before the mask item is looked up: with no selection, a missing item is no failure.
    if (!host->selectionExists())
        return NoSelection;
    const ImageMediaItemPtr item = maskItem();
    if (!item) {
        why = QStringLiteral("the host selection mask was never taken in");
        return Failed;
    }
    const IntRect covered = area(host->documentArea(), frame, croppedWidth);
    reader.readRawImageFromDisk(*item, MediaParams(), covered, covered, kind, mask, abort, allowThumbnail,
                                PixelOrganization(), -1, true);
    // The raster alone decides whether the read succeeded.
    if (!mask) {
        why = QStringLiteral("the host selection mask could not be read");
        return Failed;
    }
    // The mask comes back from the origin; the render wants it where it lies.
    mask->area.Offset(Vector2<int>(covered.left, covered.top));
    return Read;
}
