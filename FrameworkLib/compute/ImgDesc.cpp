// Host members of the shared image descriptor.
#include "SharedDefinitions.h"

#include "BFImageBuffer.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Builds a description for an image that does not exist yet, from its area, sample type and
// layout. A named RGB or RGBA layout sets the channel count itself, whatever channels says; only
// gpJustChanels keeps the caller's count.
imgDesc imgDesc_::fillDesc(int top, int left, int width, int height, GPDataType dataType, GPDataLayout layout,
                           int channels, float maxChannelValue)
{
    imgDesc d;
    // Zeroing the whole struct, not just its fields, also clears any padding, which isSameAs
    // compares.
    std::memset(&d, 0, sizeof d);
    // Sample types and layouts the kernels do not know describe nothing.
    if (dataType < gpByte || dataType > gpUInt || layout < gpRGB_planar || layout > gpJustChanels)
        return d;
    d.top = top;
    d.left = left;
    d.width = width;
    d.height = height;
    d.bottom = top + height;
    d.right = left + width;
    d.rowOffset = top;
    d.columnOffset = left;
    d.dataType = dataType;
    d.maxChannelValue = maxChannelValue;
    switch (dataType)
    {
    case gpByte:
    case gpUByte:
        d.bytesPerChannel = 1;
        break;
    case gpShort:
    case gpUShort:
        d.bytesPerChannel = 2;
        break;
    default:
        d.bytesPerChannel = 4;
        break;
    }
    // One channel overrides the requested layout, so a planar or interleaved request with channels
    // 1 ends in the default case below.
    d.layout = channels == 1 ? gpSingleChannel : layout;
    d.channels = channels;
    switch (d.layout)
    {
    case gpJustChanels:
        d.channelStride = d.bytesPerChannel;
        d.pixelStride = channels;
        break;
    case gpRGB_interleaved:
        d.channels = 3;
        d.channelStride = 1;
        d.pixelStride = 3;
        break;
    case gpRGBA_interleaved:
        d.channels = 4;
        d.channelStride = 1;
        d.pixelStride = 4;
        break;
    case gpRGB_planar:
        d.channels = 3;
        // Planes follow one another without gaps: 100 by 50 pixels of 2 bytes put the next channel
        // 10000 bytes on. The product can exceed an int, and for such an area the planeBytes test
        // below empties the whole description.
        d.channelStride = int(int64_t(d.bytesPerChannel) * width * height);
        d.pixelStride = 0;
        break;
    case gpRGBA_planar:
        d.channels = 4;
        d.channelStride = int(int64_t(d.bytesPerChannel) * width * height);
        d.pixelStride = 0;
        break;
    default:
        d.channels = 1;
        d.channelStride = d.bytesPerChannel;
        d.pixelStride = 1;
        break;
    }
    // An empty area skips the size calculation and keeps a rowStride of 0.
    if (width > 0 && height > 0 && d.channels > 0)
    {
        PixelOrganization const org(ColorModelRGB, d.channels, false);
        IntRect const area(left, top, left + width, top + height);
        // Row strides are kept in samples but bufferSize in bytes: a row of 1024 bytes with 4-byte
        // samples is stored as 256.
        int64_t const rowStride = BFImageBuffer::calculateRowStride(org, area, d.bytesPerChannel) / d.bytesPerChannel;
        uint64_t const bytes = BFImageBuffer::CalculateBufferSize(org, area, d.bytesPerChannel);
        // The description's fields are 32-bit: an image they cannot address
        // gets an empty description, which no device can create.
        int64_t const planeBytes = int64_t(d.bytesPerChannel) * int64_t(width) * int64_t(height);
        // One channel of 30000 by 20000 pixels at 4 bytes needs 2400000000 bytes, more than the
        // 2147483647 an int holds, so it is refused.
        if (bytes > uint64_t(std::numeric_limits<int>::max()) || rowStride > std::numeric_limits<int>::max() ||
            planeBytes > std::numeric_limits<int>::max())
        {
            std::memset(&d, 0, sizeof d);
            return d;
        }
        d.rowStride = int(rowStride);
        d.bufferSize = int(bytes);
    }
    // A buffer is never of no bytes: an empty area takes one page.
    if (d.bufferSize == 0)
        d.bufferSize = 4096;
    return d;
}

bool imgDesc_::isSameAs(imgDesc_ const& other) const
{
    // Compares raw bytes, so both descriptors must have been zeroed before their fields were set.
    return std::memcmp(this, &other, sizeof other) == 0;
}
