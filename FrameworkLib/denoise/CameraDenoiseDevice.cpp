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

void fillCameraTo(CDN_CameraTo_struct& r, int const floors[3], bool applyMatrix, float const matrix[9])
{
    r.Ro = floors[0];
    r.Go = floors[1];
    r.Bo = floors[2];
    r.applyMatrix = applyMatrix ? 1 : 0;
    // The nine matrix fields are written through a pointer to the first, so the record must keep
    // them as consecutive floats in the order of the matrix array.
    float* m = &r.camMat_0;
    for (int i = 0; i < 9; ++i)
        m[i] = matrix[i];
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::RLSE_code_max);
}

} // namespace

// Camera values of the device input, in place, into codes of the transfer's
// kind (RLSE or LCC): both share the floors, matrix and code range.
template <class Transfer>
bool CameraDenoise::convertCameraOnDevice(float ro, float go, float bo)
{
    int floors[3];
    // The floors are limited as in the host form, so both encode from the same integers.
    limitFloors(ro, go, bo, floors);
    Transfer transfer;
    // The record belongs to the transfer type, not to this transfer object, so it is filled anew
    // before each run.
    fillCameraTo(Transfer::record(), floors, applyMatrix, cameraMatrix);
    // One image is both source and destination. The new white is tagged only if the transfer
    // succeeded; after a failure the old tag stays.
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device) && tagDeviceInput(ColorSpaceConversion::RLSE_code_max);
}

bool CameraDenoise::camera_to_rlse_gpu(float ro, float go, float bo)
{
    return convertCameraOnDevice<Xfer_CameraToRLSE>(ro, go, bo);
}

bool CameraDenoise::camera_to_lcc_gpu(float ro, float go, float bo)
{
    return convertCameraOnDevice<Xfer_CameraToLCC>(ro, go, bo);
}

bool CameraDenoise::lcc_to_rgb_gpu()
{
    Xfer_LccToRgb transfer;
    CDN_Blank_struct& r = Xfer_LccToRgb::record();
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::camera_code_max);
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device) &&
           tagDeviceInput(ColorSpaceConversion::camera_code_max);
}

bool CameraDenoise::rlse_to_camera_gpu()
{
    Xfer_RlseToCamera transfer;
    CDN_ToCamera_struct& r = Xfer_RlseToCamera::record();
    // The matrix is copied even when this flag is 0; the flag tells the transfer whether to use
    // it.
    r.applyMatrix = applyMatrix ? 1 : 0;
    float* m = &r.icamMat_0;
    for (int i = 0; i < 9; ++i)
        m[i] = inverseCameraMatrix[i];
    r.minValue = 0.0f;
    r.maxValue = float(ColorSpaceConversion::camera_code_max);
    return transfer.runOnDeviceImages(gpuInImg, gpuInImg, device) &&
           tagDeviceInput(ColorSpaceConversion::camera_code_max);
}

// Returns true in every case, so that a conversion can chain it with && behind its transfer and
// return one result.
bool CameraDenoise::tagDeviceInput(int maxValue)
{
    // The white of the samples, as the processor forms set the image's.
    gpuInImg->setMaxChannelValue(float(maxValue));
    return true;
}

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

bool CameraDenoise::prepare_float_image_gpu(BFImageBufferPtr const& image)
{
    // Uploads when there is no device image, or when host images are in use and the raster must be
    // sent again. A device image handed in by the caller is taken as it is.
    if (!gpuInImg || usesHostImages)
    {
        if (!image || !uploadInputImage(image, nullptr, CameraDenoiseTransfer<CDN_Blank_struct>::kAlgorithm))
            return false;
        // Tells finish_image_gpu to download the result into the host raster.
        usesHostImages = true;
        savedDeviceImage.reset();
    }
    if (!device || !gpuInImg)
        return false;
    imgDesc const input = gpuInImg->descriptor();
    // Read before any conversion, so the float images carry the white of the input's own samples.
    maxChannelValue = int(input.maxChannelValue);
    if (input.bytesPerChannel != 2 && input.bytesPerChannel != 4)
        return false;
    // Same area and channels as the input, but float samples; both pass images are made from it.
    imgDesc const format = imgDesc::fillDesc(input.top, input.left, input.width, input.height, gpFloat, gpJustChanels,
                                             input.channels, float(maxChannelValue));
    if (input.bytesPerChannel == 2)
    {
        inputWas16Bit = true;
        // Keeps the 16-bit image alive while the passes work on floats; finish_image_gpu writes
        // the result back into it.
        savedDeviceImage = gpuInImg;
        GPImagePtr const floats = createGPUImage(format);
        if (!floats || !short_to_float_gpu(savedDeviceImage, floats))
            return false;
        // Replaced only after the conversion worked, so on failure gpuInImg is still the 16-bit
        // image.
        gpuInImg = floats;
    }
    // The passes need a second image whatever the input's samples.
    gpuOutImg = createGPUImage(format);
    return gpuOutImg != nullptr;
}

bool CameraDenoise::finish_image_gpu(BFImageBufferPtr const& image)
{
    // Decoding has to come before the 16-bit step, since it works on gpuInImg, which is still the
    // float image here.
    if (inRlse && !rlse_to_camera_gpu())
        return false;
    if (inputWas16Bit)
    {
        if (!savedDeviceImage || !float_to_short_gpu(gpuInImg, savedDeviceImage))
            return false;
        // From here gpuInImg is the 16-bit image again, so the download below, or a caller who
        // supplied that image, gets samples of the original type.
        gpuInImg = savedDeviceImage;
    }
    if (usesHostImages)
    {
        if (!image || !device)
            return false;
        // Takes the raster's own layout, area and sample size, so the finished download can be
        // copied over sample for sample.
        auto result = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample, false);
        result->maxValue = image->maxValue;
        if (!device->copyImage(result, gpuInImg, image->area))
            return false;
        image->CopyFrom(image->area, *result);
        // Dropped only for an uploaded raster; an image the caller handed in stays in gpuInImg
        // with the result.
        gpuInImg.reset();
    }
    gpuOutImg.reset();
    savedDeviceImage.reset();
    return true;
}

bool CameraDenoise::hot_pixel_stage_gpu(NoiseReductionSettings const& settings)
{
    // Noise model, strength and repair settings must be in place before the filter runs, as the
    // repair call itself receives only the image.
    prepareHotPixelRepair(settings);
    // The repair runs on this run's device, where the image is.
    dmzFilter.dmz.device = device;
    return dmzFilter.dmz.repair_hot_pixels_gpu(gpuInImg);
}
