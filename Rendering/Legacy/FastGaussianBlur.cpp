/*
 * Blurs a plane in three passes that share the plan held in horizontal and vertical. reducePlane
 * turns the plane into a smaller float image, blurReduced convolves that image in place, and
 * expandPlane interpolates it back into the plane; applyPlane runs them in this order and splits
 * the progress between them. The passes hand over coordinates, not just samples: reduced sample u
 * stands at full-resolution position factor * u, so image areas may start at negative indices. A
 * plan must exist before any pass runs, and a direction with factor 1 skips decimation and
 * interpolation.
 */
#include "FastGaussianBlur.h"

#include "AbortTester.h"
#include "FloorDivide.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace {

// Quotient rounded up, got by negating a division that rounds down. For n = 9 and f = 4,
// floorDivide(-9, 4) is -3, so the result is 3.
int CeilDiv(int n, int f)
{
    return -floorDivide(-n, f);
}

std::vector<float> GaussianKernel(float sigma)
{
    // Written as a negated comparison so that NaN also ends here. A sigma of 0 would otherwise
    // divide by zero in the exponent; the single weight 1 leaves samples unchanged.
    if (!(sigma * sigma >= 0.0001f))
        return {1.0f};
    int const a = FastGaussianBlur::kernelRadius(false, sigma);
    std::vector<float> weights(size_t(2 * a + 1));
    double sum = 0.0;
    for (int k = -a; k <= a; ++k)
    {
        float const w = std::exp(-float(k * k) / (2.0f * sigma * sigma));
        weights[size_t(k + a)] = w;
        sum += w;
    }
    // Cutting the Gaussian off at a finite radius loses some of its weight. Dividing by the actual
    // sum makes the weights add up to 1 again, so a flat area keeps its brightness.
    for (float& w : weights)
        w = float(w / sum);
    return weights;
}

template <typename T>
struct SampleTraits;

template <>
struct SampleTraits<unsigned char>
{
    static constexpr double kFullScale = 255.0;
};

template <>
struct SampleTraits<unsigned short>
{
    // The type could hold 65535, but interpolated 16-bit samples stop at 32768.
    static constexpr double kFullScale = 32768.0;
};

// Interpolated value: rounded half up and clamped for integer planes.
template <typename T>
T StoreInterpolated(float v)
{
    double const d = std::clamp(double(v) + 0.5, 0.0, SampleTraits<T>::kFullScale);
    // The cast truncates, which equals rounding down because the clamp has removed negative
    // values: 99.5 becomes 100.0 and is stored as 100, while 99.4 becomes 99.9 and is stored as
    // 99.
    return T(d);
}

template <>
float StoreInterpolated<float>(float v)
{
    return v;
}

// Unscaled copy back (both factors 1): floor(v + 0.5) in single precision,
// not held to the full scale; only kept inside the sample type.
template <typename T>
T StoreRounded(float v)
{
    float const r = std::floor(v + 0.5f);
    // For 16-bit samples the limit here is 65535, so values above 32768 survive an unscaled blur,
    // unlike in StoreInterpolated.
    return T(std::clamp(r, 0.0f, float(std::numeric_limits<T>::max())));
}

template <>
float StoreRounded<float>(float v)
{
    return v;
}

// buffer[i - from] := sample i of a line of count samples (0 .. count - 1),
// for i in [from, to]; outside the line the edge sample (repeat) or 0.
template <typename T>
void ReadLine(T const* start, int64_t step, int count, int from, int to, bool repeat, std::vector<float>& buffer)
{
    // The buffer is resized, not recreated, so callers can reuse one vector for many lines. With
    // count = 5, from = -2 and to = 6 it gets 9 entries: two for the left edge, five samples, two
    // for the right edge.
    buffer.resize(size_t(to - from + 1));
    // With repeat on, the line must hold at least one sample, since both ends are read before the
    // loop. Callers rule out empty images first.
    float const first = repeat ? float(start[0]) : 0.0f;
    float const last = repeat ? float(start[int64_t(count - 1) * step]) : 0.0f;
    for (int i = from; i <= to; ++i)
    {
        float v;
        if (i < 0)
            v = first;
        else if (i >= count)
            v = last;
        else
            v = float(start[int64_t(i) * step]);
        buffer[size_t(i - from)] = v;
    }
}

// First tap offset of an interpolation table: 0 for the single weight of
// factor 1, else 1 - c.
int FirstTap(FastGaussianBlur::Direction const& d)
{
    // Factor 1 needs its own case: TableHalf() is then 0, and 1 - c would point the single weight
    // at the next sample instead of the current one.
    return d.tableWidth == 1 ? 0 : 1 - d.TableHalf();
}

// Samples of one line of a source plane (a row when rows is true) at
// position index, following the edge rule when index lies outside.
template <typename T>
bool LineStart(SingleChannelImage<T> const& image, bool rows, int index, bool repeat, T const*& start)
{
    int const lo = rows ? image.area.top : image.area.left;
    int const hi = rows ? image.area.bottom : image.area.right;
    if (index < lo || index >= hi)
    {
        // False tells the caller to use a line of zeros, and start is left untouched. With repeat
        // on, the nearest existing line is used; hi is exclusive, hence hi - 1.
        if (!repeat)
            return false;
        index = std::clamp(index, lo, hi - 1);
    }
    start = rows ? image.SampleAt(image.area.left, index) : image.SampleAt(index, image.area.top);
    return true;
}

}  // namespace

FastGaussianBlur::Direction FastGaussianBlur::makeDirection(float s)
{
    // The finiteness test also rejects NaN, which the comparison alone would let through. Both
    // must precede the conversion to int below, which is undefined for values that do not fit.
    if (!std::isfinite(s) || s > 100000.0f)
        throw std::invalid_argument("FastGaussianBlur: sigma must be finite and at most 100000");
    Direction d;
    d.sigma = s;
    // The factor is the largest power of two not above m, or 1 when m is below 2. Sigma 10 gives m
    // = 7, the loop stops at p = 8, and the factor is 4. Decimation starts at a sigma of about
    // 2.73.
    int const m = int(double(s) * 3.141592654 / 4.291932106018066);
    int f = 1;
    if (m >= 2)
    {
        int p = 2;
        while (p <= m)
            p *= 2;
        f = p / 2;
    }
    d.factor = f;
    if (f == 1)
    {
        d.prefilterSigma = 0.0f;
        d.residualSigma = s;
        d.interpolationSigma = 0.0f;
    }
    else
    {
        float const ff = float(f);
        // Splits the variance between the three steps, which add up as q * q + f * f * (residual
        // squared + interpolation squared) = s * s. For sigma 10 and factor 4, q is about 3.86,
        // the residual sigma about 1.48 and the interpolation sigma about 1.77. The last two are
        // in reduced pixels, q in full-resolution pixels. Changing one formula alone makes the
        // total blur differ from sigma.
        float const q = 3.0348542f * ff / 3.1415927f;
        // Just above a factor's lower end the difference can round below 0.
        float const r2 = std::max(0.0f, (s * s - 2.0f * q * q) / (2.0f * ff * ff));
        d.prefilterSigma = q;
        d.residualSigma = std::sqrt(r2);
        d.interpolationSigma = std::sqrt(r2 + q * q / (ff * ff));
    }
    d.prefilter = GaussianKernel(d.prefilterSigma);
    d.residual = GaussianKernel(d.residualSigma);

    if (f == 1)
    {
        // A one-entry table lets the interpolation loops run unchanged for factor 1, where they
        // simply copy the sample.
        d.tableWidth = 1;
        d.table = {1.0f};
        return d;
    }
    float const g = d.interpolationSigma;
    // With decimation, g stays between about 0.97 and 1.93 whatever sigma is, so c runs from 5 to
    // 8 and a pixel needs 10 to 16 taps. For sigma 10, c is 8.
    int const c = kernelRadius(true, g);
    d.tableWidth = 2 * c;
    d.table.assign(size_t(f) * size_t(2 * c), 0.0f);
    for (int p = 0; p < f; ++p)
    {
        float* row = d.table.data() + size_t(p) * size_t(2 * c);
        double sum = 0.0;
        for (int k = 1 - c; k <= c; ++k)
        {
            // Distance from tap k to a pixel lying p / f of the way between reduced samples 0 and
            // 1. With f = 4 and p = 1, tap 0 is at -0.25 and tap 1 at 0.75.
            float const x = float(k) - float(p) / float(f);
            float const w = std::exp(-(x * x) / (2.0f * g * g));
            row[k - (1 - c)] = w;
            sum += w;
        }
        // Each phase is normalised by its own sum. One common sum would give neighbouring pixels
        // slightly different gains and draw a pattern with period f on flat areas.
        for (int j = 0; j < 2 * c; ++j)
            row[j] = float(row[j] / sum);
    }
    return d;
}

void FastGaussianBlur::setup(IntRect const& area_, int channelCount_, float sigmaX, float sigmaY)
{
    // Both directions are built before any member changes, so a sigma that throws leaves the
    // previous plan and rectangle in place.
    Direction h = makeDirection(sigmaX);
    Direction v = makeDirection(sigmaY);
    area = area_;
    channelCount = channelCount_;
    horizontal = std::move(h);
    vertical = std::move(v);
}

int FastGaussianBlur::kernelRadius(bool interpolation, float sigma)
{
    if (double(sigma) < 0.01)
        return 0;
    // The extra 1 pays for the fractional phase. Taps run from 1 - c to c around a point between 0
    // and 1, so without it the nearer end could fall short of 3.5 sigma.
    return interpolation ? int(std::ceil(3.5f * sigma)) + 1 : int(std::ceil(3.0f * sigma));
}

int FastGaussianBlur::tapCount(float sigma)
{
    Direction const d = makeDirection(sigma);
    int const c = d.tableWidth == 1 ? 0 : d.TableHalf();
    // Interpolation and residual taps count reduced pixels and are scaled by the factor, while the
    // prefilter already counts full-resolution pixels. Sigma 10 gives (8 + 5) * 4 + 12 = 64.
    // Builds a whole plan on each call, so keep it out of inner loops.
    return (c + d.ResidualHalf()) * d.factor + (d.factor > 1 ? d.PrefilterHalf() : 0);
}

void FastGaussianBlur::releaseBuffers()
{
    // A default Direction has factor 0, which is the state checkPlanned rejects. The rectangle and
    // the channel count are kept.
    horizontal = Direction();
    vertical = Direction();
}

void FastGaussianBlur::checkPlanned() const
{
    // Factor 0 marks a missing plan. Letting it through would divide by zero when pixel positions
    // are converted to reduced ones.
    if (horizontal.factor < 1 || vertical.factor < 1)
        throw std::logic_error("FastGaussianBlur: used without a plan");
}

// ---- Pass 1

template <typename T>
std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::decimateColumnsOf(SingleChannelImage<T> const& source,
                                                                               int top, int bottom,
                                                                               ProgressUpdateSink& progress) const
{
    int const f = vertical.factor;
    int const a = vertical.PrefilterHalf();
    // The reduced rows must bracket the requested ones. For rows 10 to 20 (bottom = 21) and f = 4,
    // u0 is 2 and u1 is 5, which stand at full-resolution rows 8 and 20.
    int const u0 = floorDivide(top, f);
    int const u1 = CeilDiv(bottom - 1, f);
    IntRect const src = source.area;
    auto out = std::make_shared<SingleChannelImage<float>>(IntRect(src.left, u0, src.right, u1 + 1));
    bool const repeat = channelCount == 1;
    std::vector<float> buffer;
    // First and last positions that any output row of this column reads, counted from the top of
    // the source. They may lie outside it, where ReadLine applies the edge rule; one buffer then
    // serves the whole column.
    int const from = f * u0 - a - src.top;
    int const to = f * u1 + a - src.top;
    float const* w = vertical.prefilter.data();
    int const width = src.Width();
    for (int x = src.left; x < src.right; ++x)
    {
        progress.UpdateProgress(double(x - src.left) / double(width));
        ReadLine(source.SampleAt(x, src.top), source.rowStep, src.Height(), from, to, repeat, buffer);
        float* column = out->SampleAt(x, u0);
        for (int u = u0; u <= u1; ++u)
        {
            // Start of the window centred on full-resolution row f * u. Since from belongs to u0,
            // the offset comes to f * (u - u0), so the window moves on by f samples per output
            // row.
            float const* b = buffer.data() + (f * u - a - src.top - from);
            float sum = 0.0f;
            for (int k = 0; k <= 2 * a; ++k)
                sum += w[k] * b[k];
            column[int64_t(u - u0) * out->rowStep] = sum;
        }
    }
    return out;
}

std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::decimateColumns(SingleChannelImage<float> const& source,
                                                                             int top, int bottom,
                                                                             ProgressUpdateSink& progress) const
{
    checkPlanned();
    // Tested here because decimateColumnsOf does not test it, and an empty column has no edge
    // sample to repeat.
    if (source.area.IsEmpty() || bottom <= top)
        throw std::invalid_argument("FastGaussianBlur: nothing to decimate");
    return decimateColumnsOf(source, top, bottom, progress);
}

template <typename T>
std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::reducePlane(SingleChannelImage<T> const& plane,
                                                                         AbortTester& abort,
                                                                         ProgressUpdateSink& progress)
{
    checkPlanned();
    abort.ThrowIfAbortRequested();
    if (plane.area.IsEmpty())
        throw std::invalid_argument("FastGaussianBlur: empty plane");
    int const fx = horizontal.factor;
    int const fy = vertical.factor;
    IntRect const P = plane.area;
    // Pixels around the blur rectangle that the residual and interpolation taps can draw on,
    // limited to the plane. For sigma 10 the margin is (8 + 5) * 4 = 52 pixels; the prefilter's
    // own radius is not included.
    IntRect const reach =
        area.Expanded((horizontal.tableWidth / 2 + int(horizontal.residual.size()) / 2) * fx,
                      (vertical.tableWidth / 2 + int(vertical.residual.size()) / 2) * fy)
            .Intersection(P);
    bool const repeat = channelCount == 1;
    std::shared_ptr<SingleChannelImage<float>> result;

    if (fx == 1 && fy == 1)
    {
        if constexpr (std::is_same_v<T, float>)
        {
            // Float planes are blurred in their own memory.
            result = std::make_shared<SingleChannelImage<float>>(static_cast<BFImageBuffer const&>(plane));
        }
        else
        {
            // Integer planes get a separate float copy, so the residual blur can work on rows and
            // columns without rounding in between.
            result = std::make_shared<SingleChannelImage<float>>(P);
            for (int y = P.top; y < P.bottom; ++y)
            {
                progress.UpdateProgress(double(y - P.top) / double(P.Height()));
                T const* from = plane.SampleAt(P.left, y);
                float* to = result->SampleAt(P.left, y);
                for (int x = 0; x < P.Width(); ++x)
                    to[int64_t(x) * result->pixelStep] = float(from[int64_t(x) * plane.pixelStep]);
            }
        }
    }
    else if (reach.IsEmpty())
    {
        // Reached only by direct calls of reduce: applyPlane has already returned when the
        // rectangle misses the plane, and reach contains that rectangle.
        throw std::invalid_argument("FastGaussianBlur: the blur area lies outside the plane");
    }
    else if (fx == 1)
    {
        // Here the vertical factor is above 1. The columns keep their full-resolution positions
        // and the whole plane width; only the rows are limited to reach.
        result = decimateColumnsOf(plane, reach.top, reach.bottom, progress);
    }
    else
    {
        int const a = horizontal.PrefilterHalf();
        int const u0 = floorDivide(reach.left, fx);
        int const u1 = CeilDiv(reach.right - 1, fx);
        // After this step x counts reduced columns while y still counts full-resolution rows,
        // which is what decimateColumnsOf expects.
        auto reduced = std::make_shared<SingleChannelImage<float>>(IntRect(u0, reach.top, u1 + 1, reach.bottom));
        double const preH = double(horizontal.prefilter.size());
        double const preV = double(vertical.prefilter.size());
        // Splits the progress by the work per reduced column: preH weights for a row sample, preV
        // weights for one in fy rows. With 25 weights each and fy = 4 it is 25 / 31.25, so rows
        // take 0.8.
        double const share = fy > 1 ? preH / (preH + preV / fy) : 1.0;
        ProgressRange rowsProgress(progress, 0.0, share);
        std::vector<float> buffer;
        int const from = fx * u0 - a - P.left;
        int const to = fx * u1 + a - P.left;
        float const* w = horizontal.prefilter.data();
        for (int y = reach.top; y < reach.bottom; ++y)
        {
            rowsProgress.UpdateProgress(double(y - reach.top) / double(reach.Height()));
            ReadLine(plane.SampleAt(P.left, y), plane.pixelStep, P.Width(), from, to, repeat, buffer);
            float* row = reduced->SampleAt(u0, y);
            for (int u = u0; u <= u1; ++u)
            {
                // Same window rule as for columns: the offset comes to fx * (u - u0).
                float const* b = buffer.data() + (fx * u - a - P.left - from);
                float sum = 0.0f;
                for (int k = 0; k <= 2 * a; ++k)
                    sum += w[k] * b[k];
                row[int64_t(u - u0) * reduced->pixelStep] = sum;
            }
        }
        abort.ThrowIfAbortRequested();
        if (fy > 1)
        {
            ProgressRange columnsProgress(progress, share, 1.0);
            result = decimateColumnsOf(*reduced, reach.top, reach.bottom, columnsProgress);
        }
        else
        {
            result = reduced;
        }
    }
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
    return result;
}

std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::reduce(SingleChannelImage<unsigned char> const& plane,
                                                                    AbortTester& abort, ProgressUpdateSink& progress)
{
    return reducePlane(plane, abort, progress);
}

std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::reduce(SingleChannelImage<unsigned short> const& plane,
                                                                    AbortTester& abort, ProgressUpdateSink& progress)
{
    return reducePlane(plane, abort, progress);
}

std::shared_ptr<SingleChannelImage<float>> FastGaussianBlur::reduce(SingleChannelImage<float> const& plane,
                                                                    AbortTester& abort, ProgressUpdateSink& progress)
{
    return reducePlane(plane, abort, progress);
}

// ---- Pass 2

void FastGaussianBlur::blurReduced(SingleChannelImage<float>& image, AbortTester& abort,
                                   ProgressUpdateSink& progress)
{
    checkPlanned();
    abort.ThrowIfAbortRequested();
    IntRect const r = image.area;
    if (r.IsEmpty())
        return;
    bool const repeat = channelCount == 1;
    double const tapsH = double(horizontal.residual.size());
    double const tapsV = double(vertical.residual.size());
    // A direction with factor 1 and sigma 0 still counts one weight, so the sum is at least 2 and
    // the division is defined.
    double const share = tapsH / (tapsH + tapsV);
    std::vector<float> buffer;

    auto convolve = [&](std::vector<float> const& kernel, float* line, int64_t step, int count) {
        int const a = int(kernel.size()) / 2;
        // A single weight is 1 after normalisation, so the line would come out unchanged.
        if (a == 0)
            return;
        // The line is copied with a border of a samples at both ends before it is overwritten.
        // Summing from the line itself would mix already blurred samples into the later sums.
        ReadLine(line, step, count, -a, count - 1 + a, repeat, buffer);
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int k = 0; k <= 2 * a; ++k)
                sum += kernel[size_t(k)] * buffer[size_t(i + k)];
            line[int64_t(i) * step] = sum;
        }
    };

    ProgressRange rowsProgress(progress, 0.0, share);
    for (int y = r.top; y < r.bottom; ++y)
    {
        rowsProgress.UpdateProgress(double(y - r.top) / double(r.Height()));
        convolve(horizontal.residual, image.SampleAt(r.left, y), image.pixelStep, r.Width());
    }
    abort.ThrowIfAbortRequested();
    ProgressRange columnsProgress(progress, share, 1.0);
    // The columns start from the row-blurred samples. A two-dimensional Gaussian is the product of
    // its two directions, so two one-dimensional runs give the full blur at far lower cost.
    for (int x = r.left; x < r.right; ++x)
    {
        columnsProgress.UpdateProgress(double(x - r.left) / double(r.Width()));
        convolve(vertical.residual, image.SampleAt(x, r.top), image.rowStep, r.Height());
    }
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

// ---- Pass 3

template <typename T>
void FastGaussianBlur::expandRowsInto(SingleChannelImage<float> const& source, SingleChannelImage<T>& plane,
                                      IntRect const& rect, Direction const& d, int channels,
                                      ProgressUpdateSink& progress)
{
    IntRect const target = rect.Intersection(plane.area);
    if (target.IsEmpty() || source.area.IsEmpty())
        return;
    // The function is static and takes its plan as an argument, so checkPlanned cannot vouch for
    // it.
    if (d.factor < 1 || d.tableWidth < 1)
        throw std::logic_error("FastGaussianBlur: used without a plan");
    bool const repeat = channels == 1;
    int const f = d.factor;
    int const first = FirstTap(d);
    int const width = d.tableWidth;
    // Range of reduced samples needed by the whole target row. For sigma 10 and columns 0 to 99,
    // first is -7 and the width 16, so it runs from -7 to 24 - 7 + 15 = 32.
    int const u0 = floorDivide(target.left, f) + first;
    int const u1 = floorDivide(target.right - 1, f) + first + width - 1;
    IntRect const src = source.area;
    std::vector<float> buffer;
    for (int y = target.top; y < target.bottom; ++y)
    {
        progress.UpdateProgress(double(y - target.top) / double(target.Height()));
        float const* line = nullptr;
        // The source rows are already at full resolution, so y is used directly. A row beyond the
        // source without repeat contributes only zeros.
        if (LineStart(source, true, y, repeat, line))
            ReadLine(line, source.pixelStep, src.Width(), u0 - src.left, u1 - src.left, repeat, buffer);
        else
            buffer.assign(size_t(u1 - u0 + 1), 0.0f);
        T* out = plane.SampleAt(target.left, y);
        for (int x = target.left; x < target.right; ++x)
        {
            // Rounding down keeps the phase within 0 to f - 1 left of the origin too: for x = -3
            // and f = 4, u is -1 and the phase 1. Plain integer division would give phase -3 and
            // read before the table.
            int const u = floorDivide(x, f);
            float const* weights = d.TableRow(x - f * u);
            float const* b = buffer.data() + (u + first - u0);
            float v = 0.0f;
            for (int j = 0; j < width; ++j)
                v += weights[j] * b[j];
            out[int64_t(x - target.left) * plane.pixelStep] = StoreInterpolated<T>(v);
        }
    }
}

template <typename T>
void FastGaussianBlur::expandColumnsInto(SingleChannelImage<float> const& source, SingleChannelImage<T>& target,
                                         IntRect const& rect, ProgressUpdateSink& progress) const
{
    IntRect const r = rect.Intersection(target.area);
    if (r.IsEmpty() || source.area.IsEmpty())
        return;
    Direction const& d = vertical;
    bool const repeat = channelCount == 1;
    int const f = d.factor;
    int const first = FirstTap(d);
    int const width = d.tableWidth;
    // The counterpart of the range in expandRowsInto, for rows. The source's columns must already
    // be in the target's column coordinates, because only the vertical position is scaled.
    int const u0 = floorDivide(r.top, f) + first;
    int const u1 = floorDivide(r.bottom - 1, f) + first + width - 1;
    IntRect const src = source.area;
    std::vector<float> buffer;
    for (int x = r.left; x < r.right; ++x)
    {
        progress.UpdateProgress(double(x - r.left) / double(r.Width()));
        float const* line = nullptr;
        if (LineStart(source, false, x, repeat, line))
            ReadLine(line, source.rowStep, src.Height(), u0 - src.top, u1 - src.top, repeat, buffer);
        else
            buffer.assign(size_t(u1 - u0 + 1), 0.0f);
        T* out = target.SampleAt(x, r.top);
        for (int y = r.top; y < r.bottom; ++y)
        {
            int const u = floorDivide(y, f);
            float const* weights = d.TableRow(y - f * u);
            // Entry 0 of the buffer holds reduced row u0, so this is the first tap of the current
            // pixel.
            float const* b = buffer.data() + (u + first - u0);
            float v = 0.0f;
            for (int j = 0; j < width; ++j)
                v += weights[j] * b[j];
            out[int64_t(y - r.top) * target.rowStep] = StoreInterpolated<T>(v);
        }
    }
}

template <typename T>
void FastGaussianBlur::expandColumnsByRows(SingleChannelImage<float> const& source, SingleChannelImage<T>& target,
                                           IntRect const& rect, ProgressUpdateSink& progress) const
{
    // Computes the same sums as expandColumnsInto, but finishes one target row before the next and
    // fetches the samples singly instead of through a line buffer.
    IntRect const r = rect.Intersection(target.area);
    IntRect const src = source.area;
    if (r.IsEmpty() || src.IsEmpty())
        return;
    Direction const& d = vertical;
    bool const repeat = channelCount == 1;
    int const f = d.factor;
    int const first = FirstTap(d);
    int const width = d.tableWidth;
    // Edge rule on both axes: repeat the border sample, or 0 beyond it.
    auto sample = [&](int x, int y) -> float {
        if (!repeat && (x < src.left || x >= src.right || y < src.top || y >= src.bottom))
            return 0.0f;
        return *source.SampleAt(std::clamp(x, src.left, src.right - 1), std::clamp(y, src.top, src.bottom - 1));
    };
    for (int y = r.top; y < r.bottom; ++y)
    {
        progress.UpdateProgress(double(y - r.top) / double(r.Height()));
        int const u = floorDivide(y, f);
        // The phase depends on y alone, so one set of weights serves the entire row.
        float const* weights = d.TableRow(y - f * u);
        T* out = target.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x)
        {
            float v = 0.0f;
            for (int j = 0; j < width; ++j)
                v += weights[j] * sample(x, u + first + j);
            out[int64_t(x - r.left) * target.pixelStep] = StoreInterpolated<T>(v);
        }
    }
}

void FastGaussianBlur::expandColumns(SingleChannelImage<float> const& source, SingleChannelImage<float>& target,
                                     IntRect const& rect, ProgressUpdateSink& progress) const
{
    // Checked here because expandColumnsInto relies on its callers for a valid vertical plan.
    checkPlanned();
    expandColumnsInto(source, target, rect, progress);
}

template <typename T>
void FastGaussianBlur::expandPlane(SingleChannelImage<float> const& intermediate, SingleChannelImage<T>& plane,
                                   AbortTester& abort, ProgressUpdateSink& progress)
{
    checkPlanned();
    abort.ThrowIfAbortRequested();
    int const fx = horizontal.factor;
    int const fy = vertical.factor;
    IntRect const target = area.Intersection(plane.area);
    if (fx == 1 && fy == 1)
    {
        // With both factors 1 the rectangle is ignored: reducePlane handed over the whole plane,
        // so the whole overlap is written back.
        IntRect const r = plane.area.Intersection(intermediate.area);
        // When data pointer and area match, the blur has already been done in the plane's own
        // samples and nothing needs copying.
        bool const same = static_cast<void const*>(intermediate.data) == static_cast<void const*>(plane.data) &&
                          intermediate.area == plane.area;
        if (!same)
        {
            for (int y = r.top; y < r.bottom; ++y)
            {
                progress.UpdateProgress(double(y - r.top) / double(r.Height()));
                float const* from = intermediate.SampleAt(r.left, y);
                T* to = plane.SampleAt(r.left, y);
                for (int x = 0; x < r.Width(); ++x)
                    to[int64_t(x) * plane.pixelStep] = StoreRounded<T>(from[int64_t(x) * intermediate.pixelStep]);
            }
        }
    }
    else if (fy == 1)
    {
        expandRowsInto(intermediate, plane, target, horizontal, channelCount, progress);
    }
    else if (fx == 1)
    {
        // Integer planes are interpolated row by row straight into the plane;
        // float planes column by column.
        if constexpr (std::is_same_v<T, float>)
            expandColumnsInto(intermediate, plane, target, progress);
        else
            expandColumnsByRows(intermediate, plane, target, progress);
    }
    else if (!target.IsEmpty())
    {
        // Expands columns first, while the image still has its reduced width, so the vertical
        // interpolation handles only about one column in fx. The temporary keeps reduced x
        // positions but covers just the target rows, which is all the row pass reads.
        SingleChannelImage<float> columns(
            IntRect(intermediate.area.left, target.top, intermediate.area.right, target.bottom));
        ProgressRange first(progress, 0.0, 0.5);
        expandColumnsInto(intermediate, columns, columns.area, first);
        abort.ThrowIfAbortRequested();
        ProgressRange second(progress, 0.5, 1.0);
        expandRowsInto(columns, plane, target, horizontal, channelCount, second);
    }
    progress.UpdateProgress(1.0);
    abort.ThrowIfAbortRequested();
}

void FastGaussianBlur::expand(SingleChannelImage<float> const& intermediate, SingleChannelImage<unsigned char>& plane,
                              AbortTester& abort, ProgressUpdateSink& progress)
{
    expandPlane(intermediate, plane, abort, progress);
}

void FastGaussianBlur::expand(SingleChannelImage<float> const& intermediate,
                              SingleChannelImage<unsigned short>& plane, AbortTester& abort,
                              ProgressUpdateSink& progress)
{
    expandPlane(intermediate, plane, abort, progress);
}

void FastGaussianBlur::expand(SingleChannelImage<float> const& intermediate, SingleChannelImage<float>& plane,
                              AbortTester& abort, ProgressUpdateSink& progress)
{
    expandPlane(intermediate, plane, abort, progress);
}

// The expandRows overloads need no setup() on an instance; a Direction from makeDirection is
// enough.
void FastGaussianBlur::expandRows(SingleChannelImage<float> const& source, SingleChannelImage<unsigned char>& plane,
                                  IntRect const& rect, Direction const& direction, int channels,
                                  ProgressUpdateSink& progress)
{
    expandRowsInto(source, plane, rect, direction, channels, progress);
}

void FastGaussianBlur::expandRows(SingleChannelImage<float> const& source, SingleChannelImage<unsigned short>& plane,
                                  IntRect const& rect, Direction const& direction, int channels,
                                  ProgressUpdateSink& progress)
{
    expandRowsInto(source, plane, rect, direction, channels, progress);
}

void FastGaussianBlur::expandRows(SingleChannelImage<float> const& source, SingleChannelImage<float>& plane,
                                  IntRect const& rect, Direction const& direction, int channels,
                                  ProgressUpdateSink& progress)
{
    expandRowsInto(source, plane, rect, direction, channels, progress);
}

// ---- The three passes

template <typename T>
void FastGaussianBlur::applyPlane(SingleChannelImage<T>& plane, AbortTester& abort, ProgressUpdateSink& progress,
                                  double from, double to)
{
    checkPlanned();
    if (plane.area.IsEmpty())
        return;
    int const fx = horizontal.factor;
    int const fy = vertical.factor;
    // Nothing would be written, and reducePlane may throw for such a rectangle. With both factors
    // 1 the rectangle does not matter, so that case goes on.
    if ((fx > 1 || fy > 1) && area.Intersection(plane.area).IsEmpty())
        return;

    // Estimates the weights applied in each pass to share out the progress; the results do not
    // depend on it. For sigma 10 both ways, pass 1 costs 7.8 per plane pixel, pass 2 about 1.4 and
    // pass 3 costs 20, so they get about 27, 5 and 68 percent.
    float const A = float(plane.area.Area());
    float const c1 = A / float(fx);
    float const pass1 =
        float(horizontal.prefilter.size()) * c1 + float(vertical.prefilter.size()) * c1 / float(fy);
    float const pass2 = float(horizontal.residual.size() + vertical.residual.size()) * c1 / float(fy);
    float const wx = horizontal.tableWidth < 2 ? 1.0f : float(horizontal.tableWidth);
    float const wy = vertical.tableWidth < 2 ? 1.0f : float(vertical.tableWidth);
    float const pass3 = wy * c1 + wx * A;
    float const total = pass1 + pass2 + pass3;
    double const m1 = from + (to - from) * double(pass1 / total);
    double const m2 = m1 + (to - from) * double(pass2 / total);

    std::shared_ptr<SingleChannelImage<float>> intermediate;
    {
        ProgressRange range(progress, from, m1);
        intermediate = reducePlane(plane, abort, range);
    }
    {
        ProgressRange range(progress, m1, m2);
        blurReduced(*intermediate, abort, range);
    }
    {
        // Integer planes are first written here, so an abort in an earlier pass leaves them as
        // they were. A float plane with both factors 1 has already been changed by the residual
        // blur.
        ProgressRange range(progress, m2, to);
        expandPlane(*intermediate, plane, abort, range);
    }
}

// The apply overloads differ only in sample type; from and to mark the part of the caller's
// progress that this plane fills, so several planes can share one sink.
void FastGaussianBlur::apply(SingleChannelImage<unsigned char>& plane, AbortTester& abort,
                             ProgressUpdateSink& progress, double from, double to)
{
    applyPlane(plane, abort, progress, from, to);
}

void FastGaussianBlur::apply(SingleChannelImage<unsigned short>& plane, AbortTester& abort,
                             ProgressUpdateSink& progress, double from, double to)
{
    applyPlane(plane, abort, progress, from, to);
}

void FastGaussianBlur::apply(SingleChannelImage<float>& plane, AbortTester& abort, ProgressUpdateSink& progress,
                             double from, double to)
{
    applyPlane(plane, abort, progress, from, to);
}
