/*
 * Sums the octaves of a lattice field over a run of pixels in one row, with an eight-lane AVX2
 * loop and a scalar loop that finishes the run. The vector loop returns how many pixels it wrote,
 * and the scalar loop carries on from there, or does the whole run when the vector loop is
 * skipped. Both must keep the same operations in the same grouping: float addition is not
 * associative, so regrouping one of them could show as a step where they meet.
 */
#include "FractalRow.h"

#include "LatticeFloor.h"

#include <immintrin.h>

namespace amplon {

namespace {

// Works as a modulus because kColumns is a power of two; negative columns wrap too, -1 & 4095
// being 4095.
constexpr int kMask = FractalRow::kColumns - 1;

inline int Floor(float v)
{
    return LatticeFloor(v);
}

// out is indexed from the start of the run, so first only skips pixels already done; first equal
// to count writes nothing.
void SumOneAtATime(FractalRow::Octave const* octaves, int octaveCount, float frequency, int x0, int first, int count,
                   float* out)
{
    for (int n = first; n < count; ++n)
    {
        // Taken afresh from the integer coordinate, not by adding frequency per pixel, so no error
        // builds up and a pixel's value does not depend on where its run starts.
        float px = float(x0 + n) * frequency;
        float sum = 0.0f;
        for (int k = 0; k < octaveCount; ++k)
        {
            FractalRow::Octave const& r = octaves[k];
            // The offset goes into p and not px, otherwise the doubling below would carry it into
            // the next octave.
            float const p = px + r.offset;
            int const i = Floor(p);
            float const fx = p - float(i);
            // Fade with zero slope at 0 and 1, so neighbouring cells meet without a crease; fx
            // 0.25 gives 0.0625 * 2.5 = 0.15625.
            float const sx = fx * fx * (3.0f - 2.0f * fx);
            int const m0 = i & kMask, m1 = (i + 1) & kMask;
            // (0.5 t[0] + t[1] dx) + t[2] dy for each corner.
            float const* e00 = r.entries[r.upper[m0]];
            float const* e10 = r.entries[r.upper[m1]];
            float const* e01 = r.entries[r.lower[m0]];
            float const* e11 = r.entries[r.lower[m1]];
            // The right-hand corners measure from column i + 1, hence fx - 1. Entry value 2 goes
            // with the upper row, 3 with the lower.
            float const v00 = (e00[0] + e00[1] * fx) + e00[2];
            float const v10 = (e10[0] + e10[1] * (fx - 1.0f)) + e10[2];
            float const v01 = (e01[0] + e01[1] * fx) + e01[3];
            float const v11 = (e11[0] + e11[1] * (fx - 1.0f)) + e11[3];
            float const sx1 = 1.0f - sx;
            sum += r.weight * ((((sx1 * r.sy1 * v00 + sx * r.sy1 * v10) + sx1 * r.sy * v01) + sx * r.sy * v11));
            px = px * 2.0f;
        }
        out[n] = sum;
    }
}

// The entries of eight pixels' corners, one read of four values a pixel,
// turned into the values of each kind for the eight lanes: half, slope and
// the offset product of the upper row (upper) or of the lower row.
struct Corners
{
    __m256 half, slope, y;
};

__attribute__((target("avx2"), always_inline)) inline Corners EntriesOf(FractalRow::Octave const& r,
                                                                        uint8_t const* column, int const* m,
                                                                        bool upper)
{
    auto entry = [&](int lane) { return _mm_loadu_ps(r.entries[column[m[lane]]]); };
    // Pixel n shares a register with pixel n + 4 because AVX unpacks and shuffles stay within each
    // 128-bit half; the results then come out in lane order 0 to 7.
    __m256 const r04 = _mm256_insertf128_ps(_mm256_castps128_ps256(entry(0)), entry(4), 1);
    __m256 const r15 = _mm256_insertf128_ps(_mm256_castps128_ps256(entry(1)), entry(5), 1);
    __m256 const r26 = _mm256_insertf128_ps(_mm256_castps128_ps256(entry(2)), entry(6), 1);
    __m256 const r37 = _mm256_insertf128_ps(_mm256_castps128_ps256(entry(3)), entry(7), 1);
    __m256 const lo01 = _mm256_unpacklo_ps(r04, r15), lo23 = _mm256_unpacklo_ps(r26, r37);
    __m256 const hi01 = _mm256_unpackhi_ps(r04, r15), hi23 = _mm256_unpackhi_ps(r26, r37);
    Corners c;
    // Each half of lo01 holds values 0, 0, 1, 1 of its two pixels: 0x44 joins the low pairs
    // (half), 0xee the high pairs (slope).
    c.half = _mm256_shuffle_ps(lo01, lo23, 0x44);
    c.slope = _mm256_shuffle_ps(lo01, lo23, 0xee);
    c.y = upper ? _mm256_shuffle_ps(hi01, hi23, 0x44) : _mm256_shuffle_ps(hi01, hi23, 0xee);
    return c;
}

// (half + slope * dx) + y.
__attribute__((target("avx2"), always_inline)) inline __m256 CornerValue(Corners const& c, __m256 dx)
{
    return _mm256_add_ps(_mm256_add_ps(c.half, _mm256_mul_ps(c.slope, dx)), c.y);
}

// Eight pixels a step: the arithmetic in vectors, the look-ups one read a
// corner. Returns the pixels done.
__attribute__((target("avx2"))) int SumEights(FractalRow::Octave const* octaves, int octaveCount, float frequency,
                                              int x0, int count, float* out)
{
    __m256i const mask = _mm256_set1_epi32(kMask);
    __m256i const one = _mm256_set1_epi32(1);
    __m256 const onef = _mm256_set1_ps(1.0f);
    __m256 const two = _mm256_set1_ps(2.0f);
    __m256 const three = _mm256_set1_ps(3.0f);
    __m256i const lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The aligned stores below need the 32-byte alignment.
    alignas(32) int m0[8], m1[8];
    int n = 0;
    // A count of 20 gives 16 here and leaves 4 to the scalar loop; a count under 8 returns 0.
    for (; n + 8 <= count; n += 8)
    {
        __m256i const xs = _mm256_add_epi32(_mm256_set1_epi32(x0 + n), lanes);
        __m256 px = _mm256_mul_ps(_mm256_cvtepi32_ps(xs), _mm256_set1_ps(frequency));
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < octaveCount; ++k)
        {
            FractalRow::Octave const& r = octaves[k];
            __m256 const p = _mm256_add_ps(px, _mm256_set1_ps(r.offset));
            // floor: truncation, one less where that went up.
            __m256i i = _mm256_cvttps_epi32(p);
            // The comparison yields all ones, which is -1 as an integer, where truncation went up.
            // For p = -0.25: truncated 0, corrected to -1, fx 0.75, columns 4095 and 0.
            i = _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(p, _mm256_cvtepi32_ps(i), _CMP_LT_OQ)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(m0), _mm256_and_si256(i, mask));
            _mm256_store_si256(reinterpret_cast<__m256i*>(m1), _mm256_and_si256(_mm256_add_epi32(i, one), mask));
            __m256 const fx = _mm256_sub_ps(p, _mm256_cvtepi32_ps(i));
            __m256 const sx = _mm256_mul_ps(_mm256_mul_ps(fx, fx), _mm256_sub_ps(three, _mm256_mul_ps(two, fx)));
            __m256 const fx1 = _mm256_sub_ps(fx, onef);
            __m256 const v00 = CornerValue(EntriesOf(r, r.upper, m0, true), fx);
            __m256 const v10 = CornerValue(EntriesOf(r, r.upper, m1, true), fx1);
            __m256 const v01 = CornerValue(EntriesOf(r, r.lower, m0, false), fx);
            __m256 const v11 = CornerValue(EntriesOf(r, r.lower, m1, false), fx1);
            __m256 const sx1 = _mm256_sub_ps(onef, sx);
            __m256 const sy = _mm256_set1_ps(r.sy), sy1 = _mm256_set1_ps(r.sy1);
            // Adds the corners in the scalar order: v00, v10, v01, v11.
            __m256 blend = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(sx1, sy1), v00),
                                         _mm256_mul_ps(_mm256_mul_ps(sx, sy1), v10));
            blend = _mm256_add_ps(blend, _mm256_mul_ps(_mm256_mul_ps(sx1, sy), v01));
            blend = _mm256_add_ps(blend, _mm256_mul_ps(_mm256_mul_ps(sx, sy), v11));
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(r.weight), blend));
            px = _mm256_mul_ps(px, two);
        }
        _mm256_storeu_ps(out + n, sum);
    }
    return n;
}

} // namespace

void FractalRow::Sum(Octave const* octaves, int octaveCount, float frequency, int x0, int count, float* out, bool wide)
{
    // Tested at run time, once per process, because only the functions marked avx2 may use those
    // instructions.
    static bool const avx2 = __builtin_cpu_supports("avx2");
    int const done = wide && avx2 ? SumEights(octaves, octaveCount, frequency, x0, count, out) : 0;
    SumOneAtATime(octaves, octaveCount, frequency, x0, done, count, out);
}

} // namespace amplon
