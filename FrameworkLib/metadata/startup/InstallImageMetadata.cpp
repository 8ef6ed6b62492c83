// Compiled into every program that links the metadata library: the image
// readers and writers read previews and write metadata through it, and
// image items made from a path read their file's values through it.
#include "ImageMediaItem.h"
#include "ImageMetadataService.h"
#include "MetaDataIO.h"

#include <exception>
#include <memory>

namespace {

const bool installed = [] {
    IImageMetadata::install(std::make_shared<ImageMetadataService>());
    ImageMediaItem::installFileValuesReader([](ImageMediaItem &item) {
        // The item is being made: the handle lends it for the read only.
        const MediaItemPtr lent(&item, [](MediaItem *) {});
        try {
            return MetaDataIO().PushMetaData(lent) == 1;
        } catch (const std::exception &) {
            return false;
        }
    });
    return true;
}();

}  // namespace
