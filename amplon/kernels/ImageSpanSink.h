#pragma once

#include "Image.h"
#include "IntRect.h"
#include "RenderException.h"

namespace amplon {

// Where the rasterizer writes: the pixels of an interleaved image. A span of
// count pixels at (x, y) is written from SpanStart on, channel after channel.
template <typename T>
class ImageSpanSink
{
public:
    // Throws RenderException for an image whose pixels are not packed.
    explicit ImageSpanSink(Image<T>& output) : image(output)
    {
        if (image.IsPlanar() || image.pixelStep != image.organization.totalChannels || image.channelStep != 1)
            throw RenderException();
    }
    IntRect Bounds() const { return image.area; }
    int Channels() const { return image.organization.totalChannels; }
    T* SpanStart(int x, int y, int /*count*/) { return TypedSample<T>(image, x, y, 0); }

private:
    Image<T>& image;
};

} // namespace amplon
