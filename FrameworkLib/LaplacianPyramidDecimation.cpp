// Decimation: a level low-passed with the Gaussian psf and subsampled into
// the next, along rows into a half-width scratch image, then along columns.
#include "LaplacianPyramid.h"

#include <algorithm>
#include <vector>

// Filters one level into the next finer-to-coarser step of the pyramid, reading levels[level] and
// overwriting levels[level + 1]. With five levels, 0 to 3 are accepted and 4 returns false,
// because the last level has no successor to fill.
bool LaplacianPyramid::decimate_level(int level)
{
    if (level < 0 || level + 1 >= int(levels.size()))
        return false;
    return convolve_and_subsample(levels[size_t(level)], levels[size_t(level) + 1], level);
}

// The level number only sizes the scratch image, so source must have the dimensions of
// levels[level]. The scratch is a member, so two calls on the same pyramid must not overlap.
bool LaplacianPyramid::convolve_and_subsample(BFImageBufferPtr source, BFImageBufferPtr destination, int level)
{
    if (!source || !destination || !create_decimation_scratch(level))
        return false;
    // The horizontal pass runs first, which leaves the vertical one half as many columns to
    // filter. If it fails, the && skips the vertical pass and destination stays unwritten.
    bool const done = convolve_and_subsample_horizontal_Gaussian(source, decimationScratch) &&
                      convolve_and_subsample_vertical_Gaussian(decimationScratch, destination);
    decimationScratch.reset();
    return done;
}

bool LaplacianPyramid::create_decimation_scratch(int level)
{
    if (level < 0 || level >= int(levels.size()) || !levels[size_t(level)])
        return false;
    BFImageBuffer const& l = *levels[size_t(level)];
    int const w = l.Width();
    // The halved width is rounded up, so 7 columns give 4 and 8 also give 4. The height stays full
    // because the vertical pass still needs every row.
    IntRect const area(0, 0, w / 2 + w % 2, l.Height());
    decimationScratch = std::make_shared<BFImageBuffer>(l.organization, area, l.bytesPerSample, false);
    decimationScratch->maxValue = l.maxValue;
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
    // Both buffers are read and written as float, so samples must be four bytes wide.
    if (!gaussianPsf || s.bytesPerSample != 4 || d.bytesPerSample != 4)
        return false;
    int const n = psfSize;
    // Eight is the size of the fixed tap arrays in the vertical pass; a longer psf would overrun
    // them.
    if (n < 1 || n > 8 || gaussianPsf->Width() < n)
        return false;
    int const e = n / 2;
    auto const* psf = static_cast<float const*>(gaussianPsf->Values(0));
    // Dividing by this sum normalises the filter, so a flat area keeps its value whatever the psf
    // adds up to.
    float psfSum = 0.0f;
    for (int k = 0; k < n; ++k)
        psfSum += psf[k];
    int const channels = std::min(s.organization.colorChannels, d.organization.colorChannels);
    int const sw = s.Width();
    int const sh = s.Height();
    int const dw = d.Width();
    int const dh = d.Height();
    // Outputs along the filtered axis whose taps all lie inside the source.
    int const length = vertical ? sh : sw;
    int const outputs = vertical ? dh : dw;
    // The first output with 2 * o - e >= 0. For five taps e is 2 and this gives 1: output 1 starts
    // at source 0, while output 0 would start at -2.
    int const firstInner = std::min(outputs, (e + 1) / 2);
    int lastInner = outputs;
    // With length 8, e = 2 and 4 outputs, output 3 would reach source 8 and is dropped, while
    // output 2 ends at 6, so lastInner becomes 3.
    while (lastInner > firstInner && 2 * (lastInner - 1) + e > length - 1)
        --lastInner;
    if (vertical)
        innerArea.Set(d.area.left, d.area.top + firstInner, d.area.right, d.area.top + lastInner);
    else
        innerArea.Set(d.area.left + firstInner, d.area.top, d.area.left + lastInner, d.area.bottom);

    int const threads = std::max(1, std::min(decimationThreadLimit, threadsForArea(d.area, 0, 25000)));
    // Fills the n source indices of output o, mirroring just those near a border. It only reads
    // what it captures, so the threads can share it.
    auto tapsOf = [&](int o, int* taps) {
        bool const inner = o >= firstInner && o < lastInner;
        for (int k = 0; k < n; ++k)
            taps[k] = inner ? 2 * o - e + k : mirroredCoordinate(2 * o - e + k, 0, length - 1);
    };
    if (vertical)
    {
        // One output row at a time, its n source rows read across.
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int o = 0; o < dh; ++o)
        {
            // Declared inside the loop so that each thread has its own taps and row pointers.
            int taps[8];
            tapsOf(o, taps);
            float const* rows[8];
            for (int k = 0; k < n; ++k)
                rows[k] = TypedSample<float>(s, s.area.left, s.area.top + taps[k], 0);
            float* out = TypedSample<float>(d, d.area.left, d.area.top + o, 0);
            for (int x = 0; x < dw; ++x)
                for (int c = 0; c < channels; ++c)
                {
                    float sum = 0.0f;
                    // Columns are not subsampled here, so one offset serves all n rows; the source
                    // must be at least as wide as the destination.
                    int64_t const at = int64_t(x) * s.pixelStep + c;
                    for (int k = 0; k < n; ++k)
                        sum += psf[k] * rows[k][at];
                    out[int64_t(x) * d.pixelStep + c] = sum / psfSum;
                }
        }
        return true;
    }
    // The column indices are the same for every row, so they are worked out once before the
    // threads start and only read afterwards.
    std::vector<int> columnTaps(size_t(dw) * size_t(n));
    for (int o = 0; o < dw; ++o)
        tapsOf(o, &columnTaps[size_t(o) * size_t(n)]);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < dh; ++y)
    {
        float const* row = TypedSample<float>(s, s.area.left, s.area.top + y, 0);
        float* out = TypedSample<float>(d, d.area.left, d.area.top + y, 0);
        for (int o = 0; o < dw; ++o)
        {
            int const* taps = &columnTaps[size_t(o) * size_t(n)];
            for (int c = 0; c < channels; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < n; ++k)
                    sum += psf[k] * row[int64_t(taps[k]) * s.pixelStep + c];
                out[int64_t(o) * d.pixelStep + c] = sum / psfSum;
            }
        }
    }
    return true;
}
