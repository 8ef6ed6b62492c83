/*
 * Blends a float image with a smoothed copy of itself, using an edge signal as the weight: strong
 * edges keep the input and flat parts take the smoothed value. setup prepares the member filters
 * and tables and must succeed before a host run. The run then allocates two work images, builds
 * the weight from a Sobel gradient and a shaper table, smooths, blends into the output and may
 * leave a cascade mask. That mask can serve as the lower bound of the weight in another run. Two
 * ready flags stop the blend from reading work images that have not been filled.
 */
#include "PedestalFilter.h"

#include "ColorSpaceConversion.h"

#include <QDebug>

#include <algorithm>

namespace
{
constexpr int kMinimumParallelPixels = 25000;

float firstSample(BFImageBuffer const& image, int x, int y)
{
    return *TypedSample<float>(image, x, y, 0);
}
}  // namespace

PedestalFilter::PedestalFilter()
{
    debugHelper.sizePreset = 5;
    debugHelper.applySizePreset();
    LocalRangeFilter::configureShaper(shaperTable);
}

// Calls body once for each row, from several threads at a time and in no fixed order between them.
// A body may write only to its own row, and a return inside it ends that row, not the loop.
template <typename Body>
void PedestalFilter::forRows(IntRect const& area, int requested, Body const& body)
{
    int const threads = threadsForArea(area, requested, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        body(y);
}

bool PedestalFilter::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // The steps read and write samples as float without converting, so any other sample size is
    // refused at binding.
    if (input.bytesPerSample != 4 || output.bytesPerSample != 4)
        return false;
    return SpatialFilter2D::setImages(input, output, area);
}

bool PedestalFilter::setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    if (!input || !output || input->bytesPerSample != 4 || output->bytesPerSample != 4)
        return false;
    return SpatialFilter2D::setImages(std::move(input), std::move(output), area);
}

int PedestalFilter::windowForSigma(float sigma) const
{
    // The lowest bit is set to make the side odd: a product of 6.8 gives 6, then 7. The limits are
    // applied afterwards, so they have to be odd themselves to keep the result odd.
    int const w = int(sigma * windowFactor) | 1;
    return std::min(std::max(w, windowMin), windowMax);
}

bool PedestalFilter::initShaperTable()
{
    return shaperTable.Init(shaperTableSize, shaperXoffset, shaperWidth);
}

bool PedestalFilter::setup()
{
    // Cleared first and set again only at the end, so any early return leaves the filter marked as
    // not set up and a host run refuses to start.
    isSetUp = false;
    cvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    if (!initShaperTable())
        return false;
    // Only the filter that the smoothing mode needs is prepared. After changing the mode, call
    // setup again, or the run uses a filter without its kernel or mask flags.
    if (smoothingMode == 0 || smoothingMode == 2)
    {
        gaussianWindow = windowForSigma(gaussianSigma);
        if (!smoothingFilter.setKernelSize(gaussianWindow, gaussianSigma))
            return false;
        copySettingsTo(smoothingFilter);
        smoothingFilter.invertMask = smoothingMode == 2;
        smoothingFilter.blendWithMask = smoothingMode == 2;
    }
    else if (smoothingMode == 1)
    {
        bilateralWindow = windowForSigma(bilateralSigma);
        if (!bilateralFilter.setBlurSigma(bilateralCircular, bilateralSigma))
            return false;
        // The strength counts in stops and the threshold in code values: 0.5 at 1000 codes per
        // stop would give 500, used for all three channels.
        float const t = bilateralStrength * cvPerStop;
        bilateralFilter.setThresholds(t, t, t);
        bilateralFilter.setChannelMode(0);
        // The signal-independent form: the noise-variance tables are not ours
        // to fill. A host run stays on the host.
        bilateralFilter.setNoiseModel(0);
        bilateralFilter.computeMode = 0;
        copySettingsTo(bilateralFilter);
    }
    smoothedReady = false;
    copySettingsTo(sobelFilter);
    // Any size other than 5 or 7 falls back to 3.
    sobelFilter.setKernelSize(sobelWindow == 7 ? 7 : (sobelWindow == 5 ? 5 : 3));
    if (!shaperTable.Init(shaperTableSize, shaperXoffset, shaperWidth))
        return false;
    shaperTable.fill();
    if (useLocalRange)
    {
        copySettingsTo(localRangeFilter);
        if (!localRangeFilter.setRadiusAndSigma(localRangeRadius, localRangeSigma) ||
            !localRangeFilter.setShaperTable(shaperTableSize, localRangeXoffset, localRangeWidth))
            return false;
    }
    // A sigma of exactly 0 leaves the pre-blur without a new kernel. Whether the blur runs is
    // decided later by the separate preBlur switch, so turning that on calls for a non-zero sigma
    // before setup.
    if (preBlurSigma != 0.0f)
    {
        preBlurWindow = windowForSigma(preBlurSigma);
        if (!preBlurFilter.setKernelSize(preBlurWindow, preBlurSigma))
            return false;
        copySettingsTo(preBlurFilter);
    }
    isSetUp = true;
    return true;
}

bool PedestalFilter::filter()
{
    return run();
}

bool PedestalFilter::floatImages() const
{
    return inImg && outImg && inImg->bytesPerSample == 4 && outImg->bytesPerSample == 4;
}

bool PedestalFilter::run()
{
    if (deviceMode)
    {
        if (usesHostImages && !uploadInputImageAndMask(inImg, outImg, mskImg, 7))
            return false;
        // deviceMode is read a second time: if it was switched off during the upload, the run ends
        // with false and does not go on to the host steps.
        return deviceMode && runOnDevice();
    }
    if (!floatImages())
        return false;
    if (!isSetUp)
    {
        qWarning() << "Pedestal filter: run before setup";
        return false;
    }
    return allocate_work_images() && run_cpu_steps();
}

bool PedestalFilter::run_cpu_steps()
{
    // The order matters. The masking signal comes first because masked smoothing reads it and
    // because its pre-blur borrows the smoothed image as scratch space. The blend needs both
    // images, and the cascade mask starts from the finished masking signal. The first failure
    // stops the chain.
    return calc_masking_signal() && calc_smoothed_signal() && calc_pedestal_signal() && calc_cascade_mask();
}

bool PedestalFilter::setCascadeMask(BFImageBufferPtr mask)
{
    // The mask must have exactly the input's area, so the images have to be bound before it is
    // set. A refused mask leaves the earlier one in place.
    if (!mask || !inImg || !(mask->area == inImg->area))
        return false;
    cascadeMask = std::move(mask);
    return true;
}

bool PedestalFilter::setBoxKernel(SpatialFilter2D& target, int size)
{
    // Only 5 gives a 5 x 5 box; every other size gives 3 x 3.
    int const side = size == 5 ? 5 : 3;
    return target.setKernelFromArray(std::vector<float>(size_t(side * side), 1.0f), side, side, false);
}

bool PedestalFilter::allocate_work_images()
{
    // The old images and flags go first, so a failed allocation cannot leave results of an earlier
    // run that look current.
    smoothedImage.reset();
    maskingSignal.reset();
    smoothedReady = false;
    maskReady = false;
    BFImageBuffer const& output = *outImg;
    try
    {
        // Both images cover the processing area only, so later steps must not read them outside
        // it.
        smoothedImage = std::make_shared<BFImageBuffer>(output.organization, processingArea, 4);
        maskingSignal = std::make_shared<BFImageBuffer>(output.organization, processingArea, 4);
    }
    catch (std::exception const&)
    {
        smoothedImage.reset();
        maskingSignal.reset();
        return false;
    }
    smoothedImage->maxValue = output.maxValue;
    // A 0..1 signal: the masked smoothing reads it against its maximum.
    maskingSignal->maxValue = 1;
    return true;
}

bool PedestalFilter::calc_gradient_signal()
{
    if (!smoothedImage || !maskingSignal)
        return false;
    BFImageBuffer const* source = inImg.get();
    // The blurred input is written to the smoothed image, which is free at this point and is
    // overwritten by the smoothing step later. The gradient must therefore be finished before
    // smoothing starts.
    if (preBlur)
    {
        copySettingsTo(preBlurFilter);
        if (!preBlurFilter.setImages(*inImg, *smoothedImage, processingArea) ||
            !preBlurFilter.selectChannelRanges(firstInChannel, lastInChannel, firstOutChannel, lastOutChannel) ||
            !preBlurFilter.filter())
            return false;
        source = smoothedImage.get();
    }
    return sobelFilter.setImages(*source, *maskingSignal, IntRect()) && sobelFilter.filter();
}

bool PedestalFilter::calc_masking_signal()
{
    if (!calc_gradient_signal() || !maskingSignal)
        return false;
    // The cascade mask of the finer level keeps the signal from falling
    // below it, in the same pass as the shaper.
    BFImageBuffer const* const floor = useInputMask ? cascadeMask.get() : nullptr;
    // The masking signal is passed as its own target, so what this really tests is that the
    // cascade mask exists, holds float samples and covers the signal's area.
    if (useInputMask && !cascadeMaskCovers(maskingSignal))
        return false;
    BFImageBuffer& m = *maskingSignal;
    int const channels = m.organization.colorChannels;
    IntRect const area = processingArea;
    float const codesPerStop = cvPerStop;
    forRows(area, 8, [&](int y) {
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Shaped in place, so running this loop twice on one gradient would shape it
                // twice.
                float* const s = TypedSample<float>(m, x, y, c);
                *s = LocalRangeFilter::shaperLookup(shaperTable, *s, codesPerStop);
                // Only channel 0 is raised, as it is the channel the blend uses for its weight.
                // The comparison follows the shaping: a shaped 0.3 under a mask value of 0.7
                // becomes 0.7.
                if (floor && c == 0)
                    *s = std::max(firstSample(*floor, x, y), *s);
            }
    });
    maskReady = true;
    return true;
}

bool PedestalFilter::cascadeMaskCovers(BFImageBufferPtr const& target) const
{
    // The masking signal's area is the reference for both images. Without a signal the function
    // returns false, whatever the other two are.
    IntRect const area = maskingSignal ? maskingSignal->area : IntRect();
    if (!maskingSignal || !target || !cascadeMask || !area.EnclosedBy(cascadeMask->area) ||
        !area.EnclosedBy(target->area) || cascadeMask->bytesPerSample != 4 || target->bytesPerSample != 4)
    {
        qWarning() << "Pedestal filter: no cascade mask covering the processing area";
        return false;
    }
    return true;
}

bool PedestalFilter::combine_cascade_mask(BFImageBufferPtr const& target)
{
    // Each sample is read before the same position is written, so the target may be the cascade
    // mask or the masking signal itself. Other channels of the target are left alone.
    if (!cascadeMaskCovers(target))
        return false;
    IntRect const area = maskingSignal->area;
    BFImageBuffer const& mask = *cascadeMask;
    BFImageBuffer const& signal = *maskingSignal;
    BFImageBuffer& out = *target;
    forRows(area, 2, [&](int y) {
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<float>(out, x, y, 0) = std::max(firstSample(mask, x, y), firstSample(signal, x, y));
    });
    return true;
}

bool PedestalFilter::calc_smoothed_signal()
{
    // Every mode other than 1 takes the Gaussian path, where mode 2 adds the masking signal as a
    // mask.
    if (smoothingMode == 1)
    {
        copySettingsTo(bilateralFilter);
        if (!bilateralFilter.setImages(inImg, smoothedImage, processingArea) || !bilateralFilter.filter())
            return false;
        smoothedReady = true;
        return true;
    }
    if (!calc_smoothed_signal_gaussian())
        return false;
    smoothedReady = true;
    return true;
}

bool PedestalFilter::calc_smoothed_signal_gaussian()
{
    if (!smoothedImage || !maskingSignal)
        return false;
    copySettingsTo(smoothingFilter);
    if (smoothingMode == 2)
        return smoothingFilter.setImagesWithMask(*inImg, *maskingSignal, *smoothedImage, processingArea) &&
               smoothingFilter.filter();
    // An unmasked binding drops a mask left from an earlier masked run.
    smoothingFilter.mskImg.reset();
    return smoothingFilter.setImages(*inImg, *smoothedImage, processingArea) && smoothingFilter.filter();
}

// Over the processing area, which the work images cover.
bool PedestalFilter::calc_pedestal_signal()
{
    // Called out of order, or after a failed step, this returns false and leaves the output as it
    // was.
    if (!smoothedReady || !maskReady)
        return false;
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& out = *outImg;
    BFImageBuffer const& smooth = *smoothedImage;
    BFImageBuffer const& m = *maskingSignal;
    int const channels = out.organization.colorChannels;
    IntRect const area = processingArea;
    forRows(area, 4, [&](int y) {
        float const* const w = TypedSample<float>(m, area.left, y, 0);
        // The plain index i matches pixel i only when all four images have a pixel step of 1 and
        // there is a single channel; other layouts take the general loop below.
        if (channels == 1 && in.pixelStep == 1 && out.pixelStep == 1 && smooth.pixelStep == 1 && m.pixelStep == 1)
        {
            // Side by side: a loop the compiler turns into vector code.
            float const* const a = TypedSample<float>(in, area.left, y, 0);
            float const* const b = TypedSample<float>(smooth, area.left, y, 0);
            float* const o = TypedSample<float>(out, area.left, y, 0);
            // The weight 1 keeps the input and 0 takes the smoothed value: input 1000, smoothed
            // 800 and weight 0.25 give 250 + 600 = 850.
            for (int i = 0; i < area.Width(); ++i)
                o[i] = a[i] * w[i] + b[i] * (1.0f - w[i]);
            return;
        }
        for (int x = area.left; x < area.right; ++x)
        {
            // One weight, from channel 0 of the mask, serves every channel, so the channels of a
            // pixel are mixed in the same proportion.
            float const wx = firstSample(m, x, y);
            for (int c = 0; c < channels; ++c)
                *TypedSample<float>(out, x, y, c) =
                    *TypedSample<float>(in, x, y, c) * wx + *TypedSample<float>(smooth, x, y, c) * (1.0f - wx);
        }
    });
    return true;
}

bool PedestalFilter::allocate_cascade_mask()
{
    if (!maskingSignal)
        return false;
    BFImageBuffer const& m = *maskingSignal;
    try
    {
        // The new mask takes the masking signal's area, which may be smaller than the input's.
        cascadeMask = std::make_shared<BFImageBuffer>(m.organization, m.area, m.bytesPerSample);
    }
    catch (std::exception const&)
    {
        cascadeMask.reset();
        return false;
    }
    cascadeMask->maxValue = m.maxValue;
    return true;
}

bool PedestalFilter::calc_cascade_mask()
{
    if (!produceCascadeMask)
        return true;
    if (!useLocalRange)
    {
        // Shared, not copied. The next run allocates a new masking signal instead of refilling
        // this one, so the mask keeps its samples.
        cascadeMask = maskingSignal;
        return true;
    }
    // A mask that already has the input's area is reused and overwritten, including one handed in
    // through setCascadeMask.
    if ((!cascadeMask || !(cascadeMask->area == inImg->area)) && !allocate_cascade_mask())
        return false;
    copySettingsTo(localRangeFilter);
    // The range filter's own shaper runs in the pass that combines its
    // result with the masking signal.
    float const shaperEnable = localRangeFilter.shaperEnable;
    localRangeFilter.shaperEnable = 0.0f;
    bool const ranged = localRangeFilter.setImages(inImg, cascadeMask, IntRect()) && localRangeFilter.filter();
    // Restored before the result is tested, so a failed pass does not leave the range filter with
    // its shaper switched off.
    localRangeFilter.shaperEnable = shaperEnable;
    if (!ranged)
        return false;
    // (A range filter without its table leaves its result unshaped.)
    LogisticTable const& shaper = localRangeFilter.shaperTable;
    bool const shape = shaperEnable != 0.0f && shaper.data && shaper.size >= 2;
    // Checks that the mask covers the masking signal and holds float samples, since the loop below
    // reads both by position.
    if (!cascadeMaskCovers(cascadeMask))
        return false;
    BFImageBuffer& out = *cascadeMask;
    BFImageBuffer const& signal = *maskingSignal;
    int const channels = out.organization.colorChannels;
    float const codesPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    // The mask may be larger than the masking signal: shaping runs over the whole mask, while the
    // maximum is taken only where the signal has samples.
    IntRect const whole = out.area;
    IntRect const area = signal.area;
    forRows(whole, 4, [&](int y) {
        for (int x = whole.left; x < whole.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float* const s = TypedSample<float>(out, x, y, c);
                if (shape)
                    *s = LocalRangeFilter::shaperLookup(shaper, *s, codesPerStop);
                // Limited to channel 0, like the floor in the masking step that reads this mask.
                // The right and bottom edges are exclusive, so no sample beyond the signal's area
                // is read.
                if (c == 0 && x >= area.left && x < area.right && y >= area.top && y < area.bottom)
                    *s = std::max(*s, firstSample(signal, x, y));
            }
    });
    return true;
}
