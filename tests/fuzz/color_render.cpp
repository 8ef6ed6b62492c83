// The colour-render state's byte form, which raster cache files carry with
// their pixels: read, then every value the render stages take from it.
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> form(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    DngColorRender::isSupportedVersion(form);
    DngColorRender state;
    state.deserialize(form);
    DngNegative negative;
    state.negative(negative);
    DngCameraProfile profile;
    state.cameraProfile(profile);
    state.whiteXY();
    state.doubleValue(QStringLiteral("BExp"));
    state.intValue(QStringLiteral("ISO"));
    return 0;
}
