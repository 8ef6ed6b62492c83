/*
 * Builds a list of pixel offsets around a centre in one of several shapes, with Gaussian weights
 * to match, so that a neighbour is reached by adding a ready offset to an index. The constructor
 * settles radius and step, sizes the arrays and fills the list, of which the first count entries
 * are valid. The linear offsets fit only planes with the row stride used when the list was built.
 * Weights follow the order of the list, so they are computed after it.
 */
#include "SampleWindow.h"

#include <cmath>
#include <random>
#include <utility>

SampleWindow::SampleWindow(int rowStride_, int radius, int step_, int shape_)
    : rowStride(rowStride_), shape(shape_)
{
    if (radius < 2)
        radius = 1;
    if (step_ <= 0)
        step_ = 1;
    if (step_ > radius)
        step_ = radius;
    radiusX = radiusY = radius;
    step = step_;
    // Radius 7 with step 3 gives (7 / 3) * 2 + 1 = 5 positions: -6, -3, 0, 3 and 6.
    positionsPerAxis = (radiusX / step) * 2 + 1;
    // Room for the full square at step 1, which no shape exceeds.
    capacity = (2 * radius + 1) * (2 * radius + 1);
    offsets.assign(size_t(capacity), SampleOffset{});
    weights.assign(size_t(capacity), 0.0f);
    buildOffsets();
}

bool SampleWindow::add(int dx, int dy)
{
    // A full list refuses the entry instead of growing. After release the capacity is 0, so a
    // rebuild then gives an empty list.
    if (count >= capacity || size_t(count) >= offsets.size())
        return false;
    offsets[size_t(count)].dx = dx;
    offsets[size_t(count)].dy = dy;
    ++count;
    return true;
}

int SampleWindow::buildOffsets()
{
    count = 0;
    int const s = step > 0 ? step : 1;
    if (radiusX == radiusY)
    {
        // The largest multiple of the step within the radius, so that stepping up from -r lands
        // exactly on 0: radius 7 with step 3 gives 6.
        int const r = radiusX - radiusX % s;
        switch (shape)
        {
        case kSampleWindowFullGrid:
            for (int dy = -r; dy <= r; dy += s)
                for (int dx = -r; dx <= r; dx += s)
                    add(dx, dy);
            break;
        case kSampleWindowCentreFirst:
        case kSampleWindowCentreFirstShuffled:
            add(0, 0);
            for (int dy = -r; dy <= r; dy += s)
                for (int dx = -r; dx <= r; dx += s)
                    if (dx != 0 || dy != 0)
                        add(dx, dy);
            break;
        case kSampleWindowSquareRings:
            add(0, 0);
            for (int ring = 1; ring <= radiusX / s; ++ring)
            {
                // Each side stops one step short of its far corner and leaves it to the next side,
                // so no position comes twice. Ring 1 at step 1 adds 2 + 2 + 2 + 2 = 8 entries,
                // which with the centre make the 3 x 3 square.
                int const d = ring * s;
                for (int dy = -d; dy <= d - s; dy += s)
                    add(-d, dy);
                for (int dx = -d; dx <= d - s; dx += s)
                    add(dx, d);
                for (int dy = d; dy >= -d + s; dy -= s)
                    add(d, dy);
                for (int dx = d; dx >= -d + s; dx -= s)
                    add(dx, -d);
            }
            break;
        case kSampleWindowCross:
            add(0, 0);
            for (int dy = -r; dy <= r; dy += s)
                if (dy != 0)
                    add(0, dy);
            for (int dx = -r; dx <= r; dx += s)
                if (dx != 0)
                    add(dx, 0);
            break;
        case kSampleWindowDiagonals:
            add(0, 0);
            for (int d = -r; d <= r; d += s)
                if (d != 0)
                    add(d, d);
            // The other diagonal, from (r, -r) to (-r, r), again without the centre.
            for (int k = 0; -r + k * s <= r; ++k)
                if (-r + k * s != 0)
                    add(r - k * s, -r + k * s);
            break;
        default:
            break;
        }
        if (shape == kSampleWindowCentreFirstShuffled && count > 1)
        {
            // A private generator with the fixed seed: no process-wide state.
            std::minstd_rand generator(23);
            for (int attempt = 0; attempt < 100; ++attempt)
            {
                // Drawn from 0 to count - 2 and shifted by one in the swap, so entry 0, the
                // centre, stays first.
                int const i = int(generator() % uint32_t(count - 1));
                int const j = int(generator() % uint32_t(count - 1));
                if (i != j)
                    std::swap(offsets[size_t(i + 1)], offsets[size_t(j + 1)]);
            }
        }
    }
    else if (radiusX >= 0 && radiusY >= 0)
    {
        // Unequal radii ignore both shape and step and take every position.
        for (int dy = -radiusY; dy <= radiusY; ++dy)
            for (int dx = -radiusX; dx <= radiusX; ++dx)
                add(dx, dy);
    }
    // In 64 bits: a wide plane must not overflow the product.
    for (int k = 0; k < count; ++k)
        offsets[size_t(k)].offset =
            int32_t(int64_t(rowStride) * offsets[size_t(k)].dy + offsets[size_t(k)].dx);
    return count;
}

int SampleWindow::gaussianWeights(std::vector<SampleOffset>& entries, std::vector<float>& weightsOut, float sigma)
{
    size_t const n = size_t(count);
    if (entries.size() < n)
        entries.resize(n);
    if (weightsOut.size() < n)
        weightsOut.resize(n);
    if (weights.size() < n)
        weights.resize(n);
    for (size_t k = 0; k < n; ++k)
        entries[k] = offsets[k];
    // Zero asks for a default that puts the radius at three sigma: radius 6 gives sigma 2.
    if (sigma == 0.0f)
        sigma = float(radiusX) / 3.0f;
    float sum = 0.0f;
    for (size_t k = 0; k < n; ++k)
    {
        float const dx = float(offsets[k].dx);
        float const dy = float(offsets[k].dy);
        weights[k] = std::exp((dx * dx + dy * dy) * -0.5f / sigma / sigma);
        sum += weights[k];
    }
    // Scales the weights to a sum of 1; an empty list has sum 0 and skips the division.
    if (sum > 0.0f)
        for (size_t k = 0; k < n; ++k)
            weights[k] /= sum;
    for (size_t k = 0; k < n; ++k)
        weightsOut[k] = weights[k];
    return count;
}

void SampleWindow::release()
{
    // Swapping with empty temporaries gives the memory back, which clear() would not.
    std::vector<SampleOffset>().swap(offsets);
    std::vector<float>().swap(weights);
    count = 0;
    capacity = 0;
}
