#include "DoDenoise.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DenoisePlanes.h"
#include "DetailWorkingImage.h"
#include "GradPyrDenoise.h"
#include "GradPyrLift.h"
#include "GradPyrRows.h"
#include "HalfSizeResampling.h"
#include "LumaMixRow.h"
#include "PrepareChromaTone.h"
#include "ProgressUpdateSink.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <new>
#include <stdexcept>

namespace
{

// Where the mixed luma goes: plane rows top .. bottom - 1 and columns
// left .. right - 1, row(r) the target of (r, left), pixelStep floats apart.
struct LumaTarget
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::function<float*(int)> row;
    ptrdiff_t pixelStep = 3;
};

void combineLuma(std::vector<EdgePair> const& P, std::vector<float> const& entry, std::vector<float> const& A,
                 std::vector<float> const& B, std::vector<float> const& Ylum, float lumaAmount, int w, int h,
                 FlatLift lift, LumaTarget const& target);

// The float image's pixels over common, for a luma plane laid over planeArea.
LumaTarget TargetIn(BFImageBuffer& to, IntRect const& common, IntRect const& planeArea)
{
    LumaTarget target;
    target.left = common.left - planeArea.left;
    target.top = common.top - planeArea.top;
    target.right = common.right - planeArea.left;
    target.bottom = common.bottom - planeArea.top;
    target.pixelStep = to.pixelStep;
    target.row = [&to, common, planeArea](int r) { return TypedSample<float>(to, common.left, planeArea.top + r, 0); };
    return target;
}

float level(std::vector<float> const* levels, size_t i)
{
    return levels && levels->size() > i ? (*levels)[i] : 0.0f;
}

// The step's scratch lives in the luma step's planes, which lie idle until
// that step: a worker that keeps its set from tile to tile maps and clears
// no new memory for it.
void chromaStep(BFImageBuffer& image, float* pixels, DenoiseParameters const& p, std::vector<float> const* levels,
                int L, DenoisePlanes& planes, ProgressUpdateSink& progress, AbortTester& abort)
{
    int const w = image.Width();
    int const h = image.Height();
    IntRect const half(0, 0, w / 2, h / 2);
    int const hw = half.Width();
    int const hh = half.Height();
    size_t const n = size_t(hw) * size_t(hh);
    // The fields start at 0, as the gradients leave some links as they find them.
    std::vector<EdgePair>& P = planes.edges;
    std::vector<EdgePair>& Q = planes.diagonals;
    P.assign(n, EdgePair());
    Q.assign(n, EdgePair());
    auto small = std::make_shared<BFImageBuffer>(image.organization, half, 4);
    std::vector<float>& toned = planes.smooth;
    toned.resize(3 * n);
    abort.ThrowIfAbortRequested();
    DownsampleHalf(image, *small);
    abort.ThrowIfAbortRequested();
    float* const halfPixels = static_cast<float*>(small->Values(0));
    PrepareChromaTone(halfPixels, toned.data(), int(n));
    abort.ThrowIfAbortRequested();
    ComputeColorGradients(toned.data(), P, Q, hw, hh, 0.2f, 0.4f, 0.4f);
    abort.ThrowIfAbortRequested();
    progress.UpdateProgress(0.1);

    float const e = std::clamp(level(levels, 24) * -165.0f + 3.3f, 1.5f, 3.0f);
    float const s = std::pow(p.chromaStrength / 100.0f, e) * 10.0f + 0.2f;
    GradPyrDenoise(P, Q, halfPixels, hw, s, hh, L, abort, &planes.links);
    abort.ThrowIfAbortRequested();

    // Only a partial mix needs the entry chroma, and only until the end of
    // this step. The fields are done with: their plane holds it, a (U, V)
    // pair a pixel.
    float const m = std::sqrt(p.chromaAmount / 100.0f);
    size_t const full = size_t(w) * size_t(h);
    std::vector<EdgePair>& entryChroma = planes.edges;
    if (m < 1.0f)
    {
        entryChroma.resize(full);
        for (size_t i = 0; i < full; ++i)
            entryChroma[i] = {pixels[3 * i + 1], pixels[3 * i + 2]};
    }
    UpsampleBilinear(*small, image, 2);
    abort.ThrowIfAbortRequested();

    if (m < 1.0f)
        for (size_t i = 0; i < full; ++i)
        {
            pixels[3 * i + 1] = pixels[3 * i + 1] * m + entryChroma[i].x * (1.0f - m);
            pixels[3 * i + 2] = pixels[3 * i + 2] * m + entryChroma[i].y * (1.0f - m);
        }
}

// The lift is affine and the transform linear, so two flat fields tell how
// any flat level comes out of it.
FlatLift liftOfAFlatField()
{
    int const side = 16;
    std::vector<float> zero(size_t(side) * side, 0.0f), one(size_t(side) * side, 1.0f);
    GradPyrLift::apply(zero, side, side);
    GradPyrLift::apply(one, side, side);
    return {one[0] - zero[0], zero[0]};
}

// refill (may be null) writes the entry luma again into a plane it sizes;
// without it the entry is kept aside from the start.
void lumaStep(std::vector<float>& Ylum, int w, int h, DenoiseParameters const& p, std::vector<float> const* levels,
              int L, LumaTarget const& target, DenoisePlanes& planes, AbortTester& abort,
              EntryLumaFill const* refill = nullptr)
{
    size_t const n = size_t(w) * size_t(h);
    if (!refill)
        planes.entry.assign(Ylum.begin(), Ylum.begin() + ptrdiff_t(n));
    // The smoothing's plane is free until the smoothing: the lift borrows it.
    GradPyrLift::apply(Ylum, w, h, &planes.smooth);
    abort.ThrowIfAbortRequested();
    // The fields start at 0: the gradients leave the first and last
    // columns and the last row as they find them.
    std::vector<EdgePair>& P = planes.edges;
    std::vector<EdgePair>& Q = planes.diagonals;
    P.assign(n, EdgePair());
    Q.assign(n, EdgePair());
    ComputeLumaGradients(Ylum.data(), P, Q, w, h);
    abort.ThrowIfAbortRequested();
    float const e2 = std::clamp(level(levels, 17) * 400.0f - 0.4f, 0.6f, 4.0f);
    float const k = std::pow(p.lumaDetail / 100.0f, e2);
    float const x = (1.02f - k) * 93.0f;
    GradPyrDenoiseLuma(Ylum, P, Q, planes.smooth, planes.halfway, planes.links, w, x, h, L, abort);
    abort.ThrowIfAbortRequested();
    // The coefficients are done with: their plane takes the entry again.
    if (refill)
        (*refill)(planes.links);
    std::vector<float> const& entry = refill ? planes.links : planes.entry;
    combineLuma(P, entry, planes.smooth, planes.halfway, Ylum, p.lumaAmount, w, h, liftOfAFlatField(), target);
    abort.ThrowIfAbortRequested();
}

}  // namespace

namespace
{

void combineLuma(std::vector<EdgePair> const& P, std::vector<float> const& entry, std::vector<float> const& A,
                 std::vector<float> const& B, std::vector<float> const& Ylum, float lumaAmount, int w, int h,
                 FlatLift lift, LumaTarget const& target)
{
    float const e = std::clamp(101.0f - lumaAmount, 1.0f, 101.0f);
    float const lambda = lumaAmount / 100.0f;
    float const power = 7.65f / (e + 1.0f);
    // Where A = B = Ylum the mix below is that value times mixGain; this and
    // the lift are undone, or every denoised picture would come out brighter
    // (most visibly in the darkest channel of saturated colours).
    float const mixGain = 1.0f + 0.34f * e / 1000.0f;
    LumaMixRow::Constants constants;
    constants.e = e;
    constants.lambda = lambda;
    constants.mixGain = mixGain;
    constants.liftOffset = lift.offset;
    constants.liftGain = lift.gain;
    // The 5 x 5 window extremes are taken along each row first; the rows of
    // those the window spans are kept in a ring.
    constexpr int span = 5;
    std::vector<float> ring(4 * span * size_t(std::max(w, 0)));
    auto rowOf = [&](int plane, int y) { return ring.data() + (size_t(plane) * span + size_t(y % span)) * size_t(w); };
    auto extremesAlong = [&](int y)
    {
        float const* entryRow = entry.data() + size_t(y) * size_t(w);
        float const* smoothRow = A.data() + size_t(y) * size_t(w);
        float* const maxEntry = rowOf(0, y);
        float* const minEntry = rowOf(1, y);
        float* const maxSmooth = rowOf(2, y);
        float* const minSmooth = rowOf(3, y);
        auto held = [&](int c) {
            int const first = std::max(c - 2, 0);
            int const last = std::min(c + 2, w - 1);
            maxEntry[c] = minEntry[c] = entryRow[first];
            maxSmooth[c] = minSmooth[c] = smoothRow[first];
            for (int x = first + 1; x <= last; ++x)
            {
                maxEntry[c] = std::max(maxEntry[c], entryRow[x]);
                minEntry[c] = std::min(minEntry[c], entryRow[x]);
                maxSmooth[c] = std::max(maxSmooth[c], smoothRow[x]);
                minSmooth[c] = std::min(minSmooth[c], smoothRow[x]);
            }
        };
        // Away from the ends the window is whole: the same comparisons in
        // the same order, in vectors.
        int const inner = std::min(2, w);
        int const innerEnd = std::max(w - 2, inner);
        for (int c = 0; c < inner; ++c)
            held(c);
        LumaMixRow::rowExtremes(entryRow, smoothRow, {maxEntry, minEntry, maxSmooth, minSmooth}, inner, innerEnd);
        for (int c = innerEnd; c < w; ++c)
            held(c);
    };
    std::vector<float> powers(size_t(std::max(w, 0)));
    int const columns = target.right - target.left;
    int rowsDone = std::max(target.top - 2, 0);
    for (int r = target.top; r < target.bottom; ++r)
    {
        int const top = std::max(r - 2, 0);
        int const bottom = std::min(r + 2, h - 1);
        for (; rowsDone <= bottom; ++rowsDone)
            extremesAlong(rowsDone);
        size_t const start = size_t(r) * size_t(w) + size_t(target.left);
        GradPyrRows::edgePowers(powers.data(), P.data() + start, size_t(columns), power);
        // The rows of the window, per plane.
        int const rows = bottom - top + 1;
        float const* window[4][span];
        for (int plane = 0; plane < 4; ++plane)
            for (int y = 0; y < rows; ++y)
                window[plane][y] = rowOf(plane, top + y) + target.left;
        LumaMixRow::Row row;
        row.maxEntry = window[0];
        row.minEntry = window[1];
        row.maxSmooth = window[2];
        row.minSmooth = window[3];
        row.windowRows = rows;
        row.powers = powers.data();
        row.first = Ylum.data() + start;
        row.smooth = A.data() + start;
        row.half = B.data() + start;
        row.entry = entry.data() + start;
        row.out = target.row(r);
        row.pixelStep = target.pixelStep;
        row.count = columns;
        LumaMixRow::mix(row, constants);
    }
}

}  // namespace

void CombineLuma(std::vector<EdgePair> const& P, std::vector<float> const& entry, BFImageBuffer& image,
                 std::vector<float> const& A, std::vector<float> const& B, std::vector<float> const& Ylum,
                 float lumaAmount, int w, int h, FlatLift lift)
{
    float* const pixels = static_cast<float*>(image.Values(0));
    LumaTarget const everyPixel{0, 0, w, h, [&](int r) { return pixels + 3 * size_t(r) * size_t(w); }, 3};
    combineLuma(P, entry, A, B, Ylum, lumaAmount, w, h, lift, everyPixel);
}

namespace
{

// The denoise of *held into `to` over the pixels both cover; `to` may be the
// image itself. A separate `to` takes the image's three channels once the
// chroma is final, and held is let go then.
void denoise(std::shared_ptr<BFImageBuffer> held, BFImageBuffer& to, DenoiseParameters const& p,
             std::vector<float> const* levels, ProgressUpdateSink& progress, AbortTester& abort, DenoisePlanes* lent)
{
    DenoisePlanes own;
    DenoisePlanes& planes = lent ? *lent : own;
    BFImageBuffer& image = *held;
    bool const inPlace = &image == &to;
    progress.UpdateProgress(0.0);
    abort.ThrowIfAbortRequested();
    int const w = image.Width();
    int const h = image.Height();
    if (w <= 0 || h <= 0 || image.bytesPerSample != 4 || image.pixelStep != 3 || image.rowStep != 3 * int64_t(w))
    {
        if (!inPlace)
            DetailWorkingImage::WriteWorkingImage(image, to, IntRect(), false);
        return;
    }
    size_t const n = size_t(w) * size_t(h);
    float* const pixels = static_cast<float*>(image.Values(0));
    std::vector<float>& Ylum = planes.luma;
    Ylum.resize(n);
    for (size_t i = 0; i < n; ++i)
        Ylum[i] = pixels[3 * i];
    abort.ThrowIfAbortRequested();
    int const L = std::clamp(p.levels, 1, 11);

    // The chroma step works at half size. A tile narrower or lower than two
    // pixels has no half: the call ends there, the tile as it came in.
    if (p.chromaAmount > 0.0f)
    {
        if (w < 2 || h < 2)
        {
            if (!inPlace)
                DetailWorkingImage::WriteWorkingImage(image, to, IntRect(), false);
            return;
        }
        chromaStep(image, pixels, p, levels, L, planes, progress, abort);
    }
    abort.ThrowIfAbortRequested();

    bool const luma = p.lumaAmount > 0.0f;
    // The chroma step's upsampling also wrote channel 0: the entry luma goes
    // back wherever the luma step does not write it.
    if (!luma || !inPlace)
        for (size_t i = 0; i < n; ++i)
            pixels[3 * i] = Ylum[i];
    IntRect const common = inPlace ? image.area : image.area.Intersection(to.area);
    IntRect const planeArea = image.area;
    if (!inPlace)
    {
        DetailWorkingImage::WriteWorkingImage(image, to, IntRect(), false);
        held.reset();
    }
    progress.UpdateProgress(0.6);
    if (luma && !common.IsEmpty())
        lumaStep(Ylum, w, h, p, levels, L, TargetIn(to, common, planeArea), planes, abort);
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

}  // namespace

void DoDenoise(BFImageBuffer& image, DenoiseParameters const& p, std::vector<float> const* levels,
               ProgressUpdateSink& progress, AbortTester& abort)
{
    // Not owned: letting it go does nothing.
    denoise(std::shared_ptr<BFImageBuffer>(std::shared_ptr<BFImageBuffer>(), &image), image, p, levels, progress,
            abort, nullptr);
}

void DenoiseLumaInto(std::vector<float>& luma, IntRect const& planeArea, BFImageBuffer& to,
                     DenoiseParameters const& p, std::vector<float> const* levels, AbortTester& abort,
                     DenoisePlanes& planes, EntryLumaFill const& entryAgain)
{
    int const w = planeArea.Width();
    int const h = planeArea.Height();
    IntRect const common = planeArea.Intersection(to.area);
    if (to.bytesPerSample != 4)
        throw std::logic_error("denoise luma goes into a float image only");
    if (luma.size() != size_t(w) * size_t(h))
        throw std::logic_error("denoise luma plane does not fit its area");
    if (p.lumaAmount <= 0.0f || common.IsEmpty())
        return;
    abort.ThrowIfAbortRequested();
    lumaStep(luma, w, h, p, levels, std::clamp(p.levels, 1, 11), TargetIn(to, common, planeArea), planes, abort,
             entryAgain ? &entryAgain : nullptr);
}

void DoDenoiseInto(std::shared_ptr<BFImageBuffer> image, BFImageBuffer& to, DenoiseParameters const& p,
                   std::vector<float> const* levels, ProgressUpdateSink& progress, AbortTester& abort,
                   DenoisePlanes* planes)
{
    if (!image)
        return;
    if (to.bytesPerSample != 4 || to.organization.totalChannels < 3 || &to == image.get())
    {
        DoDenoise(*image, p, levels, progress, abort);
        if (&to != image.get())
            DetailWorkingImage::WriteWorkingImage(*image, to, IntRect(), false);
        return;
    }
    denoise(std::move(image), to, p, levels, progress, abort, planes);
}
