/*
 * Splits a luminance signal made from the image into a low-pass part, bands and a residual, then
 * adds the weighted bands back to the channels in place. update_derived_parameters turns the
 * stored sizes and amounts into sigmas and gains, update_active_bands picks the range of bands and
 * update_margin_from_sigmas sets the margin. run() does none of these, so a new size or amount
 * takes effect only after them. It builds the filters, then run_Cpu goes from luminance through
 * decomposition to apply_texture. The device path downloads the images and uses the same processor
 * code.
 */
#include "TextureEqualizer.h"

#include "BFImageBuffer.h"
#include "BasicRenderBlock.h"
#include "ColorSpaceConversion.h"
#include "DerivativeGradient.h"
#include "ImageMediaItem.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinimumParallelPixels = 25000;

bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

float& at(BFImageBufferPtr const& image, int x, int y)
{
    return *TypedSample<float>(*image, x, y, 0);
}

}  // namespace

TextureEqualizer::TextureEqualizer() : csc(&ColorSpaceConversion::instance())
{
    code_values_per_stop = ColorSpaceConversion::RLSE_codes_per_stop;
}

TextureEqualizer::~TextureEqualizer() = default;

// Releases the bands and gradients of the last run, while the luminance, low-pass and residual
// images stay until the next run replaces them.
bool TextureEqualizer::prepare()
{
    for (BFImageBufferPtr& b : band_images)
        b.reset();
    for (BFImageBufferPtr& b : gradient_images)
        b.reset();
    return true;
}

// An out-of-range value is still stored, clamped, and reported as false: 12 stores 10.
// set_level_size and set_band_amount instead refuse such a value and keep the old one.
bool TextureEqualizer::set_weight_sigma(double value)
{
    weight_sigma = float(std::min(std::max(value, 0.0), 10.0));
    return within(value, 0, 10);
}

bool TextureEqualizer::set_level_size(int level, double size)
{
    if (level < 0 || level >= band_count || !within(size, 0, 10))
        return false;
    level_size[level] = float(size);
    return true;
}

// Covers the last level, which set_level_size refuses because its index must be below band_count.
bool TextureEqualizer::set_last_level_size(float size)
{
    level_size[level_count - 1] = std::min(std::max(size, 0.0f), 10.0f);
    return within(size, 0, 10);
}

bool TextureEqualizer::set_band_amount(int band, double amount)
{
    if (band < 0 || band >= band_count || !within(amount, -1, 2))
        return false;
    band_amount[band] = float(amount);
    return true;
}

// Stops at the first failure, and what was stored before it stays, so after false the object can
// hold a mix of new and old parameters. The final check wants each size strictly below the one
// before: 6, 4, 2, 1 passes, 6, 4, 4, 1 does not.
bool TextureEqualizer::set_parameters(double a0, double a1, double a2, double s0, double s1, double s2, double s3,
                                      double weightSigma)
{
    if (!set_weight_sigma(weightSigma))
        return false;
    double const sizes[kBands] = {s0, s1, s2}, amounts[kBands] = {a0, a1, a2};
    for (int i = 0; i < kBands; ++i)
        if (!set_level_size(i, sizes[i]) || !set_band_amount(i, amounts[i]))
            return false;
    if (!set_last_level_size(float(s3)))
        return false;
    return sizes_decreasing();
}

float TextureEqualizer::band_gain_at(int band) const
{
    return band >= 0 && band < band_count ? band_gain[band] : 0.0f;
}

bool TextureEqualizer::set_band_gain(int band, float gain)
{
    if (band < 0 || band >= band_count)
        return false;
    band_gain[band] = std::min(std::max(gain, -1.0f), 2.0f);
    return within(gain, -1, 2);
}

float TextureEqualizer::level_sigma_at(int level) const
{
    return level >= 0 && level < level_count ? level_sigma[level] : -1.0f;
}

bool TextureEqualizer::set_level_sigma(int level, float sigma)
{
    if (level < 0 || level >= band_count)
        return false;
    level_sigma[level] = std::min(std::max(sigma, 0.5f), 512.0f);
    return within(sigma, 0.5, 512);
}

bool TextureEqualizer::set_last_level_sigma(float sigma)
{
    level_sigma[level_count - 1] = std::min(std::max(sigma, 0.5f), 512.0f);
    return within(sigma, 0.5, 512);
}

bool TextureEqualizer::sigmas_decreasing() const
{
    // Written as a negated "less than" so that equal neighbours and NaN fail too.
    for (int i = 1; i < level_count; ++i)
        if (!(level_sigma[i] < level_sigma[i - 1]))
            return false;
    return true;
}

float TextureEqualizer::sigma_for_size(float size) const
{
    return float(std::pow(10.0, double(size) * std::log10(2.0) - 0.30103));
}

float TextureEqualizer::size_for_sigma(float sigma) const
{
    return float((std::log10(double(sigma)) + 0.30103) / 0.30103);
}

// The logarithmic scale has no range check here. On the linear one, size 5 gives 0.5 + 255.75 =
// 256.25, and a size outside the range still writes the nearer limit to sigma before returning
// false.
bool TextureEqualizer::size_to_sigma(double size, float& sigma) const
{
    if (logarithmic_sizes)
    {
        sigma = sigma_for_size(float(size));
        return true;
    }
    sigma = size > 10.0 ? 512.0f : (size < 0.0 ? 0.5f : float(0.5 + size * 511.5 / 10.0));
    return within(size, 0, 10);
}

// Only positive amounts on the logarithmic scale are boosted. With the default slope and offset,
// size 5 and amount 0.5 give 0.5 * 10^0.95, about 4.46; a negative amount passes unchanged.
float TextureEqualizer::gained_amount(float size, float amount) const
{
    if (amount > 0.0f && logarithmic_sizes)
        return amount * std::pow(10.0f, size * gain_slope + gain_offset);
    return amount;
}

bool TextureEqualizer::sizes_decreasing() const
{
    for (int i = 1; i < level_count; ++i)
        if (!(level_size[i] < level_size[i - 1]))
            return false;
    return true;
}

// level_sigma and band_gain, which the filters and texture steps read, keep their old values until
// update_derived_parameters runs again.
void TextureEqualizer::clear_parameters()
{
    std::fill(std::begin(level_size), std::end(level_size), 0.0f);
    std::fill(std::begin(level_sigma_full), std::end(level_sigma_full), 0.0f);
    std::fill(std::begin(band_amount), std::end(band_amount), 0.0f);
    std::fill(std::begin(band_amount_gained), std::end(band_amount_gained), 0.0f);
}

float TextureEqualizer::to_scaled(float value)
{
    return value / updateScaleFactor();
}

float TextureEqualizer::to_current_scale(float value) const
{
    return value / scaleFactor;
}

float TextureEqualizer::gained_sigma_at_scale(float sigma) const
{
    if (!logarithmic_sizes)
        return 0.0f;
    return sigma * std::pow(10.0f, size_for_sigma(sigma) * gain_slope + gain_offset) / scaleFactor;
}

// The sigmas come first because to_scaled calls updateScaleFactor, whereas the gains divide by the
// stored scaleFactor. The gains written here are not held to the -1..2 of set_band_gain.
bool TextureEqualizer::update_derived_parameters()
{
    for (int i = 0; i < level_count; ++i)
    {
        float const exponent = float(double(level_size[i]) * std::log10(2.0) - 0.30103);
        level_sigma_full[i] = std::pow(10.0f, exponent);
        level_sigma[i] = to_scaled(level_sigma_full[i]);
    }
    for (int i = 0; i < band_count; ++i)
    {
        float const g = gained_amount(level_size[i], band_amount[i]);
        band_amount_gained[i] = g;
        band_gain[i] = to_current_scale(g);
    }
    return true;
}

void TextureEqualizer::update_active_bands()
{
    // With no active band these values make every loop from first_band to last_band empty. Amounts
    // 0.5, 0, 0.3 give the range 0 to 2, which includes the inactive band 1, so users of the range
    // must expect inactive bands inside it.
    first_band = 10000;
    last_band = -1;
    for (int i = 0; i < band_count; ++i)
    {
        // Judged by the amount as set, before boost and scale, so set_band_gain alone does not
        // make a band active.
        band_active[i] = std::fabs(double(band_amount[i])) > 0.005;
        if (band_active[i])
        {
            first_band = std::min(first_band, i);
            last_band = std::max(last_band, i);
        }
    }
}

bool TextureEqualizer::update_margin_from_sigmas()
{
    float const s = *std::max_element(level_sigma, level_sigma + level_count);
    if (!(s > 0.0f))
        return false;
    // Half of an odd kernel width, from the largest sigma: 16 gives 96, made odd as 97, and a
    // margin of 48. A tiny sigma still gets a width of 3 and a margin of 1.
    updateMargin(std::max(int(kernel_extent * s) | 1, min_kernel_size) / 2);
    return true;
}

void TextureEqualizer::updateMargin(int margin)
{
    setMargin(std::max(0, margin));
}

// Must follow any change of level_sigma, since both the blur filters and the derivative kernels
// are built from it; run() calls it each time.
bool TextureEqualizer::prepare_filters()
{
    for (int i = 0; i < level_count; ++i)
        if (!level_filters[i].setSigma(level_sigma[i], level_sigma[i], 6.0f))
            return false;
    for (int i = 0; i < band_count; ++i)
    {
        BFImageBufferPtr const g = GaussianFilterSep::createGaussianKernel(level_sigma[i], 6.0f);
        derivative_kernels[i] = g ? derivativeKernel(*g) : nullptr;
        if (!derivative_kernels[i])
            return false;
    }
    // Set to zero on each run, so the adaptive weight peaks at zero amplitude whatever was stored
    // here before.
    weight_mean = 0.0f;
    return true;
}

bool TextureEqualizer::set_render_areas(ImageMediaItem, BasicRenderBlock const& block)
{
    if (block.image && block.image->userFlag)
        return true;
    // Areas that do not nest are refused and leave the ones set before.
    if (block.processingArea.EnclosedBy(block.outputImageArea) && block.inputArea.EnclosedBy(block.inputImageArea))
        setComputationAreas(block.inputImageArea, block.inputArea, block.outputImageArea, block.processingArea, 0);
    return true;
}

// Textures the downloaded input in place, then copies only the processing area into the downloaded
// output, which is uploaded whole. That is why the output is downloaded first although its
// processing area gets overwritten.
bool TextureEqualizer::run_on_device()
{
    if (!deviceMode || !gpuInImg || !gpuOutImg)
        return true;
    BFImageBufferPtr const input = downloadImage(gpuInImg);
    BFImageBufferPtr const output = downloadImage(gpuOutImg);
    if (!usable(input) || !usable(output))
        return false;
    IntRect const processing = processingArea;
    if (!processing.EnclosedBy(output->area) || !setSharedImages(input, output, processing))
        return false;
    image = input;
    if (!run_Cpu())
        return false;
    // The textured input over the processing area; the rest of the device
    // output stays as it was.
    output->CopyFrom(processing, *input);
    return uploadImage(output, gpuOutImg);
}

bool TextureEqualizer::usable(BFImageBufferPtr const& input)
{
    return input && input->bytesPerSample == 4 && input->organization.colorChannels == 3 && !input->IsPlanar();
}

// Sigmas must be final here, as the filters are built before the path is chosen. On the processor
// path inImg is used only while image is null; an image set earlier takes precedence.
bool TextureEqualizer::run()
{
    if (!prepare_filters())
        return false;
    for (GaussianFilterSep& f : level_filters)
        copySettingsTo(f);
    if (!deviceMode)
    {
        // Images handed over through the base are the input too.
        if (!image)
            image = inImg;
        return usable(image) && processingArea.EnclosedBy(image->area) && run_Cpu();
    }
    if (run_on_device())
        return true;
    // A host input that was uploaded is still there for the processor: the
    // device worked on copies.
    BFImageBufferPtr const host = usesHostImages ? inImg : nullptr;
    IntRect const processing = processingArea;
    qWarning().noquote() << "Texture: the device run failed" << (host ? "; the processor runs it" : "");
    // The switch to the processor is lasting: deviceMode stays off for later runs on this object
    // unless it is set again.
    deviceFallback = 1;
    deviceMode = false;
    if (!usable(host) || !processing.EnclosedBy(host->area) || !setSharedImages(host, nullptr, processing))
        return false;
    image = host;
    return run_Cpu();
}

bool TextureEqualizer::run(BFImageBufferPtr image_, IntRect const& processing)
{
    if (!usable(image_) || !processing.EnclosedBy(image_->area))
        return false;
    image = image_;
    processingArea = processing;
    return run();
}

// Rows run on several threads, so body may write only to its own pixel and must not change shared
// state. The bounds are half-open: right and bottom are not visited.
template <typename Body>
void TextureEqualizer::forRows(IntRect const& area, Body body)
{
    int const threads = threadsForArea(area, 0, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            body(x, y);
}

// A new single-channel float image over the same area as image, so one pair of coordinates
// addresses the same pixel in all of them. It needs image to be set.
BFImageBufferPtr TextureEqualizer::plane() const
{
    PixelOrganization org(ColorModelRGB, 1, false);
    org.SetColorSpace(image->organization.colorSpace);
    auto b = std::make_shared<BFImageBuffer>(org, image->area, 4);
    b->maxValue = image->maxValue;
    return b;
}

// The luminance must come first: the decomposition splits it, and the apply steps subtract it
// again after the channels have begun to change.
bool TextureEqualizer::run_Cpu()
{
    luminance_image = plane();
    calc_luminance_signal();
    if (!decompose_bands())
        return false;
    if (texture_mode != 0 && gradients_enabled)
        for (int i = 0; i < band_count; ++i)
        {
            if (!band_active[i])
                continue;
            if (!calc_gradient_magnitude(i))
                return false;
            if (debugDumps)
            {
                dumpImage(QByteArray("gradient-").append(QByteArray::number(i)).constData(), *gradient_images[i]);
                dumpImage(QByteArray("bandpass-").append(QByteArray::number(i)).constData(), *band_images[i]);
            }
        }
    return apply_texture();
}

bool TextureEqualizer::apply_texture()
{
    // Nothing to add without a decomposition (none yet, or released by prepare).
    if (!image || !luminance_image || !lowpass_image || !residual_image)
        return false;
    // Only this range is checked because decompose_bands fills no other bands.
    for (int j = first_band; j <= last_band; ++j)
        if (!band_images[j])
            return false;
    bool result = false;
    if (texture_mode == 0)
        result = apply_Cpu_linear_Texture();
    else if (texture_mode == 1)
        result = apply_Cpu_adaptive_Texture();
    else if (texture_mode != 2)
        return false;
    if (debugDumps)
        dumpImage("output", *image);
    return result;
}

// O is about the mean of the two larger channels and m the smallest. The Gaussian weight Q counts
// m fully when it is near O and drops it as the gap grows, so a grey pixel gives its plain mean.
// For 9000, 9000, 6000, O is 9000 and Q is exp(-2), about 0.135, giving about 8810 instead of the
// mean 8000.
bool TextureEqualizer::calc_luminance_signal()
{
    float const M = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    // The whole tile: every level's blur reads around the processing area.
    forRows(image->area, [&](int x, int y) {
        float const* p = TypedSample<float>(*image, x, y, 0);
        float s = 0.0f, m = 1e30f;
        for (int c = 0; c < 3; ++c)
        {
            s += luminance_weights[c] * p[c];
            m = std::min(m, p[c]);
        }
        float const O = (3.0f * s - m) * 0.5f;
        float const square = (O - m) * (O - m);
        float const Q = float(std::exp(-0.5 * double(square) / (1500.0 * 1500.0)));
        at(luminance_image, x, y) = std::min(std::max((2.0f * O + m * Q) / (Q + 2.0f), 0.0f), M);
    });
    return true;
}

BFImageBufferPtr TextureEqualizer::blur_level(int level)
{
    BFImageBufferPtr t = plane();
    // The whole tile, so the next level's blur finds its neighbours too; a
    // mask restricts each blur to the masked pixels.
    bool const blurred = mskImg ? level_filters[level].apply(*residual_image, *mskImg, *t, image->area)
                                : level_filters[level].apply(*residual_image, *t, image->area);
    return blurred ? t : nullptr;
}

// Each blur is taken from what the previous ones left and then subtracted, so low-pass, bands and
// final residual add up to the luminance again, apart from rounding. The apply steps rely on this
// sum.
bool TextureEqualizer::decompose_bands()
{
    residual_image = luminance_image;
    IntRect const all = image->area;
    auto dump = [&](char const* name, BFImageBufferPtr const& b) {
        if (debugDumps)
            dumpImage(name, *b);
    };
    auto dumpBand = [&](int band, BFImageBufferPtr const& b) {
        dump(QByteArray("bandpass-").append(QByteArray::number(band)).constData(), b);
    };
    dump("original", luminance_image);
    auto subtract = [&](BFImageBufferPtr const& into, BFImageBufferPtr const& a, BFImageBufferPtr const& b) {
        forRows(all, [&](int x, int y) { at(into, x, y) = at(a, x, y) - at(b, x, y); });
    };
    // The first subtraction needs a new image: done in place it would overwrite luminance_image,
    // which is read again later. After that the residual has its own storage.
    bool fresh = true;  // the residual still shares the luminance
    auto takeFrom = [&](BFImageBufferPtr const& t) {
        if (fresh)
        {
            BFImageBufferPtr r = plane();
            subtract(r, residual_image, t);
            residual_image = r;
            fresh = false;
        }
        else
            subtract(residual_image, residual_image, t);
    };
    // The blur at level i yields band i - 1, except the first, which is the low-pass part. With
    // only band 1 active, level 1 gives the low-pass part and level 2, after the loop, gives band
    // 1.
    for (int i = first_band; i <= last_band; ++i)
    {
        BFImageBufferPtr const t = blur_level(i);
        if (!t)
            return false;
        if (i == first_band)
        {
            lowpass_image = t;
            dump("lowpass", t);
        }
        else
        {
            band_images[i - 1] = t;
            dumpBand(i - 1, t);
        }
        takeFrom(t);
    }
    // With no active band, level 0 alone provides the low-pass image, so apply_texture still finds
    // all the parts it requires.
    int const last = last_band >= first_band ? last_band + 1 : 0;
    BFImageBufferPtr const t = blur_level(last);
    if (!t)
        return false;
    if (last_band >= first_band)
        band_images[last_band] = t;
    else
        lowpass_image = t;
    dumpBand(last_band >= first_band ? last_band : -1, t);
    takeFrom(t);
    dump("highpass", residual_image);
    return true;
}

// Needs the kernels from prepare_filters. The thread count follows the area inset by half a kernel
// on each side, not the whole processing area.
bool TextureEqualizer::calc_gradient_magnitude(int band)
{
    if (band < 0 || band >= band_count || !luminance_image || !derivative_kernels[band])
        return false;
    gradient_images[band] = plane();
    int const h = derivative_kernels[band]->Width() / 2;
    IntRect const inner(processingArea.left + h, processingArea.top + h, processingArea.right - h,
                        processingArea.bottom - h);
    return gradientMagnitude(*luminance_image, *derivative_kernels[band], processingArea, code_values_per_stop,
                             *gradient_images[band], threadsForArea(inner, 0, kMinimumParallelPixels));
}

// As the parts add up to the luminance, D comes down to the sum of gain times band. One band of
// 300 with gain 0.5 gives D = 150, about 50 more in each channel. The limits 5000 and 19000 apply
// to each pixel of the area, even where D is 0.
bool TextureEqualizer::apply_Cpu_linear_Texture()
{
    forRows(processingArea, [&](int x, int y) {
        float D = at(lowpass_image, x, y) + at(residual_image, x, y);
        for (int j = first_band; j <= last_band; ++j)
            D += (1.0f + band_gain[j]) * at(band_images[j], x, y);
        D -= at(luminance_image, x, y);
        float* p = TypedSample<float>(*image, x, y, 0);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(19000.0f, std::max(5000.0f, p[c] + luminance_weights[c] * D));
    });
    return true;
}

// Like the linear mode, but each gain is scaled by a weight g that falls with the band's
// amplitude, and the result is held to 0..M. A weight of 0 passes the band through unchanged, as
// for inactive bands or a weight_sigma of 0, which also avoids dividing by it.
bool TextureEqualizer::apply_Cpu_adaptive_Texture()
{
    float const M = image->maxValue > 0 ? float(image->maxValue) : 1.0f;
    forRows(processingArea, [&](int x, int y) {
        float S = 0.0f;
        for (int j = first_band; j <= last_band; ++j)
        {
            float const B = at(band_images[j], x, y);
            float g = 0.0f;
            if (band_active[j] && weight_sigma > 0.0f)
            {
                // With sensitivity 200, 1000 codes per stop and weight_sigma 1, a band value of 5
                // gives t = 1 and g about 0.61, while 20 gives t = 4 and g about 0.0003.
                float const t = (std::fabs(band_sensitivity[j] * B / code_values_per_stop) - weight_mean) / weight_sigma;
                g = std::exp(-0.5f * t * t);
            }
            S += (1.0f + band_gain[j] * g) * B;
        }
        float const D = S + (at(lowpass_image, x, y) + at(residual_image, x, y)) - at(luminance_image, x, y);
        float* p = TypedSample<float>(*image, x, y, 0);
        for (int c = 0; c < 3; ++c)
            p[c] = std::min(M, std::max(0.0f, p[c] + luminance_weights[c] * D));
    });
    return true;
}
