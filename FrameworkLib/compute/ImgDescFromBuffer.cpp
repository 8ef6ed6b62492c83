/*
 * Translates the geometry of an existing host buffer into the descriptor that kernels read, and
 * measures how much memory its samples span. The descriptor takes its strides from the buffer,
 * converted from bytes to samples, while its bufferSize comes from addressedBytes and stays in
 * bytes.
 */
#include "ImgDescFromBuffer.h"

#include <cstring>

void imgDescFromBuffer(imgDesc* out, BFImageBufferPtr const& buffer)
{
    if (!out || !buffer)
        return;
    imgDesc d;
    // The zeroed descriptor is written out before the checks, so each later early return leaves
    // zeros instead of the caller's old contents. A null buffer leaves out untouched.
    std::memset(&d, 0, sizeof d);
    *out = d;
    int const b = buffer->bytesPerSample;
    if (b != 1 && b != 2 && b != 4)
        return;
    int const channels = buffer->organization.totalChannels;
    bool const alpha = buffer->organization.hasAlpha;
    if (channels == 1)
        d.layout = gpSingleChannel;
    else if (channels == 3)
        d.layout = alpha ? gpRGBA_interleaved : gpRGB_interleaved;
    else if (channels == 4 && alpha)
        d.layout = gpRGBA_interleaved;
    else
        return;
    IntRect const area = buffer->area;
    d.top = area.top;
    d.left = area.left;
    d.bottom = area.bottom;
    d.right = area.right;
    d.width = buffer->Width();
    d.height = buffer->Height();
    d.channels = channels;
    d.maxChannelValue = float(buffer->maxValue);
    d.dataType = b;
    d.bytesPerChannel = b;
    d.channelStride = 1;
    d.pixelStride = int(buffer->pixelStride / b);
    d.rowStride = int(buffer->rowStride / b);
    d.bufferSize = int(addressedBytes(*buffer));
    d.rowOffset = area.top;
    d.columnOffset = area.left;
    *out = d;
}

uint64_t addressedBytes(BFImageBuffer const& buffer)
{
    int const w = buffer.Width();
    int const h = buffer.Height();
    if (w <= 0 || h <= 0)
        return 0;
    // Counts up to the last pixel's start, without the padding after the last row. Interleaved RGB
    // bytes, 10 by 4 with a row stride of 32, give 3 * 32 + 9 * 3 = 123, plus 3 for the pixel:
    // 126, not 128.
    uint64_t const last = uint64_t(h - 1) * uint64_t(buffer.rowStride) + uint64_t(w - 1) * uint64_t(buffer.pixelStride);
    uint64_t const planes = buffer.IsPlanar() ? uint64_t(buffer.organization.totalChannels - 1) * buffer.channelStride : 0;
    uint64_t const pixel = buffer.IsPlanar() ? uint64_t(buffer.bytesPerSample)
                                             : uint64_t(buffer.organization.totalChannels) * buffer.bytesPerSample;
    return last + planes + pixel;
}
