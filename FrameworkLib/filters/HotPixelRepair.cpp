/*
 * Detects pixels that stand out from their surroundings in the first three channels of an image
 * and rebuilds them from neighbouring samples. Detection makes two passes over the input, a 3x3
 * test and then a 5x5 test, which share a one-byte defect map. The second pass has to run without
 * reset, or the marks of the first are lost. The fix step reads the map and the input and writes
 * to a separate output, so repaired values do not feed further repairs. The in-place entry point
 * works through a temporary image and copies back last.
 */
#include "HotPixelRepair.h"

#include "PixelRepairAccess.h"

#include <QDebug>

#include <algorithm>
#include <new>
#include <stdexcept>

using namespace PixelRepairAccess;

namespace
{

// Ring positions of the 5x5 window (offsets 0..4 on each side, centre 2, 2).
bool onRing(int i, int j)
{
    // True for 16 of the 25 positions; the other nine, with both indices 1 to 3, form the inner
    // block.
    return i == 0 || i == 4 || j == 0 || j == 4;
}

} // namespace

// Strength 0 gives the full delta and strength 1 scales it by hotPixelStrengthLow, so more
// strength means a lower threshold and more marks. With low 0.25, strength 0.5, delta 2 and
// cvPerStop 100 the factor is 0.25 + 0.75 * 0.5 = 0.625 and the threshold 125.
float HotPixelRepair::singlePixelThreshold() const
{
    float const low = settings.hotPixelStrengthLow;
    return (low + (1.0f - low) * (1.0f - settings.hotPixelStrength)) * settings.hotPixelDelta_1x1 * settings.cvPerStop;
}

// Same strength scaling as the single-pixel threshold, but with the 3x3 delta, so the two tests
// can be tuned apart.
float HotPixelRepair::blockThreshold() const
{
    float const low = settings.hotPixelStrengthLow;
    return (low + (1.0f - low) * (1.0f - settings.hotPixelStrength)) * settings.hotPixelDelta_3x3 * settings.cvPerStop;
}

BFImageBufferPtr HotPixelRepair::createDefectMap(BFImageBuffer const& image)
{
    BFImageBufferPtr map;
    try
    {
        map = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), image.area, 1);
    }
    catch (std::exception const& e)
    {
        // Allocation failure ends here as an empty pointer, which the caller has to test before
        // using the map.
        qWarning() << "Hot-pixel repair: no defect map:" << e.what();
        return nullptr;
    }
    for (int y = image.area.top; y < image.area.bottom; ++y)
        std::fill_n(TypedSample<uint8_t>(*map, image.area.left, y, 0), image.Width(), kClean);
    return map;
}

// The map may cover more than the input's area but not less, because the passes address it with
// the input's own coordinates and no further bounds check.
bool HotPixelRepair::mapFits(BFImageBuffer const& input, BFImageBuffer const* map) const
{
    return map && map->data && map->bytesPerSample == 1 && input.area.EnclosedBy(map->area);
}

// Each iteration reads only the input and writes only its own map entry, so the rows can run in
// parallel in any order.
template <typename T>
void HotPixelRepair::find3x3(BFImageBuffer const& input, BFImageBuffer const& map, bool reset, int threads) const
{
    IntRect const a = input.area;
    float const bright = singlePixelThreshold();
    // A blackPixelAlpha above 1 makes the dark test more sensitive than the bright one: bright 125
    // with alpha 2 gives dark 62.5.
    float const dark = bright / settings.blackPixelAlpha;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            uint8_t* entry = TypedSample<uint8_t>(map, x, y, 0);
            if (reset)
                *entry = kClean;
            bool marked = false;
            for (int c = 0; c < 3; ++c)
            {
                float const v = load<T>(input, x, y, c);
                // The infinities let the first neighbour replace them. A NaN neighbour is passed
                // over, since std::max and std::min keep their first argument when the comparison
                // fails.
                float largest = -INFINITY;
                float smallest = INFINITY;
                for (int j = -1; j <= 1; ++j)
                {
                    int const yy = reflect(y + j, a.top, a.bottom - 1);
                    for (int i = -1; i <= 1; ++i)
                        if (i != 0 || j != 0)
                        {
                            float const n = load<T>(input, reflect(x + i, a.left, a.right - 1), yy, c);
                            largest = std::max(largest, n);
                            smallest = std::min(smallest, n);
                        }
                }
                // Negative neighbours count as 0 here, so a sample of 50 among neighbours of -400
                // exceeds them by 50, not 450. Two equally bright adjacent pixels give a
                // difference of 0 and stay unmarked, which is why blocks need the 5x5 test.
                if (v >= largest && v - std::max(largest, 0.0f) > bright)
                    marked = true;
                if (v <= smallest && smallest - v > dark)
                    marked = true;
            }
            // One channel is enough to mark the pixel, and the repair then replaces all three
            // channels.
            if (marked)
                *entry = kSinglePixel;
        }
}

// Tests the centre against the 16 ring samples two pixels away, so bright neighbours inside the
// block do not hide the defect. For a uniform 3x3 defect only its centre passes: a window shifted
// by one pixel has defect samples in its ring.
template <typename T>
void HotPixelRepair::find5x5(BFImageBuffer const& input, BFImageBuffer const& map, bool reset, int threads) const
{
    IntRect const a = input.area;
    float const bright = blockThreshold();
    float const dark = bright / settings.blackPixelAlpha;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            uint8_t* entry = TypedSample<uint8_t>(map, x, y, 0);
            if (reset)
                *entry = kClean;
            bool marked = false;
            for (int c = 0; c < 3; ++c)
            {
                float const v = load<T>(input, x, y, c);
                float innerMax = -INFINITY, innerMin = INFINITY, ringMax = -INFINITY, ringMin = INFINITY;
                for (int j = 0; j < 5; ++j)
                {
                    int const yy = reflect(y + j - 2, a.top, a.bottom - 1);
                    for (int i = 0; i < 5; ++i)
                    {
                        float const n = load<T>(input, reflect(x + i - 2, a.left, a.right - 1), yy, c);
                        if (onRing(i, j))
                        {
                            ringMax = std::max(ringMax, n);
                            ringMin = std::min(ringMin, n);
                        }
                        else
                        {
                            innerMax = std::max(innerMax, n);
                            innerMin = std::min(innerMin, n);
                        }
                    }
                }
                // The centre is among the inner nine samples, so it has to be the largest of them;
                // ties pass. With v = 900 and a ring maximum of 300, high is 900 and the channel
                // marks if bright is below 600.
                if (v >= innerMax && v >= ringMax)
                {
                    float const high = (v + std::max(innerMax, 0.0f)) * 0.5f;
                    if (high - std::max(ringMax, 0.0f) > bright)
                        marked = true;
                }
                if (v <= innerMin && v <= ringMin)
                {
                    float const low = (v + innerMin) * 0.5f;
                    if (ringMin - low > dark)
                        marked = true;
                }
            }
            // Overwrites a single-pixel mark at the same place, so such a pixel is repaired as a
            // block centre instead.
            if (marked)
                *entry = kBlockCentre;
        }
}

// Recomputes the nine block pixels from input samples only, even where the output already holds a
// repaired value. Coordinates outside the area are reflected back into it.
template <typename T>
void HotPixelRepair::rebuildBlock(BFImageBuffer const& input, BFImageBuffer const& output, int x, int y) const
{
    IntRect const a = input.area;
    int xs[5], ys[5];
    for (int k = 0; k < 5; ++k)
    {
        xs[k] = reflect(x + k - 2, a.left, a.right - 1);
        ys[k] = reflect(y + k - 2, a.top, a.bottom - 1);
    }
    for (int c = 0; c < 3; ++c)
    {
        float w[5][5];
        float ringSum = 0.0f;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
            {
                w[j][i] = load<T>(input, xs[i], ys[j], c);
                if (onRing(i, j))
                    ringSum += w[j][i];
            }
        // Top row first, left to right, so at an edge the far side's value stays.
        for (int bj = 1; bj <= 3; ++bj)
            for (int bi = 1; bi <= 3; ++bi)
            {
                float value = w[bj][bi];
                // The centre touches no ring sample, so it takes the mean of the whole ring,
                // negative samples included.
                if (bi == 2 && bj == 2)
                    value = ringSum / 16.0f;
                else
                {
                    float sum = 0.0f;
                    int count = 0;
                    // Averages the ring samples adjacent to this position: five for a block
                    // corner, three for the middle of a side. Negative samples are left out of
                    // both sum and count.
                    for (int j = bj - 1; j <= bj + 1; ++j)
                        for (int i = bi - 1; i <= bi + 1; ++i)
                            if (onRing(i, j) && !(w[j][i] < 0.0f))
                            {
                                sum += w[j][i];
                                ++count;
                            }
                    // With no ring sample to count the position keeps its input.
                    if (count > 0)
                        value = sum / float(count);
                }
                store<T>(output, xs[bi], ys[bj], c, value);
            }
    }
}

template <typename T>
void HotPixelRepair::fix(BFImageBuffer const& input, BFImageBuffer const& map, BFImageBuffer const& output,
                         int threads) const
{
    IntRect const a = input.area;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
        {
            bool const single = *TypedSample<uint8_t>(map, x, y, 0) == kSinglePixel;
            for (int c = 0; c < 3; ++c)
            {
                // Unmarked pixels and block centres are copied as raw samples, without passing
                // through load and store, so their bits do not change.
                if (!single)
                {
                    *TypedSample<T>(output, x, y, c) = *TypedSample<T>(input, x, y, c);
                    continue;
                }
                float sum = 0.0f;
                for (int j = -1; j <= 1; ++j)
                {
                    int const yy = reflect(y + j, a.top, a.bottom - 1);
                    for (int i = -1; i <= 1; ++i)
                        if (i != 0 || j != 0)
                            sum += load<T>(input, reflect(x + i, a.left, a.right - 1), yy, c);
                }
                // The factor is 1/8 for the eight neighbours, which are read from the input
                // whether or not they are marked themselves.
                store<T>(output, x, y, c, sum * 0.125f);
            }
        }
    // Blocks of neighbouring marks overlap: they are rebuilt on this thread in
    // raster order, so a shared pixel always ends with the later block's value.
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            if (*TypedSample<uint8_t>(map, x, y, 0) == kBlockCentre)
                rebuildBlock<T>(input, output, x, y);
}

bool HotPixelRepair::find_hot_pixels_3x3(BFImageBufferPtr input, BFImageBufferPtr map, bool reset)
{
    // The order matters: the input is dereferenced for the map check only after isRepairable has
    // accepted the pointer.
    if (!isRepairable(input.get()) || !mapFits(*input, map.get()))
    {
        qWarning() << "Hot-pixel detection: missing or unsupported image or defect map";
        return false;
    }
    int const threads = threadsForArea(input->area, 0, kMinimumParallelPixels);
    if (input->bytesPerSample == 2)
        find3x3<uint16_t>(*input, *map, reset, threads);
    else
        find3x3<float>(*input, *map, reset, threads);
    return true;
}

bool HotPixelRepair::find_hot_pixels_5x5(BFImageBufferPtr input, BFImageBufferPtr map, bool reset)
{
    if (!isRepairable(input.get()) || !mapFits(*input, map.get()))
    {
        qWarning() << "Hot-pixel detection: missing or unsupported image or defect map";
        return false;
    }
    int const threads = threadsForArea(input->area, 0, kMinimumParallelPixels);
    if (input->bytesPerSample == 2)
        find5x5<uint16_t>(*input, *map, reset, threads);
    else
        find5x5<float>(*input, *map, reset, threads);
    return true;
}

// The map is taken as given, so marks from elsewhere work too; entries other than the single-pixel
// and block-centre values mean a plain copy.
bool HotPixelRepair::fix_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr map, BFImageBufferPtr output)
{
    if (!isRepairable(input.get()) || !isRepairTarget(*input, output.get()) || !mapFits(*input, map.get()))
    {
        qWarning() << "Hot-pixel repair: missing or unsupported image or defect map";
        return false;
    }
    int const threads = threadsForArea(input->area, 0, kMinimumParallelPixels);
    if (input->bytesPerSample == 2)
        fix<uint16_t>(*input, *map, *output, threads);
    else
        fix<float>(*input, *map, *output, threads);
    return true;
}

bool HotPixelRepair::repair_hot_pixels(BFImageBufferPtr input, BFImageBufferPtr output)
{
    if (!isRepairable(input.get()) || !isRepairTarget(*input, output.get()))
    {
        qWarning() << "Hot-pixel repair: missing or unsupported image";
        return false;
    }
    BFImageBufferPtr const map = createDefectMap(*input);
    // The 3x3 pass resets the map and the 5x5 pass adds to it; swapping them would erase the block
    // marks. A missing map or a failed step stops the chain.
    return map && find_hot_pixels_3x3(input, map, true) && find_hot_pixels_5x5(input, map, false) &&
           fix_hot_pixels(input, map, output);
}

bool HotPixelRepair::repair_hot_pixels_cpu(BFImageBufferPtr image)
{
    if (!isRepairable(image.get()))
    {
        qWarning() << "Hot-pixel repair: missing or unsupported image";
        return false;
    }
    BFImageBufferPtr work;
    try
    {
        // A second image is needed because the repair of one pixel reads neighbours that must
        // still hold their input values.
        work = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample);
    }
    catch (std::exception const& e)
    {
        qWarning() << "Hot-pixel repair: no working image:" << e.what();
        return false;
    }
    return repair_hot_pixels(image, work) && copy_rgb_pixels(work, image);
}

// Channels beyond the third are not written, so an in-place repair leaves a fourth channel of the
// image as it was.
bool HotPixelRepair::copy_rgb_pixels(BFImageBufferPtr source, BFImageBufferPtr destination)
{
    if (!isRepairable(source.get()) || !isRepairTarget(*source, destination.get()))
        return false;
    IntRect const a = source->area;
    int64_t const bytes = source->bytesPerSample;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                if (bytes == 2)
                    *TypedSample<uint16_t>(*destination, x, y, c) = *TypedSample<uint16_t>(*source, x, y, c);
                else
                    *TypedSample<float>(*destination, x, y, c) = *TypedSample<float>(*source, x, y, c);
            }
    return true;
}
