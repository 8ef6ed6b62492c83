// Camera profile documents (".cameraProfile" XML) read into their record.
#include "CameraProfileData.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CameraProfileData record;
    if (record.parseXML(FuzzSupport::bytesOf(data, size)))
        record.cameraCalibration1.inverted();
    return 0;
}
