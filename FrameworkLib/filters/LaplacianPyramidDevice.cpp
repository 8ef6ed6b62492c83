// The pyramid on a compute device: its kernels, its device levels and
// scratch image, the device steps, and the move to the processor when a
// device step fails.
#include "LaplacianPyramid.h"

#include "DeviceKernelBuilds.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LaunchOnDevice.h"
#include "Xfer_Pyramid_Bounds_Check.h"
#include "Xfer_Pyramid_Copy.h"
#include "Xfer_Pyramid_Copy_To_Short.h"
#include "Xfer_Pyramid_Decimate_Horizontal.h"
#include "Xfer_Pyramid_Decimate_Vertical.h"
#include "Xfer_Pyramid_Interpolate_and_Add.h"
#include "Xfer_Pyramid_Interpolate_and_Subtract.h"

#include <QDebug>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace
{
// The function-local static is constructed on first use and then shared by buildDeviceKernels and
// devicesWithKernels, so both see the same record of builds.
DeviceKernelBuilds& kernelBuilds()
{
    static DeviceKernelBuilds builds;
    return builds;
}

// A null image counts as not holding floats, so callers need no null test of their own before
// using the descriptor.
bool holdsFloats(GPImagePtr const& image)
{
    return image && image->descriptor().bytesPerChannel == 4;
}

imgDesc floatFormat(IntRect const& area, int channels, float maxValue)
{
    return imgDesc::fillDesc(area.top, area.left, area.Width(), area.Height(), gpFloat, gpJustChanels, channels,
                             maxValue);
}
} // namespace

void LaplacianPyramid::buildDeviceKernels()
{
    // These objects are needed here just to name their kernels: each gives the operation for its
    // current key, and the seven go to the build in one list.
    Xfer_Pyramid_Copy copy;
    Xfer_Pyramid_Copy_To_Short toShort;
    Xfer_Pyramid_Bounds_Check bounds;
    Xfer_Pyramid_Decimate_Horizontal horizontal;
    Xfer_Pyramid_Decimate_Vertical vertical;
    Xfer_Pyramid_Interpolate_and_Subtract subtract;
    Xfer_Pyramid_Interpolate_and_Add add;
    buildOnEveryDevice(kernelBuilds(),
                       {copy.operation(copy.operationKey()), toShort.operation(toShort.operationKey()),
                        bounds.operation(bounds.operationKey()), horizontal.operation(horizontal.operationKey()),
                        vertical.operation(vertical.operationKey()), subtract.operation(subtract.operationKey()),
                        add.operation(add.operationKey())},
                       "Laplacian pyramid");
}

int LaplacianPyramid::devicesWithKernels()
{
    DeviceKernelBuilds& builds = kernelBuilds();
    // The lock covers just the reading of the size, so the count is a snapshot taken at that
    // moment.
    std::lock_guard<std::mutex> lock(builds.mutex);
    return int(builds.built.size());
}

bool LaplacianPyramid::initializeDevice()
{
    if (!gpuInImg || !gpuOutImg)
    {
        qWarning() << "Laplacian pyramid: no device images to work on";
        return false;
    }
    imgDesc const in = gpuInImg->descriptor();
    imgDesc const out = gpuOutImg->descriptor();
    IntRect const area = gpuOutImg->area();
    // Level 0 is the device output; its samples are computed from the input's
    // at the same pixels, channel by channel.
    if (!holdsFloats(gpuInImg) || !holdsFloats(gpuOutImg) || in.channels != out.channels || area.IsEmpty() ||
        !area.EnclosedBy(gpuInImg->area()))
    {
        qWarning() << "Laplacian pyramid: device input and output must hold float samples with the same channels,"
                   << "the output inside the input";
        return false;
    }
    // An unchanged area keeps the level count. For a new area, mode 1 derives the count again,
    // while mode 0 does so only if the count is still zero; a count already set stays.
    if (processingArea != area)
    {
        processingArea = area;
        if (levelMode == 1 || (levelMode == 0 && levelCount == 0))
            levelCount = levelsForArea(processingArea);
    }
    // Failure here is not final: the result is then that of fallBackToHost, so true can also mean
    // that the run has moved to the processor.
    if (allocateLevels())
        return true;
    return fallBackToHost("the device cannot hold the pyramid's levels");
}

bool LaplacianPyramid::allocateDeviceLevels()
{
    // Releasing first lets the method run again for a new area without appending to the previous
    // lists.
    releaseDeviceLevels();
    if (!gpuInImg || !gpuOutImg || int(levelAreas.size()) != levelCount)
        return false;
    imgDesc const in = gpuInImg->descriptor();
    for (int i = 0; i < levelCount; ++i)
    {
        IntRect const& area = levelAreas[size_t(i)];
        // Level 0 is the output image itself, so the finest level is rebuilt in place and needs no
        // final copy; coarser levels get images of their own with the input's channels and white
        // value.
        GPImagePtr const level =
            i == 0 ? gpuOutImg : createGPUImage(floatFormat(area, in.channels, in.maxChannelValue));
        GPImagePtr const auxiliary = useDeviceAuxiliaryLevels ? createGPUImage(floatFormat(area, 1, 1.0f)) : nullptr;
        if (!level || (useDeviceAuxiliaryLevels && !auxiliary))
        {
            // One missing image drops all levels made so far, so a failed call never leaves a
            // partly filled list behind.
            releaseDeviceLevels();
            return false;
        }
        deviceLevels.push_back(level);
        if (auxiliary)
            deviceAuxiliaryLevels.push_back(auxiliary);
    }
    return createDeviceDecimationScratch(0);
}

bool LaplacianPyramid::releaseDeviceLevels()
{
    // This drops references only: level 0 is also held by gpuOutImg, so the output image outlives
    // the list.
    deviceLevels.clear();
    deviceAuxiliaryLevels.clear();
    deviceDecimationImage.reset();
    deviceDecimationScratch.reset();
    return true;
}

// Sized for the first decimation's intermediate, the largest of them; it
// also holds the level filter's result of any level above the first.
bool LaplacianPyramid::createDeviceDecimationScratch(int level)
{
    // A single level is never decimated, so success without a scratch image is right here.
    if (levelCount < 2)
        return true;
    if (!gpuInImg || level < 0 || level + 1 >= int(levelAreas.size()))
        return false;
    // The horizontal pass shrinks the width alone, so its result has the coarser width and the
    // finer height. With levels of 1000 x 800 and 500 x 400, the scratch is 500 x 800.
    IntRect const area(0, 0, levelAreas[size_t(level) + 1].Width(), levelAreas[size_t(level)].Height());
    deviceDecimationScratch = createGPUImage(floatFormat(area, gpuInImg->descriptor().channels, 1.0f));
    if (!deviceDecimationScratch)
    {
        releaseDeviceLevels();
        return false;
    }
    return true;
}

namespace
{
// A header of width x height over the scratch's memory; null when the
// scratch is missing or too small.
GPImagePtr scratchView(GPImagePtr const& scratch, int width, int height)
{
    if (!scratch || !scratch->buffer() || width < 1 || height < 1)
        return nullptr;
    imgDesc const whole = scratch->descriptor();
    imgDesc const view = floatFormat(IntRect(0, 0, width, height), whole.channels, 1.0f);
    // Memory size decides, not shape: a view may be wider than the scratch if it needs no more
    // bytes in total.
    if (view.bufferSize > whole.bufferSize)
        return nullptr;
    // The view shares the scratch's buffer, so its samples last only until another view of the
    // same scratch is written.
    return std::make_shared<GPImage>(scratch->buffer(), view);
}
} // namespace

GPImagePtr LaplacianPyramid::createDeviceLevelView(int level)
{
    // Null also comes back for a level larger than the scratch: a 1000 x 800 level 0 does not fit
    // a scratch of 500 x 800, but a 500 x 400 level 1 does.
    if (level < 0 || level >= int(levelAreas.size()))
        return nullptr;
    IntRect const& area = levelAreas[size_t(level)];
    return scratchView(deviceDecimationScratch, area.Width(), area.Height());
}

bool LaplacianPyramid::fallBackToHost(char const* why)
{
    qWarning() << "Laplacian pyramid:" << why << "- the run starts again on the processor";
    // The restart needs the input samples in host memory. The fallback flags and the host images
    // are set only after this download and the output allocation have both succeeded.
    BFImageBufferPtr const input = gpuInImg ? downloadImage(gpuInImg) : nullptr;
    if (!input || input->bytesPerSample != 4 || !gpuOutImg)
    {
        qWarning() << "Laplacian pyramid: the device input cannot be read back; the run fails";
        return false;
    }
    BFImageBufferPtr output;
    try
    {
        output = std::make_shared<BFImageBuffer>(input->organization, gpuOutImg->area(), 4);
    }
    catch (std::exception const&)
    {
        return false;
    }
    // The host levels take the output's white value: the device scale.
    input->maxValue = std::max(1, input->maxValue);
    // The conversion to int cuts a white value such as 0.5 to 0, so 1 is the lowest value kept.
    output->maxValue = std::max(1, int(gpuOutImg->descriptor().maxChannelValue));
    // The flags, host images and area are all in place before allocateLevels runs again, and the
    // device levels are given up before host memory is taken.
    hostFallback = true;
    deviceFallback = 1;
    releaseDeviceLevels();
    inImg = input;
    outImg = output;
    processingArea = output->area;
    return allocateLevels();
}

bool LaplacianPyramid::writeBackToDevice(BFImageBufferPtr const& host, GPImagePtr const& image)
{
    // The write is tried only when the device and both images exist; a missing one ends in the
    // same warning and false as a failed write.
    if (device && host && image && device->writeImage(image, host))
        return true;
    qWarning() << "Laplacian pyramid: the processor's result cannot be written to the device";
    return false;
}

bool LaplacianPyramid::copy_an_image_device(GPImagePtr source, GPImagePtr destination)
{
    if (!holdsFloats(source) || !destination)
        return false;
    imgDesc const s = source->descriptor();
    imgDesc const d = destination->descriptor();
    // The source may have more channels than the destination and cover more area, but not less:
    // four float channels can fill three short ones, not the reverse.
    if ((d.bytesPerChannel != 2 && d.bytesPerChannel != 4) || s.channels < d.channels ||
        !destination->area().EnclosedBy(source->area()))
        return false;
    // The bounds check writes this same shared record, so the mode is set before each launch
    // rather than taken from the last use.
    EasyTransfer<Pyramid_Utility_struct>::record().mode = 0;
    if (d.bytesPerChannel == 2)
        return launchOnDevice<Xfer_Pyramid_Copy_To_Short>(device, {source, destination});
    return launchOnDevice<Xfer_Pyramid_Copy>(device, {source, destination});
}

bool LaplacianPyramid::do_bounds_check_device(GPImagePtr image)
{
    if (!holdsFloats(image))
        return false;
    // The limits are 0 and the image's own white value. The image is passed as both source and
    // destination, so the step works in place.
    Pyramid_Utility_struct& r = EasyTransfer<Pyramid_Utility_struct>::record();
    r.mode = 0;
    r.minValue = 0.0f;
    r.maxValue = image->descriptor().maxChannelValue;
    return launchOnDevice<Xfer_Pyramid_Bounds_Check>(device, {image, image});
}

bool LaplacianPyramid::decimate_level_device(int level)
{
    // The coarsest level has no next level to receive its samples, so it is refused: with 5
    // levels, 0 to 3 are valid.
    if (level < 0 || level + 1 >= int(deviceLevels.size()))
        return false;
    return convolve_and_subsample_device(level, deviceLevels[size_t(level)], deviceLevels[size_t(level) + 1]);
}

bool LaplacianPyramid::convolve_and_subsample_device(int level, GPImagePtr source, GPImagePtr destination)
{
    if (!runsOnDevice())
        return false;
    // The order matters: the vertical pass reads the intermediate that the horizontal pass leaves
    // in deviceDecimationImage, and a failed horizontal pass stops the chain.
    return convolve_and_subsample_horizontal_device(std::move(source), level) &&
           convolve_and_subsample_vertical_device(std::move(destination));
}

namespace
{
// The decimator record of the psf; taps past its length keep what they held.
bool fillDecimator(BFImageBufferPtr const& psf, int length)
{
    if (!psf || length < 1 || length > 7 || psf->Width() < length || psf->bytesPerSample != 4)
        return false;
    Pyramid_Decimator_struct& r = EasyTransfer<Pyramid_Decimator_struct>::record();
    // Both passes record orientation 0; the direction comes from which kernel is launched.
    r.orientation = 0;
    r.length = length;
    // The taps are copied as one run starting at psf_0, which relies on the record keeping them
    // side by side in order. A length of 5 copies 20 bytes.
    std::memcpy(reinterpret_cast<char*>(&r) + offsetof(Pyramid_Decimator_struct, psf_0), psf->Values(0),
                sizeof(float) * size_t(length));
    return true;
}
} // namespace

bool LaplacianPyramid::convolve_and_subsample_horizontal_device(GPImagePtr source, int level)
{
    // Clearing the view first means that a failed horizontal pass leaves null, which the vertical
    // pass refuses, instead of an intermediate from an earlier level.
    deviceDecimationImage.reset();
    if (!source || level < 0 || level + 1 >= int(levelAreas.size()) || !fillDecimator(gaussianPsf, psfSize))
        return false;
    // The intermediate lives in the scratch image: no device memory per level.
    deviceDecimationImage = scratchView(deviceDecimationScratch, levelAreas[size_t(level) + 1].Width(),
                                        levelAreas[size_t(level)].Height());
    if (!deviceDecimationImage)
        return false;
    return launchOnDevice<Xfer_Pyramid_Decimate_Horizontal>(device, {source, deviceDecimationImage});
}

bool LaplacianPyramid::convolve_and_subsample_vertical_device(GPImagePtr destination)
{
    // The decimator record is filled again, so this pass does not depend on what the shared record
    // held after the previous launch.
    if (!deviceDecimationImage || !destination || !fillDecimator(gaussianPsf, psfSize))
        return false;
    return launchOnDevice<Xfer_Pyramid_Decimate_Vertical>(device, {deviceDecimationImage, destination});
}

bool LaplacianPyramid::interpolate_and_subtract_device(int coarse)
{
    // The finer partner is coarse - 1, so level 0 cannot be the coarse one. With coarse = 3, level
    // 2 is the second image and becomes the band; level 3 must still hold its plain samples then.
    if (coarse < 1 || coarse >= int(deviceLevels.size()))
        return false;
    EasyTransfer<Pyramid_Interpolator_struct>::record().mode = 1;
    return launchOnDevice<Xfer_Pyramid_Interpolate_and_Subtract>(
        device, {deviceLevels[size_t(coarse)], deviceLevels[size_t(coarse) - 1]});
}

bool LaplacianPyramid::interpolate_and_add_device(int coarse)
{
    // Adding undoes the subtraction only if the coarse level is already rebuilt, so a full rebuild
    // goes from the coarsest pair down to coarse = 1.
    if (coarse < 1 || coarse >= int(deviceLevels.size()))
        return false;
    EasyTransfer<Pyramid_Interpolator_struct>::record().mode = 1;
    return launchOnDevice<Xfer_Pyramid_Interpolate_and_Add>(
        device, {deviceLevels[size_t(coarse)], deviceLevels[size_t(coarse) - 1]});
}
