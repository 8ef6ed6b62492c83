/*
 * Smooths an image while keeping edges, by recursive passes in which each pixel moves toward its
 * already filtered neighbour. The weight falls with a distance read from two prepared images, one
 * for horizontal and one for vertical neighbours, through a decay table. domainTransformSmooth
 * repeats a horizontal and a vertical round with a shrinking sigma, and all passes work in place,
 * so their order is part of the result. copyFloatRows is a separate helper that copies a rectangle
 * between float images.
 */
#include "FilmSimulatorDomainTransform.h"

#include "BFImageBuffer.h"
#include "LocalContrastGpuValues.h"
#include "LocalContrastSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FilmSimulatorUtils
{

namespace
{

// Table lookup of exp(-a d): floor(d k) indexes the decay table; outside it
// (and for NaN) the neighbour has no influence.
class DecayWeight
{
public:
    // Keeps only the pointer, so the table must live as long as this object.
    DecayWeight(float const* table, int size, float k) : m_table(table), m_size(float(size)), m_k(k) {}

    float operator()(float d) const
    {
        float const index = std::floor(d * m_k);
        // The range is compared as float before the cast, since converting a NaN or a huge value
        // to int is undefined.
        if (index >= 0.0f && index < m_size)
            return m_table[int(index)];
        return 0.0f;
    }

private:
    float const* m_table;
    float m_size;
    float m_k;
};

inline float* rowOf(BFImageBuffer const& image, int y)
{
    return TypedSample<float>(image, image.area.left, y, 0);
}

// Runs left to right, then right to left, so influence spreads both ways along a row. h must cover
// the area of j, as it is addressed with the same coordinates.
void horizontalPasses(BFImageBuffer const& h, BFImageBuffer& j, DecayWeight const& weight, int c0, int c1)
{
    IntRect const& a = j.area;
    int64_t const step = j.pixelStep;
    int const width = a.right - a.left;
    if (width < 2)
        return;
    for (int y = a.top; y < a.bottom; ++y)
    {
        float* row = rowOf(j, y) ;
        float const* d = TypedSample<float>(h, a.left, y, 0);
        int64_t const dStep = h.pixelStep;
        for (int c = c0; c < c1; ++c)
        {
            float* p = row + int64_t(c) * j.channelStep;
            for (int x = 1; x < width; ++x)
            {
                float const v = p[x * step];
                float const n = p[(x - 1) * step];
                // d[x] is the distance between pixels x - 1 and x. The left neighbour was updated
                // in the step before, which lets one pass carry a value across the whole row until
                // a large distance stops it.
                p[x * step] = v + (n - v) * weight(d[x * dStep]);
            }
            // The last pixel has no right neighbour. The distance between x and x + 1 is stored at
            // x + 1, so both directions use the same value for the same pair.
            for (int x = width - 2; x >= 0; --x)
            {
                float const v = p[x * step];
                float const n = p[(x + 1) * step];
                p[x * step] = v + (n - v) * weight(d[(x + 1) * dStep]);
            }
        }
    }
}

// One vertical step: each sample of row moves toward the one of the already
// filtered neighbour row by the weight of its distance d.
void blendTowardRow(BFImageBuffer const& j, float* row, float const* neighbour, float const* d, int64_t dStep,
                    int width, DecayWeight const& weight, int c0, int c1)
{
    int64_t const step = j.pixelStep;
    for (int c = c0; c < c1; ++c)
    {
        int64_t const off = int64_t(c) * j.channelStep;
        for (int x = 0; x < width; ++x)
        {
            // A weight of 0 keeps the sample, and a weight of 1 replaces it with the neighbour's.
            float const v = row[off + x * step];
            float const n = neighbour[off + x * step];
            row[off + x * step] = v + (n - v) * weight(d[x * dStep]);
        }
    }
}

// Columns are independent, so rows run outermost for contiguous access.
void verticalPasses(BFImageBuffer const& vert, BFImageBuffer& j, DecayWeight const& weight, int c0, int c1)
{
    IntRect const& a = j.area;
    int const width = a.right - a.left;
    if (a.bottom - a.top < 2)
        return;
    int64_t const dStep = vert.pixelStep;
    // Rows must go downward, because each one reads the finished row above it.
    for (int y = a.top + 1; y < a.bottom; ++y)
    {
        float* row = rowOf(j, y);
        float const* above = rowOf(j, y - 1);
        float const* d = TypedSample<float>(vert, a.left, y, 0);
        blendTowardRow(j, row, above, d, dStep, width, weight, c0, c1);
    }
    for (int y = a.bottom - 2; y >= a.top; --y)
    {
        float* row = rowOf(j, y);
        float const* below = rowOf(j, y + 1);
        // The distance between rows y and y + 1 is stored in row y + 1, as in the horizontal case.
        float const* d = TypedSample<float>(vert, a.left, y + 1, 0);
        blendTowardRow(j, row, below, d, dStep, width, weight, c0, c1);
    }
}

}  // namespace

void domainTransformSmooth(LocalContrastSettings const& settings,
                           BFImageBuffer const& horizontal,
                           BFImageBuffer const& vertical,
                           BFImageBuffer& image,
                           int firstChannel,
                           int endChannel)
{
    int const n = settings.iterations;
    if (image.area.IsEmpty() || n <= 0)
        return;
    bool const rgb = image.organization.colorModel == ColorModelRGB && image.organization.colorChannels >= 3;
    // Limits the work to the colour channels, so alpha is not smoothed: a request for channels 0
    // to 4 on RGBA becomes 0 to 3. Images that are not RGB have only channel 0 processed.
    int const c0 = rgb ? std::min(firstChannel, 2) : std::min(firstChannel, 0);
    int const c1 = rgb ? std::min(endChannel, 3) : std::min(endChannel, 1);
    // A short table must not be read past its end.
    int const tableSize = std::min(settings.tableSize, int(settings.decayTable.size()));

    float const scaledSigma = settings.spatialSigma * 1.7320508f;
    float const root = std::sqrt(float(4 * n - 1));
    for (int i = 0; i < n; ++i)
    {
        // Sigma halves with every iteration; for n = 3 the powers are 4, 2 and 1. Wide passes come
        // first and narrower ones refine them.
        float const sigma = float(double(scaledSigma) * std::pow(2.0, double(n - 1 - i)) / double(root));
        float const a = 1.4142135f / sigma;
        // With gpuValues set, only the rate of the first iteration is stored and the image stays
        // untouched.
        if (settings.gpuValues != nullptr)
        {
            settings.gpuValues->decayRate = a;
            return;
        }
        // Comes after the GPU branch, so an empty channel range does not keep the rate from being
        // stored.
        if (c0 < 0 || c1 <= c0)
            continue;
        // Turns a distance into a table index. With a = 0.5, 1024 entries and a range of 8, k is
        // 64, so distance 4 reads entry 256. The nominal size sets the scale even if the table is
        // shorter; lookups past its real end give weight 0.
        float const k = a * float(settings.tableSize) / settings.tableRange;
        DecayWeight const weight(settings.decayTable.data(), tableSize, k);
        horizontalPasses(horizontal, image, weight, c0, c1);
        verticalPasses(vertical, image, weight, c0, c1);
    }
}

void copyFloatRows(BFImageBuffer& destination, BFImageBuffer const& source, IntRect const& rect)
{
    // Clipping to both areas keeps reads and writes in bounds for any rect.
    IntRect const r = rect.Intersection(destination.area).Intersection(source.area);
    if (r.IsEmpty() || destination.bytesPerSample != 4 || source.bytesPerSample != 4)
        return;
    // The row length comes from the destination's channel count, so both images need the same
    // gapless, interleaved layout.
    size_t const bytes = size_t(r.right - r.left) * size_t(destination.organization.totalChannels) * sizeof(float);
    for (int y = r.top; y < r.bottom; ++y)
        std::memmove(TypedSample<float>(destination, r.left, y, 0), TypedSample<float>(source, r.left, y, 0), bytes);
}

}  // namespace FilmSimulatorUtils
