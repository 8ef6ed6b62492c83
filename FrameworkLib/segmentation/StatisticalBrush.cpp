/*
 * Measures the colours under one label and writes mask values for the same pixels. set_images
 * supplies the shared buffers, and run gathers the statistics and then calls the mask writer for
 * the mode. The three writers differ only in the function they pass to writeMask, which does the
 * format checks, the label test and the threaded loop. They work from threshold, mask_values and
 * the two end colours, not from the gathered statistics, so they can also be called on their own
 * once those and the images are set.
 */
#include "StatisticalBrush.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int kMinimumPixelsPerThread = 25000;

bool isFloatColour(BFImageBufferPtr const& image)
{
    return image && image->bytesPerSample == 4 && image->organization.colorChannels >= 3 && !image->IsPlanar();
}

bool is16(BFImageBufferPtr const& image)
{
    return image && image->bytesPerSample == 2;
}

}  // namespace

bool StatisticalBrush::set_images(BFImageBufferPtr colour, BFImageBufferPtr labels)
{
    if (!colour || !labels || !setSharedImages(colour, nullptr, IntRect()))
        return false;
    // The images are kept before their formats are tested, so a false result can still leave them
    // set; gather_statistics and writeMask repeat the format test.
    colourImage = colour;
    labelImage = labels;
    return isFloatColour(colour) && is16(labels);
}

bool StatisticalBrush::set_images(BFImageBufferPtr colour, BFImageBufferPtr mask, BFImageBufferPtr labels)
{
    if (!colour || !mask || !labels || !setSharedImagesAndMask(colour, nullptr, mask, IntRect()))
        return false;
    colourImage = colour;
    outputMask = mask;
    labelImage = labels;
    return isFloatColour(colour) && is16(mask) && is16(labels);
}

bool StatisticalBrush::gather_statistics()
{
    if (!isFloatColour(colourImage) || !is16(labelImage))
        return false;
    for (int c = 0; c < 3; ++c) {
        // These start values also bound the result: minimum never ends above 10000 and maximum
        // never below 0. When no pixel has the label they stay, with mean 0 and mid_range 5000.
        minimum[c] = 10000.0f;
        maximum[c] = 0.0f;
        mean[c] = 0.0f;
    }
    IntRect const area = labelImage->area.Intersection(colourImage->area);
    // At least one thread, so that partials has an element to write to.
    int const threads = std::max(1, threadsForArea(area, 0, kMinimumPixelsPerThread));
    // One per thread, so the loop needs no locking. Its minimum starts above the 10000 of the
    // result, so a thread that saw no labelled pixel does not affect the merge.
    struct Partial
    {
        long long count = 0;
        float maximum[3] = {0.0f, 0.0f, 0.0f};
        float minimum[3] = {100000.0f, 100000.0f, 100000.0f};
        double sum[3] = {0.0, 0.0, 0.0};
    };
    std::vector<Partial> partials(static_cast<size_t>(threads));
    int const step = int(colourImage->channelStep);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = area.top; y < area.bottom; ++y) {
        // num_threads caps the team at the size of partials, which keeps this index in range.
        Partial& mine = partials[size_t(omp_get_thread_num())];
        for (int x = area.left; x < area.right; ++x) {
            if (*TypedSample<uint16_t>(*labelImage, x, y, 0) != label_value)
                continue;
            float const* p = TypedSample<float>(*colourImage, x, y, 0);
            ++mine.count;
            for (int c = 0; c < 3; ++c) {
                // A NaN sample leaves the extremes alone, as comparisons with it are false, but it
                // makes the mean NaN.
                mine.maximum[c] = std::max(mine.maximum[c], p[c * step]);
                mine.minimum[c] = std::min(mine.minimum[c], p[c * step]);
                mine.sum[c] += p[c * step];
            }
        }
    }
    long long total = 0;
    double sum[3] = {0.0, 0.0, 0.0};
    for (Partial const& part : partials) {
        total += part.count;
        for (int c = 0; c < 3; ++c) {
            maximum[c] = std::max(maximum[c], part.maximum[c]);
            minimum[c] = std::min(minimum[c], part.minimum[c]);
            sum[c] += part.sum[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (total > 0)
            mean[c] = float(sum[c] / double(total));
        // Halfway between the extremes, not the mean: samples 2, 3 and 10 give mid_range 6 and
        // mean 5.
        mid_range[c] = (maximum[c] + minimum[c]) / 2.0f;
    }
    return true;
}

bool StatisticalBrush::run()
{
    // Needs a mask even for a mode that writes none; for statistics alone call gather_statistics.
    if (!colourImage || !labelImage || !outputMask || !gather_statistics())
        return false;
    switch (mode) {
    case Lighter:
        return update_mask_lighter();
    case Darker:
        return update_mask_darker();
    case Graduated:
        return update_mask_graduated();
    default:
        return true;
    }
}

template <typename Value>
bool StatisticalBrush::writeMask(Value value)
{
    if (!isFloatColour(colourImage) || !is16(labelImage) || !is16(outputMask))
        return false;
    // Only pixels present in all three images are visited.
    IntRect const area = labelImage->area.Intersection(colourImage->area).Intersection(outputMask->area);
    int const threads = threadsForArea(area, 0, kMinimumPixelsPerThread);
    int const step = int(colourImage->channelStep);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (*TypedSample<uint16_t>(*labelImage, x, y, 0) != label_value)
                continue;
            float const* p = TypedSample<float>(*colourImage, x, y, 0);
            float const c[3] = {p[0], p[step], p[2 * step]};
            *TypedSample<uint16_t>(*outputMask, x, y, 0) = value(c);
        }
    return true;
}

bool StatisticalBrush::update_mask_darker()
{
    // A sample equal to the threshold gets mask_values[1] here but mask_values[0] in the lighter
    // mode; NaN gets mask_values[1] in both.
    return writeMask([this](float const* c) { return c[0] < threshold ? mask_values[0] : mask_values[1]; });
}

bool StatisticalBrush::update_mask_lighter()
{
    return writeMask([this](float const* c) { return c[0] >= threshold ? mask_values[0] : mask_values[1]; });
}

bool StatisticalBrush::update_mask_graduated()
{
    // Tested here because maxValue is read before writeMask makes its own checks.
    if (!outputMask)
        return false;
    float d[3];
    float length = 0.0f;
    for (int k = 0; k < 3; ++k) {
        d[k] = colour_b[k] - colour_a[k];
        // This is the squared length, which is what the projection below has to be divided by.
        length += d[k] * d[k];
    }
    float const full = float(outputMask->maxValue);
    // Projects the colour onto the line from colour_a to colour_b, so a shift at right angles to
    // the line changes nothing. From (0, 0, 0) to (100, 0, 0), a first channel of 25 gives 2500 /
    // 10000 = 0.25, which is 250 for a full value of 1000. The small term added to length avoids 0
    // / 0 when both colours are equal; the result is then 0.
    return writeMask([&](float const* c) {
        float p = 0.0f;
        for (int k = 0; k < 3; ++k)
            p += (c[k] - colour_a[k]) * d[k];
        // NaN colours land on 0 like colours before colour_a.
        float const t = p < 0.0f || std::isnan(p) ? 0.0f : std::min(p / (length + 1e-6f), 1.0f);
        // t must be a number between 0 and 1 here, since converting NaN or a value out of range to
        // an integer is undefined.
        return uint16_t(std::trunc(t * full));
    });
}
