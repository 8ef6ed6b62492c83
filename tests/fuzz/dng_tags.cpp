// The DNG tag reader over bytes, DNG files and DCP camera profiles alike:
// every accessor, the negative, the embedded profile and the linearisation
// of the raw directory.
#include "DngCameraProfile.h"
#include "DngException.h"
#include "DngLinearizationInfo.h"
#include "DngNegative.h"
#include "DngTagReader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DngTagReader reader;
    reader.readBytes(std::vector<uint8_t>(data, data + size));
    reader.cameraModel();
    DngNegative negative;
    reader.fillNegative(negative);
    DngCameraProfile profile;
    reader.fillCameraProfile(profile);
    reader.baselineExposureOffset();
    reader.correctsDistortion();
    int hues = 0, saturations = 0, values = 0;
    reader.hueSatMapDims(hues, saturations, values);
    double left = 0, top = 0, width = 0, height = 0;
    reader.defaultCrop(left, top, width, height);
    try {
        DngLinearizationInfo::fromDirectory(reader.rawDirectory());
    } catch (const std::exception&) {
        // a damaged directory is refused with an exception
    }
    return 0;
}
