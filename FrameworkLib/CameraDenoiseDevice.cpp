// The camera denoise's device forms: the conversions between camera values,
// RLSE codes and LCC on the device input image in place, and the sample-type
// conversions of the run's start and end.
#include "CameraDenoise.h"

#include "GPDevice.h"
#include "GPImage.h"
#include "Xfer_CDN_float_to_short.h"
#include "Xfer_CDN_short_to_float.h"
#include "Xfer_CameraToLCC.h"
#include "Xfer_CameraToRLSE.h"
#include "Xfer_LccToRgb.h"
#include "Xfer_RlseToCamera.h"

namespace {

// Fills the parameters shared by the two conversions out of camera values, whose results are both
// bounded by 0 and the highest RLSE code.
void fillCameraTo(CDN_CameraTo_struct& r, int const floors[3], bool applyMatrix, float const matrix[9])
{
    r.Ro = floors[0];
    r.Go = floors[1];
    r.Bo = floors[2];
    r.applyMatrix = applyMatrix ? 1 : 0;
    // Writes nine floats in a row starting at camMat_0, so the struct must keep its matrix members
    // adjacent and in this order.
    float* m = &r.camMat_0;
    for (int i = 0; i < 9; ++i)
        m[i] = matrix[i];
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::RLSE_code_max);
}

} // namespace

bool CameraDenoise::camera_to_rlse_gpu(float ro, float go, float bo)
{
    int floors[3];
    limitFloors(ro, go, bo, floors);
    Xfer_CameraToRLSE transfer;
    // The record is reached through the class, not the transfer object, so it has to be filled
    // before the run and must not be refilled by another user in between.
    fillCameraTo(Xfer_CameraToRLSE::record(), floors, applyMatrix, cameraMatrix);
    // gpuInImg is source and destination at once: the converted values replace the input, and the
    // next step reads them from there.
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device);
}

bool CameraDenoise::camera_to_lcc_gpu(float ro, float go, float bo)
{
    int floors[3];
    limitFloors(ro, go, bo, floors);
    Xfer_CameraToLCC transfer;
    fillCameraTo(Xfer_CameraToLCC::record(), floors, applyMatrix, cameraMatrix);
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device);
}

// Takes neither floors nor a matrix; just the output range is set, here up to the highest camera
// code.
bool CameraDenoise::lcc_to_rgb_gpu()
{
    Xfer_LccToRgb transfer;
    CDN_Blank_struct& r = Xfer_LccToRgb::record();
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::camera_code_max);
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device);
}

bool CameraDenoise::rlse_to_camera_gpu()
{
    Xfer_RlseToCamera transfer;
    CDN_ToCamera_struct& r = Xfer_RlseToCamera::record();
    r.applyMatrix = applyMatrix ? 1 : 0;
    float* m = &r.icamMat_0;
    // Uses the stored inverse as it is, so whoever sets cameraMatrix must set inverseCameraMatrix
    // to match, or the round trip shifts colours.
    for (int i = 0; i < 9; ++i)
        m[i] = inverseCameraMatrix[i];
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::camera_code_max);
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device);
}

// Works on the two images passed in, not on gpuInImg. The limits are those of a signed 16-bit
// sample, the same in both directions.
bool CameraDenoise::short_to_float_gpu(GPImagePtr const& source, GPImagePtr const& destination)
{
    Xfer_CDN_short_to_float transfer;
    Xfer_CDN_short_to_float::record() = CDN_Blank_struct{-32768.0f, 32767.0f};
    return transfer.runOnDeviceImages(source, destination, device);
}

bool CameraDenoise::float_to_short_gpu(GPImagePtr const& source, GPImagePtr const& destination)
{
    Xfer_CDN_float_to_short transfer;
    Xfer_CDN_float_to_short::record() = CDN_Blank_struct{-32768.0f, 32767.0f};
    return transfer.runOnDeviceImages(source, destination, device);
}
