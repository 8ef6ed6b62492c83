// Host members of the shared image descriptor.
#include "SharedDefinitions.h"

#include "BFImageBuffer.h"

#include <cstring>

imgDesc imgDesc_::fillDesc(int top, int left, int width, int height, GPDataType dataType, GPDataLayout layout,
                           int channels, float maxChannelValue)
{
    imgDesc d;
    // Clears padding as well as fields, since isSameAs compares raw bytes. It also leaves
    // rowStride and bufferSize at 0 for an empty area.
    std::memset(&d, 0, sizeof d);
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
    // One channel overrides the requested layout, so interleaved RGB with channels 1 ends in the
    // default case below.
    d.layout = channels == 1 ? gpSingleChannel : layout;
    d.channels = channels;
    // The layout has the last word on the channel count: the RGB and RGBA cases replace the
    // channels argument. For planar data channelStride is the plane size in bytes, so 100 by 50
    // with 2-byte samples gives 10000.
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
        d.channelStride = d.bytesPerChannel * width * height;
        d.pixelStride = 0;
        break;
    case gpRGBA_planar:
        d.channels = 4;
        d.channelStride = d.bytesPerChannel * width * height;
        d.pixelStride = 0;
        break;
    default:
        d.channels = 1;
        d.channelStride = d.bytesPerChannel;
        d.pixelStride = 1;
        break;
    }
    if (width > 0 && height > 0 && d.channels > 0)
    {
        PixelOrganization const org(ColorModelRGB, d.channels, false);
        IntRect const area(left, top, left + width, top + height);
        // The stride comes back in bytes and is stored in samples, while bufferSize stays in
        // bytes.
        d.rowStride = int(BFImageBuffer::calculateRowStride(org, area, d.bytesPerChannel) / d.bytesPerChannel);
        d.bufferSize = int(BFImageBuffer::CalculateBufferSize(org, area, d.bytesPerChannel));
    }
    return d;
}

bool imgDesc_::isSameAs(imgDesc_ const& other) const
{
    // Floats are compared by their bits, so 0 and -0 count as different.
    return std::memcmp(this, &other, sizeof other) == 0;
}
