// The pedestal filter on a compute device: the pre-blur, the shaped gradient
// mask, the masked bilateral smoothing and, with the local range, its fold
// into the mask, all on the device images, and the building of the kernels.
#include "PedestalFilter.h"

#include "DeviceKernelBuilds.h"
#include "GPDevice.h"
#include "LaunchOnDevice.h"
#include "Xfer_SHWB_Bilateral_with_Masking.h"
#include "Xfer_SHWB_DecimateMask_Maximum_nxn.h"
#include "Xfer_SHWB_Gradient_Magnitude.h"
#include "Xfer_SHWB_Local_Range_Filter.h"
#include "Xfer_SHWB_Local_Range_Shaper.h"
#include "Xfer_SHWB_Masking_Horizontal.h"
#include "Xfer_SHWB_Masking_Vertical.h"

#include <QDebug>


namespace
{
DeviceKernelBuilds& kernelBuilds()
{
    static DeviceKernelBuilds builds;
    return builds;
}

bool oneFloatChannel(GPImagePtr const& image)
{
    return image && image->descriptor().bytesPerChannel == 4 && image->descriptor().channels == 1;
}

// The closed form of a shaper table: x offset, sigmoid, y offset, y scaler.
struct Shaper
{
    float xOffset, sigmoid, yOffset, yScaler;
};

Shaper shaperOf(LogisticTable const& table)
{
    return {table.offset, table.slope, table.low, table.norm};
}

// The code values per stop and the shaper fields of a record that has them.
template <typename Record>
void fillShaper(Record& r, float cvPerStop, Shaper const& shaper)
{
    r.CvPerStop = cvPerStop;
    r.shaperXoffset = shaper.xOffset;
    r.shaperSigmoid = shaper.sigmoid;
    r.shaperYoffset = shaper.yOffset;
    r.shaperYscaler = shaper.yScaler;
}

SHWB_Gaussian_struct& gaussianRecord(int window, float sigma)
{
    SHWB_Gaussian_struct& r = EasyTransfer<SHWB_Gaussian_struct>::record();
    r.preBlurWindow = window;
    r.preBlurSigma = sigma;
    return r;
}
} // namespace

bool PedestalFilter::precompileKernels()
{
    Xfer_SHWB_DecimateMask_Maximum_nxn decimate;
    Xfer_SHWB_Masking_Horizontal horizontal;
    Xfer_SHWB_Masking_Vertical vertical;
    Xfer_SHWB_Gradient_Magnitude gradient;
    Xfer_SHWB_Bilateral_with_Masking bilateral;
    Xfer_SHWB_Local_Range_Filter range;
    Xfer_SHWB_Local_Range_Shaper rangeShaper;
    buildOnEveryDevice(kernelBuilds(),
                       {decimate.operation(decimate.operationKey()), horizontal.operation(horizontal.operationKey()),
                        vertical.operation(vertical.operationKey()), gradient.operation(gradient.operationKey()),
                        bilateral.operation(bilateral.operationKey()), range.operation(range.operationKey()),
                        rangeShaper.operation(rangeShaper.operationKey())},
                       "Pedestal filter");
    return kernelsBuiltOn(kernelBuilds(), device.get());
}

bool PedestalFilter::runOnDevice()
{
    if (!isSetUp)
    {
        qWarning() << "Pedestal filter: device run before setup";
        return false;
    }
    if (!device || !oneFloatChannel(gpuInImg) || !oneFloatChannel(gpuOutImg) ||
        !(gpuOutImg->area() == gpuInImg->area()))
    {
        qWarning() << "Pedestal filter: the device run needs one-channel float input and output images of one area";
        return false;
    }
    // Host images brought to the device come without a mask image: one is
    // made for the run's mask, which then has no earlier content to keep.
    if (!gpuMskImg && !useInputMask)
        gpuMskImg = createGPUImage(gpuOutImg->descriptor());
    if (!oneFloatChannel(gpuMskImg) || !(gpuMskImg->area() == gpuOutImg->area()))
    {
        qWarning() << "Pedestal filter: the device run needs a one-channel float mask image of the output's area";
        return false;
    }
    Shaper const gradientShaper = shaperOf(shaperTable);
    Shaper const rangeShaper = shaperOf(localRangeFilter.shaperTable);
    if (gradientShaper.yScaler == 0.0f || (useLocalRange && rangeShaper.yScaler == 0.0f))
    {
        qWarning() << "Pedestal filter: a shaper without slope has no closed form on the device";
        return false;
    }
    GPImagePtr const s1 = createGPUImage(gpuOutImg->descriptor());
    GPImagePtr const s2 = createGPUImage(gpuOutImg->descriptor());
    if (!s1 || !s2)
        return false;

    // The pre-blur: input to output (as scratch), output to S1.
    gaussianRecord(preBlurWindow, preBlurSigma);
    if (!launchOnDevice<Xfer_SHWB_Masking_Horizontal>(device, {gpuInImg, gpuOutImg}) ||
        !launchOnDevice<Xfer_SHWB_Masking_Vertical>(device, {gpuOutImg, s1}))
        return false;

    SHWB_Masking_struct& masking = EasyTransfer<SHWB_Masking_struct>::record();
    fillShaper(masking, cvPerStop, gradientShaper);
    masking.sobelWindow = sobelWindow;
    masking.useInputMask = useInputMask ? 1 : 0;
    if (!launchOnDevice<Xfer_SHWB_Gradient_Magnitude>(device, {s1, gpuMskImg, gpuMskImg}))
        return false;

    // The smoothing is the masked bilateral whatever the smoothing mode; the
    // window is derived here when setup did not (modes 0 and 2).
    SHWB_BilateralSI_struct& bilateral = EasyTransfer<SHWB_BilateralSI_struct>::record();
    float const threshold = cvPerStop * bilateralStrength;
    bilateral.CvPerStop = cvPerStop;
    bilateral.lumaStrength = 1.0f;
    bilateral.threshold1 = bilateral.threshold2 = bilateral.threshold3 = threshold;
    bilateral.window = bilateralWindow > 0 ? bilateralWindow : windowForSigma(bilateralSigma);
    bilateral.isCircular = bilateralCircular ? 1 : 0;
    bilateral.blurSigma = bilateralSigma;
    bilateral.iterations = 1;
    bilateral.argMax = 8.0f;
    if (!launchOnDevice<Xfer_SHWB_Bilateral_with_Masking>(device, {gpuInImg, gpuMskImg, gpuOutImg}))
        return false;
    if (!useLocalRange)
        return true;

    SHWB_LocalRangeFilter_struct& range = EasyTransfer<SHWB_LocalRangeFilter_struct>::record();
    range.window = localRangeFilter.window;
    range.radius = localRangeFilter.radius;
    if (!launchOnDevice<Xfer_SHWB_Local_Range_Filter>(device, {gpuInImg, s1}))
        return false;
    gaussianRecord(localRangeFilter.preBlurWindow, localRangeFilter.preBlurSigma);
    if (!launchOnDevice<Xfer_SHWB_Masking_Horizontal>(device, {s1, s2}) ||
        !launchOnDevice<Xfer_SHWB_Masking_Vertical>(device, {s2, s1}))
        return false;
    fillShaper(EasyTransfer<SHWB_LocalRangeShaper_struct>::record(), cvPerStop, rangeShaper);
    return launchOnDevice<Xfer_SHWB_Local_Range_Shaper>(device, {s1, gpuMskImg, gpuMskImg});
}
