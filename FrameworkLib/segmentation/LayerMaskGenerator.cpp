/*
 * Renders a list of strokes into a 16-bit mask whose samples run from 0 to 32768. GenerateMask
 * sets the starting value, then takes the strokes in list order; renderStroke picks the drawing
 * routine by kind and passes it the colour weights of the stroke's pod. Strokes mostly blend with
 * what the mask already holds, so their order changes the result. GenerateStrokeMaskByDistance is
 * a separate path that writes the strength of the nearest brush point rather than blending. An
 * abort thrown between steps leaves the mask partly drawn.
 */
#include "LayerMaskGenerator.h"

#include "AbortTester.h"
#include "BrushStroke.h"
#include "FillMaskSolid.h"
#include "IsGrayscaleImage.h"
#include "LCHzone.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"
#include "Stroke.h"
#include "StrokeList.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Full coverage, 2 to the power 15. The product of two samples is at most 2 to the power 30, so
// the integer blends below fit in 32 bits.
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

    // Takes the squared distance so that callers stay in integers. With inner 5, outer 15 and a
    // peak of 32768, distance 10 gives t = 0.5, e = 0.5 and a sample of 16384.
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

// Keeps the size alone, so brush points and region centres are placed relative to pixel (0,0),
// whatever the left and top of the area.
ImageFrame frameOf(const IntRect& imageArea)
{
    ImageFrame f;
    f.w = float(imageArea.right - imageArea.left);
    f.h = float(imageArea.bottom - imageArea.top);
    f.diagonal = std::sqrt(f.w * f.w + f.h * f.h);
    return f;
}

// The width is the brush's diameter as a fraction of the diagonal. For a 300 x 400 image (diagonal
// 500), width 0.1 and feathering 100 give a radius of 25, a feather of 25, a half side of 50 and a
// fall-off from 0 to 50. Feathering 0 still leaves a feather of 0.5 percent of the radius.
DabProfile profileOf(const BrushStroke& brush, const ImageFrame& frame)
{
    DabProfile p;
    // Percentages beyond 100 would take samples past full coverage.
    float const width = finiteOrZero(float(brush.width()));
    int const feathering = std::clamp(brush.feathering(), 0, 100);
    int const pressure = std::clamp(brush.pressure(), 0, 100);
    p.radius = std::max(width * frame.diagonal * 0.5f, 0.0f);
    p.featherWidth = std::max((float(feathering) * 0.01f * 0.995f + 0.005f) * p.radius, 0.0f);
    p.peak = float(pressure) * 0.01f * float(kFull);
    // A dab reaching further than twice the diagonal covers every pixel of
    // the image from any centre inside it.
    float const reach = std::min(std::ceil(p.radius + p.featherWidth), 2.0f * std::ceil(frame.diagonal) + 2.0f);
    p.halfSide = int(std::clamp(reach, 0.0f, 1.0e8f));
    int const side = 2 * p.halfSide + 1;
    p.inner = std::max(p.radius - p.featherWidth, 0.0f);
    p.outer = std::min(p.radius + p.featherWidth, float(side - 1));
    return p;
}

int pixelOf(double normalised, float size)
{
    float const v = std::floor(float(normalised) * size + 0.5f);
    // NaN and infinity must not reach the cast to int; they are sent far outside, where a dab
    // misses any ordinary mask.
    if (!std::isfinite(v))
        return int(kFarOutside);
    return int(std::clamp(v, -kFarOutside, kFarOutside));
}

// Sums are 64-bit to keep clear of overflow. A dab whose column px + h just touches the area
// counts as a miss: the profile has fallen to zero there, unless the half side was capped by the
// diagonal.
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
        // side stays 0 for a large dab, which tells at() to compute samples on demand; both ways
        // give the same values.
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
        return samples[size_t(dy + p.halfSide) * size_t(side) + size_t(dx + p.halfSide)];
    }

private:
    DabProfile p;
    int side = 0;
    std::vector<unsigned short> samples;
};

float weightAt(const BFImageBufferPtr& weights, int x, int y)
{
    // Outside its area a weight image counts as 0, so a limited stroke changes nothing there.
    IntRect const& a = weights->area;
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom)
        return 0.0f;
    return *TypedSample<float>(*weights, x, y, 0);
}

void compositeDab(const Dab& dab, int h, int px, int py, SingleChannelImage<unsigned short>& mask, bool erasing,
                  const BFImageBufferPtr& weights)
{
    // Position and half side are each at most 1e8, so these sums stay within int.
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
            // Adding covers a share of what is left, erasing removes a share of what is there:
            // from 16384, v = 16384 gives 24576 or 8192. Overlapping dabs of one stroke therefore
            // build up.
            int32_t const now = erasing ? old - v * old / kFull : old + (kFull - old) * v / kFull;
            *m = static_cast<unsigned short>(std::clamp(now, 0, kFull));
        }
    }
}

// The dab of one render call: drawn when a stroke first needs it, and kept
// for the later strokes of the call with the same profile.
class BrushDab
{
public:
    const Dab& forProfile(const DabProfile& p)
    {
        // inner and outer follow from the compared values, so they need no test of their own. The
        // returned reference is good until a call with another profile replaces the dab.
        bool const same = m_dab && p.halfSide == m_profile.halfSide &&
                          std::fabs(p.radius - m_profile.radius) < 1e-6f &&
                          std::fabs(p.featherWidth - m_profile.featherWidth) < 1e-6f &&
                          std::fabs(p.peak - m_profile.peak) < 1e-6f;
        if (!same)
        {
            m_dab = std::make_unique<Dab>(p);
            m_profile = p;
        }
        return *m_dab;
    }

private:
    DabProfile m_profile;
    std::unique_ptr<Dab> m_dab;
};

void compositeBrush(const BrushStroke& brush, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                    AbortTester& abortTester, const BFImageBufferPtr& weights, BrushDab& dabs)
{
    if (brush.points().isEmpty())
        return;
    abortTester.ThrowIfAbortRequested();
    ImageFrame const frame = frameOf(imageArea);
    DabProfile const profile = profileOf(brush, frame);
    BFImageBufferPtr const usedWeights = weights && !weights->area.IsEmpty() ? weights : nullptr;
    for (const QPointF& point : brush.points())
    {
        int const px = pixelOf(point.x(), frame.w);
        int const py = pixelOf(point.y(), frame.h);
        // Points out of reach are skipped before forProfile, so a stroke that misses the mask
        // never draws a dab.
        if (!dabOverlaps(mask.area, px, py, profile.halfSide))
            continue;
        abortTester.ThrowIfAbortRequested();
        compositeDab(dabs.forProfile(profile), profile.halfSide, px, py, mask, brush.isErasing(), usedWeights);
    }
}

// A weights image that limits a stroke, or null.
BFImageBufferPtr usedWeights(const BFImageBufferPtr& weights)
{
    // An image with an empty area counts as no limit at all, rather than as zero weight
    // everywhere.
    return weights && !weights->area.IsEmpty() ? weights : nullptr;
}

// Needs inner below outer, since equal bounds would divide by zero at v = inner. NaN fails both
// tests and comes out as NaN, which renderRadial filters by its negated comparison of k.
float smoothstepOutside(float v, float inner, float outer)
{
    if (v < inner)
        return 0.0f;
    if (v > outer)
        return 1.0f;
    float const t = (v - inner) / (outer - inner);
    return t * t * (3.0f - 2.0f * t);
}

// An ellipse with semi-axes rx and ry diagonals about its centre offset,
// turned by the angle, fully in the mask up to (1 - feather) of its radius
// and fading out to (1 + feather). Every pixel of the mask is computed.
void renderRadial(const RadialRegion& region, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                  const BFImageBufferPtr& weights)
{
    ImageFrame const frame = frameOf(imageArea);
    float const d = frame.diagonal;
    float const opacity = std::clamp(finiteOrZero(region.opacity), 0.0f, 1.0f);
    float const s = std::sin(finiteOrZero(region.angle));
    float const c = std::cos(finiteOrZero(region.angle));
    // The centre is an offset from the middle of the image in diagonals: at 300 x 400, x = 0.1
    // lands on pixel 50 + 150 = 200.
    float const cx = float(region.center().x() * double(d) + double(frame.w) * 0.5);
    float const cy = float(region.center().y() * double(d) + double(frame.h) * 0.5);
    // The added 0.001 pixel keeps a zero radius from dividing by zero.
    float const ax = 1.0f / (region.radiusX * d + 0.001f);
    float const ay = 1.0f / (region.radiusY * d + 0.001f);
    // The lower bound keeps inner and outer apart, as smoothstepOutside needs.
    float const f = std::max(finiteOrZero(region.feather), 1e-7f);
    float const inner = 1.0f - f;
    float const outer = 1.0f + f;
    bool const erasing = region.isErasing();
    IntRect const a = mask.area;
    for (int y = a.top; y < a.bottom; ++y)
    {
        unsigned short* m = mask.SampleAt(a.left, y);
        float const dy = float(y) - cy;
        for (int x = a.left; x < a.right; ++x, m += mask.pixelStep)
        {
            float const dx = float(x) - cx;
            // Offsets are turned into the ellipse's own axes and scaled by its radii, so F is 1 on
            // the edge. With feather 0.2, F = 0.9 gives t = 0.25 and a coverage of 0.84375 before
            // opacity and weight.
            float const u = (dx * c + dy * s) * ax;
            float const v = (dy * c - dx * s) * ay;
            float const F = std::sqrt(u * u + v * v);
            float k = (1.0f - smoothstepOutside(F, inner, outer)) * opacity;
            if (weights)
                k *= weightAt(weights, x, y);
            // Hostile geometry (infinite radii, NaN centres) adds nothing.
            if (!(k > 0.0f))
                continue;
            k = std::min(k, 1.0f);
            int32_t const old = *m;
            int32_t const now = erasing ? old + int32_t(float(-old) * k) : old + int32_t(float(kFull - old) * k);
            *m = static_cast<unsigned short>(std::clamp(now, 0, kFull));
        }
    }
}

// A half-planar region is the ellipse one diagonal beyond its edge along the
// region's own y axis, long enough to cover the image on that side.
RadialRegion halfPlanarAsEllipse(const PlanarRegion& region)
{
    RadialRegion ellipse;
    ellipse.setErasing(region.isErasing());
    ellipse.opacity = region.opacity;
    ellipse.radiusX = region.radiusX;
    ellipse.angle = region.angle;
    float const r = region.radiusY;
    // (-sin, cos) is the direction in which v grows in renderRadial; the two must keep the same
    // sense of rotation.
    ellipse.setCenter(region.center() + QPointF(-std::sin(double(region.angle)), std::cos(double(region.angle))));
    // In diagonals from the ellipse's centre the fade runs from (1 + r)(1 - feather) = 1 to 1 +
    // 2r, so it starts on the line through the region's centre. For r = 0.25 the radius is 1.25,
    // the feather 0.2 and the fade goes from 1.0 to 1.5.
    ellipse.radiusY = 1.0f + r;
    ellipse.feather = r / (1.0f + r);
    return ellipse;
}

void renderSegment(const BFImageBuffer& segment, SingleChannelImage<unsigned short>& mask, const BFImageBufferPtr& weights,
                   float amount, bool erasing)
{
    if (segment.bytesPerSample != 2)
        return;
    // Only the size of the amount counts here; renderStroke has turned a negative one into
    // erasing, so opacity -50 erases at half strength.
    float const a = std::min(std::fabs(finiteOrZero(amount)), 1.0f);
    IntRect const r = segment.area.Intersection(mask.area);
    for (int y = r.top; y < r.bottom; ++y)
    {
        unsigned short* m = mask.SampleAt(r.left, y);
        auto const* g = static_cast<const unsigned short*>(segment(Vector2<int>(r.left, y), 0));
        for (int x = r.left; x < r.right; ++x, m += mask.pixelStep, g += segment.pixelStep)
        {
            float v = float(std::min<int>(*g, kFull)) * a;
            if (weights)
                v *= weightAt(weights, x, y);
            int32_t const s = int32_t(v);
            int32_t const old = *m;
            int32_t const now = erasing ? old - s * old / kFull : old + (kFull - old) * s / kFull;
            *m = static_cast<unsigned short>(std::clamp(now, 0, kFull));
        }
    }
}

// static_cast checks nothing, so type() has to agree with the object's real class. Kinds without a
// case are ignored.
void renderStroke(const Stroke& stroke, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                  AbortTester& abortTester, const BFImageBufferPtr& weights, const SegmentationMaskMap& segments,
                  BrushDab& dabs)
{
    BFImageBufferPtr const w = usedWeights(weights);
    switch (stroke.type())
    {
    case Stroke::BrushKind:
        compositeBrush(static_cast<const BrushStroke&>(stroke), mask, imageArea, abortTester, w, dabs);
        break;
    case Stroke::RadialKind:
    case Stroke::PlanarKind:
        renderRadial(static_cast<const RadialRegion&>(stroke), mask, imageArea, w);
        break;
    case Stroke::HalfPlanarKind:
        renderRadial(halfPlanarAsEllipse(static_cast<const PlanarRegion&>(stroke)), mask, imageArea, w);
        break;
    case Stroke::FillKind:
        // Without weights a fill replaces every sample, wiping out the strokes before it; with
        // weights it blends.
        if (w)
            static_cast<const FillMaskSolid&>(stroke).fillWeighted(mask, w);
        else
            static_cast<const FillMaskSolid&>(stroke).fill(mask);
        break;
    case Stroke::SegmentationKind:
    {
        auto const& region = static_cast<const SegmentationRegion&>(stroke);
        BFImageBufferPtr const segment = segments.value(region.uuid());
        // Without a mask for this uuid the stroke has no effect.
        if (!segment)
            break;
        float const amount = float(region.opacity()) / 100.0f;
        renderSegment(*segment, mask, w, amount, region.isErasing() || amount < 0);
        break;
    }
    default:
        break;
    }
}

// The colour weights of a pod: null when the pod does not restrict the
// reference image's colours.
BFImageBufferPtr weightsOfPod(const StrokeList& list, int pod, const BFImageBuffer* reference, const IntRect& area)
{
    ColorConstraintSet const& set = list.colorConstraints();
    if (!reference || !set.contains(pod))
        return nullptr;
    LCHzone zone(set.constraint(pod));
    zone.setSensitivity(float(set.sensitivity()));
    // Asked twice, because resetting hue and saturation on a grey image may leave nothing that
    // restricts; the pod then counts as unlimited and no mask is computed.
    auto restricts = [&] { return zone.hue.isRestricting() || zone.sat.isRestricting() || zone.lum.isRestricting(); };
    if (!restricts())
        return nullptr;
    // The colours of a grey image differ in lightness only.
    if (IsGrayscaleImage(*reference))
    {
        zone.hue.reset();
        zone.sat.reset();
        if (!restricts())
            return nullptr;
    }
    return zone.computeMask(*reference, area);
}

}  // namespace

namespace LayerMaskGenerator {

void CompositeStroke(const Stroke& stroke, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                     AbortTester& abortTester, const BFImageBufferPtr& weights)
{
    BrushDab dabs;
    // The segment map is empty, so a segmentation stroke draws nothing through this entry.
    renderStroke(stroke, mask, imageArea, abortTester, weights, SegmentationMaskMap(), dabs);
}

void GenerateMask(const StrokeList& list, SingleChannelImage<unsigned short>& mask, const IntRect& imageArea,
                  AbortTester& abortTester, bool initialise, const BFImageBuffer* colorReference,
                  const SegmentationMaskMap& segmentationMasks, bool segmentationOnly)
{
    // Without initialise the strokes go on top of the mask's contents, and the list's inversion is
    // not looked at here.
    if (initialise)
    {
        unsigned short const value = list.isInverted() ? kFull : 0;
        IntRect const a = mask.area;
        for (int y = a.top; y < a.bottom; ++y)
        {
            unsigned short* m = mask.SampleAt(a.left, y);
            for (int x = a.left; x < a.right; ++x, m += mask.pixelStep)
                *m = value;
        }
        abortTester.ThrowIfAbortRequested();
    }
    // Colour weights are computed once per pod in a call.
    QMap<int, BFImageBufferPtr> weightsByPod;
    BrushDab dabs;
    for (const Stroke* stroke : list.strokes())
    {
        // Skipped strokes leave before the lookup, so no weights are computed for pods that only
        // they use.
        if (segmentationOnly && stroke->type() != Stroke::SegmentationKind)
            continue;
        int const pod = stroke->podIndex();
        auto found = weightsByPod.constFind(pod);
        // A null result is stored as well, so an unrestricted pod is worked out once too.
        if (found == weightsByPod.constEnd())
        {
            found = weightsByPod.insert(pod, weightsOfPod(list, pod, colorReference, mask.area));
            abortTester.ThrowIfAbortRequested();
        }
        renderStroke(*stroke, mask, imageArea, abortTester, found.value(), segmentationMasks, dabs);
    }
}

// Gives a pixel the sample of its nearest brush point. The profile never rises with distance, so
// this is the strongest of the overlapping dabs, and they do not build up as in compositeDab. The
// stroke's erasing flag is not read.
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
    // With no point in reach the mask keeps its contents; otherwise pixels of `work` beyond all
    // dabs are set to 0.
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
            int64_t best = -1;
            Vector2<int> nearest;
            for (const Vector2<int>& c : centres)
            {
                int64_t const dx = int64_t(x) - c.x;
                int64_t const dy = int64_t(y) - c.y;
                // dab.at indexes a square of half side h, so centres further off on either axis
                // must be left out.
                if (dx > h || dx < -h || dy > h || dy < -h)
                    continue;
                int64_t const d2 = dx * dx + dy * dy;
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
