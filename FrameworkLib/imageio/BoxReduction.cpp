/*
 * Averages source pixels into a smaller target while they arrive. The add overloads forward to
 * addSamples, which finds the box a pixel falls in and adds its samples to that box's sums;
 * writeRow later divides by the number of source pixels in the box and stores the means in the
 * target's sample type. With rows top down, m_sums holds one target row and a change of row writes
 * the held one; in any order it holds the whole target. finish must follow the last add in both
 * modes.
 */
#include "BoxReduction.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

int BoxReduction::factorFor(int width, int height, int requestedWidth, int requestedHeight)
{
    if (width < 1 || height < 1 || requestedWidth < 1 || requestedHeight < 1)
        return 1;
    // Division rounds down and the smaller ratio wins, so neither side falls below the request:
    // 6000 x 4000 for 1000 x 800 gives min(6, 5) = 5 and a picture of 1200 x 800. A picture
    // smaller than the request has a ratio of 0, which is raised to 1.
    return std::max(1, std::min(width / requestedWidth, height / requestedHeight));
}

uint64_t BoxReduction::sumBytes(int width, int height, int factor, int channels, bool anyOrder)
{
    // The factors are widened to 64 bits before they are multiplied, so large sizes do not
    // overflow int. Width 10, factor 4 and 3 channels make 3 boxes and 3 * 3 * 8 = 72 bytes a row.
    const uint64_t rows = anyOrder ? uint64_t(reducedLength(height, factor)) : 1;
    return rows * uint64_t(reducedLength(width, factor)) * uint64_t(channels) * sizeof(double);
}

// target is held by reference and must outlive this object. m_reducedWidth is computed from the
// clamped m_factor, which works because m_factor is declared, and so initialised, before it.
BoxReduction::BoxReduction(BFImageBuffer& target, int width, int height, int factor, bool anyOrder)
    : m_target(target), m_width(width), m_height(height), m_factor(std::max(1, factor)),
      m_channels(target.organization.totalChannels), m_reducedWidth(reducedLength(width, m_factor)),
      m_anyOrder(anyOrder)
{
    m_sums.assign(size_t(sumBytes(width, height, m_factor, m_channels, anyOrder) / sizeof(double)), 0.0);
}

double* BoxReduction::sumsOf(int row)
{
    return m_sums.data() + (m_anyOrder ? size_t(row) * size_t(m_reducedWidth) * size_t(m_channels) : 0);
}

template <typename T>
void BoxReduction::addSamples(int y, int x, int step, int count, const T* samples, int pixelSamples)
{
    if (y < 0 || y >= m_height || count <= 0)
        return;
    const int row = y / m_factor;
    // Top down, every target row uses the same sums, so the held row is written and cleared before
    // the new one adds to them. Going back to a row already written would replace it with a
    // partial mean.
    if (!m_anyOrder && row != m_heldRow) {
        if (m_heldRow >= 0)
            writeRow(m_heldRow);
        m_heldRow = row;
    }
    double* const sums = sumsOf(row);
    const int channels = m_channels;
    if (step == 1) {
        // A box's run of pixels at a time: no division per pixel.
        while (count > 0 && x < m_width) {
            const int box = x / m_factor;
            // With factor 4, width 9, x 6 and count 10, the first run is min(10, 2, 3) = 2 pixels
            // for box 1, the next is min(8, 4, 1) = 1 pixel for box 2, and the rest lies beyond
            // the right edge and is dropped.
            const int run = std::min({count, (box + 1) * m_factor - x, m_width - x});
            double* const sum = sums + size_t(box) * size_t(channels);
            for (int i = 0; i < run; ++i, samples += pixelSamples)
                for (int c = 0; c < channels; ++c)
                    sum[c] += double(samples[c]);
            x += run;
            count -= run;
        }
        return;
    }
    for (; count > 0 && x < m_width; --count, x += step, samples += pixelSamples) {
        double* const sum = sums + size_t(x / m_factor) * size_t(channels);
        for (int c = 0; c < channels; ++c)
            sum[c] += double(samples[c]);
    }
}

void BoxReduction::add(int y, int x, int step, int count, const unsigned char* samples, int pixelSamples)
{
    addSamples(y, x, step, count, samples, pixelSamples);
}

void BoxReduction::add(int y, int x, int step, int count, const uint16_t* samples, int pixelSamples)
{
    addSamples(y, x, step, count, samples, pixelSamples);
}

void BoxReduction::add(int y, int x, int step, int count, const float* samples, int pixelSamples)
{
    addSamples(y, x, step, count, samples, pixelSamples);
}

namespace {

template <typename T>
void writeMeans(const double* sums, T* out, int width, int channels, int boxHeight, int factor, int sourceWidth,
                int64_t pixelStride)
{
    for (int x = 0; x < width; ++x, sums += channels) {
        // Edge boxes are narrower: width 10 and factor 4 give boxes of 4, 4 and 2 columns.
        // Dividing the last by a full box would darken it.
        const int boxWidth = std::min(factor, sourceWidth - x * factor);
        const double count = double(boxWidth) * double(boxHeight);
        // pixelStride counts bytes, not samples, so the step is taken on a byte pointer.
        T* pixel = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(out) + int64_t(x) * pixelStride);
        for (int c = 0; c < channels; ++c) {
            const double mean = sums[c] / count;
            // Integers are rounded to the nearest value, 2.5 becoming 3, and capped, because
            // converting a double beyond the type's range is undefined.
            if (std::is_integral<T>::value)
                pixel[c] = T(std::min(std::floor(mean + 0.5), double(std::numeric_limits<T>::max())));
            else
                pixel[c] = T(mean);
        }
    }
}

}  // namespace

void BoxReduction::writeRow(int row)
{
    if (row < 0 || row >= m_target.Height())
        return;
    double* const sums = sumsOf(row);
    const int boxHeight = std::min(m_factor, m_height - row * m_factor);
    auto* const out = static_cast<unsigned char*>(m_target.Values(0)) + int64_t(row) * m_target.rowStride;
    const int width = std::min(m_reducedWidth, m_target.Width());
    switch (m_target.bytesPerSample) {
    case 1:
        writeMeans(sums, out, width, m_channels, boxHeight, m_factor, m_width, m_target.pixelStride);
        break;
    case 2:
        writeMeans(sums, reinterpret_cast<uint16_t*>(out), width, m_channels, boxHeight, m_factor, m_width,
                   m_target.pixelStride);
        break;
    case 4:
        writeMeans(sums, reinterpret_cast<float*>(out), width, m_channels, boxHeight, m_factor, m_width,
                   m_target.pixelStride);
        break;
    default:
        break;
    }
    // The clearing covers m_reducedWidth, not the possibly smaller width written, so sums of
    // columns the target lacks do not run into the next row.
    std::fill(sums, sums + size_t(m_reducedWidth) * size_t(m_channels), 0.0);
}

void BoxReduction::finish()
{
    // Writing clears the sums, so in this mode a second finish would put zeros over the picture;
    // call it once.
    if (m_anyOrder) {
        for (int row = 0; row < reducedLength(m_height, m_factor); ++row)
            writeRow(row);
        return;
    }
    if (m_heldRow >= 0)
        writeRow(m_heldRow);
    m_heldRow = -1;
}
