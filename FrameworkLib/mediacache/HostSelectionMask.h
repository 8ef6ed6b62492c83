#pragma once

#include "BFImageBuffer.h"
#include "ImageMediaItem.h"
#include "IntRect.h"

#include <QString>

#include <functional>

class IHostImageSource;
class MediaCacheInterface;
class ProgressAbortDelegate;

// The host document's selection as a mask for a render while the program
// serves the host plug-in. The mask is read like any source, through the
// cache's raw read of the host mask item.
class HostSelectionMask
{
public:
    // How the host mask item is reached: the importer keeps it, above the
    // cache; the application installs the accessor at start.
    using ItemAccessor = std::function<ImageMediaItemPtr()>;
    static void setItemAccessor(ItemAccessor accessor);
    // Whether item is (a copy of) the host mask item.
    static bool isMaskItem(const ImageMediaItem& item);

    enum Outcome
    {
        NoSelection,
        Read,
        Failed
    };

    // The part of frame the mask covers: the host's document area at the
    // render's scale (frame width over the item's cropped width, in single
    // precision), within frame.
    static IntRect area(const IntRect& documentArea, const IntRect& frame, int croppedWidth);

    // Reads the mask for a render over frame of an item croppedWidth wide,
    // with the job's kind, abort delegate and thumbnail permission. Read
    // leaves mask over area(); NoSelection when the host has none; Failed
    // with why when the host, the mask item or the read is missing.
    static Outcome read(MediaCacheInterface& reader, IHostImageSource* host, const IntRect& frame, int croppedWidth,
                        int kind, ProgressAbortDelegate* abort, bool allowThumbnail, BFImageBufferPtr& mask,
                        QString& why);
};
