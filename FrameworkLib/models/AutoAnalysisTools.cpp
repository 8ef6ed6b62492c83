/*
 * Turns a photograph into a small float image and sets up the state from which the automatic
 * adjustments are estimated. reduceToAnalysisSize scales the samples by the image's maximum and
 * halves the picture until it is near the target size. setInputImage then takes that copy,
 * converts it in place to RLSE, derives the LCC image from it and allocates the buffers for the
 * other maps. It accepts only three float channels without alpha, so a raw photograph has to go
 * through the reduction first. Each accepted input ends with the done flags cleared, which makes
 * the maps be computed anew.
 */
#include "AutoAnalysisTools.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// The taps add up to 1, so a flat area keeps its value through any number of halvings.
constexpr float kHalvingTaps[5] = {0.054489f, 0.244201f, 0.40262f, 0.244201f, 0.054489f};

// Reflects about the edge sample without repeating it: for n = 10, -2 becomes 2 and 10 becomes 8.
// The final clamp is for very short rows: with n = 1, position 2 reflects to -2 and is then held
// at 0.
int mirrored(int p, int n)
{
    if (p < 0)
        p = -p;
    if (p > n - 1)
        p = 2 * (n - 1) - p;
    return std::min(std::max(p, 0), n - 1);
}

// The colour space tag is carried over from the source, since later steps choose their conversion
// by it. The maximum is 1 because callers fill the image with scaled samples.
BFImageBufferPtr floatImage(PixelOrganization const& organization, IntRect const& area, int channels)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    org.SetColorSpace(organization.colorSpace);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    image->maxValue = 1;
    return image;
}

// A float copy of a 16-bit or float image without alpha, samples divided by
// its maximum.
BFImageBufferPtr normalisedCopy(BFImageBuffer const& image)
{
    if ((image.bytesPerSample != 2 && image.bytesPerSample != 4) || image.IsPlanar())
        return nullptr;
    int const channels = image.organization.colorChannels;
    auto copy = floatImage(image.organization, IntRect(0, 0, image.Width(), image.Height()), channels);
    // With a maximum of 65535, a sample of 32768 becomes about 0.5. A maximum of 0 leaves the
    // samples unscaled instead of dividing by zero.
    float const scale = image.maxValue > 0 ? 1.0f / float(image.maxValue) : 1.0f;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            float* out = TypedSample<float>(*copy, x, y, 0);
            // The copy starts at (0, 0) while the source area may start anywhere, so only the
            // source coordinates need the offset.
            int const sx = image.area.left + x, sy = image.area.top + y;
            for (int c = 0; c < channels; ++c)
                out[c] = image.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(image, sx, sy, c)) * scale
                                                   : *TypedSample<float>(image, sx, sy, c) * scale;
        }
    return copy;
}

}  // namespace

AutoAnalysisTools::AutoAnalysisTools()
{
    // The converter is the shared instance and is not owned here. The code scale and target level
    // are taken from its constants, replacing the defaults in the class.
    colorConversion = &ColorSpaceConversion::instance();
    codeValuesPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    targetLevel = ColorSpaceConversion::RLSE_code_grey18;
}

AutoAnalysisTools::~AutoAnalysisTools() = default;

bool AutoAnalysisTools::prepare()
{
    // An empty pointer fails the reuse test in makeImages, so the next input gets freshly
    // allocated maps.
    input.reset(), lcc.reset(), vspace.reset(), maxes.reset(), gaussian.reset(), modulation.reset();
    satWeighting.reset(), edgeMask.reset();
    return true;
}

namespace {

// One row halved in width: out[x] = the taps over the samples around 2x,
// mirrored at the row's ends, each sample times scale. Only the ends need
// the mirroring.
template <typename T>
void halveRow(BFImageBuffer const& image, int y, float scale, float* out)
{
    // Only colour channels are counted, so an alpha channel is stepped over by pixelStep and never
    // reaches the output.
    int const w = image.Width(), channels = image.organization.colorChannels;
    T const* const row = TypedSample<T>(image, image.area.left, image.area.top + y, 0);
    int64_t const pixel = image.pixelStep, channel = image.channelStep;
    // Three float channels side by side: the three sums of a pixel at once,
    // each lane with the scalar form's operations in its order. A load takes
    // four samples, so the fourth must still lie in the row.
    bool const threeAtOnce = std::is_same<T, float>::value && channels == 3 && pixel == 3 && channel == 1;
    // An odd width loses its last centre: a row of 7 gives 3 outputs, centred on samples 0, 2 and
    // 4.
    for (int x = 0; x < w / 2; ++x)
    {
        // For a width of 10 this holds for x = 1 to 3; x = 0 and x = 4 reach past an end and take
        // the mirrored path.
        bool const inside = 2 * x - 2 >= 0 && 2 * x + 2 <= w - 1;
        if constexpr (std::is_same<T, float>::value)
            if (threeAtOnce && inside && 2 * x + 3 <= w - 1)
            {
                __m128 const k = _mm_set1_ps(scale);
                __m128 sum = _mm_setzero_ps();
                for (int d = -2; d <= 2; ++d)
                {
                    __m128 const v = _mm_loadu_ps(row + (2 * x + d) * 3);
                    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(kHalvingTaps[d + 2]), _mm_mul_ps(v, k)));
                }
                // The fourth lane holds a sum of the neighbouring pixels' first channel and is
                // dropped. Storing straight to out would write one sample too many.
                alignas(16) float lanes[4];
                _mm_store_ps(lanes, sum);
                out[x * 3] = lanes[0], out[x * 3 + 1] = lanes[1], out[x * 3 + 2] = lanes[2];
                continue;
            }
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int d = -2; d <= 2; ++d)
            {
                int const u = inside ? 2 * x + d : mirrored(2 * x + d, w);
                sum += kHalvingTaps[d + 2] * (float(row[u * pixel + c * channel]) * scale);
            }
            out[x * channels + c] = sum;
        }
    }
}

// Half the width and height with the 5-tap Gaussian, mirrored at the edges,
// samples times scale; rows in parallel.
BFImageBufferPtr halve(BFImageBuffer const& image, float scale)
{
    // The filter is separable: the first pass halves the width into a temporary image of full
    // height, the second halves the height. Both target sizes round down.
    int const w = image.Width(), h = image.Height(), channels = image.organization.colorChannels;
    auto wide = floatImage(image.organization, IntRect(0, 0, w / 2, h), channels);
    auto result = floatImage(image.organization, IntRect(0, 0, w / 2, h / 2), channels);
    // One thread per 25000 pixels, held between 1 and 4: 300 x 200 pixels give 2.
    int const threads = std::max(1, std::min(4, (w * h) / 25000));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < h; ++y)
    {
        float* out = TypedSample<float>(*wide, 0, y, 0);
        if (image.bytesPerSample == 2)
            halveRow<uint16_t>(image, y, scale, out);
        else
            halveRow<float>(image, y, scale, out);
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    // Each output row reads up to five rows of wide, so the first pass must have finished. The
    // barrier at the end of its parallel loop ensures that.
    for (int y = 0; y < h / 2; ++y)
    {
        float const* rows[5];
        // For y = 0 the source rows are 2, 1, 0, 1 and 2.
        for (int d = -2; d <= 2; ++d)
            rows[d + 2] = TypedSample<float>(*wide, 0, mirrored(2 * y + d, h), 0);
        float* out = TypedSample<float>(*result, 0, y, 0);
        int const n = (w / 2) * channels;
        // Row by row, so the loop over samples is vector code; every sample
        // still sums its five taps from the first.
        std::fill(out, out + n, 0.0f);
        for (int d = 0; d < 5; ++d)
        {
            float const tap = kHalvingTaps[d];
            float const* const in = rows[d];
            for (int i = 0; i < n; ++i)
                out[i] += tap * in[i];
        }
    }
    return result;
}

}  // namespace

BFImageBufferPtr AutoAnalysisTools::convolve_2x(BFImageBuffer const& image)
{
    // The samples were already divided by the maximum in the first halving, so they are not scaled
    // again.
    return halve(image, 1.0f);
}

void AutoAnalysisTools::dump(char const* name, BFImageBufferPtr const& image)
{
    if (debugDumps && image)
        dumpImage(name, *image);
}

BFImageBufferPtr AutoAnalysisTools::reduceToAnalysisSize(BFImageBufferPtr const& image, int target)
{
    if (!image || (image->bytesPerSample != 2 && image->bytesPerSample != 4) || image->IsPlanar())
        return nullptr;
    // Always a new float image of our own: the caller's raster may be shared
    // or cached. The first halving reads the caller's samples directly.
    float const scale = image->maxValue > 0 ? 1.0f / float(image->maxValue) : 1.0f;
    int side = std::min(image->Width(), image->Height());
    // With a target of 96, a shorter side of 192 is only copied, 200 is halved once to 100, and
    // 1000 goes through 500 and 250 to 125. A side below 2 cannot be halved, as the result would
    // be empty.
    if (side <= 2 * target || side < 2)
    {
        BFImageBufferPtr copy = normalisedCopy(*image);
        if (2 * side >= target)
            dump("anal", copy);
        return copy;
    }
    BFImageBufferPtr result = halve(*image, scale);
    side = std::min(result->Width(), result->Height());
    while (side > 2 * target && side >= 2)
    {
        result = convolve_2x(*result);
        side = std::min(result->Width(), result->Height());
    }
    dump("anal", result);
    return result;
}

bool AutoAnalysisTools::makeImages(BFImageBuffer const& image)
{
    IntRect const area = image.area;
    auto make = [&](BFImageBufferPtr& target, int channels, int maxValue) {
        // A map of the same area is kept along with its old contents. That works because
        // setInputImage clears the done flags afterwards, so each map is rewritten before its next
        // use.
        if (target && target->area == area)
            return;
        PixelOrganization org(ColorModelRGB, channels, false);
        org.SetColorSpace(ColorManager::kRLSE);
        target = std::make_shared<BFImageBuffer>(org, area, 4);
        target->maxValue = maxValue;
    };
    int const top = ColorSpaceConversion::RLSE_code_max;
    make(lcc, 3, top), make(vspace, 3, top), make(maxes, 1, top), make(gaussian, 1, 1);
    make(modulation, 1, 1), make(satWeighting, 1, 1), make(edgeMask, 1, 1);
    return true;
}

void AutoAnalysisTools::clearFlags()
{
    vspaceDone = meanDone = modulationDone = gaussianDone = false;
    edgeMaskDone = maxesDone = satWeightingDone = false;
    highlightColorValid = false;
}

bool AutoAnalysisTools::setInputImage(BFImageBufferPtr image)
{
    // The format tests come before any member is changed, so an image refused by them leaves the
    // previous input in place.
    if (!image || image->bytesPerSample != 4 || image->organization.colorChannels != 3 ||
        image->organization.hasAlpha)
        return false;
    int const model = image->organization.colorSpace;
    if (model != ColorManager::kProPhotoRGB && model != ColorManager::kLinearProPhotoRGB)
        return false;
    input = image;
    makeImages(*image);
    // makeImages has to come first, because the edge mask handed over here is one of the images it
    // allocates.
    if (!setSharedImages(input, edgeMask, input->area))
        return false;
    if (model == ColorManager::kProPhotoRGB)
    {
        // An encoded image is made linear first and its tag updated, so that the conversion to
        // RLSE finds linear samples and a matching colour space.
        if (!colorConversion->ProPhoto_to_LinearROM(*input, *input, false))
            return false;
        input->maxValue = 1;
        input->organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    }
    if (!colorConversion->cameraToRLSE(*input, *input, false))
        return false;
    dump("rlse", input);
    lcc->organization.SetColorSpace(ColorManager::kRLSE);
    if (!colorConversion->RLSEToLCC(*input, *lcc, false))
        return false;
    dump("lcc", lcc);
    int const w = input->Width(), h = input->Height();
    // The insets round down: 200 x 150 with an inset of 0.125 gives 25 and 18, so the centre runs
    // from (25, 18) to (175, 132). The rectangle counts from 0, as the reduced copy's area does.
    int const insetX = int(float(w) * centerInset), insetY = int(float(h) * centerInset);
    centerRect = IntRect(insetX, insetY, w - insetX, h - insetY);
    // calc_modulation refuses to run without kernel values, so the kernel has to be set with the
    // input.
    if (!setCircularKernel(modulationWindow < 4 ? 1.4f : 2.25f, false))
        return false;
    clearFlags();
    return true;
}
