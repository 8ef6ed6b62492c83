/*
 * Writes DNG files from a RawFileSpec through libtiff, and builds the camera profiles and the
 * application-wide profile manager that go with them. writeRawFile sets the main directory's tags
 * first, then writes its pixels as tiles or scanlines, and the optional preview last; libtiff
 * needs that order. Lossless JPEG tiles are coded by LosslessJpegEncoder and stored as they come.
 * makeProfile uses the same camera name and colour matrix as a file written with the same make and
 * model. InstalledManager makes its own manager the application's for as long as it lives.
 */
#include "RawTestFiles.h"

#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "LosslessJpegEncoder.h"

#include <QFile>

#include <tiffio.h>

#include <algorithm>

namespace RawTestFiles {

namespace {

// Counts the shifts until nothing is left: 0 gives 0, 16383 gives 14 and 16384 gives 15.
int bitLength(uint32_t value)
{
    int bits = 0;
    for (; value; value >>= 1)
        ++bits;
    return bits;
}

} // namespace

// Returns false when the spec cannot be written or libtiff reports a failure; after the open, a
// failure can leave a partial file at path.
bool writeRawFile(const QString& path, const RawFileSpec& spec)
{
    // The JPEG path codes whole tiles of one-sample integer mosaics, so other layouts are refused
    // before a file is created.
    if (spec.losslessJpeg && (spec.tileSize <= 0 || spec.cfa.empty() || spec.floatFormat))
        return false;
    // In libtiff's mode string the b asks for big-endian byte order, not for binary mode; a plain
    // w takes the machine's own order.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), spec.bigEndian ? "wb" : "w");
    if (!tif)
        return false;
    const bool mosaic = !spec.cfa.empty();
    const int samples = mosaic ? 1 : 3;
    // 36 entries are a 6 x 6 pattern. Any other size is read as 2 x 2, so a mosaic's cfa needs at
    // least 4 entries.
    const int period = spec.cfa.size() == 36 ? 6 : 2;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(spec.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(spec.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 spec.losslessJpeg ? COMPRESSION_JPEG : spec.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (spec.tileSize > 0) {
        // TIFF wants tile sides that are multiples of 16, which also keeps the t / 2 of the JPEG
        // path exact.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(spec.tileSize));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(spec.tileSize));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(spec.rowsPerStrip > 0 ? spec.rowsPerStrip : spec.height));
    }
    // Samples stay 16 bits wide and their bits are written unchanged, so with this flag
    // spec.sample has to return half-float bit patterns.
    if (spec.floatFormat)
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    if (!spec.linearizationTable.empty())
        TIFFSetField(tif, TIFFTAG_LINEARIZATIONTABLE, uint16_t(spec.linearizationTable.size()),
                     spec.linearizationTable.data());
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(spec.orientation));
    TIFFSetField(tif, TIFFTAG_MAKE, spec.make.c_str());
    TIFFSetField(tif, TIFFTAG_MODEL, spec.model.c_str());
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, mosaic ? 32803 : 34892);
    if (mosaic) {
        const uint16_t dims[2] = {uint16_t(period), uint16_t(period)};
        TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, dims);
        TIFFSetField(tif, TIFFTAG_CFAPATTERN, int(spec.cfa.size()), spec.cfa.data());
        TIFFSetField(tif, TIFFTAG_CFALAYOUT, 1);
        if (!spec.planeColors.empty())
            TIFFSetField(tif, TIFFTAG_CFAPLANECOLOR, int(spec.planeColors.size()), spec.planeColors.data());
    }
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, version);
    const std::string unique = spec.make + " " + spec.model;
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
    // The same nine numbers as colorMatrix1 in makeProfile; change both together.
    const float matrix[9] = {0.75f, -0.15f, -0.10f, -0.50f, 1.30f, 0.25f, -0.20f, 0.35f, 0.90f};
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, uint16_t(9), matrix);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21));
    if (!spec.asShotNeutral.empty())
        TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, uint16_t(spec.asShotNeutral.size()), spec.asShotNeutral.data());
    if (spec.blackLevel != 0) {
        const float black = float(spec.blackLevel);
        TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, &black);
    }
    TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, &spec.whiteLevel);
    if (spec.activeArea.size() == 4)
        TIFFSetField(tif, TIFFTAG_ACTIVEAREA, spec.activeArea.data());
    if (!spec.serialNumber.empty())
        TIFFSetField(tif, TIFFTAG_CAMERASERIALNUMBER, spec.serialNumber.c_str());
    const bool preview = spec.previewWidth > 0 && spec.previewHeight > 0;
    if (preview) {
        // Its offset is filled in when the preview's directory is written.
        uint64_t offset = 0;
        // Announces one sub-directory: libtiff links the next directory written after the main one
        // here instead of chaining it as a further page.
        TIFFSetField(tif, TIFFTAG_SUBIFD, uint16_t(1), &offset);
    }

    // The CFA pattern starts at the active area's corner.
    const int top = spec.activeArea.size() == 4 ? int(spec.activeArea[0]) : 0;
    const int left = spec.activeArea.size() == 4 ? int(spec.activeArea[1]) : 0;
    // A remainder that is never negative, for samples above or left of the active area. With top 3
    // and period 2, row 0 gives -3, whose remainder -1 becomes 1, so row 3 starts the pattern at
    // 0.
    const auto cell = [period](int v) { return (v % period + period) % period; };
    // The stored value at x, y in full-image coordinates, margins included. A spec.sample function
    // overrides the defaults; without a mosaic, s itself is the colour.
    const auto valueAt = [&](int x, int y, int s) {
        if (spec.sample)
            return spec.sample(x, y, s);
        if (mosaic)
            return defaultSampleOfColour(spec.cfa[size_t(cell(y - top) * period + cell(x - left))]);
        return defaultSampleOfColour(s);
    };
    // The preview, a grey ramp, as the main directory's sub-directory.
    auto writePreview = [&]() {
        if (!preview)
            return true;
        // Ends the main directory, so all its tags and pixels must be written by now; the fields
        // set below belong to the preview, whose directory TIFFClose writes.
        if (!TIFFWriteDirectory(tif))
            return false;
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(spec.previewWidth));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(spec.previewHeight));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(spec.previewHeight));
        std::vector<uint8_t> line(size_t(spec.previewWidth) * 3);
        for (int y = 0; y < spec.previewHeight; ++y) {
            // i / 3 is the pixel's column, so its three channels are equal. The ramp wraps at 256:
            // column 200 in row 100 gives 44.
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = uint8_t((i / 3 + size_t(y)) % 256);
            if (TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) != 1)
                return false;
        }
        return true;
    };
    bool ok = true;
    if (spec.tileSize > 0) {
        const int t = spec.tileSize;
        std::vector<uint16_t> tile(size_t(t) * size_t(t) * size_t(samples));
        for (int ty = 0; ty < spec.height && ok; ty += t)
            for (int tx = 0; tx < spec.width && ok; tx += t) {
                // Parts of edge tiles past the image hold zeros.
                std::fill(tile.begin(), tile.end(), uint16_t(0));
                // With width 100 and tiles of 64, the second tile fills its columns 0 to 35 and
                // leaves 36 to 63 zero.
                for (int y = ty; y < std::min(ty + t, spec.height); ++y)
                    for (int x = tx; x < std::min(tx + t, spec.width); ++x)
                        for (int s = 0; s < samples; ++s)
                            tile[size_t(((y - ty) * t + (x - tx)) * samples + s)] = valueAt(x, y, s);
                if (!spec.losslessJpeg) {
                    // libtiff may swap the buffer's bytes in place for the other byte order, so
                    // the tile is rebuilt each time and not reused after this call.
                    ok = TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) > 0;
                    continue;
                }
                const uint16_t largest = *std::max_element(tile.begin(), tile.end());
                // At least 2 bits, the encoder's minimum, and enough for the largest sample, which
                // encode would otherwise reject. White level 16383 gives 14 bits, but a sample of
                // 16384 raises its tile to 15. The white level must stay below 65536, as encode
                // takes at most 16 bits.
                const int precision = std::max({2, bitLength(spec.whiteLevel), bitLength(largest)});
                // Each JPEG position holds two neighbouring mosaic columns as its components, so a
                // tile of 64 is coded as 32 x 64 x 2 samples. The left neighbour used for
                // prediction is then two columns away, the same colour in a 2 x 2 pattern.
                std::vector<uint8_t> coded = LosslessJpegEncoder::encode(tile, t / 2, t, 2, precision,
                                                                         spec.losslessJpegPredictor);
                // The raw call bypasses libtiff's own codec and byte swapping, since the tile is
                // already a complete JPEG stream.
                ok = TIFFWriteRawTile(tif, TIFFComputeTile(tif, uint32_t(tx), uint32_t(ty), 0, 0), coded.data(),
                                      tmsize_t(coded.size()))
                    > 0;
            }
        ok = ok && writePreview();
        TIFFClose(tif);
        return ok;
    }
    std::vector<uint16_t> row(size_t(spec.width) * size_t(samples));
    // Rows go in ascending order, which compressed strips need because libtiff cannot go back
    // within one.
    for (int y = 0; y < spec.height && ok; ++y) {
        for (int x = 0; x < spec.width; ++x)
            for (int s = 0; s < samples; ++s)
                row[size_t(x * samples + s)] = valueAt(x, y, s);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    ok = ok && writePreview();
    TIFFClose(tif);
    return ok;
}

std::shared_ptr<CameraProfile> makeProfile(const std::string& make, const std::string& model, bool supported,
                                           const std::vector<std::pair<int, int>>& sizes, bool monochrome)
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = supported;
    data->cameraIdentities.push_back({QString::fromStdString(make), QString::fromStdString(model)});
    // Joined with a space just as writeRawFile builds its unique camera model tag, so both hold
    // the same string for the same names.
    data->dngCameraProfile.uniqueCameraModel = QString::fromStdString(make + " " + model);
    data->dngCameraProfile.profileName = QStringLiteral("Test");
    data->processingParameters.monochrome = monochrome;
    data->processingParameters.parametersForISO = {{100.0, 0.25, 0.5}, {800.0, 1.0, 1.0}};
    data->processingParameters.bfNeutralTemperature = 5500.0;
    data->processingParameters.bfNeutralTint = 3.0;
    data->processingParameters.bfKelvinTemperatureAdjustment = 1.5;
    data->processingParameters.bfKelvinTintAdjustment = -2.0;
    data->processingParameters.bfNeutralExposure = 0.125;
    data->processingParameters.bfNeutralContrast = 10.0;
    data->processingParameters.bfNeutralSaturation = -5.0;
    for (const auto& size : sizes)
        data->imageSizes.push_back(Vector2<int>(size.first, size.second));
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->calibrationIlluminant1 = 21;
    dcp->colorMatrix1 = DngMatrix(3, 3, {0.75, -0.15, -0.10, -0.50, 1.30, 0.25, -0.20, 0.35, 0.90});
    return std::make_shared<CameraProfile>(std::move(data), std::move(dcp));
}

InstalledManager::InstalledManager()
    : m_manager(std::make_unique<CameraProfileManager>())
{
    // The accessor captures the manager's address rather than this, so it does not depend on the
    // InstalledManager object itself.
    CameraProfileManager* manager = m_manager.get();
    CameraProfileManager::setApplicationManagerAccessor([manager] { return manager; });
}

InstalledManager::~InstalledManager()
{
    // Runs before m_manager is destroyed, so the accessor never returns a dead manager. It clears
    // the accessor instead of restoring an earlier one, so lifetimes of two instances must not
    // overlap.
    CameraProfileManager::setApplicationManagerAccessor(nullptr);
}

} // namespace RawTestFiles
