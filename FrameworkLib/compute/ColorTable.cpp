#include "ColorTable.h"

#include <algorithm>
#include <cstring>

ColorTable::ColorTable(int bytes, int dims, int len, void* entries, int chans)
{
    setup(bytes, dims, len, entries, chans);
}

ColorTable::~ColorTable() = default;

void ColorTable::releaseOwned()
{
    if (ownsData)
    {
        m_owned.reset();
        data = nullptr;
        ownsData = false;
        m_capacity = 0;
    }
}

bool ColorTable::allocate(int64_t bytes)
{
    m_owned.reset(new unsigned char[size_t(std::max<int64_t>(bytes, 1))]);
    data = m_owned.get();
    ownsData = true;
    m_capacity = bytes;
    return true;
}

bool ColorTable::takeLayout(int bytes, int dims, int len, int chans)
{
    if (chans == 0)
        chans = 1;
    if (chans != 1 && chans != 3)
    {
        channels = 3;
        return false;
    }
    channels = chans;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return false;
    bytesPerChannel = bytes;
    if (dims == 0)
        dims = 1;
    if (dims != 1 && dims != 3)
    {
        dimension = 3;
        return false;
    }
    dimension = dims;
    if (len <= 2)
    {
        length = 3;
        return false;
    }
    if (dimension == 1)
    {
        if (len > kMaxCurveLength)
            return false;
        length = len;
        return true;
    }
    if (len > kMaxCubeLength)
    {
        length = kMaxCubeLength;
        return false;
    }
    length = len;
    return true;
}

bool ColorTable::setup(int bytes, int dims, int len, void* entries, int chans, int64_t capacityBytes)
{
    m_valid = false;
    releaseOwned();
    if (!takeLayout(bytes, dims, len, chans))
        return false;
    if (dimension == 1)
    {
        computeStrides();
        if (minX == maxX)
            return false;
        increment = (maxX - minX) / float(length - 1);
    }
    else if (!computeStrides())
        return false;

    int64_t const size = dataSize(bytesPerChannel, dimension, length, channels);
    if (entries)
    {
        data = entries;
        ownsData = false;
        m_capacity = capacityBytes > 0 ? capacityBytes : size;
    }
    else
        allocate(size);
    m_valid = true;
    return true;
}

bool ColorTable::computeStrides()
{
    if (dimension == 1)
    {
        pixelStride = channels == 1 ? 1 : 3;
        rowStride = pixelStride;
        planeStride = 1;
        return true;
    }
    if (dimension != 3)
        return false;
    pixelStride = 3;
    rowStride = 3 * length;
    planeStride = 3 * length * length;
    return channels != 1;
}

bool ColorTable::computeIncrement()
{
    if (dimension != 1 && channels != 1)
        return true;
    if (minX == maxX || length < 2)
        return false;
    increment = (maxX - minX) / float(length - 1);
    return true;
}

void ColorTable::setMinimums(float x, float y, float z)
{
    minX = x;
    minY = y;
    minZ = z;
}

void ColorTable::getMinimums(float& x, float& y, float& z) const
{
    x = minX;
    y = minY;
    z = minZ;
}

void ColorTable::setMaximums(float x, float y, float z)
{
    maxX = x;
    maxY = y;
    maxZ = z;
}

void ColorTable::getMaximums(float& x, float& y, float& z) const
{
    x = maxX;
    y = maxY;
    z = maxZ;
}

int64_t ColorTable::dataSize(int bytes, int dims, int len, int chans)
{
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return 0;
    int64_t const l = len < 3 ? 2 : len;
    int64_t const entries = dims == 1 ? l : l * l * l;
    return int64_t(bytes) * int64_t(chans) * entries;
}

bool ColorTable::copyFrom(const ColorTable& source)
{
    m_valid = false;
    if (ownsData && !data)
        return false;
    minX = source.minX;
    minY = source.minY;
    minZ = source.minZ;
    maxX = source.maxX;
    maxY = source.maxY;
    maxZ = source.maxZ;
    blend = std::max(source.blend, 0.0f);
    if (!takeLayout(source.bytesPerChannel, source.dimension, source.length, source.channels))
        return false;
    if (!computeStrides() || !computeIncrement())
        return false;
    if (!source.data)
        return false;
    int64_t const size = dataSize(bytesPerChannel, dimension, length, channels);
    if (size > m_capacity || !data)
    {
        if (data && !ownsData)
            return false;
        allocate(size);
    }
    std::memcpy(data, source.data, size_t(size));
    m_valid = true;
    return true;
}
