/*
 * Sharpens or blurs a float image, with processor code doing the pixel work even when the images
 * live on a device. A run first decides in prepare_run whether there is anything to do, then
 * select_input picks the image source, and process rebuilds the filters before run_Cpu branches on
 * mode. Sharpening modes 0 and 1 build a luminance image and its blurred copy and write the
 * weighted difference back into the working image; mode 3 writes a new image instead. The setters
 * store parameters that prepare_run turns into effective values, so the members carry state from
 * one step to the next and one object serves one run at a time.
 */
#include "SharpenAndBlur.h"

#include "BFImageBuffer.h"
#include "BasicRenderBlock.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "DerivativeGradient.h"
#include "FourCharCode.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumParallelPixels = 25000;
// The algorithm number that picks a device for sharpening.
constexpr int kDeviceAlgorithm = 5;

float clamped(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

// NaN fails both comparisons and so counts as outside.
bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

// The value held to 0..1 stored; false when it was outside.
bool storeUnit(float& member, double value)
{
    member = clamped(float(value), 0.0f, 1.0f);
    return within(value, 0, 1);
}

float& sample(BFImageBufferPtr const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(*image, x, y, c);
}

}  // namespace

// The converter is a shared instance that this class points to but does not own.
SharpenAndBlur::SharpenAndBlur() : csc(&ColorSpaceConversion::instance()), sobel_filter(3)
{
    code_values_per_stop = ColorSpaceConversion::RLSE_codes_per_stop;
}

SharpenAndBlur::~SharpenAndBlur() = default;

// Drops results of earlier settings; prepare_filters builds both kernels again before the next
// filtering.
bool SharpenAndBlur::prepare()
{
    radius_kernel.reset();
    blur_kernel.reset();
    gradient_image.reset();
    return true;
}

// Equals 2 to the power s - 1, as the constants are the decimal logarithm of 2: size 0 gives 0.5,
// size 1 gives 1 and size 3 gives 4.
float SharpenAndBlur::sigma_for_size(float s) const
{
    return float(std::pow(10.0, double(s) * 0.3010299956639812 - 0.30103));
}

// The inverse of sigma_for_size: a sigma of 4 gives size 3. Sigma has to be positive for the
// logarithm.
float SharpenAndBlur::size_for_sigma(float sigma) const
{
    return float((std::log10(double(sigma)) + 0.30103) / 0.30103);
}

// Sets the effective values directly, bypassing amount and radius_size. A sharpening run derives
// effective_amount and effective_radius again from those two members, so the values given here
// hold only until then.
bool SharpenAndBlur::set_sharpening(float amount_, float radius, float radial, float detail, float noise)
{
    mode = detail > 0.0f ? 1 : 0;
    effective_amount = clamped(amount_, -1.0f, 100.0f);
    effective_radius = clamped(radius, 0.5f, 512.0f);
    detail_sigma = clamped(detail, 0.0f, 6.0f);
    noise_threshold = clamped(noise, 0.0f, 1.0f);
    radial_strength = clamped(radial, 0.0f, 1.0f);
    return prepare_filters();
}

bool SharpenAndBlur::set_blur(float sigma)
{
    mode = 3;
    blur_sigma = clamped(sigma, 1.0f, 201.0f);
    return prepare_filters();
}

// Takes the setting scales rather than sigmas. The checks stop at the first refused value, and
// settings stored before it remain changed. The double arguments pick the double overloads of the
// setters, which report range errors.
bool SharpenAndBlur::set_parameters(double amount_, double radiusSize, double detail, double noise,
                                    double localRange, double radial)
{
    if (!set_radius_and_amount(radiusSize, amount_) || !set_detail_sigma(detail) || !set_noise_threshold(noise) ||
        !set_local_range_mix(localRange) || !set_radial_strength(radial))
        return false;
    mode = detail_sigma > 0.0f ? 1 : 0;
    effective_amount = clamped(effective_amount, -1.0f, 100.0f);
    effective_radius = clamped(effective_radius, 0.5f, 512.0f);
    return prepare_filters();
}

bool SharpenAndBlur::set_blur_parameters(double size)
{
    if (!within(size, 1, 9))
        return false;
    blur_size = float(size);
    mode = 3;
    blur_sigma = clamped(blur_sigma, 1.0f, 201.0f);
    return prepare_filters();
}

// Sigmas shrink with the scale factor, which is held to at least 1 so that they are not enlarged.
// Radius size 3 means sigma 4 at full size and 2 at a factor of 2; the amount is halved along with
// it.
void SharpenAndBlur::update_derived_parameters()
{
    float const s = std::max(1.0f, updateScaleFactor());
    if (mode == 3)
    {
        blur_sigma_full = sigma_for_size(blur_size);
        blur_sigma = blur_sigma_full / s;
        return;
    }
    radius_full = sigma_for_size(radius_size);
    effective_radius = radius_full / s;
    gained_amount = gained_amount_for(amount, radius_size);
    effective_amount = gained_amount / s;
}

// The radius-dependent gain applies to positive amounts; zero and negative amounts, which soften,
// pass unchanged.
float SharpenAndBlur::gained_amount_for(float a, float size) const
{
    if (a > 0.0f && gain_by_radius)
        return a * float(std::pow(10.0, double(size) * gain_slope + gain_offset));
    return a;
}

// With gain_by_radius the limits are ignored and sigma grows exponentially. Otherwise the mapping
// is linear: size 5 from 0..10 onto 1..21 gives 11. Sigma is stored even when the result is false,
// from the size held to its limits.
bool SharpenAndBlur::map_size(float size, float lo, float hi, float outLo, float outHi, float& sigma) const
{
    if (gain_by_radius)
    {
        sigma = sigma_for_size(size);
        return true;
    }
    sigma = (outHi - outLo) * (clamped(size, lo, hi) - lo) / (hi - lo) + outLo;
    return size >= lo && size <= hi;
}

float SharpenAndBlur::set_effective_amount(float value)
{
    return effective_amount = clamped(value, -1.0f, 100.0f);
}

float SharpenAndBlur::set_effective_radius(float value)
{
    return effective_radius = clamped(value, 0.5f, 512.0f);
}

float SharpenAndBlur::set_detail_sigma(float value)
{
    return detail_sigma = clamped(value, 0.0f, 6.0f);
}

// The argument type changes the meaning: a double is a 0..10 setting scaled by 0.6, a float is the
// sigma itself. Passing 5.0 stores 3, passing 5.0f stores 5. An outside value is still stored,
// held to the range, although the result is false.
bool SharpenAndBlur::set_detail_sigma(double value)
{
    detail_sigma = value > 10.0 ? 6.0f : clamped(float(value * 0.6), 0.0f, 6.0f);
    return within(value, 0, 10);
}

float SharpenAndBlur::set_noise_threshold(float value)
{
    return noise_threshold = clamped(value, 0.0f, 1.0f);
}

bool SharpenAndBlur::set_noise_threshold(double value)
{
    return storeUnit(noise_threshold, value);
}

float SharpenAndBlur::set_local_range_mix(float value)
{
    return local_range_mix = clamped(value, 0.0f, 1.0f);
}

bool SharpenAndBlur::set_local_range_mix(double value)
{
    return storeUnit(local_range_mix, value);
}

float SharpenAndBlur::set_radial_strength(float value)
{
    return radial_strength = clamped(value, 0.0f, 1.0f);
}

bool SharpenAndBlur::set_radial_strength(double value)
{
    return storeUnit(radial_strength, value);
}

float SharpenAndBlur::set_blur_sigma(float value)
{
    return blur_sigma = clamped(value, 1.0f, 201.0f);
}

// An outside value is refused and the old amount kept, unlike the setters built on storeUnit,
// which store the nearest limit.
bool SharpenAndBlur::set_amount(double value)
{
    if (!within(value, -1, 2))
        return false;
    amount = float(value);
    return true;
}

bool SharpenAndBlur::set_radius_size(double value)
{
    if (!within(value, 0, 10))
        return false;
    radius_size = float(value);
    return true;
}

// The radius is stored first and stays changed when the amount is then refused.
bool SharpenAndBlur::set_radius_and_amount(double radiusSize, double amount_)
{
    return set_radius_size(radiusSize) && set_amount(amount_);
}

bool SharpenAndBlur::set_blur_amount(double value)
{
    if (!within(value, 0, 1))
        return false;
    blur_amount = float(value);
    return true;
}

bool SharpenAndBlur::set_blur_size(double value)
{
    if (!within(value, 1, 9))
        return false;
    blur_size = float(value);
    return true;
}

// Records the raw curve's ends so that logistic can stretch it to pass through 0 at 0 and 1 at 1.
// Needed again after any change of centre or slope.
void SharpenAndBlur::update_logistic()
{
    auto L = [this](double t) {
        double const e = std::exp(-(t - logistic_centre) * logistic_slope);
        return float(1.0 - e / (e + 1.0));
    };
    logistic_offset = L(0.0);
    logistic_scale = L(1.0) - L(0.0);
}

// Relies on update_logistic having run. With the centre at 0.5, an input of 0.5 returns 0.5 by
// symmetry, and a positive slope raises values above it and lowers those below.
float SharpenAndBlur::logistic(double t) const
{
    double const e = std::exp(-(t - logistic_centre) * logistic_slope);
    return float((1.0 - e / (e + 1.0) - logistic_offset) / logistic_scale);
}

// Entries span the range inclusively, so 5 entries over a range of 5 lie 1.25 apart.
float SharpenAndBlur::tableStep(FloatTable const& table)
{
    // The table's own count: a configured size below 3 still gives 2 entries.
    return table.range / float(table.size - 1);
}

// Each entry takes its code to a linear value, adds the offset there and goes back to a code.
// calc_luminance_signal interpolates in the result with the same tableStep.
bool SharpenAndBlur::build_rlse_offset_table()
{
    int const n = rlse_offset_table_size;
    if (!rlse_offset_table.Init(n, float(n)))
        return false;
    float const step = tableStep(rlse_offset_table);
    for (int i = 0; i < rlse_offset_table.size; ++i)
        rlse_offset_table.data[i] = ColorSpaceConversion::cameraToRLSEValue(
            ColorSpaceConversion::RLSEToCameraValue(float(i) * step) + rlse_linear_offset);
    return true;
}

// Builds the filters for both sharpening and blur whatever the mode is, so both sigmas have to be
// usable. It depends on the effective values, hence process calls it after prepare_run has updated
// them.
bool SharpenAndBlur::prepare_filters()
{
    radius_kernel = GaussianFilterSep::createGaussianKernel(effective_radius, kernel_extent);
    if (!radius_kernel || !radius_filter.setSigma(effective_radius, effective_radius, 6.0f))
        return false;
    // The blur runs at a reduced sigma: a blur_sigma of 5 filters with 2.
    float const b = blur_sigma / 2.5f;
    blur_kernel = GaussianFilterSep::createGaussianKernel(b, kernel_extent);
    if (!blur_kernel || !blur_filter.setSigma(b, b, 6.0f))
        return false;
    // Derived from the kernel just made for the current radius, so it has to follow it.
    derivative_kernel = derivativeKernel(*radius_kernel);
    if (!derivative_kernel)
        return false;
    update_logistic();
    if (!build_rlse_offset_table())
        return false;
    detail_mean = 0.0f;
    return true;
}

void SharpenAndBlur::update_radial_centre()
{
    if (radial_strength <= 0.0f)
        return;
    radial_centre[0] = 0.5f * float(radial_rect.left + radial_rect.right);
    radial_centre[1] = 0.5f * float(radial_rect.top + radial_rect.bottom);
    float const w = float(radial_rect.Width()), h = float(radial_rect.Height());
    // Uses the full diagonal, not the half from centre to corner, as the unit of distance for
    // radial_weight.
    radial_diagonal_squared = w * w + h * h;
    radial_diagonal = std::sqrt(radial_diagonal_squared);
}

// Returns false when there is nothing to do, which run reports as success with the image
// unchanged. Unusable areas end the same way. On true, the margin, the noise model and the on/off
// flags that the pixel methods read are set.
bool SharpenAndBlur::prepare_run(ImageMediaItem const& item, MediaParams const& params,
                                 IntRect const& inputImageArea, IntRect const& inputArea,
                                 IntRect const& outputImageArea, IntRect const& processing,
                                 BFImageBufferPtr const& input)
{
    // An input with its user flag set is passed over.
    if (input && input->userFlag)
        return false;
    // The processing area must also lie inside the image the run changes.
    if (!setComputationAreas(inputImageArea, inputArea, outputImageArea, processing, 0) || processing.IsEmpty() ||
        (input && !processing.EnclosedBy(input->area)))
        return false;
    if (mode == 0 || mode == 1)
    {
        if (std::fabs(amount) < 0.001f && local_range_mix <= 0.001f)
            return false;
        // Must come before the radius test and the margin, since both read effective_radius.
        update_derived_parameters();
        if (min_radius - threshold > effective_radius)
            return false;
    }
    else if (mode == 3)
    {
        if (std::fabs(blur_amount) < 0.001f || blur_sigma < min_radius - threshold)
            return false;
    }
    // Comes after the derived values because the filter reach, and with it the margin, follows
    // from them.
    update_margin_from_parameters();
    setup_noise_model(item, params);
    // These flags are fixed once per run, and the weight functions test them for each pixel.
    noise_on = std::fabs(noise_threshold) > threshold;
    radial_on = radial_strength > threshold;
    local_range_on = local_range_mix > threshold;
    detail_weight_on = detail_sigma > threshold;
    if (radial_rect.IsEmpty())
        radial_rect = inputImageArea;  // the reference of the radial weight: the whole image
    update_radial_centre();
    // In mode 1 a zero detail sigma makes detail_weight 0 and the gain 1, so without the local
    // range mix no pixel would change and the run is skipped.
    return mode == 0 || mode == 3 || local_range_on || detail_weight_on;
}

// The margin is half of an odd kernel width. A radius of 4 with an extent of 6 gives 24, made 25
// by the lowest bit, and a margin of 12. The Sobel window sets the least width when sharpening.
void SharpenAndBlur::update_margin_from_parameters()
{
    int k = 1;
    if (mode == 0 || mode == 1)
        k = std::max(sobel_window, int(effective_radius * kernel_extent) | 1);
    else if (mode == 3)
        k = int(blur_sigma * kernel_extent) | 1;
    updateMargin(k / 2);
    setMargin(m_margin);
}

// A false result is no error: prepare_run ignores it and noise_variance falls back to the constant
// noise floor. The model counts as active when it has loaded and the CFnr parameter is present and
// true.
bool SharpenAndBlur::setup_noise_model(ImageMediaItem const& item, MediaParams const& params)
{
    noise_model_active = false;
    if (std::fabs(noise_threshold) <= threshold)
        return true;
    QVariant const enabled = params.value(fourCharCode("CFnr"));
    bool const reduce = enabled.isValid() && enabled.canConvert<bool>() && enabled.toBool();
    bool const loaded = load_noise_model(item, params);
    noise_model_active = loaded && reduce;
    return noise_model_active;
}

bool SharpenAndBlur::load_noise_model(ImageMediaItem const& item, MediaParams const& params)
{
    noise_parameters.load(item, params);
    // A named profile takes its sensitivity from the item; in the other states iso keeps the value
    // it had.
    if (noise_parameters.state() == NoiseReductionParameters::Profile && !noise_parameters.profileName().isEmpty())
    {
        iso = float(item.metadata().iso);
        if (!(iso > 0.0f))
            return false;
    }
    // The model's own fallbacks stand in for unusable camera numbers.
    noise_model.setCameraData(noise_parameters.cameraRecord());
    // The order matters: camera data and sensitivity go in before convertToLog turns the model
    // into the tables that noise_variance reads.
    noise_model.setIso(ColorSpaceConversion::camera_code_max, iso);
    // Tables over RLSE codes, for a neutral white balance and no colour matrix.
    return noise_model.convertToLog();
}

// Records the source in input_kind: 1 for a host image uploaded to a device, 2 for a host image
// used directly, 3 for a device image read back and 4 for device images used as they are. With
// useDevice a given device image wins over the host image; without it the host image wins. The
// references are filled in for the caller.
bool SharpenAndBlur::select_input(BFImageBufferPtr& input, GPImagePtr& devIn, GPImagePtr& devOut, bool useDevice)
{
    input_kind = 0;
    if (useDevice)
    {
        if (devIn)
        {
            if (!bind_device_images(nullptr, devIn, devOut))
                return false;
            input_kind = 4;
            // Device images carry no colour model: ProPhoto codes, as for a
            // device image read back.
            input_color_model = ColorManager::kProPhotoRGB;
            return true;
        }
        if (!input || !bind_device_images(input, devIn, devOut))
            return false;
        input_kind = 1;
        input_color_model = input->organization.colorSpace;
        return true;
    }
    if (input)
    {
        input_kind = 2;
        input_color_model = input->organization.colorSpace;
        return true;
    }
    if (!devIn)
        return false;
    input = downloadImage(devIn);
    if (!input)
    {
        qWarning().noquote() << "Sharpen and blur: the device input image could not be read back";
        return false;
    }
    // Device images carry no colour model; the device runs take ProPhoto.
    input->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    input_kind = 3;
    input_color_model = ColorManager::kProPhotoRGB;
    return true;
}

// Without a host image both device images must exist and contain the processing area. With one,
// the output image is created to cover just that area, and devIn and devOut are set to the new
// pair.
bool SharpenAndBlur::bind_device_images(BFImageBufferPtr const& host, GPImagePtr& devIn, GPImagePtr& devOut)
{
    // Kept aside because binding the images can change the member; it is written back on both
    // paths.
    IntRect const processing = processingArea;
    if (!host)
    {
        // Device images name no device: they are taken to be on the device
        // the caller gave the object, else on the one picked for sharpening.
        // The result goes into the device output, over the run's own area.
        std::shared_ptr<GPDevice> const on = device ? device : GPEngine::instance()->nextDevice(kDeviceAlgorithm);
        if (!devOut || !setGPUImages(on, devIn, devOut, nullptr) || !processing.EnclosedBy(devOut->area()) ||
            !processing.EnclosedBy(devIn->area()))
            return false;
        processingArea = processing;
        return true;
    }
    // The upload makes the whole input the processing area; the run's own
    // area is the output's.
    if (!uploadInputImage(host, nullptr, kDeviceAlgorithm))
        return false;
    processingArea = processing;
    imgDesc const format = imgDesc::fillDesc(processing.top, processing.left, processing.Width(),
                                             processing.Height(), gpFloat, gpJustChanels,
                                             host->organization.totalChannels, float(host->maxValue));
    gpuOutImg = createGPUImage(format);
    if (!gpuOutImg)
        return false;
    outArea = gpuOutImg->area();
    devIn = gpuInImg;
    devOut = gpuOutImg;
    return true;
}

// Reads both device images back, processes the input copy with run_Cpu and uploads the output. The
// device input is not written, so a failed attempt leaves it intact for another run.
bool SharpenAndBlur::run_on_device()
{
    if (!deviceMode || !gpuInImg || !gpuOutImg)
        return true;
    BFImageBufferPtr const input = downloadImage(gpuInImg);
    BFImageBufferPtr const output = downloadImage(gpuOutImg);
    if (!input || !output || input->bytesPerSample != 4 || input->organization.colorChannels != 3)
        return false;
    // Device images carry no colour model: ProPhoto codes, as the run takes them.
    input->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    if (!setSharedImages(input, output, IntRect()))
        return false;
    // The pixel methods work on this member, so it has to point at the downloaded copy before they
    // start.
    image = input;
    if (!RLSE_to_psuedo_rendered(*image) || !run_Cpu() || !psuedo_rendered_to_RLSE(*image))
        return false;
    // The sharpened input, or the blur's new image, over the processing
    // area; the rest of the device output stays as it was.
    BFImageBufferPtr const result = mode == 3 ? blurred_image : image;
    output->CopyFrom(processingArea, *result);
    return uploadImage(output, gpuOutImg);
}

// Clears the device state before the processor takes over; otherwise process would choose
// run_on_device again and the linear colour models would be refused.
void SharpenAndBlur::leave_device()
{
    deviceMode = false;
    usesHostImages = true;
    gpuInImg.reset();
    gpuOutImg.reset();
    gpuMskImg.reset();
}

// Converts in place from the model that select_input recorded. ProPhoto samples already are RLSE
// codes and need nothing; models other than the three named here are refused.
bool SharpenAndBlur::to_working_encoding(BFImageBuffer& input)
{
    if (input_color_model == ColorManager::kProPhotoRGB)
        return true;
    if (deviceMode)
        return false;
    if (input_color_model == ColorManager::kLinearProPhotoRGB)
        return csc->cameraToRLSE(input, input, false);
    if (input_color_model == ColorManager::kCameraNative)
        return csc->Camera_to_RLSE(input, input, 0, 0, 0, false);
    return false;
}

// Undoes to_working_encoding, so input_color_model must not change between the two calls.
bool SharpenAndBlur::from_working_encoding(BFImageBuffer& input)
{
    if (input_color_model == ColorManager::kProPhotoRGB)
        return true;
    if (deviceMode)
        return false;
    if (input_color_model == ColorManager::kLinearProPhotoRGB)
        return csc->RLSEToCamera(input, input, false);
    if (input_color_model == ColorManager::kCameraNative)
        return csc->RLSE_to_Camera(input, input, false);
    return false;
}

// Passes each code through a logistic curve, takes the result as an RLSE code to a linear value,
// and applies a gamma to its share of top. A code equal to pseudo_centre leaves the logistic as
// pseudo_centre, because e is 1 and top is twice the centre.
bool SharpenAndBlur::RLSE_to_psuedo_rendered(BFImageBuffer& input)
{
    if (!pseudo_rendered)
        return true;
    if (dump_images)
        dumpImage("original", input);
    double const c = pseudo_centre, w = pseudo_slope, top = 2.0 * c;
    double const o = ColorSpaceConversion::RLSE_offset, k = ColorSpaceConversion::RLSE_scale;
    double const M = input.maxValue > 0 ? double(input.maxValue) : 1.0;
    IntRect const a = processingArea;
    int const channels = input.organization.colorChannels;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float* p = TypedSample<float>(input, x, y, 0);
            for (int ch = 0; ch < channels; ++ch)
            {
                double const e = std::exp(-(double(p[ch]) - c) / w);
                double const linear = std::max(0.0, std::pow(10.0, (top / (1.0 + e) - o) / k));
                // Capping at top keeps the base of the power within 0..1.
                double const v = std::pow(std::min(top, linear) / top, 1.0 / pseudo_gamma);
                p[ch] = float(std::min(M, std::max(0.0, v)));
            }
        }
    if (dump_images)
        dumpImage("transformed", input);
    return true;
}

// Recovers the codes that the forward step did not clip; clipped ones come back as an end of the
// range. It has to use the same processing area and constants.
bool SharpenAndBlur::psuedo_rendered_to_RLSE(BFImageBuffer& input)
{
    if (!pseudo_rendered)
        return true;
    double const c = pseudo_centre, w = pseudo_slope, top = 2.0 * c;
    double const o = ColorSpaceConversion::RLSE_offset, k = ColorSpaceConversion::RLSE_scale;
    double const M = input.maxValue > 0 ? double(input.maxValue) : 1.0;
    IntRect const a = processingArea;
    int const channels = input.organization.colorChannels;
    int const threads = threadsForArea(a, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float* p = TypedSample<float>(input, x, y, 0);
            for (int ch = 0; ch < channels; ++ch)
            {
                // The forward steps undone in reverse order; the ends of the
                // logistic map to the ends of the code range.
                double const linear = std::pow(std::max(0.0, double(p[ch])), pseudo_gamma) * top;
                // Zero has no logarithm and stays 0.
                double v = 0.0;
                if (linear > 0.0)
                {
                    double const logistic = std::log10(linear) * k + o;
                    // With logistic equal to c, e is 2c / c - 1 = 1, its logarithm is 0 and v is
                    // c. At or above top, e is no longer positive, so the maximum is taken instead
                    // of a logarithm.
                    double const e = logistic > 0.0 ? top / logistic - 1.0 : 0.0;
                    v = logistic <= 0.0 ? 0.0 : (e > 0.0 ? c - w * std::log(e) : M);
                }
                p[ch] = float(std::min(M, std::max(0.0, v)));
            }
        }
    return true;
}

// A block without parameters runs with an empty set, shared by all calls.
bool SharpenAndBlur::run_for_block(ImageMediaItem const& item, BasicRenderBlock const& block, bool useDevice)
{
    static MediaParams const noEdit;
    return run(item, block.parameters ? *block.parameters : noEdit, block.inputImageArea, block.inputArea, block.outputImageArea,
               block.processingArea, block.image, useDevice, nullptr, nullptr);
}

// Treats the image as its own input and output area. Sharpening changes it in place, while mode 3
// leaves its result in blurred_image and outImg.
bool SharpenAndBlur::run(BFImageBufferPtr image_, IntRect const& processing)
{
    if (!image_)
        return false;
    // An item without a file: no camera noise data.
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    MediaParams const params;
    IntRect const area = image_->area;
    return run(item, params, area, area, area, processing, image_, false, nullptr, nullptr);
}

// True also covers the case where nothing had to be done. A failed device run is not final: it
// sets deviceFallback and the processor repeats the work.
bool SharpenAndBlur::run(ImageMediaItem const& item, MediaParams const& params, IntRect const& inputImageArea,
                         IntRect const& inputArea, IntRect const& outputImageArea, IntRect const& processing,
                         BFImageBufferPtr image_, bool useDevice, GPImagePtr devIn, GPImagePtr devOut)
{
    if (!prepare_run(item, params, inputImageArea, inputArea, outputImageArea, processing, image_))
        return true;
    if (useDevice)
    {
        if (run_with_device(image_, devIn, devOut))
            return true;
        // The device worked on copies: the processor runs from the same images.
        qWarning().noquote() << "Sharpen and blur: the device run failed; the processor runs it";
        deviceFallback = 1;
        leave_device();
    }
    return run_on_host(image_, devIn, devOut, processing);
}

// Takes its images by value, so the device images bound inside do not replace the ones run passes
// on to the processor afterwards.
bool SharpenAndBlur::run_with_device(BFImageBufferPtr host, GPImagePtr devIn, GPImagePtr devOut)
{
    if (!select_input(host, devIn, devOut, true))
        return false;
    // On a device only ProPhoto codes need no conversion; every other model
    // is converted by the processor's run.
    if (input_color_model != ColorManager::kProPhotoRGB || !process())
        return false;
    // A host image gets the sharpened samples back; the blur's new image is
    // the output, as on the processor. Device images keep their result.
    if (input_kind == 1 && mode != 3)
        return copyGPUImage(host, gpuOutImg);
    return true;
}

// The checks come before the first conversion, so a refused image has not been altered. After that
// come the working encoding, the optional pseudo-rendered step and the filters, followed by both
// conversions undone in reverse order.
bool SharpenAndBlur::run_on_host(BFImageBufferPtr image_, GPImagePtr devIn, GPImagePtr devOut,
                                 IntRect const& processing)
{
    if (!select_input(image_, devIn, devOut, false))
        return false;
    if (!image_ || image_->bytesPerSample != 4 || image_->organization.colorChannels != 3 || image_->IsPlanar() ||
        !processing.EnclosedBy(image_->area))
    {
        qWarning().noquote() << "Sharpen and blur: the image is not a three-channel float image over the area";
        return false;
    }
    image = image_;
    if (!to_working_encoding(*image))
    {
        qWarning().noquote() << "Sharpen and blur: colour model" << input_color_model << "cannot be processed";
        return false;
    }
    // The shared images are set after the conversions and before process, whose filters and pixel
    // loops use the processing area.
    bool processed = RLSE_to_psuedo_rendered(*image) && setSharedImages(image, nullptr, processing);
    processed = processed && process();
    // Back to the caller's encoding also after a failure.
    bool const back = psuedo_rendered_to_RLSE(*image) && from_working_encoding(*image);
    if (!processed || !back)
        return false;
    // A device image read back is processed on the host and written back:
    // into the device output when there is one, else into the input.
    if (input_kind == 3)
        return uploadImage(image, devOut ? devOut : devIn);
    return true;
}

// The filters are rebuilt first and then given this object's settings, so they run with the
// current radius and the same run settings.
bool SharpenAndBlur::process()
{
    if (!prepare_filters())
        return false;
    copySettingsTo(radius_filter);
    copySettingsTo(blur_filter);
    copySettingsTo(sobel_filter);
    return deviceMode ? run_on_device() : run_Cpu();
}

// The order within a mode is fixed: the blur reads the luminance image, and the pixel step reads
// both. The gradient made in mode 1 is read just by the AMOS variant. An image without a maximum
// value is taken to range from 0 to 1.
bool SharpenAndBlur::run_Cpu()
{
    float const hi = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    switch (mode)
    {
    case 0:
        return calc_luminance_signal() && blur_luminance() && apply_Cpu_linear_sharpening(0.0f, hi);
    case 1:
        if (!calc_luminance_signal() || !blur_luminance() || !calc_sobel_gradient())
            return false;
        return local_range_on ? apply_Cpu_AMOS_sharpening(0.0f, hi) : apply_Cpu_adaptive_sharpening(0.0f, hi);
    case 3:
        return apply_Cpu_blur();
    default:
        return false;
    }
}

// Rows run on several threads, so a body may write its own pixel alone. Neighbours have to be read
// from another image, as the AMOS variant does with the luminance.
template <typename Body>
void SharpenAndBlur::forPixels(Body body)
{
    IntRect const a = processingArea;
    int const threads = threadsForArea(a, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            body(x, y, TypedSample<float>(*image, x, y, 0));
}

// Computes (3 s - m) / 2 from the weighted sum s and the smallest channel m, which raises coloured
// pixels. With equal weights adding up to 1, channels 300, 600 and 900 give (1800 - 300) / 2 =
// 750, while a neutral pixel keeps its value.
bool SharpenAndBlur::calc_luminance_signal()
{
    if (!image)
        return false;
    PixelOrganization org(ColorModelRGB, 1, false);
    org.SetColorSpace(image->organization.colorSpace);
    luminance_image = std::make_shared<BFImageBuffer>(org, image->area, 4);
    luminance_image->maxValue = image->maxValue;
    float const M = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    bool const table = rlse_offset_enabled && rlse_offset_table.data && rlse_offset_table.range > 0.0f;
    float const step = table ? tableStep(rlse_offset_table) : 1.0f;
    // The input's own colour channels; the weights name three at most.
    int const channels = std::min(image->organization.colorChannels, 3);
    // Every pixel of the image: the blur reads the luminance around the
    // processing area too.
    IntRect const a = image->area;
    int const threads = threadsForArea(a, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            float const* p = TypedSample<float>(*image, x, y, 0);
            float s = 0.0f, m = 1e30f;
            for (int c = 0; c < channels; ++c)
            {
                float v = p[c];
                if (table)
                {
                    // The index stops one short of the last entry so that its neighbour exists,
                    // and f stops at 1, so codes past the end read the last entry. With a step of
                    // 1.25, code 3 gives index 2 and f 0.4. A negative code extends the first
                    // segment.
                    float const xi = v / step;
                    int i = xi > 0.0f ? int(xi) : 0;
                    i = std::min(i, rlse_offset_table.size - 2);
                    float const f = std::min((v - float(i) * step) / step, 1.0f);
                    v = (1.0f - f) * rlse_offset_table.data[i] + f * rlse_offset_table.data[i + 1];
                }
                s += luminance_weights[c] * v;
                m = std::min(m, v);
            }
            sample(luminance_image, x, y) = channels > 0 ? clamped((3.0f * s - m) * 0.5f, 0.0f, M) : 0.0f;
        }
    return true;
}

// Fills the processing area of the new image; the sharpening methods read it nowhere else.
bool SharpenAndBlur::blur_luminance()
{
    if (!luminance_image)
        return false;
    blurred_luminance_image =
        std::make_shared<BFImageBuffer>(luminance_image->organization, luminance_image->area, 4);
    blurred_luminance_image->maxValue = luminance_image->maxValue;
    blurred_luminance_image->organization.colorSpace = luminance_image->organization.colorSpace;
    // A mask restricts the blur to the masked pixels (taps renormalised over them).
    if (mskImg)
        return radius_filter.apply(*luminance_image, *mskImg, *blurred_luminance_image, processingArea);
    return radius_filter.apply(*luminance_image, *blurred_luminance_image, processingArea);
}

// The input is already the one-channel luminance, so the filter's own luminance step is switched
// off. Any sample size setting other than 2 gives floats.
bool SharpenAndBlur::calc_sobel_gradient()
{
    if (!luminance_image)
        return false;
    sobel_filter.setKernelSize(sobel_window);
    sobel_filter.useLuminance = false;
    sobel_filter.outputBytesPerSample = sobel_sample_bytes == 2 ? 2 : 4;
    gradient_image = sobel_filter.applyToNewImage(*luminance_image, processingArea);
    if (!gradient_image)
        return false;
    if (dump_images)
        dumpImage("sobel", *gradient_image);
    return true;
}

// Follows the sample size that calc_sobel_gradient chose, so callers get a float either way.
float SharpenAndBlur::gradient_at(int x, int y) const
{
    if (gradient_image->bytesPerSample == 2)
        return float(*TypedSample<uint16_t>(*gradient_image, x, y, 0));
    return *TypedSample<float>(*gradient_image, x, y, 0);
}

// Fills the same gradient_image from the derivative of the radius kernel, so prepare_filters has
// to come first. The inner area loses half a kernel on each side, 12 pixels for a width of 25, and
// here it decides the thread count.
bool SharpenAndBlur::calc_gradient_magnitude_variable()
{
    if (!luminance_image || !derivative_kernel)
        return false;
    gradient_image = std::make_shared<BFImageBuffer>(luminance_image->organization, luminance_image->area, 4);
    gradient_image->maxValue = image ? image->maxValue : luminance_image->maxValue;
    gradient_image->organization.colorSpace =
        image ? image->organization.colorSpace : luminance_image->organization.colorSpace;
    int const h = derivative_kernel->Width() / 2;
    innerArea = IntRect(processingArea.left + h, processingArea.top + h, processingArea.right - h,
                        processingArea.bottom - h);
    return gradientMagnitude(*luminance_image, *derivative_kernel, processingArea, code_values_per_stop,
                             *gradient_image, threadsForArea(innerArea, 0, kMinimumParallelPixels));
}

// Weakest at the centre, where the weight is 1 - radial_strength. For a reference of 600 by 800
// the diagonal is 1000, so a corner lies at rho 0.5 and with strength 1 gets the weight 0.125.
// Distances beyond the diagonal count as 1.
float SharpenAndBlur::radial_weight(int x, int y) const
{
    if (!radial_on || !(radial_diagonal_squared > 0.0f))
        return 1.0f;
    float const dx = float(x) - radial_centre[0], dy = float(y) - radial_centre[1];
    float const rho = std::min(1.0f, std::sqrt((dx * dx + dy * dy) / radial_diagonal_squared));
    return 1.0f - (1.0f - rho * rho * rho) * radial_strength;
}

// A Gaussian over the size of the difference in stops, so small details get the most gain and
// strong edges little. One stop with sigma 1 and mean 0 gives about 0.61. A sigma of 0 means no
// gain instead of a division by zero.
float SharpenAndBlur::detail_weight(float d) const
{
    if (!(detail_sigma > 0.0f))
        return 0.0f;
    float const a = std::fabs(d) / code_values_per_stop;
    float const z = (a - detail_mean) / detail_sigma;
    return std::exp(-0.5f * z * z);
}

// Gives noise_coring its divisor. Without a usable model it is the noise floor in codes squared:
// 0.1 stops at 100 codes per stop give 100. With one, the three channels' table entries are added
// by luminance weight.
float SharpenAndBlur::noise_variance(float const* channels) const
{
    if (!noise_on)
        return 1.0f;
    if (!noise_model_active || !noise_model.hasTables())
        return (noise_floor_stops * code_values_per_stop) * (noise_floor_stops * code_values_per_stop);
    int const last = noise_model.tableSize - 1;
    float V = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        // Codes outside the table (negative, NaN, beyond its end) read its ends.
        float const v = channels[c];
        int const i = v > 0.0f ? (v < float(last) ? int(v) : last) : 0;
        V += luminance_weights[c] * noise_model.noiseData[c][i];
    }
    return V;
}

// Fades out differences that are small against the noise. With |d| 10, threshold 0.5 and variance
// 4000, q is 20 and the result 1 - exp(-1), about 0.63. noise_on ensures that the threshold is not
// zero here.
float SharpenAndBlur::noise_coring(float d, float variance) const
{
    if (!noise_on)
        return 1.0f;
    float const q = std::fabs(d) / noise_threshold;
    return 1.0f - std::exp(-0.5f * q * q * q / variance);
}

// Adds the luminance difference times the amount, shared among the channels by luminance weight.
// Luminance 520 over a blurred 500 with amount 1.5 gives a delta of 30 where the radial weight is
// 1.
bool SharpenAndBlur::apply_Cpu_linear_sharpening(float lo, float hi)
{
    float const A = effective_amount;
    forPixels([&](int x, int y, float* p) {
        float const delta = radial_weight(x, y) * A * (sample(luminance_image, x, y) - sample(blurred_luminance_image, x, y));
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(hi, std::max(lo, p[c] + luminance_weights[c] * delta));
    });
    return true;
}

bool SharpenAndBlur::apply_Cpu_adaptive_sharpening(float lo, float hi)
{
    float const A = effective_amount;
    forPixels([&](int x, int y, float* p) {
        float const L = sample(luminance_image, x, y), B = sample(blurred_luminance_image, x, y);
        float const d = L - B;
        // The variance is taken from the pixel's samples before they are changed below.
        float const g = 1.0f + A * detail_weight(d) * noise_coring(d, noise_variance(p));
        // Comes down to (g - 1) * d, so a gain of 1 leaves the pixel as it was.
        float const delta = radial_weight(x, y) * ((g * d + B) - L);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(hi, std::max(lo, p[c] + luminance_weights[c] * delta));
    });
    return true;
}

// Mixes two results for each pixel: a contrast remap within the local window and the adaptive
// sharpening. The gradient decides between them, so flat areas lean to the sharpening and strong
// edges to the remap.
bool SharpenAndBlur::apply_Cpu_AMOS_sharpening(float lo, float hi)
{
    float const A = effective_amount;
    int const k = std::max(1, window_size), half = k / 2;
    IntRect const a = processingArea;
    float const S = code_values_per_stop;
    forPixels([&](int x, int y, float* p) {
        float mn = hi, mx = lo;
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
            {
                // Mirrors at the edges of the processing area, so the window reads no luminance
                // outside it. An even window size reaches one pixel further to the left and top
                // than to the right and bottom.
                int const px = SpatialFilter2D::mirrorCoordinate(x - half + i, a.left, a.right - 1);
                int const py = SpatialFilter2D::mirrorCoordinate(y - half + j, a.top, a.bottom - 1);
                float const v = sample(luminance_image, px, py);
                mn = std::min(mn, v);
                mx = std::max(mx, v);
            }
        float const L = sample(luminance_image, x, y), B = sample(blurred_luminance_image, x, y);
        float const d = L - B;
        float const g = 1.0f + A * detail_weight(d) * noise_coring(d, noise_variance(p));
        // Stays 0 with a detail sigma of 0, which leaves the remapped value alone to set the
        // result.
        float u = 0.0f;
        if (detail_sigma > 0.0f)
        {
            float const z = (gradient_at(x, y) / S - detail_mean) / detail_sigma;
            u = std::exp(-0.5f * z * z);
        }
        // A flat window has no range to remap within: the pixel stays.
        float T = L;
        if (mx > mn)
        {
            // With a window from 400 to 600 and luminance 550, t is 0.75. If the logistic returns
            // 0.9 and the mix is 0.5, mixed is 0.825 and T is 565.
            float const t = (L - mn) / (mx - mn);
            float const s = logistic(t);
            float const mixed = clamped(s * local_range_mix + t * (1.0f - local_range_mix), 0.0f, 1.0f);
            T = std::min(hi, std::max(lo, mixed * (mx - mn) + mn));
        }
        // At u = 0 this is T - L, at u = 1 it is (g - 1) * d.
        float const delta = radial_weight(x, y) * ((1.0f - u) * T + u * (B + g * d) - L);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(hi, std::max(lo, p[c] + luminance_weights[c] * delta));
    });
    return true;
}

// Writes into a new image and leaves the input unchanged, since the filter needs unblurred
// neighbours. The result is handed out through outImg, and run_on_device picks it up from
// blurred_image.
bool SharpenAndBlur::apply_Cpu_blur()
{
    blurred_image = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample);
    blurred_image->maxValue = image->maxValue;
    // With a mask the filter is applied through its masked form; without one the images are bound
    // first and filtered after.
    bool const blurred = mskImg ? blur_filter.apply(*image, *mskImg, *blurred_image, processingArea)
                                : blur_filter.setImages(*image, *blurred_image, processingArea) && blur_filter.filter();
    if (!blurred)
        return false;
    outImg = blurred_image;
    if (dump_images)
        dumpImage("blurred", *blurred_image);
    return true;
}
