/*
 * Picks the sample type at run time from the destination's bytes per sample and hands both buffers
 * to the scaling template compiled for that type.
 */
#include "ScaleImageByDepth.h"

#include "BFImageBuffer.h"
#include "Image.h"

#include <stdexcept>

namespace {

template <typename T>
void Scale(BFImageBuffer &destination, BFImageBuffer const &source, IntRect const &sourceRect,
           IntRect const &destinationFrame, BFImageUtils::Interpolation interpolation)
{
    Image<T> to(destination);
    Image<T> const from(source);
    BFImageUtils::ScaleImage<T>(to, from, sourceRect, destinationFrame, interpolation);
}

} // namespace

void ScaleImageByDepth(BFImageBuffer &destination, BFImageBuffer const &source, IntRect const &sourceRect,
                       IntRect const &destinationFrame, BFImageUtils::Interpolation interpolation)
{
    // This must come before the switch: the type is chosen from the destination alone but used for
    // the source too, so a 2-byte source with a 4-byte destination would be read as float.
    if (source.bytesPerSample != destination.bytesPerSample)
        throw std::invalid_argument("ScaleImageByDepth: source and destination sample sizes differ");
    switch (destination.bytesPerSample) {
    case 4:
        Scale<float>(destination, source, sourceRect, destinationFrame, interpolation);
        break;
    case 2:
        Scale<unsigned short>(destination, source, sourceRect, destinationFrame, interpolation);
        break;
    case 1:
        Scale<unsigned char>(destination, source, sourceRect, destinationFrame, interpolation);
        break;
    default:
        throw std::invalid_argument("ScaleImageByDepth: unsupported sample size");
    }
}
