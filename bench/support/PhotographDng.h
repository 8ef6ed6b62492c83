#pragma once

// Camera-like DNGs made from a photograph, as the whole-render benchmarks
// develop them: the photograph enlarged to the sensor's size and taken to
// linear light, seen through an RGGB filter with a camera's response to
// white (AsShotNeutral 0.5 1 0.75) and its noise (shot noise of about three
// electrons a 14-bit step, and read noise), at the white level of a 12- or
// 14-bit sensor, stored plainly (16-bit samples in strips) or in lossless
// JPEG tiles as raw converters write them.

#include "DemosaicAccuracy.h"
#include "RawTestFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

struct PhotographDngSpec
{
    std::string photograph;
    int width = 6000;
    int height = 4000;
    uint32_t whiteLevel = 4095;
    bool losslessJpeg = false;
    // The photograph taken to 1 / enlargement of the size, then enlarged
    // bilinearly here: ImageMagick's policy refuses pictures past 128
    // megapixels and its disk cache beyond 1 GiB.
    int enlargement = 1;
};

namespace photograph_dng {

inline uint64_t mix(uint64_t z)
{
    // splitmix64's finaliser: a well-spread hash of a position.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A standard normal value that depends only on the position.
inline double gaussianAt(int x, int y)
{
    const uint64_t h = mix(uint64_t(uint32_t(x)) << 32 | uint32_t(y));
    const double u1 = (double(h >> 40) + 0.5) / double(1ull << 24);
    const double u2 = double(h & 0xFFFFFF) / double(1ull << 24);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// picture enlarged bilinearly to width x height.
inline DemosaicPicture enlarged(const DemosaicPicture& picture, int width, int height)
{
    DemosaicPicture out;
    out.width = width;
    out.height = height;
    out.rgb.resize(size_t(width) * size_t(height) * 3);
    const double sx = double(picture.width) / width;
    const double sy = double(picture.height) / height;
    for (int y = 0; y < height; ++y) {
        const double fy = std::max(0.0, (y + 0.5) * sy - 0.5);
        const int y0 = std::min(int(fy), picture.height - 1);
        const int y1 = std::min(y0 + 1, picture.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::max(0.0, (x + 0.5) * sx - 0.5);
            const int x0 = std::min(int(fx), picture.width - 1);
            const int x1 = std::min(x0 + 1, picture.width - 1);
            const double wx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                const double top = picture.at(x0, y0, c) * (1 - wx) + picture.at(x1, y0, c) * wx;
                const double bottom = picture.at(x0, y1, c) * (1 - wx) + picture.at(x1, y1, c) * wx;
                out.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    }
    return out;
}

} // namespace photograph_dng

// False when the photograph cannot be read or the file cannot be written.
inline bool writePhotographDng(const QString& path, const PhotographDngSpec& spec)
{
    // "RGB" is ImageMagick's linear-light space.
    const int factor = std::max(1, spec.enlargement);
    const int readWidth = spec.width / factor;
    const int readHeight = spec.height / factor;
    DemosaicPicture picture = readPictureThroughConvert(
        "'" + spec.photograph + "' -colorspace RGB -resize " + std::to_string(readWidth) + "x"
        + std::to_string(readHeight) + "!");
    if (picture.width != readWidth || picture.height != readHeight)
        return false;
    if (factor > 1)
        picture = photograph_dng::enlarged(picture, spec.width, spec.height);
    RawTestFiles::RawFileSpec raw;
    raw.width = spec.width;
    raw.height = spec.height;
    raw.make = "Benchcam";
    raw.model = "B-14";
    raw.cfa = {0, 1, 1, 2};
    raw.whiteLevel = spec.whiteLevel;
    raw.asShotNeutral = {0.5f, 1.0f, 0.75f};
    if (spec.losslessJpeg) {
        raw.losslessJpeg = true;
        raw.tileSize = 256;
    } else {
        raw.rowsPerStrip = 64;
    }
    const double white = double(spec.whiteLevel);
    const double perElectron = (white + 1.0) / 16384.0 / 3.0;
    const double readNoise = (white + 1.0) / 16384.0 * 12.0;
    const double response[3] = {0.5, 1.0, 0.75};
    raw.sample = [&](int x, int y, int) {
        const int colour = raw.cfa[size_t((y & 1) * 2 + (x & 1))];
        const double v = white * response[colour] * picture.at(x, y, colour) / 65535.0;
        const double sigma = std::sqrt(v * perElectron + readNoise * readNoise);
        const double noisy = std::round(v + sigma * photograph_dng::gaussianAt(x, y));
        return uint16_t(std::min(white, std::max(0.0, noisy)));
    };
    return RawTestFiles::writeRawFile(path, raw);
}
