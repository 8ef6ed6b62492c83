#pragma once

#include <QFile>
#include <QString>

#include <libraw/libraw.h>

#include <cstdint>
#include <vector>

// LibRaw's unpacking of a one-colour mosaic file, row after row without the
// pitch: the reference the program's own mosaic readers are held to. Empty
// when LibRaw does not unpack the file at width x height.
inline std::vector<uint16_t> libRawUnpacked(const QString& path, int width, int height)
{
    LibRaw raw;
    if (raw.open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS)
        return {};
    const libraw_rawdata_t& unpacked = raw.imgdata.rawdata;
    if (!unpacked.raw_image || unpacked.sizes.raw_width != width || unpacked.sizes.raw_height != height)
        return {};
    const int pitch = unpacked.sizes.raw_pitch ? int(unpacked.sizes.raw_pitch / 2) : width;
    std::vector<uint16_t> samples(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples[size_t(y) * size_t(width) + size_t(x)] = unpacked.raw_image[size_t(y) * size_t(pitch) + size_t(x)];
    return samples;
}
