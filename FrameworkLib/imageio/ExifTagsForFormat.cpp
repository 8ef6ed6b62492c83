#include "ExifTagsForFormat.h"

#include <exiv2/exiv2.hpp>

#include <cstdint>

namespace
{
// First-directory tags that describe how a TIFF stores its pixels, or that
// carry in a TIFF what a JPEG keeps in segments of its own (XMP, IPTC,
// Photoshop resources, the ICC profile).
const uint16_t kTiffOnlyImageTags[] = {
    0x00FE, 0x00FF,                          // NewSubfileType, SubfileType
    0x0100, 0x0101, 0x0102, 0x0103,          // ImageWidth, ImageLength, BitsPerSample, Compression
    0x0106, 0x0107, 0x0108, 0x0109, 0x010A,  // PhotometricInterpretation, Thresholding, CellWidth/Length, FillOrder
    0x0111, 0x0115, 0x0116, 0x0117,          // StripOffsets, SamplesPerPixel, RowsPerStrip, StripByteCounts
    0x0118, 0x0119, 0x011C,                  // MinSampleValue, MaxSampleValue, PlanarConfiguration
    0x0122, 0x0123, 0x0124, 0x0125,          // GrayResponseUnit/Curve, T4Options, T6Options
    0x013D, 0x0140,                          // Predictor, ColorMap
    0x0142, 0x0143, 0x0144, 0x0145,          // TileWidth, TileLength, TileOffsets, TileByteCounts
    0x014A, 0x0152, 0x0153, 0x0154, 0x0155,  // SubIFDs, ExtraSamples, SampleFormat, SMin/SMaxSampleValue
    0x015B, 0x0200, 0x0201, 0x0202,          // JPEGTables, JPEGProc, JPEGInterchangeFormat(Length)
    0x0212,                                  // YCbCrSubSampling
    0x02BC, 0x83BB, 0x8649, 0x8773,          // XMLPacket, IPTC-NAA, ImageResources, InterColorProfile
};

// A layered TIFF's layers (ImageSourceData), found in either directory.
const uint16_t kLayerDataTag = 0x935C;

// Exif-directory tags that only describe compressed (JPEG) data.
const uint16_t kJpegOnlyPhotoTags[] = {
    0x9101,  // ComponentsConfiguration
    0x9102,  // CompressedBitsPerPixel
};

// Tags of neither format: a processing note of raw converters (0x000B,
// ProcessingSoftware), which Software says in both.
const uint16_t kForeignImageTags[] = {0x000B};

// Exiv2's names of the first directory and of the Exif directory.
const char* const kImageGroup = "Image";
const char* const kPhotoGroup = "Photo";

void eraseTag(Exiv2::ExifData& exif, uint16_t tag, const char* group)
{
    const Exiv2::ExifKey key(tag, group);
    for (auto it = exif.findKey(key); it != exif.end(); it = exif.findKey(key))
        exif.erase(it);
}

template <size_t N>
void eraseTags(Exiv2::ExifData& exif, const uint16_t (&tags)[N], const char* group)
{
    for (uint16_t tag : tags)
        eraseTag(exif, tag, group);
}

bool has(Exiv2::ExifData& exif, const char* key)
{
    return exif.findKey(Exiv2::ExifKey(key)) != exif.end();
}
}  // namespace

void ExifTagsForFormat::fitForJpeg(Exiv2::ExifData& exif, int width, int height)
{
    eraseTags(exif, kTiffOnlyImageTags, kImageGroup);
    eraseTags(exif, kForeignImageTags, kImageGroup);
    eraseTag(exif, kLayerDataTag, kImageGroup);
    eraseTag(exif, kLayerDataTag, kPhotoGroup);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    // Chroma samples of the encoder sit at the centre of their block.
    if (!has(exif, "Exif.Image.YCbCrPositioning"))
        exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);
}

void ExifTagsForFormat::fitForTiff(Exiv2::ExifData& exif, int width, int height)
{
    eraseTags(exif, kJpegOnlyPhotoTags, kPhotoGroup);
    eraseTags(exif, kForeignImageTags, kImageGroup);
    // YCbCr tags describe the source's samples, not those of an RGB TIFF.
    eraseTag(exif, 0x0211, kImageGroup);  // YCbCrCoefficients
    eraseTag(exif, 0x0212, kImageGroup);  // YCbCrSubSampling
    eraseTag(exif, 0x0213, kImageGroup);  // YCbCrPositioning
    exif["Exif.Image.ImageWidth"] = uint32_t(width);
    exif["Exif.Image.ImageLength"] = uint32_t(height);
    // A size in the Exif directory, where the source had one, is the new one.
    if (has(exif, "Exif.Photo.PixelXDimension"))
        exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    if (has(exif, "Exif.Photo.PixelYDimension"))
        exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
}

void ExifTagsForFormat::fitForPsd(Exiv2::ExifData& exif, int width, int height)
{
    fitForTiff(exif, width, height);
    eraseTags(exif, kTiffOnlyImageTags, kImageGroup);
    exif["Exif.Image.ImageWidth"] = uint32_t(width);
    exif["Exif.Image.ImageLength"] = uint32_t(height);
}
