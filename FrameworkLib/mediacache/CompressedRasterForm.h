#pragma once

#include <QByteArray>
#include <QString>

#include "BFImageBuffer.h"

// The byte form in which the media cache keeps a raster compressed, in memory
// and in its disk cache files. Shaped like a small DNG: a camera model name,
// the colorimetric reference, the final size and default crop, a private data
// map describing the buffer, then the image data in strips of rows.
//
// Sample encodings:
// - 8- and 16-bit colour planes: baseline JPEG (quality 95, no chroma
//   subsampling). 16-bit samples first go through an 8-bit encoding curve
//   (square root for scene-linear camera colour, linear otherwise) over the
//   raster's own value range, which the form records so that decoding can
//   rebuild the 16-bit values: lossy, about a tenth of the raw size.
// - Alpha of 8- and 16-bit rasters: an 8-bit mask (alpha scaled to 0..255 by
//   the maximum channel value, clamped), deflated.
// - Float rasters, and rasters wider than JPEG allows: all channels deflated
//   after a byte-plane split and byte differencing per row (the TIFF floating
//   point predictor), the low half of the planes stored as it is; lossless.
//
// The private data map ("area", "bpc", "mcv", "cspc", "cri", and for the rest
// of the organisation "cmod", "cch", "alpha", "amd", "aml", "rsv", "name",
// "icc") is a QMap<QString, QVariant> in QDataStream form.
//
// The form ends with a CRC-32 of everything before it and records its own
// length, so truncated, padded or altered forms are refused when read back.
// Forms are outside input once on disk: every count and size is checked
// against the image before anything is allocated.
class CompressedRasterForm
{
public:
    static const char kUniqueCameraModel[];  // "Brackenfold"
    static constexpr quint32 kFormatVersion = 1;
    static constexpr int kStripRows = 256;
    static constexpr int kJpegQuality = 95;
    // Largest side and channel count a form may declare.
    static constexpr int kMaxSide = 300000;
    static constexpr int kMaxChannels = 16;

    // The form of a raster of 1, 2 or 4 bytes per sample. Empty, with the reason
    // in error when given, for anything it cannot encode (no pixels, an area
    // whose size overflows, an unknown sample size) or when memory runs out.
    static QByteArray encode(const BFImageBuffer& raster, QString* error = nullptr);

    // The raster a form holds: same area, organisation, sample size and maximum
    // channel value as the one encoded. Empty, with the reason in error, for a
    // damaged form; unsupportedColorData is set when the only fault is colour
    // rendering data of a version this program does not read.
    static BFImageBufferPtr decode(const QByteArray& form, QString* error = nullptr,
                                   bool* unsupportedColorData = nullptr);

    // Whether bytes start like a form (magic only; decode does the real checks).
    static bool hasMagic(const QByteArray& bytes);
};
