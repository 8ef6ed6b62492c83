#include "DemosaicXTrans.h"

#include <new>
#include <vector>

#include "BFImageBuffer.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicSupport.h"
#include "DummyAbortTester.h"
#include "LogToConsole.h"
#include "XTransInterpolate.h"
#include "XTransWorkImage.h"

namespace {

int Wrap(int v)
{
    return ((v % 6) + 6) % 6;
}

bool MethodAvailable(int32_t method)
{
    return method == 0 || method == 1 || method == 3;
}

// One weighted term: weight and offset of a sample.
struct Tap
{
    int weight, dx, dy;
};

// Fixed weights by class: the green estimate of a red or blue pixel, the
// opposite colour of a red or blue pixel, and the two colours of a green
// pixel (c' and its opposite). Divisors are the weight sums.
struct ClassWeights
{
    std::vector<Tap> first;
    std::vector<Tap> second;
};

ClassWeights const kClassWeights[9] = {
    {{{3, 0, 2}, {6, 1, 0}, {6, -1, 0}, {6, 0, -1}, {4, 1, 1}, {4, -1, 1}}, {{3, 0, 1}, {2, -1, -1}, {2, 1, -1}}},
    {{{6, 1, 0}, {6, -1, 0}, {3, 0, -2}, {6, 0, 1}, {4, 1, -1}, {4, -1, -1}}, {{3, 0, -1}, {2, -1, 1}, {2, 1, 1}}},
    {{{6, -1, 0}, {6, 0, -1}, {4, 1, 1}, {6, 0, 1}, {4, 1, -1}, {3, 2, 0}}, {{3, 1, 0}, {2, -1, -1}, {2, -1, 1}}},
    {{{6, 1, 0}, {6, 0, -1}, {4, -1, 1}, {6, 0, 1}, {4, -1, -1}, {3, -2, 0}}, {{3, -1, 0}, {2, 1, -1}, {2, 1, 1}}},
    {{{4, -1, 0}, {3, 1, -1}, {2, 2, 1}, {2, 0, 2}}, {{3, -1, 1}, {4, 0, -1}, {2, 1, 2}, {2, 2, 0}}},
    {{{4, -1, 0}, {3, 1, 1}, {2, 2, -1}, {2, 0, -2}}, {{3, -1, -1}, {4, 0, 1}, {2, 1, -2}, {2, 2, 0}}},
    {{{3, -1, -1}, {4, 1, 0}, {2, -2, 1}, {2, 0, 2}}, {{3, 1, 1}, {4, 0, -1}, {2, -1, 2}, {2, -2, 0}}},
    {{{3, -1, 1}, {4, 1, 0}, {2, -2, -1}, {2, 0, -2}}, {{3, 1, -1}, {4, 0, 1}, {2, -1, -2}, {2, -2, 0}}},
    {{{1, 0, 2}, {1, 0, -2}, {2, -1, 0}, {2, 1, 0}}, {{1, 2, 0}, {1, -2, 0}, {2, 0, 1}, {2, 0, -1}}},
};

uint16_t Weighted(BFImageBuffer const& b, int x, int y, int channel, std::vector<Tap> const& taps)
{
    uint32_t sum = 0;
    uint32_t weights = 0;
    for (Tap const& t : taps)
    {
        sum += uint32_t(t.weight) * *TypedSample<uint16_t>(b, x + t.dx, y + t.dy, channel);
        weights += uint32_t(t.weight);
    }
    return uint16_t(sum / weights);
}

// Method 3 on a work copy: the homogeneity-directed interpolation.
bool Markesteijn(BFImageBuffer& buffer, CfaPattern const& pattern)
{
    IntRect const& a = buffer.area;
    std::vector<float> values;
    try
    {
        values.resize(size_t(a.Width()) * size_t(a.Height()));
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            values[size_t(y - a.top) * size_t(a.Width()) + size_t(x - a.left)] =
                float(*TypedSample<uint16_t>(buffer, x, y, pattern[size_t(Wrap(y))][size_t(Wrap(x))]));
    XTransWorkImage work;
    prepareXTransWorkImage(work, values, a, pattern);
    struct Release
    {
        XTransWorkImage& work;
        ~Release() { releaseXTransWorkImage(work); }
    } release{work};
    if (work.failed)
        return false;
    DummyAbortTester never;
    if (!xtransInterpolate(work, never, 1))
        return false;
    return writeXTransOutput(work, buffer);
}

}  // namespace

std::array<int32_t, 36> ClassifyXTransCells(CfaPattern const& pattern)
{
    std::array<int32_t, 36> classes{};
    auto green = [&pattern](int r, int c) {
        auto const& row = pattern[size_t(Wrap(r))];
        return size_t(Wrap(c)) < row.size() && (row[size_t(Wrap(c))] == 1 || row[size_t(Wrap(c))] == 3);
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            auto rowPair = [&](int r) { return green(r, j) + green(r, j + 1) + green(r, j + 2) == 2; };
            auto columnPair = [&](int c) { return green(i, c) + green(i + 1, c) + green(i + 2, c) == 2; };
            bool const P = rowPair(i);
            bool const Q = rowPair(i + 1);
            bool const U = columnPair(j);
            bool const V = columnPair(j + 1);
            int const h = (P && Q) ? 0 : (P ? 1 : 2);
            int c = 0;
            if (U && V)
                c = P ? h + 4 : 2;
            else if (U)
                c = P ? h + 6 : 3;
            else
                c = P ? h : 8;
            classes[size_t(6 * i + j)] = c;
        }
    return classes;
}

bool DemosaicXTransFixedWeights(BFImageBuffer& buffer, CfaPattern pattern)
{
    if (buffer.bytesPerSample != 2 || pattern.size() != 6)
        return false;
    std::array<int32_t, 36> const classes = ClassifyXTransCells(pattern);
    auto colour = [&pattern](int x, int y) { return pattern[size_t(Wrap(y))][size_t(Wrap(x))]; };
    IntRect const& a = buffer.area;
    for (int y = a.top + 2; y < a.bottom - 2; ++y)
        for (int x = a.left + 2; x < a.right - 2; ++x)
        {
            int const k = classes[size_t(6 * Wrap(y) + Wrap(x))];
            ClassWeights const& w = kClassWeights[k];
            uint16_t* out = TypedSample<uint16_t>(buffer, x, y, 0);
            if (k <= 3)
            {
                int const own = colour(x, y);
                out[1] = Weighted(buffer, x, y, 1, w.first);
                out[2 - own] = Weighted(buffer, x, y, 2 - own, w.second);
            }
            else
            {
                int const beside = (k == 4 || k == 5) ? colour(x - 1, y) : colour(x + 1, y);
                out[beside] = Weighted(buffer, x, y, beside, w.first);
                out[2 - beside] = Weighted(buffer, x, y, 2 - beside, w.second);
            }
        }
    return true;
}

bool DemosaicXTrans(DemosaicOptions const&, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                    bool applyCurve)
{
    if (buffer.bytesPerSample != 2 || buffer.pixelStep < 3 || !NormaliseXTransPattern(pattern))
        return false;
    int32_t const chosen = (method >= 0 && method <= 4) ? method : 2;
    if (!MethodAvailable(chosen))
    {
        LogToConsole(QStringLiteral("DemosaicXTrans: method %1 is not available").arg(chosen));
        return false;
    }
    if (applyCurve)
        EncodeForDemosaic(buffer);
    bool const ok = chosen == 3 ? Markesteijn(buffer, pattern) : DemosaicXTransFixedWeights(buffer, pattern);
    if (ok && applyCurve)
        DecodeAfterDemosaic(buffer);
    return ok;
}
