/*
 * Holds the values of a lookup table in memory that is either allocated here or lent by the
 * caller. layOut checks the shape and derives the strides, and it has to succeed before the
 * constructor sizes or attaches memory. Later copies reuse that memory, whose capacity stays fixed
 * even when a smaller shape is taken over.
 */
#include "ColorTable.h"

#include <cstdlib>
#include <cstring>

ColorTable::ColorTable(int bytesPerChannel_, int dimension_, int length_, void* data_, int channels_)
    : bytesPerChannel(bytesPerChannel_), length(length_), dimension(dimension_), channels(channels_)
{
    if (!layOut())
        return;
    // Taken after layOut, which may have changed channels; the size before that correction could
    // be too small.
    capacity_ = byteCount();
    if (data_)
    {
        data = data_;
        return;
    }
    data = std::calloc(1, capacity_);
    ownsData = data != nullptr;
}

ColorTable::~ColorTable()
{
    if (ownsData)
        std::free(data);
}

bool ColorTable::layOut()
{
    if (bytesPerChannel != 1 && bytesPerChannel != 2 && bytesPerChannel != 4)
        return false;
    if (dimension != 1 && dimension != 3)
        return false;
    // A 3-D table of length 33 thus gets strides 3, 99 and 3267.
    if (channels != 1 || dimension == 3)
        channels = 3;
    int const maxLength = dimension == 1 ? 65536 : 256;
    if (length < 3 || length > maxLength)
        return false;
    pixelStride = channels;
    if (dimension == 1)
    {
        rowStride = pixelStride;
        planeStride = 1;
    }
    else
    {
        rowStride = length * pixelStride;
        planeStride = length * rowStride;
    }
    // The minimum length of 3 keeps the divisor above zero; 256 entries give a step of 1/255.
    increment = 1.0f / float(length - 1);
    return true;
}

uint64_t ColorTable::dataSize(int bytesPerChannel, int dimension, int length, int channels)
{
    if (bytesPerChannel != 1 && bytesPerChannel != 2 && bytesPerChannel != 4)
        return 0;
    uint64_t const l = length < 3 ? 2 : uint64_t(length);
    return uint64_t(bytesPerChannel) * uint64_t(channels) * l * (dimension == 1 ? 1 : l * l);
}

bool ColorTable::copyFrom(ColorTable const& other)
{
    if (!other.isValid() || !data)
        return false;
    uint64_t const bytes = other.byteCount();
    // Checked before a member is changed, so a table that is too large leaves this one as it was.
    if (bytes > capacity_)
        return false;
    bytesPerChannel = other.bytesPerChannel;
    dimension = other.dimension;
    channels = other.channels;
    length = other.length;
    if (!layOut())
        return false;
    std::memcpy(minimum, other.minimum, sizeof minimum);
    std::memcpy(maximum, other.maximum, sizeof maximum);
    blend = other.blend;
    std::memcpy(data, other.data, bytes);
    return true;
}
