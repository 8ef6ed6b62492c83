/*
 * Turns the points of a brush stroke into round, soft-edged dabs and writes them into a 16-bit
 * mask. Both entry points prepare alike: the image area and the brush give a profile, and the
 * profile gives a Dab that returns a sample for an offset from the centre. CompositeStroke then
 * blends dab after dab over the mask, so overlaps build up, while GenerateStrokeMaskByDistance
 * visits each pixel of its work area once and overwrites it. Abort requests are tested between
 * dabs or rows, so an aborted call can leave the mask partly written.
 */
#include "LayerMaskGenerator.h"

#include "AbortTester.h"
#include "BrushStroke.h"
#include "Stroke.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// Full coverage is 2 to the power 15, so the product of two coverages is at most 2 to the power 30
// and fits a 32-bit int.
constexpr int kFull = 32768;
// Dabs of a larger half side are evaluated pixel by pixel instead of being
// drawn into an image first (a side of 4095 samples is 32 MB).
constexpr int kLargestCachedHalfSide = 2047;
// Pixel positions beyond this are far outside any image and are clamped
// before they become integers.
constexpr float kFarOutside = 1.0e8f;

// The brush profile of one stroke: full strength up to radius - feather,
// a smoothstep fall-off to radius + feather, zero beyond.
struct DabProfile
{
    float radius = 0;
    float featherWidth = 0;
    float peak = 0;
    int halfSide = 0;  // H: the dab covers (2H + 1) x (2H + 1) pixels
    float inner = 0;
    float outer = 0;

    // Takes the squared distance so that callers can stay in integers. With inner 5, outer 15 and
    // a full peak, distance 10 gives t = 0.5, e = 0.5 and the sample 16384.
    unsigned short value(int64_t squaredDistance) const
    {
        float const dist = std::sqrt(float(squaredDistance));
        float e = 0;
        if (dist < inner)
            e = 0;
        else if (dist > outer)
            e = 1;
        else if (outer > inner)
        {
            float const t = (dist - inner) / (outer - inner);
            e = t * t * (3 - 2 * t);
        }
        else
            e = 1;  // a zero-width edge: outside at the edge itself
        float const sample = std::floor((1 - e) * peak + 0.5f);
        return static_cast<unsigned short>(std::clamp(sample, 0.0f, float(kFull)));
    }
};

// A NaN or infinite width becomes 0. Radius, inner and outer are then 0 too, and the zero-width
// edge case makes the single sample 0, so such a stroke paints nothing.
float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

struct ImageFrame
{
    float w = 0;
    float h = 0;
    float diagonal = 0;
};

ImageFrame frameOf(const IntRect& imageArea)
{
    ImageFrame f;
    f.w = float(imageArea.right - imageArea.left);
    f.h = float(imageArea.bottom - imageArea.top);
    f.diagonal = std::sqrt(f.w * f.w + f.h * f.h);
    return f;
}

DabProfile profileOf(const BrushStroke& brush, const ImageFrame& frame)
{
    DabProfile p;
    // Percentages beyond 100 would take samples past full coverage.
    float const width = finiteOrZero(float(brush.width()));
    int const feathering = std::clamp(brush.feathering(), 0, 100);
    int const pressure = std::clamp(brush.pressure(), 0, 100);
    // The width is a diameter: 0.1 on a diagonal of 1000 gives a radius of 50.
    p.radius = std::max(width * frame.diagonal * 0.5f, 0.0f);
    // The feather runs from 0.5% of the radius at 0 to the whole radius at 100. Radius 100 with
    // feathering 50 gives 50.25, hence inner 49.75, outer 150.25 and a half side of 151.
    p.featherWidth = std::max((float(feathering) * 0.01f * 0.995f + 0.005f) * p.radius, 0.0f);
    p.peak = float(pressure) * 0.01f * float(kFull);
    // A dab reaching further than twice the diagonal covers every pixel of
    // the image from any centre inside it.
    float const reach = std::min(std::ceil(p.radius + p.featherWidth), 2.0f * std::ceil(frame.diagonal) + 2.0f);
    p.halfSide = int(std::clamp(reach, 0.0f, 1.0e8f));
    int const side = 2 * p.halfSide + 1;
    p.inner = std::max(p.radius - p.featherWidth, 0.0f);
    // This limit is 2H and takes effect only if the reach was capped above; otherwise outer is at
    // most H.
    p.outer = std::min(p.radius + p.featherWidth, float(side - 1));
    return p;
}

// Rounds to the nearest pixel, halves upwards: 0.5 on a size of 101 gives 51. A non-finite
// position must be caught before the cast, since converting it to int is undefined.
int pixelOf(double normalised, float size)
{
    float const v = std::floor(float(normalised) * size + 0.5f);
    if (!std::isfinite(v))
        return int(kFarOutside);
    return int(std::clamp(v, -kFarOutside, kFarOutside));
}

// The left and top tests are strict although the dab includes px + h and py + h. Samples that far
// out are zero unless the reach was capped, so nothing visible is lost. The sums are 64-bit so
// that they cannot wrap.
bool dabOverlaps(const IntRect& area, int px, int py, int h)
{
    return int64_t(area.left) < int64_t(px) + h && int64_t(area.top) < int64_t(py) + h &&
           int64_t(px) - h < area.right && int64_t(py) - h < area.bottom;
}

// The dab's samples around (0, 0), drawn once when small enough.
class Dab
{
public:
    explicit Dab(const DabProfile& profile) : p(profile)
    {
        // Leaving side at 0 tells at() to compute each sample instead of reading the table.
        if (p.halfSide > kLargestCachedHalfSide)
            return;
        side = 2 * p.halfSide + 1;
        samples.resize(size_t(side) * size_t(side));
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
            {
                int64_t const dx = c - p.halfSide;
                int64_t const dy = r - p.halfSide;
                samples[size_t(r) * size_t(side) + size_t(c)] = p.value(dx * dx + dy * dy);
            }
    }

    // The sample at (dx, dy) from the centre; |dx|, |dy| <= H.
    int at(int dx, int dy) const
    {
        if (side == 0)
            return p.value(int64_t(dx) * dx + int64_t(dy) * dy);
        // Offsets are shifted by H into a row-major table: with H = 2, (-2, 0) is entry 2 * 5 + 0
        // = 10. There is no range check, so callers must stay within the dab.
        return samples[size_t(dy + p.halfSide) * size_t(side) + size_t(dx + p.halfSide)];
    }

private:
    DabProfile p;
    int side = 0;
    std::vector<unsigned short> samples;
};

// A pixel outside the weight image counts as weight 0, so the stroke leaves it unchanged.
float weightAt(const BFImageBufferPtr& weights, int x, int y)
{
    IntRect const& a = weights->area;
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom)
        return 0.0f;
    return *TypedSample<float>(*weights, x, y, 0);
}

void compositeDab(const Dab& dab, int h, int px, int py, SingleChannelImage<unsigned short>& mask, bool erasing,
                  const BFImageBufferPtr& weights)
{
    // The + 1 is there because right and bottom are exclusive. Clipping to the mask also keeps
    // every offset passed to the dab within H.
    IntRect const r = IntRect(px - h, py - h, px + h + 1, py + h + 1).Intersection(mask.area);
    for (int y = r.top; y < r.bottom; ++y)
    {
        unsigned short* m = mask.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, m += mask.pixelStep)
        {
            int32_t v = dab.at(x - px, y - py);
            if (weights)
                v = int32_t(float(v) * weightAt(weights, x, y));
            int32_t const old = *m;
            // Painting covers a share of what is still missing, erasing removes a share of what is
            // there. Two dabs of 16384 on an empty mask give 16384, then 16384 + 16384 * 16384 /
            // 32768 = 24576.
            int32_t const now = erasing ? old - v * old / kFull : old + (kFull - old) * v / kFull;
            *m = static_cast<unsigned short>(std::clamp(now, 0, kFull));
        }
    }
}

void compositeBrush(const BrushStroke& brush, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                    AbortTester& abortTester, const BFImageBufferPtr& weights)
{
    if (brush.points().isEmpty())
        return;
    abortTester.ThrowIfAbortRequested();
    ImageFrame const frame = frameOf(imageArea);
    DabProfile const profile = profileOf(brush, frame);
    Dab const dab(profile);
    // An empty weight area has to count as no weights; otherwise weightAt would return 0
    // everywhere and the stroke would vanish.
    BFImageBufferPtr const usedWeights = weights && !weights->area.IsEmpty() ? weights : nullptr;
    for (const QPointF& point : brush.points())
    {
        int const px = pixelOf(point.x(), frame.w);
        int const py = pixelOf(point.y(), frame.h);
        if (!dabOverlaps(mask.area, px, py, profile.halfSide))
            continue;
        abortTester.ThrowIfAbortRequested();
        compositeDab(dab, profile.halfSide, px, py, mask, brush.isErasing(), usedWeights);
    }
}

}  // namespace

namespace LayerMaskGenerator {

void CompositeStroke(const Stroke& stroke, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                     AbortTester& abortTester, const BFImageBufferPtr& weights)
{
    // The kind is what justifies the static_cast, so it must be tested first.
    if (stroke.type() == Stroke::BrushKind)
    {
        compositeBrush(static_cast<const BrushStroke&>(stroke), mask, imageArea, abortTester, weights);
        return;
    }
    qWarning() << "Layer mask: strokes of kind" << stroke.type() << "cannot be rendered yet";
    throw std::runtime_error("mask stroke kind not rendered");
}

// Pixels of the work area that no dab reaches are set to 0, and those outside it are not touched.
// If no centre reaches the work area, nothing is written at all.
void GenerateStrokeMaskByDistance(const Stroke& stroke, SingleChannelImage<unsigned short>& mask,
                                  const IntRect& imageArea, AbortTester& abortTester)
{
    if (stroke.type() != Stroke::BrushKind)
        return;
    const BrushStroke& brush = static_cast<const BrushStroke&>(stroke);
    IntRect const work = brush.boundingIntRect(imageArea).Intersection(mask.area);
    ImageFrame const frame = frameOf(imageArea);
    DabProfile const profile = profileOf(brush, frame);
    int const h = profile.halfSide;

    std::vector<Vector2<int>> centres;
    for (const QPointF& point : brush.points())
    {
        Vector2<int> const c(pixelOf(point.x(), frame.w), pixelOf(point.y(), frame.h));
        if (!work.IsEmpty() && dabOverlaps(work, c.x, c.y, h))
            centres.push_back(c);
    }
    if (centres.empty())
    {
        abortTester.ThrowIfAbortRequested();
        return;
    }
    Dab const dab(profile);
    for (int y = work.top; y < work.bottom; ++y)
    {
        abortTester.ThrowIfAbortRequested();
        unsigned short* m = mask.SampleAt(work.left, y);
        for (int x = work.left; x < work.right; ++x, m += mask.pixelStep)
        {
            // A negative value means that no centre has reached this pixel yet.
            int64_t best = -1;
            Vector2<int> nearest;
            for (const Vector2<int>& c : centres)
            {
                int64_t const dx = int64_t(x) - c.x;
                int64_t const dy = int64_t(y) - c.y;
                // Skipping centres beyond H on either axis keeps the offsets within what at()
                // accepts.
                if (dx > h || dx < -h || dy > h || dy < -h)
                    continue;
                int64_t const d2 = dx * dx + dy * dy;
                // On a tie the earlier centre stays, which changes nothing because the sample
                // depends only on the distance.
                if (best < 0 || d2 < best)
                {
                    best = d2;
                    nearest = c;
                }
            }
            *m = best < 0 ? 0 : static_cast<unsigned short>(dab.at(x - nearest.x, y - nearest.y));
        }
    }
    abortTester.ThrowIfAbortRequested();
}

}  // namespace LayerMaskGenerator
