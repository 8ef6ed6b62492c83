// Decimation: a level low-passed and subsampled into the next, along rows
// into a half-width scratch image, then along columns. The Gaussian psf
// serves every mode but 2, which takes the Lanczos filter of 7 or 11 taps:
// sparse (the taps at odd distance and the centre) where every tap lies
// inside the source, full and mirrored elsewhere.
#include "LaplacianPyramid.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kMaxTaps = 11;

// The taps of one output along the filtered axis: source indices (relative)
// and weights, added in this order, the sum then divided by divisor.
struct OutputTaps
{
    int count = 0;
    int index[kMaxTaps] = {};
    float weight[kMaxTaps] = {};
};

void runPass(BFImageBuffer const& s, BFImageBuffer& d, bool vertical, std::vector<OutputTaps> const& taps,
             float divisor, int threads)
{
    int const channels = std::min(s.organization.colorChannels, d.organization.colorChannels);
    int const dw = d.Width();
    int const dh = d.Height();
    if (vertical)
    {
        // One output row at a time, its source rows read across.
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int o = 0; o < dh; ++o)
        {
            OutputTaps const& t = taps[size_t(o)];
            float const* rows[kMaxTaps];
            for (int k = 0; k < t.count; ++k)
                rows[k] = TypedSample<float>(s, s.area.left, s.area.top + t.index[k], 0);
            float* out = TypedSample<float>(d, d.area.left, d.area.top + o, 0);
            for (int x = 0; x < dw; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    float sum = 0.0f;
                    int64_t const at = int64_t(x) * s.pixelStep + c;
                    for (int k = 0; k < t.count; ++k)
                        sum += t.weight[k] * rows[k][at];
                    out[int64_t(x) * d.pixelStep + c] = sum / divisor;
                }
        }
        return;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < dh; ++y)
    {
        float const* row = TypedSample<float>(s, s.area.left, s.area.top + y, 0);
        float* out = TypedSample<float>(d, d.area.left, d.area.top + y, 0);
        for (int o = 0; o < dw; ++o)
        {
            OutputTaps const& t = taps[size_t(o)];
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < t.count; ++k)
                    sum += t.weight[k] * row[int64_t(t.index[k]) * s.pixelStep + c];
                out[int64_t(o) * d.pixelStep + c] = sum / divisor;
            }
        }
    }
}

void setInnerArea(IntRect& inner, BFImageBuffer const& d, bool vertical, int first, int last)
{
    if (vertical)
        inner.Set(d.area.left, d.area.top + first, d.area.right, d.area.top + last);
    else
        inner.Set(d.area.left + first, d.area.top, d.area.left + last, d.area.bottom);
}
} // namespace

bool LaplacianPyramid::decimate_level(int level)
{
    if (runsOnDevice())
        return decimate_level_device(level);
    if (level < 0 || level + 1 >= int(levels.size()))
        return false;
    return convolve_and_subsample(levels[size_t(level)], levels[size_t(level) + 1], level);
}

bool LaplacianPyramid::convolve_and_subsample(BFImageBufferPtr source, BFImageBufferPtr destination, int level)
{
    if (!source || !destination || !create_decimation_scratch(level))
        return false;
    // The intermediate of this level: a view of the scratch made for level 0.
    int const w = source->Width();
    auto const intermediate =
        std::make_shared<BFImageBuffer>(*decimationScratch, IntRect(0, 0, w / 2 + w % 2, source->Height()));
    if (interpolationMode == 2)
        return convolveAndSubsampleLanczos(*source, *intermediate, false) &&
               convolveAndSubsampleLanczos(*intermediate, *destination, true);
    return convolve_and_subsample_horizontal_Gaussian(source, intermediate) &&
           convolve_and_subsample_vertical_Gaussian(intermediate, destination);
}

// One scratch image, sized for the first decimation (the largest), serves
// every level until the next initialize or prepare.
bool LaplacianPyramid::create_decimation_scratch(int level)
{
    if (level < 0 || level >= int(levels.size()) || !levels[size_t(level)] || !levels[0])
        return false;
    BFImageBuffer const& first = *levels[0];
    int const w = first.Width();
    IntRect const area(0, 0, w / 2 + w % 2, first.Height());
    // Colour channels only, as in every level above the first.
    PixelOrganization const colours(first.organization, false);
    if (decimationScratch && decimationScratch->area == area &&
        decimationScratch->organization.totalChannels == colours.totalChannels &&
        decimationScratch->bytesPerSample == first.bytesPerSample)
        return true;
    decimationScratch = std::make_shared<BFImageBuffer>(colours, area, first.bytesPerSample, false);
    decimationScratch->maxValue = first.maxValue;
    return true;
}

bool LaplacianPyramid::convolve_and_subsample_horizontal_Gaussian(BFImageBufferPtr source, BFImageBufferPtr destination)
{
    return convolveAndSubsampleGaussian(*source, *destination, false);
}

bool LaplacianPyramid::convolve_and_subsample_vertical_Gaussian(BFImageBufferPtr source, BFImageBufferPtr destination)
{
    return convolveAndSubsampleGaussian(*source, *destination, true);
}

// Output (x, y) is centred on source (2x, y) (vertical: (x, 2y)), relative to
// each buffer's corner. Every output adds its taps in index order, so outputs
// whose taps lie inside the source are the same as mirrored ones would be.
bool LaplacianPyramid::convolveAndSubsampleGaussian(BFImageBuffer const& s, BFImageBuffer& d, bool vertical)
{
    if (!gaussianPsf || s.bytesPerSample != 4 || d.bytesPerSample != 4)
        return false;
    int const n = psfSize;
    if (n < 1 || n > kMaxTaps || gaussianPsf->Width() < n)
        return false;
    int const e = n / 2;
    auto const* psf = static_cast<float const*>(gaussianPsf->Values(0));
    float psfSum = 0.0f;
    for (int k = 0; k < n; ++k)
        psfSum += psf[k];
    int const length = vertical ? s.Height() : s.Width();
    int const outputs = vertical ? d.Height() : d.Width();
    // Outputs whose taps all lie inside the source.
    int const firstInner = std::min(outputs, (e + 1) / 2);
    int lastInner = outputs;
    while (lastInner > firstInner && 2 * (lastInner - 1) + e > length - 1)
        --lastInner;
    setInnerArea(innerArea, d, vertical, firstInner, lastInner);

    std::vector<OutputTaps> taps(size_t(std::max(outputs, 0)));
    for (int o = 0; o < outputs; ++o)
    {
        OutputTaps& t = taps[size_t(o)];
        t.count = n;
        for (int k = 0; k < n; ++k)
        {
            t.index[k] = mirroredCoordinate(2 * o - e + k, 0, length - 1);
            t.weight[k] = psf[k];
        }
    }
    int const threads = std::max(1, std::min(decimationThreadLimit, threadsForArea(d.area, 0, 25000)));
    runPass(s, d, vertical, taps, psfSum, threads);
    return true;
}

bool LaplacianPyramid::convolveAndSubsampleLanczos(BFImageBuffer const& s, BFImageBuffer& d, bool vertical)
{
    if (s.bytesPerSample != 4 || d.bytesPerSample != 4)
        return false;
    int const h = lanczosFilterLength == 11 ? 11 : 7;
    float const* table = h == 11 ? lanczosFilter11 : lanczosFilter7;
    int const half = h / 2;
    float tSum = 0.0f;
    for (int k = 0; k < h; ++k)
        tSum += table[k];
    // The sparse filter: the centre and the taps at odd distance from it.
    int const sparseOffsets11[7] = {-5, -3, -1, 0, 1, 3, 5};
    int const sparseOffsets7[5] = {-3, -1, 0, 1, 3};
    int const* sparse = h == 11 ? sparseOffsets11 : sparseOffsets7;
    int const sparseCount = h == 11 ? 7 : 5;
    float sparseSum = 0.0f;
    for (int j = 0; j < sparseCount; ++j)
        sparseSum += table[half + sparse[j]];

    int const length = vertical ? s.Height() : s.Width();
    int const outputs = vertical ? d.Height() : d.Width();
    // Interior centres, relative to the source's corner.
    int const innerLeft = half + 1;
    int const innerRight = length - half - 1 - (length % 2);
    setInnerArea(innerArea, d, vertical, std::min(outputs, innerLeft / 2),
                 std::max(std::min(outputs, innerLeft / 2), (innerRight + 1) / 2));

    std::vector<OutputTaps> taps(size_t(std::max(outputs, 0)));
    for (int o = 0; o < outputs; ++o)
    {
        int const u = 2 * o;
        OutputTaps& t = taps[size_t(o)];
        if (u >= innerLeft && u < innerRight)
        {
            t.count = sparseCount;
            for (int j = 0; j < sparseCount; ++j)
            {
                t.index[j] = u + sparse[j];
                t.weight[j] = table[half + sparse[j]] / sparseSum;
            }
        }
        else
        {
            t.count = h;
            for (int k = 0; k < h; ++k)
            {
                t.index[k] = mirroredCoordinate(u - half + k, 0, length - 1);
                t.weight[k] = table[k] / tSum;
            }
        }
    }
    int const threads = std::max(1, std::min(decimationThreadLimit, threadsForArea(d.area, 0, 25000)));
    runPass(s, d, vertical, taps, 1.0f, threads);
    return true;
}
