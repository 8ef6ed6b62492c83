/*
 * Converts rows of float RGB from one matrix-shaper profile to another without running a Little
 * CMS transform. make reads both profiles once and builds decoding tables, a single linear matrix
 * and encoding tables; run then takes each pixel through these three stages, with AVX2 where the
 * processor has it. A pixel that the tables cannot serve is not written: its position is appended
 * to leftOver for the caller to deal with. Between decoding and the matrix, such a pixel is marked
 * by NaN. decodeCodes and runLinear offer the two halves separately, for sources whose values are
 * integer codes.
 */
#include "MatrixShaperRows.h"

#include <lcms2.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace {

// Fills a matrix that takes linear RGB to XYZ: each channel's colorant becomes a column, so X, Y
// and Z are the rows. The values read belong to the profile and are copied. False when a colorant
// tag cannot be read.
bool colorants(cmsHPROFILE profile, double* matrix)
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        matrix[c] = xyz->X;
        matrix[3 + c] = xyz->Y;
        matrix[6 + c] = xyz->Z;
    }
    return true;
}

// Inverse by cofactors over the determinant. The two arrays must be distinct, since out is written
// while m is still being read.
bool inverted(const double* m, double* out)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
                       + m[2] * (m[3] * m[7] - m[4] * m[6]);
    // The negated comparison also refuses a NaN determinant.
    if (!(std::fabs(det) > 1e-12))
        return false;
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

// A curve evaluated in double: Little CMS's own evaluation of its
// parametric curves, else its float evaluation.
double evaluate(const cmsToneCurve* curve, double x)
{
    // Type 1 is a plain power and type 4 a power with a straight piece below p[4]. Reversed
    // parametric curves have negative types in Little CMS and so take the float evaluation at the
    // end.
    const int type = cmsGetToneCurveParametricType(curve);
    if (type == 1 || type == 4) {
        const cmsFloat64Number* p = cmsGetToneCurveParams(curve);
        if (type == 1)
            return std::pow(x, p[0]);
        if (type == 4)
            return x >= p[4] ? std::pow(p[1] * x + p[2], p[0]) : p[3] * x;
    }
    return cmsEvalToneCurveFloat(curve, cmsFloat32Number(x));
}

// The curve at u^4 for u on an even grid of `intervals` over 0..1, with the
// last entry twice, so that 1.0 interpolates without a test. The fourth root
// keeps the steps small where curves rise steeply from black or start flat.
template <typename T>
std::vector<T> tabulate(const cmsToneCurve* curve, int intervals)
{
    // Entries 0 to intervals hold the grid and one more repeats the end. With 4 intervals, entry 2
    // has u = 0.5 and holds the curve at 0.0625.
    std::vector<T> table(size_t(intervals) + 2);
    for (int i = 0; i <= intervals; ++i) {
        const double u = double(i) / intervals;
        table[size_t(i)] = T(evaluate(curve, u * u * u * u));
    }
    table.back() = table[size_t(intervals)];
    return table;
}

// Reads a table made by tabulate: the fourth root of x undoes the grid's fourth power. With 4
// intervals, 0.0625 has the root 0.5 and lands exactly on entry 2. x must already be within 0..1,
// as a negative one has no root to index with and a larger one would read past the table. T also
// sets the precision of the arithmetic.
template <typename T>
inline T lookUp(const std::vector<T>& table, int intervals, float x)
{
    const T position = std::sqrt(std::sqrt(T(x))) * T(intervals);
    const int i = int(position);
    const T t = position - T(i);
    return table[size_t(i)] + t * (table[size_t(i) + 1] - table[size_t(i)]);
}

// NaN fails both comparisons and so counts as outside.
inline bool inUnitRange(float v)
{
    return v >= 0.0f && v <= 1.0f;
}

// A power-law curve of exponent 1: what it gives is what it takes.
bool isIdentity(const cmsToneCurve* curve)
{
    const cmsFloat64Number* p = cmsGetToneCurveParams(curve);
    return cmsGetToneCurveParametricType(curve) == 1 && p && p[0] == 1.0;
}

// Float results a hair outside 0..1 after the matrix (white comes out one
// step over 1) count as inside: pulling them in moves the result by far less
// than a 16-bit code even where a curve rises 13 times as fast as its input.
constexpr float kSlack = 1e-7f;

} // namespace

// Linear source RGB to linear destination RGB: the source's matrix to XYZ followed by the inverse
// of the destination's. Both sets of colorants are relative to the same profile connection space,
// so no white point adaptation comes between. On failure the caller's matrix is left untouched.
bool MatrixShaperRows::linearMatrix(void* sourceProfile, void* destinationProfile, double* matrix)
{
    double toXYZ[9], destinationToXYZ[9], fromXYZ[9];
    if (!colorants(static_cast<cmsHPROFILE>(sourceProfile), toXYZ)
        || !colorants(static_cast<cmsHPROFILE>(destinationProfile), destinationToXYZ)
        || !inverted(destinationToXYZ, fromXYZ))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix[r * 3 + c] = fromXYZ[r * 3] * toXYZ[c] + fromXYZ[r * 3 + 1] * toXYZ[3 + c]
                                + fromXYZ[r * 3 + 2] * toXYZ[6 + c];
    return true;
}

// True only when equality can be shown: the same pointer, or the same parametric type with all ten
// parameters equal. False therefore does not prove that the curves differ; in make it merely costs
// another tabulation.
bool MatrixShaperRows::sameCurve(const void* a, const void* b)
{
    if (a == b)
        return true;
    const auto* first = static_cast<const cmsToneCurve*>(a);
    const auto* second = static_cast<const cmsToneCurve*>(b);
    if (!first || !second)
        return false;
    // Zero: a table or several pieces, which are not compared.
    const int type = cmsGetToneCurveParametricType(first);
    if (type == 0 || type != cmsGetToneCurveParametricType(second))
        return false;
    const cmsFloat64Number* p = cmsGetToneCurveParams(first);
    const cmsFloat64Number* q = cmsGetToneCurveParams(second);
    return p && q && std::equal(p, p + 10, q);
}

std::unique_ptr<MatrixShaperRows> MatrixShaperRows::make(void* sourceProfile, void* destinationProfile)
{
    auto* in = static_cast<cmsHPROFILE>(sourceProfile);
    auto* out = static_cast<cmsHPROFILE>(destinationProfile);
    // Only RGB profiles that are described by colorants and curves can be written as two sets of
    // curves and one matrix.
    if (!in || !out || cmsGetColorSpace(in) != cmsSigRgbData || cmsGetColorSpace(out) != cmsSigRgbData
        || !cmsIsMatrixShaper(in) || !cmsIsMatrixShaper(out))
        return nullptr;
    std::unique_ptr<MatrixShaperRows> rows(new MatrixShaperRows);
    if (!linearMatrix(in, out, rows->m_matrix.data()))
        return nullptr;
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    const cmsToneCurve* decode[3];
    const cmsToneCurve* encode[3];
    for (int c = 0; c < 3; ++c) {
        // Tags belong to their profile and must not be freed here, unlike the reversed curve
        // below.
        decode[c] = static_cast<const cmsToneCurve*>(cmsReadTag(in, curves[c]));
        encode[c] = static_cast<const cmsToneCurve*>(cmsReadTag(out, curves[c]));
        if (!decode[c] || !encode[c])
            return nullptr;
    }
    rows->m_linearInput = isIdentity(decode[0]) && isIdentity(decode[1]) && isIdentity(decode[2]);
    for (int c = 0; c < 3; ++c) {
        // Comparing with the previous channel is enough: if all three curves match, channel 1
        // copies channel 0 and channel 2 copies channel 1, so the curve is tabulated once.
        const int sameDecode = c > 0 && sameCurve(decode[c], decode[c - 1]) ? c - 1 : -1;
        const int sameEncode = c > 0 && sameCurve(encode[c], encode[c - 1]) ? c - 1 : -1;
        if (sameDecode >= 0)
            rows->m_input[size_t(c)] = rows->m_input[size_t(sameDecode)];
        else
            rows->m_input[size_t(c)] = tabulate<double>(decode[c], kInputIntervals);
        if (sameEncode >= 0) {
            rows->m_output[size_t(c)] = rows->m_output[size_t(sameEncode)];
            continue;
        }
        // The same inverse Little CMS builds for an output matrix-shaper.
        cmsToneCurve* inverse = cmsReverseToneCurve(encode[c]);
        if (!inverse)
            return nullptr;
        rows->m_output[size_t(c)] = tabulate<float>(inverse, kOutputIntervals);
        cmsFreeToneCurve(inverse);
    }
    // Limiting a value before the output curve equals limiting the result after it only if the
    // curve gives 0 at 0 and 1 at 1. A curve starting at 0.02, for example, would turn every
    // negative value into 0.02. All three channels must qualify; the upper end may fall short by a
    // millionth.
    rows->m_blackAtZero = true;
    rows->m_fullAtOne = true;
    for (int c = 0; c < 3; ++c) {
        rows->m_blackAtZero = rows->m_blackAtZero && rows->m_output[size_t(c)].front() == 0.0f;
        rows->m_fullAtOne = rows->m_fullAtOne && rows->m_output[size_t(c)].back() >= 1.0f - 1e-6f;
    }
    return rows;
}

// One source value (in 0..1) through its channel's curve.
inline double MatrixShaperRows::decodeOne(int channel, float x) const
{
    return m_linearInput ? double(x) : lookUp(m_input[size_t(channel)], kInputIntervals, x);
}

// A value after the matrix brought into 0..1, or false when it must be left
// to the caller.
inline bool MatrixShaperRows::bringIn(float& v, Clipping clipping) const
{
    // A value of -0.01 becomes 0 only if clipping is asked for and m_blackAtZero holds, and 1.2
    // becomes 1 only with AtBlackAndWhite and m_fullAtOne. Values within the slack are pulled in
    // whatever the mode. NaN fails the first two tests and is caught by the third.
    if (v < 0.0f) {
        if (v < -kSlack && !(clipping != Clipping::None && m_blackAtZero))
            return false;
        v = 0.0f;
    } else if (v > 1.0f) {
        if (v > 1.0f + kSlack && !(clipping == Clipping::AtBlackAndWhite && m_fullAtOne))
            return false;
        v = 1.0f;
    } else if (!(v >= 0.0f)) {
        return false; // not a number
    }
    return true;
}

// Matrix and output curves for one pixel. The sums are formed in double and then rounded to float.
inline bool MatrixShaperRows::finish(double r, double g, double b, float* out, Clipping clipping) const
{
    const double* m = m_matrix.data();
    float x = float(m[0] * r + m[1] * g + m[2] * b);
    float y = float(m[3] * r + m[4] * g + m[5] * b);
    float z = float(m[6] * r + m[7] * g + m[8] * b);
    // All three are checked before the first write, so a refused pixel leaves out as it was.
    if (!bringIn(x, clipping) || !bringIn(y, clipping) || !bringIn(z, clipping))
        return false;
    out[0] = lookUp(m_output[0], kOutputIntervals, x);
    out[1] = lookUp(m_output[1], kOutputIntervals, y);
    out[2] = lookUp(m_output[2], kOutputIntervals, z);
    return true;
}

// The steps count floats from one pixel to the next. Positions are added to the end of leftOver,
// which is not cleared first.
void MatrixShaperRows::run(const float* in, int inStep, float* out, int outStep, int count, Clipping clipping,
                           std::vector<int>& leftOver) const
{
    static const bool wide = __builtin_cpu_supports("avx2");
    if (!wide) {
        runPlain(in, inStep, out, outStep, count, clipping, leftOver);
        return;
    }
    // Chunks small enough for the stack, large enough to keep the wide runs long.
    constexpr int kChunk = 256;
    double linear[kChunk * 3];
    for (int first = 0; first < count; first += kChunk) {
        const int n = std::min(kChunk, count - first);
        decodeWide(in + size_t(first) * size_t(inStep), inStep, linear, n);
        const size_t before = leftOver.size();
        runLinear(linear, out + size_t(first) * size_t(outStep), outStep, n, clipping, leftOver);
        // runLinear counts from the start of the chunk. In a row of 600, pixel 10 of the second
        // chunk arrives as 10 and becomes 266. Entries before this chunk's are already right and
        // must not be shifted again.
        for (size_t i = before; i < leftOver.size(); ++i)
            leftOver[i] += first;
    }
}

// Writes three doubles a pixel, or three NaNs when any channel of the pixel is outside 0..1.
__attribute__((target("avx2"))) void MatrixShaperRows::decodeWide(const float* in, int inStep, double* linear,
                                                                  int count) const
{
    const __m128i stride = _mm_setr_epi32(0, inStep, 2 * inStep, 3 * inStep);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m256d intervals = _mm256_set1_pd(double(kInputIntervals));
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    alignas(32) double lanes[3][4];
    int k = 0;
    // With linear input this loop is skipped, and the scalar loop at the end merely widens each
    // value.
    for (; !m_linearInput && k + 4 <= count; k += 4) {
        const float* p = in + size_t(k) * size_t(inStep);
        __m128 v[3];
        __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (int c = 0; c < 3; ++c) {
            v[c] = _mm_i32gather_ps(p + c, stride, 4);
            // Ordered tests: not-a-number is outside.
            inside = _mm_and_ps(inside, _mm_and_ps(_mm_cmpge_ps(v[c], zero), _mm_cmple_ps(v[c], one)));
        }
        // One bad value sends its group of four through the scalar code, because the gathers below
        // would index outside the tables. The good pixels of the group are still decoded.
        if (_mm_movemask_ps(inside) != 0xF) {
            for (int j = 0; j < 4; ++j) {
                const float* q = p + size_t(j) * size_t(inStep);
                double* l = linear + size_t(k + j) * 3;
                const bool ok = inUnitRange(q[0]) && inUnitRange(q[1]) && inUnitRange(q[2]);
                for (int c = 0; c < 3; ++c)
                    l[c] = ok ? decodeOne(c, q[c]) : std::nan("");
            }
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // The same steps as lookUp in double, for four pixels of one channel.
            const __m256d position = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(v[c]))), intervals);
            const __m128i i = _mm256_cvttpd_epi32(position);
            const __m256d t = _mm256_sub_pd(position, _mm256_cvtepi32_pd(i));
            const double* table = m_input[size_t(c)].data();
            // Masked gathers, all lanes on: the plain ones leave GCC 12 warning of their undefined source.
            const __m256d low = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, i, all, 8);
            const __m256d high = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table + 1, i, all, 8);
            _mm256_store_pd(lanes[c], _mm256_add_pd(low, _mm256_mul_pd(t, _mm256_sub_pd(high, low))));
        }
        for (int j = 0; j < 4; ++j) {
            double* l = linear + size_t(k + j) * 3;
            l[0] = lanes[0][j];
            l[1] = lanes[1][j];
            l[2] = lanes[2][j];
        }
    }
    for (; k < count; ++k) {
        const float* q = in + size_t(k) * size_t(inStep);
        double* l = linear + size_t(k) * 3;
        const bool ok = inUnitRange(q[0]) && inUnitRange(q[1]) && inUnitRange(q[2]);
        for (int c = 0; c < 3; ++c)
            l[c] = ok ? decodeOne(c, q[c]) : std::nan("");
    }
}

// The whole conversion pixel by pixel, for processors without AVX2. The range test has to come
// before decodeOne, whose table look-up relies on it.
void MatrixShaperRows::runPlain(const float* in, int inStep, float* out, int outStep, int count, Clipping clipping,
                                std::vector<int>& leftOver) const
{
    for (int k = 0; k < count; ++k, in += inStep, out += outStep) {
        if (!inUnitRange(in[0]) || !inUnitRange(in[1]) || !inUnitRange(in[2])) {
            leftOver.push_back(k);
            continue;
        }
        const double r = decodeOne(0, in[0]);
        const double g = decodeOne(1, in[1]);
        const double b = decodeOne(2, in[2]);
        if (!finish(r, g, b, out, clipping))
            leftOver.push_back(k);
    }
}

// The linear value of each code, per channel, so that integer sources need no curve look-up per
// pixel. Codes that scale to more than 1 get NaN, which runLinear reports as left over: with a
// scale of 1/32768, code 32768 is the last usable one and 32769 is marked.
MatrixShaperRows::Codes MatrixShaperRows::decodeCodes(int codeCount, float scale) const
{
    Codes codes;
    codes.scale = scale;
    for (int c = 0; c < 3; ++c) {
        std::vector<double>& linear = codes.linear[size_t(c)];
        // Channels of one curve look up alike.
        if (c > 0 && m_input[size_t(c)] == m_input[size_t(c - 1)]) {
            linear = codes.linear[size_t(c - 1)];
            continue;
        }
        // A count of zero or less gives empty tables; cast unchecked, a negative one would become
        // a huge size.
        linear.resize(size_t(std::max(codeCount, 0)));
        for (int code = 0; code < codeCount; ++code) {
            const float x = float(code) * scale;
            linear[size_t(code)] = inUnitRange(x) ? decodeOne(c, x) : std::nan("");
        }
    }
    return codes;
}

void MatrixShaperRows::runLinear(const double* linear, float* out, int outStep, int count, Clipping clipping,
                                 std::vector<int>& leftOver) const
{
    static const bool wide = __builtin_cpu_supports("avx2");
    const int done = wide ? runLinearWide(linear, out, outStep, count, clipping, leftOver) : 0;
    // Passing done keeps the positions relative to the whole run. Of 10 pixels the wide form does
    // 8, and a failure in the last one is recorded as 8 + 1 = 9.
    runLinearPlain(linear + size_t(done) * 3, out + size_t(done) * size_t(outStep), outStep, count - done, clipping,
                   leftOver, done);
}

// first is the position of this call's first pixel in the caller's run; it affects only what goes
// into leftOver.
void MatrixShaperRows::runLinearPlain(const double* linear, float* out, int outStep, int count, Clipping clipping,
                                      std::vector<int>& leftOver, int first) const
{
    for (int k = 0; k < count; ++k, linear += 3, out += outStep) {
        if (std::isnan(linear[0]) || std::isnan(linear[1]) || std::isnan(linear[2]) ||
            !finish(linear[0], linear[1], linear[2], out, clipping))
            leftOver.push_back(first + k);
    }
}

// Handles the leading pixels in groups of four and returns how many it covered, those put into
// leftOver included.
__attribute__((target("avx2"))) int MatrixShaperRows::runLinearWide(const double* linear, float* out, int outStep,
                                                                    int count, Clipping clipping,
                                                                    std::vector<int>& leftOver) const
{
    const __m128i stride = _mm_setr_epi32(0, 3, 6, 9);
    // These two conditions must stay the same as those in bringIn, or a pixel's treatment would
    // depend on which loop it falls into.
    const bool clipBlack = clipping != Clipping::None && m_blackAtZero;
    const bool clipWhite = clipping == Clipping::AtBlackAndWhite && m_fullAtOne;
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 belowSlack = _mm_set1_ps(-kSlack);
    // In float this sum rounds to the first value above 1, so a result one step over passes and
    // one two steps over does not.
    const __m128 aboveSlack = _mm_set1_ps(1.0f + kSlack);
    const __m128 intervals = _mm_set1_ps(float(kOutputIntervals));
    const double* m = m_matrix.data();
    alignas(16) float lanes[3][4];
    int k = 0;
    // Masked gathers, all lanes on, for the reason decodeWide gives.
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (; k + 4 <= count; k += 4) {
        const double* l = linear + size_t(k) * 3;
        // Indices 0, 3, 6 and 9 pick one channel of four neighbouring pixels.
        const __m256d r = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), l, stride, all, 8);
        const __m256d g = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), l + 1, stride, all, 8);
        const __m256d b = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), l + 2, stride, all, 8);
        __m128 v[3];
        for (int c = 0; c < 3; ++c) {
            const double* mr = m + 3 * c;
            __m256d sum = _mm256_mul_pd(_mm256_set1_pd(mr[0]), r);
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(mr[1]), g));
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(mr[2]), b));
            v[c] = _mm256_cvtpd_ps(sum);
        }
        // NaN inputs give NaN sums, which fall out with the unordered test.
        __m128 fail = _mm_setzero_ps();
        for (int c = 0; c < 3; ++c) {
            fail = _mm_or_ps(fail, _mm_cmpunord_ps(v[c], v[c]));
            if (!clipBlack)
                fail = _mm_or_ps(fail, _mm_cmplt_ps(v[c], belowSlack));
            if (!clipWhite)
                fail = _mm_or_ps(fail, _mm_cmpgt_ps(v[c], aboveSlack));
        }
        // A single failing pixel hands the group to the plain form, which finishes the good ones
        // and records the others. Groups go in order, so positions are appended in ascending
        // order.
        if (_mm_movemask_ps(fail) != 0) {
            runLinearPlain(l, out + size_t(k) * size_t(outStep), outStep, 4, clipping, leftOver, k);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // Whatever is still outside 0..1 here is within the slack or may be clipped, so it
            // goes to the nearer end.
            __m128 x = _mm_blendv_ps(v[c], zero, _mm_cmplt_ps(v[c], zero));
            x = _mm_blendv_ps(x, one, _mm_cmpgt_ps(x, one));
            const __m128 position = _mm_mul_ps(_mm_sqrt_ps(_mm_sqrt_ps(x)), intervals);
            // A value of 1 gives the index kOutputIntervals; the gather one entry further then
            // reads the repeated last entry.
            const __m128i i = _mm_cvttps_epi32(position);
            const __m128 t = _mm_sub_ps(position, _mm_cvtepi32_ps(i));
            const float* table = m_output[size_t(c)].data();
            const __m128 low = _mm_i32gather_ps(table, i, 4);
            const __m128 high = _mm_i32gather_ps(table + 1, i, 4);
            _mm_store_ps(lanes[c], _mm_add_ps(low, _mm_mul_ps(t, _mm_sub_ps(high, low))));
        }
        for (int j = 0; j < 4; ++j) {
            float* o = out + size_t(k + j) * size_t(outStep);
            o[0] = lanes[0][j];
            o[1] = lanes[1][j];
            o[2] = lanes[2][j];
        }
    }
    return k;
}
