/*
 * Sharpens a three-channel float image in place, or blurs it into blurred_image, as mode selects.
 * After a setter has stored the parameters, run lets prepare_run work out the margin and, for
 * sharpening, the radius and amount at the image's scale; it then brings the pixels to the working
 * encoding, calls process and converts back. process builds kernels and tables first, then the
 * luminance and its blur, from which the operators compute what to add to the channels. The steps
 * pass their results on in member images and flags, so their order matters and an object can serve
 * one run at a time.
 */
#include "SharpenAndBlur.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "DerivativeGradient.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumParallelPixels = 25000;

float clamped(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

bool within(double v, double low, double high)
{
    // A NaN fails both comparisons, so the setters that use this check refuse it.
    return v >= low && v <= high;
}

float& sample(BFImageBufferPtr const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(*image, x, y, c);
}

}  // namespace

SharpenAndBlur::SharpenAndBlur() : csc(&ColorSpaceConversion::instance()), sobel_filter(3)
{
    // Replaces the 1000 of the declaration, so that the weights measured in stops follow the
    // encoding's own scale.
    code_values_per_stop = ColorSpaceConversion::RLSE_codes_per_stop;
}

SharpenAndBlur::~SharpenAndBlur() = default;

bool SharpenAndBlur::prepare()
{
    radius_kernel.reset();
    blur_kernel.reset();
    gradient_image.reset();
    return true;
}

float SharpenAndBlur::sigma_for_size(float s) const
{
    // 0.30103 is log10(2), so size 1 gives a sigma of 1 pixel, size 4 gives 8 and size 0 gives
    // 0.5.
    return float(std::pow(10.0, double(s) * 0.3010299956639812 - 0.30103));
}

float SharpenAndBlur::size_for_sigma(float sigma) const
{
    // Inverse of sigma_for_size: a sigma of 8 gives (0.90309 + 0.30103) / 0.30103 = 4. Sigma must
    // be above 0 for a finite size.
    return float((std::log10(double(sigma)) + 0.30103) / 0.30103);
}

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

// Values are checked and stored in turn, so a refusal part way leaves the earlier ones stored and
// the filters not rebuilt. The radius and amount set here reach the effective values through
// update_derived_parameters, which prepare_run calls for sharpening.
bool SharpenAndBlur::set_parameters(double amount_, double radiusSize, double detail, double noise,
                                    double localRange, double radial)
{
    if (!within(radiusSize, 0, 10))
        return false;
    radius_size = float(radiusSize);
    if (!within(amount_, -1, 2))
        return false;
    amount = float(amount_);
    // Maps the 0..10 control to a width of 0..6 stops, so 5 gives 3. A width of 0 selects the
    // linear mode below.
    detail_sigma = detail > 10.0 ? 6.0f : clamped(float(detail * 0.6), 0.0f, 6.0f);
    if (!within(detail, 0, 10))
        return false;
    noise_threshold = clamped(float(noise), 0.0f, 1.0f);
    if (!within(noise, 0, 1))
        return false;
    local_range_mix = clamped(float(localRange), 0.0f, 1.0f);
    if (!within(localRange, 0, 1))
        return false;
    radial_strength = clamped(float(radial), 0.0f, 1.0f);
    if (!within(radial, 0, 1))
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

// Turns sizes and amounts given for the full image into those for the scaled one, overwriting the
// effective values. With amount 1, size 4 and scale 2, the radius is 8 / 2 = 4; the gain is 10^(4
// * -0.125 + 1) = 3.16, so the effective amount is 1.58.
void SharpenAndBlur::update_derived_parameters()
{
    float const s = std::max(1.0f, imageScale);
    if (mode == 3)
    {
        blur_sigma_full = sigma_for_size(blur_size);
        blur_sigma = blur_sigma_full / s;
        return;
    }
    radius_full = sigma_for_size(radius_size);
    effective_radius = radius_full / s;
    float a = amount;
    // Negative amounts, which soften, are not raised by the gain.
    if (a > 0.0f && gain_by_radius)
        a *= float(std::pow(10.0, double(radius_size) * gain_slope + gain_offset));
    gained_amount = a;
    effective_amount = a / s;
}

// Measures the raw curve at 0 and 1 so that logistic can stretch it to meet both ends exactly.
// Must run again after a change of slope or centre; a slope of 0 would leave a scale of 0 to
// divide by.
void SharpenAndBlur::update_logistic()
{
    auto L = [this](double t) {
        double const e = std::exp(-(t - logistic_centre) * logistic_slope);
        return float(1.0 - e / (e + 1.0));
    };
    logistic_offset = L(0.0);
    logistic_scale = L(1.0) - L(0.0);
}

float SharpenAndBlur::logistic(double t) const
{
    double const e = std::exp(-(t - logistic_centre) * logistic_slope);
    return float((1.0 - e / (e + 1.0) - logistic_offset) / logistic_scale);
}

// Tabulates the code value that results when rlse_linear_offset is added in linear light. The step
// is n / (n - 1), so the last of the 65536 entries stands for code 65536; calc_luminance_signal
// must use the same step to find its entry.
bool SharpenAndBlur::build_rlse_offset_table()
{
    int const n = rlse_offset_table_size;
    if (!rlse_offset_table.Init(n, float(n)))
        return false;
    float const step = float(n) / float(n - 1);
    for (int i = 0; i < rlse_offset_table.size; ++i)
        rlse_offset_table.data[i] = ColorSpaceConversion::cameraToRLSEValue(
            ColorSpaceConversion::RLSEToCameraValue(float(i) * step) + rlse_linear_offset);
    return true;
}

// Rebuilds everything that depends on the current radius, blur sigma, logistic shape and offset.
// The derivative kernel is made from the radius kernel and so comes after it. Any failed step
// returns false and leaves the later ones undone.
bool SharpenAndBlur::prepare_filters()
{
    radius_kernel = GaussianFilterSep::createGaussianKernel(effective_radius, kernel_extent);
    if (!radius_kernel || !radius_filter.setSigma(effective_radius, effective_radius, 6.0f))
        return false;
    float const b = blur_sigma / 2.5f;
    blur_kernel = GaussianFilterSep::createGaussianKernel(b, kernel_extent);
    if (!blur_kernel || !blur_filter.setSigma(b, b, 6.0f))
        return false;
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
    radial_diagonal_squared = w * w + h * h;
    radial_diagonal = std::sqrt(radial_diagonal_squared);
}

// Decides whether there is work and sets the area, margin and flags that process and the pixel
// factors read. False means nothing to do, which run reports as success. The processing area must
// lie inside the image. Blur mode needs a blur_amount of at least 0.001 in magnitude, which the
// blur setters do not set.
bool SharpenAndBlur::prepare_run(BFImageBuffer const& input, IntRect const& processing)
{
    if (input.userFlag || !processing.EnclosedBy(input.area) || processing.IsEmpty())
        return false;
    processingArea = processing;
    if (mode == 0 || mode == 1)
    {
        if (std::fabs(amount) < 0.001f && local_range_mix <= 0.001f)
            return false;
        update_derived_parameters();
        // The tolerance lets size 0 (radius 0.5) through at scale 1; at scale 2 its radius of 0.25
        // is too small and nothing is done.
        if (min_radius - threshold > effective_radius)
            return false;
    }
    else if (mode == 3)
    {
        if (std::fabs(blur_amount) < 0.001f || blur_sigma < min_radius - threshold)
            return false;
    }
    // The "| 1" makes the window odd, so that it has a centre pixel: a radius of 4 gives 24 | 1 =
    // 25 and a margin of 12. Sharpening keeps at least the Sobel window.
    int const k = mode == 3 ? (int(blur_sigma * kernel_extent) | 1)
                            : (mode == 0 || mode == 1 ? std::max(sobel_window, int(effective_radius * kernel_extent) | 1)
                                                      : 1);
    setMarginFromKernel(k / 2);
    noise_on = std::fabs(noise_threshold) > threshold;
    radial_on = radial_strength > threshold;
    local_range_on = local_range_mix > threshold;
    detail_weight_on = detail_sigma > threshold;
    // Once filled in, the rectangle stays for later runs, so a caller that moves on to an image of
    // another size has to set it anew or empty it.
    if (radial_rect.IsEmpty())
        radial_rect = input.area;  // the reference of the radial weight: the whole image
    update_radial_centre();
    return mode == 0 || mode == 3 || local_range_on || detail_weight_on;
}

bool SharpenAndBlur::to_working_encoding()
{
    // Noted before the conversion, because from_working_encoding picks the way back from it. Other
    // colour spaces are refused with the pixels untouched.
    input_color_model = image->organization.colorSpace;
    if (input_color_model == ColorManager::kProPhotoRGB)
        return true;
    if (input_color_model == ColorManager::kLinearProPhotoRGB)
        return csc->cameraToRLSE(*image, *image, false);
    return false;
}

bool SharpenAndBlur::from_working_encoding()
{
    if (input_color_model == ColorManager::kProPhotoRGB)
        return true;
    if (input_color_model == ColorManager::kLinearProPhotoRGB)
        return csc->RLSEToCamera(*image, *image, false);
    return false;
}

bool SharpenAndBlur::run(BFImageBufferPtr image_, IntRect const& processing)
{
    if (!image_ || !prepare_run(*image_, processing))
        return true;
    // The pixel loops step through three interleaved floats, so other layouts are refused before
    // anything is converted.
    if (image_->bytesPerSample != 4 || image_->organization.colorChannels != 3 || image_->IsPlanar())
        return false;
    image = image_;
    if (!to_working_encoding())
        return false;
    bool const processed = process();
    // Back to the caller's encoding also after a failure.
    bool const back = from_working_encoding();
    return processed && back;
}

bool SharpenAndBlur::process()
{
    // Built again here because prepare_run may have changed the effective radius since the setter
    // built the filters.
    if (!prepare_filters())
        return false;
    float const hi = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    switch (mode)
    {
    case 0:
        return calc_luminance_signal() && blur_luminance() && apply_Cpu_linear_sharpening(0.0f, hi);
    case 1:
        if (!calc_luminance_signal() || !blur_luminance() || !calc_sobel_gradient())
            return false;
        // Both operators follow the same three steps, but only the AMOS one reads the gradient.
        return local_range_on ? apply_Cpu_AMOS_sharpening(0.0f, hi) : apply_Cpu_adaptive_sharpening(0.0f, hi);
    case 3:
        return apply_Cpu_blur();
    default:
        return false;
    }
}

template <typename Body>
void SharpenAndBlur::forPixels(Body body)
{
    // Rows run on several threads, so a body may write only to its own pixel. Neighbours have to
    // come from the separate luminance images, since the pixels of image change during the loop.
    IntRect const a = processingArea;
    int const threads = threadsForArea(a, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            body(x, y, TypedSample<float>(*image, x, y, 0));
}

bool SharpenAndBlur::calc_luminance_signal()
{
    if (!image)
        return false;
    PixelOrganization org(ColorModelRGB, 1, false);
    org.SetColorSpace(image->organization.colorSpace);
    luminance_image = std::make_shared<BFImageBuffer>(org, image->area, 4);
    luminance_image->maxValue = image->maxValue;
    float const M = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    float const step = float(rlse_offset_table_size) / float(rlse_offset_table_size - 1);
    bool const table = rlse_offset_enabled && rlse_offset_table.data;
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
            for (int c = 0; c < 3; ++c)
            {
                float v = p[c];
                if (table)
                {
                    float const xi = v / step;
                    int i = xi > 0.0f ? int(xi) : 0;
                    // The index stops one short of the last entry because the interpolation reads
                    // i + 1. Codes past the end hold the last value, as f is limited to 1;
                    // negative codes continue the slope of the first segment.
                    i = std::min(i, rlse_offset_table.size - 2);
                    float const f = std::min((v - float(i) * step) / step, 1.0f);
                    v = (1.0f - f) * rlse_offset_table.data[i] + f * rlse_offset_table.data[i + 1];
                }
                s += luminance_weights[c] * v;
                m = std::min(m, v);
            }
            // With weights of a third this is the mean of the two larger channels: 300, 600 and
            // 900 give (1800 - 300) / 2 = 750.
            sample(luminance_image, x, y) = clamped((3.0f * s - m) * 0.5f, 0.0f, M);
        }
    return true;
}

bool SharpenAndBlur::blur_luminance()
{
    if (!luminance_image)
        return false;
    blurred_luminance_image =
        std::make_shared<BFImageBuffer>(luminance_image->organization, luminance_image->area, 4);
    blurred_luminance_image->maxValue = luminance_image->maxValue;
    // Only the processing area is filtered, which is all that the sharpening operators read from
    // the result.
    return radius_filter.setImages(*luminance_image, *blurred_luminance_image, processingArea) &&
           radius_filter.filter();
}

bool SharpenAndBlur::calc_sobel_gradient()
{
    if (!luminance_image)
        return false;
    sobel_filter.setKernelSize(sobel_window);
    // The luminance image has a single channel, so no luminance needs to be derived; the output is
    // float because sample reads it as such.
    sobel_filter.useLuminance = false;
    sobel_filter.outputBytesPerSample = 4;
    gradient_image = sobel_filter.applyToNewImage(*luminance_image, processingArea);
    return bool(gradient_image);
}

// Needs the luminance image and the derivative kernel from prepare_filters. It fills the same
// gradient_image as calc_sobel_gradient, so the later call decides what the AMOS operator sees.
bool SharpenAndBlur::calc_gradient_magnitude_variable()
{
    if (!luminance_image || !derivative_kernel)
        return false;
    gradient_image = std::make_shared<BFImageBuffer>(luminance_image->organization, luminance_image->area, 4);
    gradient_image->maxValue = luminance_image->maxValue;
    return gradientMagnitude(*luminance_image, *derivative_kernel, processingArea, code_values_per_stop,
                             *gradient_image);
}

// Grows with the cube of the distance from the centre, measured in diagonals of radial_rect. At
// strength 0.8 the centre gets 0.2; a corner, half a diagonal away, gets 1 - (1 - 0.125) * 0.8 =
// 0.3. An empty diagonal gives 1, which avoids a division by zero.
float SharpenAndBlur::radial_weight(int x, int y) const
{
    if (!radial_on || !(radial_diagonal_squared > 0.0f))
        return 1.0f;
    float const dx = float(x) - radial_centre[0], dy = float(y) - radial_centre[1];
    float const rho = std::min(1.0f, std::sqrt((dx * dx + dy * dy) / radial_diagonal_squared));
    return 1.0f - (1.0f - rho * rho * rho) * radial_strength;
}

// A Gaussian over the size of the detail in stops: with a width of 3, a detail near 0 gets 1 and
// one of 3 stops gets 0.61, so strong edges are amplified less.
float SharpenAndBlur::detail_weight(float d) const
{
    if (!(detail_sigma > 0.0f))
        return 0.0f;
    float const a = std::fabs(d) / code_values_per_stop;
    float const z = (a - detail_mean) / detail_sigma;
    return std::exp(-0.5f * z * z);
}

// Holds back the gain for details near the noise level. With 1000 codes per stop and a threshold
// of 1, V is 10000: a difference of 10 keeps about 5 % of the gain, one of 40 about 96 %. noise_on
// comes from prepare_run and keeps a zero threshold out of the division.
float SharpenAndBlur::noise_coring(float d) const
{
    if (!noise_on)
        return 1.0f;
    float const V = (noise_floor_stops * code_values_per_stop) * (noise_floor_stops * code_values_per_stop);
    float const q = std::fabs(d) / noise_threshold;
    return 1.0f - std::exp(-0.5f * q * q * q / V);
}

bool SharpenAndBlur::apply_Cpu_linear_sharpening(float lo, float hi)
{
    float const A = effective_amount;
    forPixels([&](int x, int y, float* p) {
        // With A = 1.5 and a detail of 100, delta is 150 and each channel gets about 50. Adding
        // the same step to all three keeps their differences until a limit is reached.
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
        float const g = 1.0f + A * detail_weight(d) * noise_coring(d);
        // As B is L - d, this equals (g - 1) * d: the linear form with the amount damped by the
        // two weights.
        float const delta = radial_weight(x, y) * ((g * d + B) - L);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(hi, std::max(lo, p[c] + luminance_weights[c] * delta));
    });
    return true;
}

// Blends two results by gradient: u is near 1 where the gradient is weak and keeps the adaptive
// result, and falls towards 0 on strong edges, where the remapped value T takes over.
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
                // Mirrored at the processing area and not at the image's edge, so the window reads
                // no luminance outside that area.
                int const px = SpatialFilter2D::mirrorCoordinate(x - half + i, a.left, a.right - 1);
                int const py = SpatialFilter2D::mirrorCoordinate(y - half + j, a.top, a.bottom - 1);
                float const v = sample(luminance_image, px, py);
                mn = std::min(mn, v);
                mx = std::max(mx, v);
            }
        float const L = sample(luminance_image, x, y), B = sample(blurred_luminance_image, x, y);
        float const d = L - B;
        float const g = 1.0f + A * detail_weight(d) * noise_coring(d);
        float u = 0.0f;
        if (detail_sigma > 0.0f)
        {
            float const z = (sample(gradient_image, x, y) / S - detail_mean) / detail_sigma;
            u = std::exp(-0.5f * z * z);
        }
        // A flat window has no range to remap within: the pixel stays.
        float T = L;
        if (mx > mn)
        {
            float const t = (L - mn) / (mx - mn);
            float const s = logistic(t);
            // The logistic pushes the pixel towards the nearer end of its window's range. For L =
            // 1600 in 1000..2000, t is 0.6 and s about 0.88; a mix of 0.5 gives 0.74, so T is
            // 1740.
            float const mixed = clamped(s * local_range_mix + t * (1.0f - local_range_mix), 0.0f, 1.0f);
            T = std::min(hi, std::max(lo, mixed * (mx - mn) + mn));
        }
        float const delta = radial_weight(x, y) * ((1.0f - u) * T + u * (B + g * d) - L);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(hi, std::max(lo, p[c] + luminance_weights[c] * delta));
    });
    return true;
}

// Leaves image as it is; the result is in blurred_image, filtered over the processing area.
bool SharpenAndBlur::apply_Cpu_blur()
{
    blurred_image = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample);
    blurred_image->maxValue = image->maxValue;
    return blur_filter.setImages(*image, *blurred_image, processingArea) && blur_filter.filter();
}
