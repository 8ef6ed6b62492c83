#pragma once

#include "CameraProfile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraProfileManager;

// Small uncompressed DNG files written with libtiff, which LibRaw opens like
// camera raws, and camera profiles for them.
namespace RawTestFiles {

struct RawFileSpec
{
    int width = 64;
    int height = 48;
    std::string make = "Testcam";
    std::string model = "TC-1";
    // Colour of each cell of the repeat pattern (0 red, 1 green, 2 blue),
    // row by row; 2 x 2 or 6 x 6. Empty: a three-sample linear image.
    std::vector<uint8_t> cfa = {0, 1, 1, 2};
    // The colour of each CFA plane (TIFF codes: 0 red ... 3 cyan, 4
    // magenta, 5 yellow); red, green, blue when empty.
    std::vector<uint8_t> planeColors;
    int orientation = 1;
    uint32_t blackLevel = 0;
    uint32_t whiteLevel = 4095;
    std::vector<float> asShotNeutral = {0.5f, 1.0f, 0.75f};
    // top, left, bottom, right; none when empty. The pattern starts at its
    // top-left corner.
    std::vector<uint32_t> activeArea;
    // The stored sample at (x, y) of sample plane s; by default the cell's
    // colour gives 1000, 2000 or 3000.
    std::function<uint16_t(int x, int y, int s)> sample;
    // Storage: rows per strip (0: one strip), or square tiles of this size
    // (a multiple of 16; 0: strips); big-endian ("MM") bytes; deflated
    // pieces, or tiles in lossless JPEG as raw converters write them (two
    // interleaved components of half the tile's width, so that the
    // predictor meets the same colour); a linearisation table; samples
    // marked as floating point.
    int rowsPerStrip = 0;
    int tileSize = 0;
    bool bigEndian = false;
    bool deflate = false;
    bool losslessJpeg = false;
    int losslessJpegPredictor = 1;
    bool floatFormat = false;
    std::vector<uint16_t> linearizationTable;
    // A reduced-resolution 8-bit RGB preview of this size in a sub-directory
    // (none when 0), and the camera's serial number (none when empty).
    int previewWidth = 0;
    int previewHeight = 0;
    std::string serialNumber;
};

bool writeRawFile(const QString& path, const RawFileSpec& spec);

// The colour value a default-filled cell of colour c holds.
inline uint16_t defaultSampleOfColour(int c)
{
    return uint16_t(1000 * (c + 1));
}

// A supported camera profile for make and model with a daylight colour
// matrix and a DCP; sizes is its list of camera picture sizes.
std::shared_ptr<CameraProfile> makeProfile(const std::string& make, const std::string& model,
                                           bool supported = true, const std::vector<std::pair<int, int>>& sizes = {},
                                           bool monochrome = false);

// Installs a camera profile manager of its own as the application's for its lifetime.
class InstalledManager
{
public:
    InstalledManager();
    ~InstalledManager();
    CameraProfileManager& manager() { return *m_manager; }

private:
    std::unique_ptr<CameraProfileManager> m_manager;
};

} // namespace RawTestFiles
