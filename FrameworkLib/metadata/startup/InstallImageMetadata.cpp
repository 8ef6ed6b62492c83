// Compiled into every program that links the metadata library: the image
// readers and writers read previews and write metadata through it.
#include "ImageMetadataService.h"

#include <memory>

namespace {

const bool installed = [] {
    IImageMetadata::install(std::make_shared<ImageMetadataService>());
    return true;
}();

}  // namespace
