// The tone scaling's parameters, work images and processor run.
#include "SHtonescale.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "LaplacianPedestalFilter.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumParallelPixels = 25000;
// The device choice of the tone scale's uploads.
constexpr int kToneScaleAlgorithm = 7;

}  // namespace

SHtonescale::SHtonescale() : pedestalPyramid(std::make_unique<LaplacianPedestalFilter>())
{
    reset_parameters();
}

SHtonescale::~SHtonescale() = default;

void SHtonescale::reset_parameters()
{
    std::copy(std::begin(zoneWeights), std::end(zoneWeights), std::begin(baseZoneWeights));
    colorConversion = &ColorSpaceConversion::instance();
    CvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    greyCv = ColorSpaceConversion::RLSE_code_grey18;
    tableMinCv = ColorSpaceConversion::RLSE_code_low;
    tableMaxCv = ColorSpaceConversion::RLSE_code_top;
    blackDipDepth = 2.0f;
    blackDipWidth = 2.0f;
    tscMode = shadowMode = highlightMode = 3;
    blackOffset = shadowOffset = highlightOffset = whiteOffset = 0.0f;
    blackTarget = shadowTarget = highlightTarget = whiteTarget = 0.0f;
    floorCv = blackAnchor = shadowAnchor = highlightAnchor = whiteAnchor = ceilingCv = 0.0f;
    blackMix = 1.0f;
}

void SHtonescale::set_analysis_area(IntRect const& area)
{
    sourceArea = area;
    coarsestSize = std::min(area.Width(), area.Height());
}

void SHtonescale::set_scale(float value)
{
    scale = std::isfinite(value) ? std::max(1.0f, value) : 1.0f;
}

void SHtonescale::decide_pedestal(bool marked)
{
    inputMarked = marked;
    usePedestal = !turnOffPedestal && !(inputMarked && !pedestalForMarkedInput);
    if (usePedestal)
        decide_tsc_mode();
}

int SHtonescale::levels_for_side(float side, int& coarsest) const
{
    float x = side;
    int levels = 1;
    // A side that is not a finite positive number gives one level; the cap
    // keeps a vanishing scale from asking for endless halvings.
    if (!std::isfinite(x) || x < 0.0f)
        x = 0.0f;
    while (x > 2.0f * float(minimumLevelSize) && levels < kMaximumLevels)
    {
        x *= 0.5f;
        ++levels;
    }
    coarsest = int(x);
    return levels;
}

int SHtonescale::prepare_for_area(IntRect const& area, bool skip, float scale_)
{
    if (skip)
        return 0;
    inputMarked = false;
    usePedestal = !turnOffPedestal;
    if (!usePedestal)
        return 0;
    decide_tsc_mode();
    // A scale below 1 (a zoomed-in render) asks for more levels; 0, the
    // render parameters' default, and values that are not usable count as 1.
    scale = std::isfinite(scale_) && scale_ > 0.0f ? scale_ : 1.0f;
    numberOfLevels = levels_for_side(float(std::min(area.Width(), area.Height())) / scale, coarsestSize);
    return (1 << numberOfLevels) + 2;
}

bool SHtonescale::create_work_images(BFImageBuffer const& input)
{
    if (input.bytesPerSample != 4 || input.organization.colorChannels != 3 || input.IsPlanar())
        return false;
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kRLSE);
    PixelOrganization single(ColorModelRGB, 1, false);
    single.SetColorSpace(ColorManager::kRLSE);
    try
    {
        lccImage = std::make_shared<BFImageBuffer>(organization, input.area, 4);
        luminanceImage = std::make_shared<BFImageBuffer>(single, input.area, 4);
        lccImage->maxValue = luminanceImage->maxValue = ColorSpaceConversion::RLSE_code_max;
        decide_pedestal(input.userFlag);
        pedestalImage.reset();
        if (usePedestal)
        {
            pedestalImage = std::make_shared<BFImageBuffer>(single, input.area, 4);
            pedestalImage->maxValue = ColorSpaceConversion::RLSE_code_max;
        }
    }
    catch (std::bad_alloc const&)
    {
        lccImage.reset();
        luminanceImage.reset();
        pedestalImage.reset();
        return false;
    }
    return true;
}

bool SHtonescale::set_image(BFImageBufferPtr image)
{
    if (!image || !create_work_images(*image))
        return false;
    return SpatialFilter2D::setImages(image, lccImage, image->area);
}

bool SHtonescale::apply_tone_scale()
{
    if (deviceMode)
    {
        if (!prepare_device_run())
            return false;
        return usePedestal ? run_GPU_with_pedestal() : run_GPU_without_pedestal();
    }
    return run_CPU();
}

bool SHtonescale::prepare_run()
{
    if (!inImg || !outImg)
        return false;
    decide_pedestal(inImg->userFlag);
    IntRect const area = outImg->area;
    if (!(scale >= 1.0f))
        scale = 1.0f;
    numberOfLevels = levels_for_side(float(std::min(area.Width(), area.Height())) / scale, coarsestSize);
    limit_levels_to_pyramid(area);
    return true;
}

void SHtonescale::limit_levels_to_pyramid(IntRect const& area)
{
    pedestalPyramid->setMinimumDimension(minimumLevelSize);
    numberOfLevels =
        std::min(numberOfLevels, pedestalPyramid->levelsForDimension(std::min(area.Width(), area.Height())));
}

bool SHtonescale::restore_input(BFImageBuffer& input)
{
    if (input.organization.colorSpace != ColorManager::kRLSE)
        return false;
    return colorConversion->RLSEToCamera(input, input, true);
}

namespace {

// Three float channels side by side without alpha: the layout the two-pass
// run takes.
bool plainTile(BFImageBuffer const& image)
{
    return image.bytesPerSample == 4 && image.organization.colorChannels == 3 &&
           image.organization.totalChannels == 3 && !image.IsPlanar() && image.pixelStep == 3 &&
           image.channelStep == 1;
}

}  // namespace

bool SHtonescale::run_CPU()
{
    if (!prepare_run())
        return false;
    // A flat curve has no stage to map a pedestal through; the run is
    // refused before the tile is touched.
    if (usePedestal && (tscMode < 0 || tscMode > 2))
    {
        qWarning() << "Tone scaling: no curve stage for mode" << tscMode << "with the pedestal; the tile is left as it is";
        return false;
    }
    // Device images left by an earlier device run hold that run's luminance,
    // not this tile's: the pedestal's device attempt uploads its own.
    deviceLuminance.reset();
    devicePedestal.reset();
    BFImageBuffer& input = *inImg;
    if (!lccImage || !luminanceImage || !(lccImage->area == input.area) || (usePedestal && !pedestalImage))
        return false;
    bool const wasLinear = input.organization.colorSpace == ColorManager::kLinearProPhotoRGB;
    if (!wasLinear && input.organization.colorSpace != ColorManager::kRLSE)
        return false;
    if (plainTile(input) && plainTile(*lccImage))
        return run_CPU_in_two_passes(wasLinear);
    if (wasLinear && !colorConversion->cameraToRLSE(input, input, false))
        return false;

    // Until the result is written back the input holds its own samples in
    // RLSE; a failure returns it to linear light so no caller sees a tile in
    // the wrong encoding.
    auto fail = [&]() {
        if (wasLinear)
            restore_input(input);
        return false;
    };
    lccImage->organization.SetColorSpace(ColorManager::kRLSE);
    if (!colorConversion->RLSEToLCC(input, *lccImage, false))
        return fail();
    calc_luminance_adjusted_signal();
    if (!usePedestal)
    {
        apply_Desaturation();
        apply_TSC_without_pedestal();
    }
    else
    {
        if (!compute_pedestal())
            return fail();
        if (containsNaN(pedestalImage))
            return fail();
        apply_Desaturation();
        if (tscMode == 0)
            apply_compressive_TSC_with_pedestal();
        else
            apply_expansive_TSC_with_pedestal();
    }
    if (!colorConversion->LCCToRLSE(*lccImage, input, false))
        return fail();
    // The result is always camera linear light, whichever encoding came in.
    return restore_input(input);
}

bool SHtonescale::run_CPU_in_two_passes(bool wasLinear)
{
    BFImageBuffer& input = *inImg;
    BFImageBuffer& lcc = *lccImage;
    int const width = input.Width();
    int const lccStep = int(lcc.pixelStep);
    auto rgbRow = [&](int y) { return TypedSample<float>(input, input.area.left, y, 0); };
    auto lccRow = [&](int y) { return TypedSample<float>(lcc, lcc.area.left, y, 0); };

    // Linear light into RLSE codes in place, the codes into LCC, and the
    // luminance signal.
    lcc.organization.SetColorSpace(ColorManager::kRLSELcc);
    for_rows(8, [&](int y) {
        float* const rgb = rgbRow(y);
        if (wasLinear)
            for (int i = 0; i < width * 3; ++i)
                rgb[i] = ColorSpaceConversion::cameraToRLSEValue(rgb[i]);
        ColorSpaceConversion::applyMatrixToRun(rgb, lccRow(y), width, 3, lccStep, ColorSpaceConversion::mat_RGB_to_LCC);
        luminance_adjusted_row(y);
    });
    if (wasLinear)
    {
        input.maxValue = ColorSpaceConversion::RLSE_code_max;
        input.organization.SetColorSpace(ColorManager::kRLSE);
    }
    if (usePedestal && (!compute_pedestal() || containsNaN(pedestalImage)))
    {
        if (wasLinear)
            restore_input(input);
        return false;
    }

    // A stage whose tables are missing is left out, as in the run stage by stage.
    BFImageBufferPtr const desaturationSource = usePedestal ? pedestalImage : luminanceImage;
    bool const desaturate = (shadowDesaturation || highlightDesaturation) && desaturationSource &&
                            desaturationTable.hasData();
    bool const tone = ready_for_stages() && (usePedestal ? pedestalImage && ataTable.hasData() &&
                                                               (tscMode == 0 || asrTable.hasData())
                                                         : asrWithoutPedestalTable.hasData());
    float const high = input.maxValue > 1 ? float(input.maxValue) : float(ColorSpaceConversion::RLSE_code_max);
    for_rows(8, [&](int y) {
        if (desaturate)
            scale_chroma_row(desaturationTable, *desaturationSource, y);
        if (tone)
        {
            if (usePedestal)
                tsc_with_pedestal_row(y, tscMode != 0);
            else
                tsc_without_pedestal_row(y);
        }
        float* const rgb = rgbRow(y);
        ColorSpaceConversion::applyMatrixToRun(lccRow(y), rgb, width, lccStep, 3, ColorSpaceConversion::mat_LCC_to_RGB);
        for (int i = 0; i < width * 3; ++i)
        {
            float& v = rgb[i];
            if (v < 0.0f)
                v = 0.0f;
            else if (v > high)
                v = high;
            v = ColorSpaceConversion::RLSEToCameraValue(v);
        }
    });
    // The result is always camera linear light, whichever encoding came in.
    input.maxValue = 1;
    input.organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    return true;
}

bool SHtonescale::compute_pedestal()
{
    if (calc_pedestal(true))
        return true;
    return calc_pedestal(false);
}

bool SHtonescale::calc_pedestal(bool useDevice)
{
    LaplacianPedestalFilter& pyramid = *pedestalPyramid;
    PedestalFilter& f = pyramid.pedestalFilter;
    f.setSobelWindow(std::min(std::max(f.sobelWindowMin, 5), f.sobelWindowMax));
    f.preBlur = true;
    f.setPreBlurSigma(2.0f);
    f.setShaperXoffset(3.0f);
    f.setShaperWidth(0.5f);
    f.smoothingMode = 1;
    f.setGaussianSigma(1.5f);
    f.setBilateralStrength(3.0f);
    f.useLocalRange = true;
    f.localRangeSigma = 1.0f;
    f.localRangeRadius = 2.5f;
    f.localRangeXoffset = 1.5f;
    f.localRangeWidth = 0.5f;
    f.produceCascadeMask = true;
    pyramid.cascadeMasks = true;
    pyramid.setThreadLimit(12);
    pyramid.printDiagnostics = false;
    pyramid.scaleFactor = scale;
    pyramid.setLevelCount(numberOfLevels);

    // Device images of a device run; otherwise the processor's luminance,
    // uploaded to a device when one is asked for.
    bool const deviceImages = device && deviceLuminance;
    bool const onDevice = deviceImages ? devicePedestal || useDevice : useDevice;
    bool const upload = onDevice && !(deviceImages && devicePedestal);
    if ((upload || !onDevice) && (!luminanceImage || !pedestalImage))
        return false;
    if (upload)
    {
        // No device taking the tone scale is the ordinary case: the processor
        // computes the pedestal without a word.
        if (!pyramid.uploadInputImage(luminanceImage, pedestalImage, kToneScaleAlgorithm))
            return false;
    }
    else if (onDevice ? !pyramid.setGPUImages(device, deviceLuminance, devicePedestal, nullptr)
                      : !pyramid.setImages(luminanceImage, pedestalImage, IntRect()))
        return false;

    // The count given before the images was held to the last run's area.
    IntRect const area = onDevice && !upload ? deviceLuminance->area() : luminanceImage->area;
    int const limit = pyramid.levelsForDimension(std::min(area.Width(), area.Height()));
    if (!pyramid.setLevelCount(std::min(numberOfLevels, limit)))
        return false;
    pyramid.setChannelModesAllowed(false, true, false, false);
    bool const built = pyramid.initialize() && pyramid.selectChannels(0, 0) && pyramid.decompose() &&
                       pyramid.reconstruct();
    // An uploaded pedestal comes back into the processor's pedestal image.
    bool const done = built && (!upload || pyramid.downloadResult(pedestalImage));
    if (!done && onDevice)
        qWarning() << "Tone scaling: the pedestal could not be computed on the device";
    return done;
}

void SHtonescale::for_rows(int requestedThreads, std::function<void(int)> const& body)
{
    IntRect const area = lccImage->area;
    int const threads = threadsForArea(area, requestedThreads, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        body(y);
}
