#include "LSLCDFastFloat.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "AbortTester.h"
#include "ApplyLutToPlane.h"
#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "DemosaicWorkBuffer.h"
#include "LSLCDSteps.h"
#include "WrapIndex.h"

namespace {

// Four floats in an SSE2 register. The filter formulas below are templates
// evaluated either on F4 (four columns at once) or on float (row tails), so
// both perform the same operations in the same order and give the same bits;
// with contraction off, nothing here is fused or reordered by the compiler.
struct F4
{
    __m128 v;
    F4() : v(_mm_setzero_ps()) {}
    explicit F4(__m128 x) : v(x) {}
    F4(float f) : v(_mm_set1_ps(f)) {}
};

inline F4 operator+(F4 a, F4 b) { return F4(_mm_add_ps(a.v, b.v)); }
inline F4 operator-(F4 a, F4 b) { return F4(_mm_sub_ps(a.v, b.v)); }
inline F4 operator*(F4 a, F4 b) { return F4(_mm_mul_ps(a.v, b.v)); }
inline F4 operator/(F4 a, F4 b) { return F4(_mm_div_ps(a.v, b.v)); }

template <typename T>
T Load(const float* p);
template <>
inline float Load<float>(const float* p) { return *p; }
template <>
inline F4 Load<F4>(const float* p) { return F4(_mm_loadu_ps(p)); }

inline void Store(float* p, float v) { *p = v; }
inline void Store(float* p, F4 v) { _mm_storeu_ps(p, v.v); }

inline float Abs(float a) { return std::fabs(a); }
inline F4 Abs(F4 a) { return F4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }

// 1 - varwt when both weights lean the same way and varwt leans further,
// else 1 - difwt. Comparisons with NaN are false in both forms.
inline float BlendWeight(float varwt, float difwt)
{
    float const a = 0.5f - varwt;
    float const b = 0.5f - difwt;
    if (a * b > 0.0f && Abs(b) < Abs(a))
        return 1.0f - varwt;
    return 1.0f - difwt;
}
inline F4 BlendWeight(F4 varwt, F4 difwt)
{
    F4 const a = F4(0.5f) - varwt;
    F4 const b = F4(0.5f) - difwt;
    __m128 const agree = _mm_cmpgt_ps((a * b).v, _mm_setzero_ps());
    __m128 const further = _mm_cmplt_ps(Abs(b).v, Abs(a).v);
    __m128 const mask = _mm_and_ps(agree, further);
    F4 const byVar = F4(1.0f) - varwt;
    F4 const byDif = F4(1.0f) - difwt;
    return F4(_mm_or_ps(_mm_and_ps(mask, byVar.v), _mm_andnot_ps(mask, byDif.v)));
}

// Calls body(T{}, x) for x in first..last (inclusive): four columns at a time
// as F4, the rest one by one as float.
template <typename Body>
inline void ForColumns(int first, int last, Body body)
{
    int x = first;
    for (; x + 3 <= last; x += 4)
        body(F4(), x);
    for (; x <= last; ++x)
        body(0.0f, x);
}

// Zeroes the top and bottom rows rows and the left and right cols columns.
void ZeroFrame(float* plane, int W, int H, int rows, int cols)
{
    for (int y = 0; y < H; ++y)
    {
        float* row = plane + size_t(y) * size_t(W);
        if (y < rows || y >= H - rows)
            std::fill(row, row + W, 0.0f);
        else
        {
            std::fill(row, row + std::min(cols, W), 0.0f);
            std::fill(row + std::max(0, W - cols), row + W, 0.0f);
        }
    }
}

struct FreeDeleter
{
    void operator()(float* p) const { std::free(p); }
};

// The working planes of one call, W floats per row.
struct Planes
{
    int W = 0;
    int H = 0;
    std::unique_ptr<float[], FreeDeleter> block;
    float* cfa = nullptr;
    float* ex = nullptr;
    float* hcd = nullptr;
    float* vcd = nullptr;
    float* scratch = nullptr;

    float* row(float* plane, int y) const { return plane + size_t(y) * size_t(W); }
    const float* row(const float* plane, int y) const { return plane + size_t(y) * size_t(W); }

    // The weight step's six planes, when they come with these.
    float* weights = nullptr;

    // From work when given (all eleven planes at once), else five of our own.
    bool allocate(int width, int height, DemosaicWorkBuffer* work)
    {
        W = width;
        H = height;
        size_t const plane = size_t(W) * size_t(H);
        if (work)
        {
            try
            {
                cfa = work->floats(DemosaicWorkBuffer::kPlanes, 11 * plane);
            }
            catch (const std::bad_alloc&)
            {
                return false;
            }
            weights = cfa + 5 * plane;
        }
        else
        {
            block.reset(static_cast<float*>(std::malloc(5 * plane * sizeof(float))));
            if (!block)
                return false;
            cfa = block.get();
        }
        ex = cfa + plane;
        hcd = ex + plane;
        vcd = hcd + plane;
        scratch = vcd + plane;
        // The passes write only the inside of their planes; the image-edge
        // pixels read the zero frame left around it. cfa is written whole and
        // scratch is only read where a pass wrote it.
        ZeroFrame(ex, W, H, 1, 1);
        ZeroFrame(hcd, W, H, 1, 2);
        ZeroFrame(vcd, W, H, 2, 1);
        return true;
    }
};

// An inclusive range of rows or columns.
struct Span
{
    int first;
    int last;
};

// dst(x, y) = kernel(T{}, address of src(x, y)) over rows x cols, T being F4
// or float as ForColumns gives it.
template <typename Kernel>
void FilterRows(const Planes& p, const float* src, float* dst, Span rows, Span cols, Kernel kernel)
{
    for (int y = rows.first; y <= rows.last; ++y)
    {
        const float* c = p.row(src, y);
        float* d = p.row(dst, y);
        ForColumns(cols.first, cols.last, [&](auto t, int x) { Store(d + x, kernel(t, c + x)); });
    }
}

// dst = 0.5 * centre + side * (before + after), before and after being the
// samples step floats away: 1 for row neighbours, W for column neighbours.
// Adding with a negative side gives the same bits as subtracting
// 0.25 * (before + after), as the reference form does: negation is exact in
// IEEE arithmetic.
void ThreeTap(const Planes& p, const float* src, float* dst, Span rows, Span cols, ptrdiff_t step, float side)
{
    FilterRows(p, src, dst, rows, cols, [step, side](auto t, const float* c) {
        using T = decltype(t);
        return T(0.5f) * Load<T>(c) + T(side) * (Load<T>(c - step) + Load<T>(c + step));
    });
}

// The band-pass dst = 0.25 * (centre - near before - near after) +
// 0.125 * (far before + far after), near samples step floats away and far
// ones twice that.
void FiveTap(const Planes& p, const float* src, float* dst, Span rows, Span cols, ptrdiff_t step)
{
    FilterRows(p, src, dst, rows, cols, [step](auto t, const float* c) {
        using T = decltype(t);
        return T(0.25f) * (Load<T>(c) - Load<T>(c - step) - Load<T>(c + step)) +
               T(0.125f) * (Load<T>(c - 2 * step) + Load<T>(c + 2 * step));
    });
}

void FilterPasses(Planes& p, AbortTester& abort)
{
    int const W = p.W;
    int const H = p.H;
    ptrdiff_t const across = 1;
    ptrdiff_t const down = W;

    // First carrier: high-pass along the rows, then down the columns.
    ThreeTap(p, p.cfa, p.scratch, {0, H - 1}, {1, W - 2}, across, -0.25f);
    abort.ThrowIfAbortRequested();
    ThreeTap(p, p.scratch, p.ex, {1, H - 2}, {1, W - 2}, down, -0.25f);
    abort.ThrowIfAbortRequested();

    // Column estimate of the second carrier: band-pass down, low-pass along.
    FiveTap(p, p.cfa, p.scratch, {2, H - 3}, {0, W - 1}, down);
    abort.ThrowIfAbortRequested();
    ThreeTap(p, p.scratch, p.vcd, {2, H - 3}, {1, W - 2}, across, 0.25f);
    abort.ThrowIfAbortRequested();

    // Row estimate: band-pass along, low-pass down.
    FiveTap(p, p.cfa, p.scratch, {0, H - 1}, {2, W - 3}, across);
    abort.ThrowIfAbortRequested();
    ThreeTap(p, p.scratch, p.hcd, {1, H - 2}, {2, W - 3}, down, 0.25f);
    abort.ThrowIfAbortRequested();
}

// Blend weight of the two c2 estimates, left in scratch. Throws std::bad_alloc
// when its own planes cannot be had (the vector frees what it got).
void WeightStep(Planes& p, AbortTester& abort)
{
    abort.ThrowIfAbortRequested();
    int const W = p.W;
    int const H = p.H;
    size_t const plane = size_t(W) * size_t(H);
    std::unique_ptr<float[]> weightBlock(p.weights ? nullptr : new float[6 * plane]);
    float* gradh = p.weights ? p.weights : weightBlock.get();
    float* gradv = gradh + plane;
    float* dirwth = gradv + plane;
    float* dirwtv = dirwth + plane;
    float* hcd2 = dirwtv + plane;
    float* vcd2 = hcd2 + plane;
    // Only the frames of these four are read without being written.
    for (float* plane4 : {gradh, gradv, dirwth, dirwtv})
        ZeroFrame(plane4, W, H, 1, 1);

    for (int y = 1; y <= H - 2; ++y)
    {
        const float* cm = p.row(p.cfa, y - 1);
        const float* c0 = p.row(p.cfa, y);
        const float* cp = p.row(p.cfa, y + 1);
        float* gh = p.row(gradh, y);
        float* gv = p.row(gradv, y);
        ForColumns(1, W - 2, [&](auto t, int x) {
            using T = decltype(t);
            Store(gh + x, Abs(Load<T>(c0 + x + 1) - Load<T>(c0 + x - 1)));
            Store(gv + x, Abs(Load<T>(cp + x) - Load<T>(cm + x)));
        });
    }
    abort.ThrowIfAbortRequested();

    for (int y = 1; y <= H - 2; ++y)
    {
        const float* gh = p.row(gradh, y);
        const float* gvm = p.row(gradv, y - 1);
        const float* gv0 = p.row(gradv, y);
        const float* gvp = p.row(gradv, y + 1);
        float* dh = p.row(dirwth, y);
        float* dv = p.row(dirwtv, y);
        ForColumns(1, W - 2, [&](auto t, int x) {
            using T = decltype(t);
            Store(dh + x, Load<T>(gh + x) + T(0.001f) + Load<T>(gh + x - 1) + Load<T>(gh + x + 1));
            Store(dv + x, Load<T>(gv0 + x) + T(0.001f) + Load<T>(gvm + x) + Load<T>(gvp + x));
        });
    }

    for (int y = 0; y < H; ++y)
    {
        const float* h = p.row(p.hcd, y);
        const float* v = p.row(p.vcd, y);
        float* h2 = p.row(hcd2, y);
        float* v2 = p.row(vcd2, y);
        ForColumns(0, W - 1, [&](auto t, int x) {
            using T = decltype(t);
            T const hx = Load<T>(h + x);
            T const vx = Load<T>(v + x);
            Store(h2 + x, hx * hx);
            Store(v2 + x, vx * vx);
        });
    }
    abort.ThrowIfAbortRequested();

    // Squared differences over the gradients; border rows and columns keep
    // the gradients, which the blend still reads there.
    float* difh = gradh;
    float* difv = gradv;
    for (int y = 2; y <= H - 3; ++y)
    {
        const float* cm2 = p.row(p.cfa, y - 2);
        const float* cm1 = p.row(p.cfa, y - 1);
        const float* c0 = p.row(p.cfa, y);
        const float* cp1 = p.row(p.cfa, y + 1);
        const float* cp2 = p.row(p.cfa, y + 2);
        float* dh = p.row(difh, y);
        float* dv = p.row(difv, y);
        ForColumns(2, W - 3, [&](auto t, int x) {
            using T = decltype(t);
            T const c = Load<T>(c0 + x);
            T const gl = Load<T>(c0 + x - 1) + T(0.5f) * (c - Load<T>(c0 + x - 2));
            T const gr = Load<T>(c0 + x + 1) + T(0.5f) * (c - Load<T>(c0 + x + 2));
            T const gu = Load<T>(cm1 + x) + T(0.5f) * (c - Load<T>(cm2 + x));
            T const gd = Load<T>(cp1 + x) + T(0.5f) * (c - Load<T>(cp2 + x));
            T const hd = gl - gr;
            T const vd = gu - gd;
            Store(dh + x, hd * hd);
            Store(dv + x, vd * vd);
        });
    }
    abort.ThrowIfAbortRequested();

    float* wt = p.scratch;
    std::fill(wt, wt + plane, 0.5f);
    for (int y = 3; y <= H - 4; ++y)
    {
        const float* dh = p.row(dirwth, y);
        const float* dvm = p.row(dirwtv, y - 1);
        const float* dvp = p.row(dirwtv, y + 1);
        const float* h = p.row(p.hcd, y);
        const float* h2 = p.row(hcd2, y);
        const float* v[7];
        const float* v2[7];
        for (int i = 0; i < 7; ++i)
        {
            v[i] = p.row(p.vcd, y - 3 + i);
            v2[i] = p.row(vcd2, y - 3 + i);
        }
        const float* fh = p.row(difh, y);
        const float* fv[5];
        for (int i = 0; i < 5; ++i)
            fv[i] = p.row(difv, y - 2 + i);
        float* w = p.row(wt, y);

        ForColumns(3, W - 4, [&](auto t, int x) {
            using T = decltype(t);
            T const dhl = Load<T>(dh + x - 1);
            T const hwt = dhl / (dhl + Load<T>(dh + x + 1));
            T const dvu = Load<T>(dvm + x);
            T const vwt = dvu / (dvu + Load<T>(dvp + x));

            T const hcdl = Load<T>(h + x - 3) + Load<T>(h + x - 2) + Load<T>(h + x - 1) + Load<T>(h + x);
            T const hcdr = Load<T>(h + x) + Load<T>(h + x + 1) + Load<T>(h + x + 2) + Load<T>(h + x + 3);
            T const varl =
                T(4.0f) * (Load<T>(h2 + x - 3) + Load<T>(h2 + x - 2) + Load<T>(h2 + x - 1) + Load<T>(h2 + x)) -
                hcdl * hcdl;
            T const varr =
                T(4.0f) * (Load<T>(h2 + x) + Load<T>(h2 + x + 1) + Load<T>(h2 + x + 2) + Load<T>(h2 + x + 3)) -
                hcdr * hcdr;

            T const vcdu = Load<T>(v[0] + x) + Load<T>(v[1] + x) + Load<T>(v[2] + x) + Load<T>(v[3] + x);
            T const vcdd = Load<T>(v[3] + x) + Load<T>(v[4] + x) + Load<T>(v[5] + x) + Load<T>(v[6] + x);
            T const varu =
                T(4.0f) * (Load<T>(v2[0] + x) + Load<T>(v2[1] + x) + Load<T>(v2[2] + x) + Load<T>(v2[3] + x)) -
                vcdu * vcdu;
            T const vard =
                T(4.0f) * (Load<T>(v2[3] + x) + Load<T>(v2[4] + x) + Load<T>(v2[5] + x) + Load<T>(v2[6] + x)) -
                vcdd * vcdd;

            T const hcdvar = (T(1.0f) - hwt) * varl + hwt * varr + T(0.001f);
            T const vcdvar = (T(1.0f) - vwt) * varu + vwt * vard + T(0.001f);
            T const varwt = hcdvar / (vcdvar + hcdvar);

            T const left = Load<T>(fh + x - 2) + Load<T>(fh + x - 1) + Load<T>(fh + x);
            T const right = Load<T>(fh + x) + Load<T>(fh + x + 1) + Load<T>(fh + x + 2);
            T const up = Load<T>(fv[0] + x) + Load<T>(fv[1] + x) + Load<T>(fv[2] + x);
            T const down = Load<T>(fv[2] + x) + Load<T>(fv[3] + x) + Load<T>(fv[4] + x);
            T const hdif = (T(1.0f) - hwt) * left + hwt * right + T(0.001f);
            T const vdif = (T(1.0f) - vwt) * up + vwt * down + T(0.001f);
            T const difwt = hdif / (vdif + hdif);

            Store(w + x, BlendWeight(varwt, difwt));
        });
    }
}

// Lane masks of one colour-filter phase: which of four neighbouring pixels
// are green, blue or red.
struct LaneColours
{
    __m128 green, blue, red;

    LaneColours(int first, int second)
    {
        auto mask = [&](int code) {
            auto lane = [&](int c) { return c == code ? -1 : 0; };
            return _mm_castsi128_ps(_mm_setr_epi32(lane(first), lane(second), lane(first), lane(second)));
        };
        green = mask(1);
        blue = mask(2);
        red = mask(0);
    }
};

inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Four pixels, the same operations as lslcdPixel lane by lane.
inline void Pixels(F4 v, F4 e, F4 h, F4 s, F4 w, const LaneColours& k, bool redRow, int rgb[3][4])
{
    __m128 const zero = _mm_setzero_ps();
    __m128 const sign = _mm_set1_ps(-0.0f);
    F4 const rest = F4(1.0f) - w;
    F4 const hw = h * w;
    F4 const sr = s * rest;
    F4 const ve = v - e;
    F4 const q = hw + sr;
    __m128 const chroma = _mm_or_ps(k.blue, k.red);

    F4 const greenC2 = redRow ? hw - sr : sr - hw;
    __m128 const negE = _mm_xor_ps(e.v, sign);
    __m128 const negQ = _mm_xor_ps(q.v, sign);
    F4 c1(Select(k.green, e.v, _mm_and_ps(chroma, negE)));
    F4 c2(Select(k.green, greenC2.v, Select(k.blue, q.v, _mm_and_ps(k.red, negQ))));
    F4 L(Select(k.green, ve.v, _mm_and_ps(chroma, (ve - F4(2.0f) * q).v)));

    __m128 const over = _mm_cmpgt_ps(L.v, _mm_set1_ps(65535.0f));
    if (_mm_movemask_ps(over))
    {
        F4 const r = F4(65535.0f) / L;
        L = F4(Select(over, _mm_set1_ps(65535.0f), L.v));
        c1 = F4(Select(over, (c1 * r).v, c1.v));
        c2 = F4(Select(over, (c2 * r).v, c2.v));
    }
    F4 const R = L - c1 - c2 - c2;
    F4 const G = L + c1;
    F4 const B = L - c1 + c2 + c2;
    // maxps returns its second operand for NaN, so NaN becomes 0 here too.
    __m128 const top = _mm_set1_ps(65535.0f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb[0]), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(R.v, zero), top)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb[1]), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(G.v, zero), top)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb[2]), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(B.v, zero), top)));
}

// Builds the output and maps it back to the raw scale in the same pass (the
// result is that of mapping the finished tile through Inv).
void Reconstruct(const Planes& p,
                 const IntRect& work,
                 BFImageBuffer& output,
                 const std::vector<std::vector<int>>& pattern,
                 const std::vector<uint16_t>& inverse,
                 AbortTester& abort)
{
    const IntRect& area = output.area;
    int64_t const step = output.pixelStep;
    uint16_t const* inv = inverse.data();
    // One finished pixel through the inverse table; samples past the colour
    // ones are mapped in place.
    auto put = [inv, step](uint16_t* out, int r, int g, int b) {
        out[0] = inv[r];
        out[1] = inv[g];
        out[2] = inv[b];
        for (int64_t extra = 3; extra < step; ++extra)
            out[extra] = inv[out[extra]];
    };
    for (int y = area.top; y < area.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        std::vector<int> const& colours = pattern[size_t(WrapIndex(y, 2))];
        bool const redRow = colours[size_t(WrapIndex(work.left, 2))] == 0 || colours[size_t(WrapIndex(work.left + 1, 2))] == 0;
        int const phase = WrapIndex(area.left, 2);
        int const first = colours[size_t(phase)];
        int const second = colours[size_t(1 - phase)];
        LaneColours const lanes(first, second);

        size_t const base = size_t(y - work.top) * size_t(p.W) + size_t(area.left - work.left);
        const float* cfa = p.cfa + base;
        const float* ex = p.ex + base;
        const float* hcd = p.hcd + base;
        const float* vcd = p.vcd + base;
        const float* wt = p.scratch + base;
        uint16_t* out = TypedSample<uint16_t>(output, area.left, y, 0);
        int const width = area.Width();

        int i = 0;
        int rgb[3][4];
        for (; i + 4 <= width; i += 4)
        {
            Pixels(Load<F4>(cfa + i), Load<F4>(ex + i), Load<F4>(hcd + i), Load<F4>(vcd + i), Load<F4>(wt + i), lanes,
                   redRow, rgb);
            for (int lane = 0; lane < 4; ++lane, out += step)
                put(out, rgb[0][lane], rgb[1][lane], rgb[2][lane]);
        }
        for (; i < width; ++i, out += step)
        {
            int one[3];
            lslcdPixel(cfa[i], ex[i], hcd[i], vcd[i], wt[i], (i & 1) ? second : first, redRow, one);
            put(out, one[0], one[1], one[2]);
        }
    }
}

}  // namespace

bool LSLCDFastFloat(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort)
{
    return LSLCDFastFloat(source, output, pattern, abort, nullptr);
}

bool LSLCDFastFloat(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort,
                    DemosaicWorkBuffer* work)
{
    IntRect const area = lslcdWorkArea(source, output, pattern);
    if (area.IsEmpty())
        return false;

    const DemosaicToneTables& tables = DemosaicToneTables::shared();
    Planes planes;
    if (!planes.allocate(area.Width(), area.Height(), work))
        return false;

    applyLutToPlane(*source, area, planes.cfa, tables.linearForward.data(), DemosaicToneTables::kSize);
    abort.ThrowIfAbortRequested();
    FilterPasses(planes, abort);
    WeightStep(planes, abort);
    abort.ThrowIfAbortRequested();
    Reconstruct(planes, area, *output, pattern, tables.linearInverse, abort);
    return true;
}
