/*
 * Measures local contrast in three passes: largest minus smallest sample over a disc into a range
 * image, a Gaussian blur from there into the output, and a logistic table applied to the output in
 * place. Binding the images creates the range image and ties the blur to it, so it must come
 * before filtering. The radius and sigma give the disc and the blur kernel, and without a disc
 * nothing is filtered. Settings are handed to the blur both at binding and at each run.
 */
#include "LocalRangeFilter.h"

#include "ColorSpaceConversion.h"

#include <QDebug>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMinimumParallelPixels = 25000;
}

LocalRangeFilter::LocalRangeFilter()
{
    configureShaper(shaperTable);
}

void LocalRangeFilter::configureShaper(LogisticTable& table)
{
    // The bounds and factors are in place before the table is initialised and filled.
    table.minimumCentre = 0.05f;
    table.maximumCentre = 3.0f;
    table.spanFactor = 6.0f;
    table.slopeFactor = 1.73f;
    table.initAndFill(4096, 3.0f, 1.0f);
}

bool LocalRangeFilter::setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area)
{
    // The range image is shaped after outImg, so it is bound only once the base class has accepted
    // the images.
    return SpatialFilter2D::setImages(input, output, area) && bindRangeImage();
}

bool LocalRangeFilter::setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    return SpatialFilter2D::setImages(std::move(input), std::move(output), area) && bindRangeImage();
}

bool LocalRangeFilter::bindRangeImage()
{
    BFImageBuffer& output = *outImg;
    try
    {
        rangeImage = std::make_shared<BFImageBuffer>(output.organization, output.area, output.bytesPerSample);
    }
    catch (std::exception const&)
    {
        rangeImage.reset();
        return false;
    }
    rangeImage->maxValue = output.maxValue;
    copySettingsTo(blurFilter);
    return blurFilter.setImages(*rangeImage, output, output.area);
}

bool LocalRangeFilter::setRadiusAndSigma(float newRadius, float sigma)
{
    radius = std::max(newRadius, radiusMin);
    if (!setCircularKernel(radius, false))
        return false;
    preBlurSigma = std::max(sigma, preBlurSigmaMin);
    // Setting the lowest bit makes the window odd, so it has a centre sample: sigma 2 with factor
    // 5 gives 10, then 11, while sigma 1.5 gives 7.5, cut to 7, which stays.
    preBlurWindow = int(windowFactor * preBlurSigma) | 1;
    return blurFilter.setKernelSize(preBlurWindow, preBlurSigma);
}

bool LocalRangeFilter::setShaperTable(int size, float xoffset, float width)
{
    bool const ok = shaperTable.Init(size, xoffset, width);
    shaperTable.fill();
    return ok;
}

void LocalRangeFilter::shaperParameters(float& xoffset, float& sigmoid, float& yoffset, float& yscaler) const
{
    xoffset = shaperTable.offset;
    sigmoid = shaperTable.slope;
    yoffset = shaperTable.low;
    yscaler = shaperTable.norm;
}

bool LocalRangeFilter::hasDisc() const
{
    // A kernel of zeros has no taps, and the extremes would keep their starting values, giving a
    // range of about -2e30.
    return kernelRows > 0 && kernelColumns > 0 && !kernelValues.empty() &&
           std::any_of(kernelValues.begin(), kernelValues.end(), [](float v) { return v != 0.0f; });
}

bool LocalRangeFilter::filter()
{
    if (!inImg || !outImg || !rangeImage)
        return false;
    if (!hasDisc())
    {
        qWarning() << "Local range filter: no neighbourhood disc set (setRadiusAndSigma)";
        return false;
    }
    if (inImg->bytesPerSample != 4 || outImg->bytesPerSample != 4 ||
        inImg->organization.colorChannels < outImg->organization.colorChannels)
        return false;
    if (!filter_calc_range())
        return false;
    // Copied again because the settings may have changed since the images were bound.
    copySettingsTo(blurFilter);
    if (!blurFilter.filter())
        return false;
    apply_shaper();
    return true;
}

// The disc's own taps in both parts: inside, where the whole disc lies in the
// input, through the ready offsets; in the border band with mirrored
// coordinates. Both start from the same extremes.
bool LocalRangeFilter::filter_calc_range()
{
    BFImageBuffer const& in = *inImg;
    BFImageBuffer& range = *rangeImage;
    // This prepares the tap offsets for the input's memory layout, so it must come before
    // tapOffsets and tapCount are read below.
    if (!buildKernelTaps(in))
        return false;
    int const hx = kernelColumns / 2;
    int const hy = kernelRows / 2;
    // The same non-zero taps as coordinate steps, for the border, where each position must be
    // mirrored separately. In a 5-wide kernel, column 0 becomes -2.
    std::vector<int> dx, dy;
    for (int r = 0; r < kernelRows; ++r)
        for (int c = 0; c < kernelColumns; ++c)
            if (kernelValues[size_t(r * kernelColumns + c)] != 0.0f)
            {
                dx.push_back(c - hx);
                dy.push_back(r - hy);
            }
    IntRect const area = range.area;
    // Here the whole kernel fits inside the input. With columns 0 to 100, right exclusive, and hx
    // = 2, this is 2 to 98: x = 97 reaches 99, the last column.
    IntRect const reach = in.area.Expanded(-hx, -hy);
    IntRect const interior = area.Intersection(reach);
    int const channels = range.organization.colorChannels;
    // Rows can run in parallel because each reads only the input and writes its own row of the
    // range image.
    int const threads = threadsForArea(area, 0, kMinimumParallelPixels);
    int64_t const* const offsets = tapOffsets.data();
    int const taps = tapCount;
    // One channel of side-by-side samples: four inside pixels at a time.
    // (max(v, high) and min(v, low) are the scalar std::max(high, v) and
    // std::min(low, v), not-a-number and signed zeros included.)
    bool const fourAtOnce = channels == 1 && in.pixelStep == 1 && range.pixelStep == 1;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
    {
        bool const innerRow = y >= interior.top && y < interior.bottom;
        for (int x = area.left; x < area.right; ++x)
        {
            bool const inside = innerRow && x >= interior.left && x < interior.right;
            // A block needs four columns left inside. With an interior of 2 to 99, right
            // exclusive, the last block starts at 94 and column 98 takes the scalar path.
            if (inside && fourAtOnce && x + 4 <= interior.right)
            {
                float const* const p = TypedSample<float>(in, x, y, 0);
                __m128 high = _mm_set1_ps(-1e30f);
                __m128 low = _mm_set1_ps(1e30f);
                for (int t = 0; t < taps; ++t)
                {
                    // The unaligned load is needed because a tap offset can point to any sample.
                    __m128 const v = _mm_loadu_ps(p + offsets[t]);
                    high = _mm_max_ps(v, high);
                    low = _mm_min_ps(v, low);
                }
                _mm_storeu_ps(TypedSample<float>(range, x, y, 0), _mm_sub_ps(high, low));
                // The loop's own increment adds the fourth step.
                x += 3;
                continue;
            }
            for (int c = 0; c < channels; ++c)
            {
                float high = -1e30f;
                float low = 1e30f;
                if (inside)
                {
                    float const* const p = TypedSample<float>(in, x, y, c);
                    for (int t = 0; t < taps; ++t)
                    {
                        float const v = p[offsets[t]];
                        high = std::max(high, v);
                        low = std::min(low, v);
                    }
                }
                else
                {
                    for (size_t t = 0; t < dx.size(); ++t)
                    {
                        // The last valid coordinate is right - 1, since the area's right edge is
                        // exclusive.
                        int const u = mirrorCoordinate(x + dx[t], in.area.left, in.area.right - 1);
                        int const v = mirrorCoordinate(y + dy[t], in.area.top, in.area.bottom - 1);
                        float const s = *TypedSample<float>(in, u, v, c);
                        high = std::max(high, s);
                        low = std::min(low, s);
                    }
                }
                *TypedSample<float>(range, x, y, c) = high - low;
            }
        }
    }
    return true;
}

bool LocalRangeFilter::apply_shaper()
{
    // A disabled shaper counts as success and leaves the blurred range as the result.
    if (shaperEnable == 0.0f)
        return true;
    // The lookup blends two neighbouring entries, so a table needs at least two.
    if (!shaperTable.data || shaperTable.size < 2)
        return false;
    BFImageBuffer& out = *outImg;
    IntRect const area = out.area;
    int const channels = out.organization.colorChannels;
    float const codesPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    int const threads = threadsForArea(area, 4, kMinimumParallelPixels);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // With 5 entries over a range of 4 stops, the step is 1: a sample worth 2.5 stops
                // gives the mean of entries 2 and 3.
                float* const s = TypedSample<float>(out, x, y, c);
                *s = shaperLookup(shaperTable, *s, codesPerStop);
            }
    return true;
}
