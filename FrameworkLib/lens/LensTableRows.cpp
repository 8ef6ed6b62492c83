/*
 * Turns a row of pixels into interpolated table values: steps and fractions, source positions,
 * inverse gains, and values between knots. tableSteps has to run before positions or
 * positionsThree, which read its steps and fractions for the same row; inverseGainsSquared finds
 * its own steps and blendKnots works from pixel offsets alone. These entry points pick the AVX2
 * form only when the processor has it. The wide forms work in blocks and pass the index they
 * reached to the plain form, which finishes the row, so an arithmetic change in one must be made
 * in the other too.
 */
#include "LensTableRows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
// The lowest and highest of eight steps.
__attribute__((target("avx2"))) inline void stepRange(__m256i k, int& lowest, int& highest)
{
    // Three folds against a reordered copy: the 128-bit halves swapped, then the 64-bit pairs in
    // each half, then neighbouring lanes. At the end lane 0 has met all eight values and can be
    // read alone.
    __m256i low = _mm256_min_epi32(k, _mm256_permute2x128_si256(k, k, 1));
    __m256i high = _mm256_max_epi32(k, _mm256_permute2x128_si256(k, k, 1));
    low = _mm256_min_epi32(low, _mm256_shuffle_epi32(low, 0x4e));
    high = _mm256_max_epi32(high, _mm256_shuffle_epi32(high, 0x4e));
    low = _mm256_min_epi32(low, _mm256_shuffle_epi32(low, 0xb1));
    high = _mm256_max_epi32(high, _mm256_shuffle_epi32(high, 0xb1));
    lowest = _mm256_cvtsi256_si32(low);
    highest = _mm256_cvtsi256_si32(high);
}

// How eight lanes' entries table[k] and table[k + 1] are read. Neighbouring
// pixels sit a step or so apart, so eight lanes usually fall within sixteen
// entries: those are read as two rows and picked from, which is far cheaper
// than a gather; lanes spread wider are gathered. Tables of one length share
// the picks.
struct EntryPicks {
    bool rows;
    int lowest;
    // offset and after (k and k + 1 counted from lowest) and the two masks are filled only when
    // rows is true, so test rows before reading them.
    __m256i k, offset, after;
    __m256 offsetHigh, afterHigh;
};

__attribute__((target("avx2"), always_inline)) inline EntryPicks entryPicks(int entries, __m256i k)
{
    EntryPicks picks;
    int highest = 0;
    stepRange(k, picks.lowest, highest);
    picks.k = k;
    // The highest lane also needs the entry after it: a spread of 14 puts that at offset 15, the
    // last of the sixteen loaded. The last test keeps both loads within the table: steps 40 to 47
    // load entries 40 to 55, which a table of 60 allows, while a table of 50 is gathered from
    // instead.
    picks.rows = picks.lowest >= 0 && highest - picks.lowest <= 14 && picks.lowest + 16 <= entries;
    if (picks.rows) {
        const __m256i seven = _mm256_set1_epi32(7);
        picks.offset = _mm256_sub_epi32(k, _mm256_set1_epi32(picks.lowest));
        picks.after = _mm256_add_epi32(picks.offset, _mm256_set1_epi32(1));
        picks.offsetHigh = _mm256_castsi256_ps(_mm256_cmpgt_epi32(picks.offset, seven));
        picks.afterHigh = _mm256_castsi256_ps(_mm256_cmpgt_epi32(picks.after, seven));
    }
    return picks;
}

// Needs picks made for a table no longer than this one, as the loads check no bounds of their own.
__attribute__((target("avx2"), always_inline)) inline void entryPairs(const float* table, const EntryPicks& picks,
                                                                       __m256& here, __m256& next)
{
    if (picks.rows) {
        const __m256 first = _mm256_loadu_ps(table + picks.lowest);
        const __m256 second = _mm256_loadu_ps(table + picks.lowest + 8);
        // The permute uses only the low three bits of an index, so offset 9 takes lane 1 of both
        // rows; the mask then keeps the one from second, entry lowest + 9.
        here = _mm256_blendv_ps(_mm256_permutevar8x32_ps(first, picks.offset),
                                _mm256_permutevar8x32_ps(second, picks.offset), picks.offsetHigh);
        next = _mm256_blendv_ps(_mm256_permutevar8x32_ps(first, picks.after),
                                _mm256_permutevar8x32_ps(second, picks.after), picks.afterHigh);
        return;
    }
    here = _mm256_i32gather_ps(table, picks.k, 4);
    next = _mm256_i32gather_ps(table + 1, picks.k, 4);
}

__attribute__((target("avx2"), always_inline)) inline void entryPairs(const float* table, int entries, __m256i k,
                                                                       __m256& here, __m256& next)
{
    entryPairs(table, entryPicks(entries, k), here, next);
}
}  // namespace

void LensTableRows::tableSteps(const Row& row, float r0, float toIndex, int entries, int count, int* steps,
                               float* fractions)
{
    if (__builtin_cpu_supports("avx2"))
        tableStepsWide(row, r0, toIndex, entries, count, steps, fractions);
    else
        tableStepsPlain(row, r0, toIndex, entries, 0, count, steps, fractions);
}

// With r0 = 0.5, toIndex = 10 and a radius of 1.23, j is 7.3, so the step is 7 and the fraction
// 0.3. Pixels count from x0 whatever begin is, so a tail started at 16 gives the values a whole
// run would.
void LensTableRows::tableStepsPlain(const Row& row, float r0, float toIndex, int entries, int begin, int count,
                                    int* steps, float* fractions)
{
    const float vv = row.v * row.v;
    // Two less than the length, so that the entry after the step exists; the table needs at least
    // two entries.
    const float lastStep = float(entries - 2);
    for (int i = begin; i < count; ++i) {
        const float u = float(row.x0 + i) * row.units - row.cx;
        const float r = std::sqrt(u * u + vv);
        const float j = (r - r0) * toIndex;
        // Held within the table as a float first (a NaN becomes 0), so a NaN
        // or huge radius never reaches the integer conversion.
        const int k = int(std::min(j > 0 ? j : 0.0f, lastStep));
        steps[i] = k;
        // Taken from j before it was held, so it can leave the range 0 to 1: in a five-entry table
        // j = 4.5 gives step 3 and fraction 1.5, and a radius below r0 gives step 0 and a negative
        // fraction. The positions then carry the end segment on in a straight line. A NaN radius
        // keeps a NaN fraction and so gives NaN positions.
        fractions[i] = j - float(k);
    }
}

__attribute__((target("avx2"))) void LensTableRows::tableStepsWide(const Row& row, float r0, float toIndex,
                                                                    int entries, int count, int* steps,
                                                                    float* fractions)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 units = _mm256_set1_ps(row.units), cx = _mm256_set1_ps(row.cx);
    const __m256 vv = _mm256_set1_ps(row.v * row.v), first = _mm256_set1_ps(r0), scale = _mm256_set1_ps(toIndex);
    const __m256 lastStep = _mm256_set1_ps(float(entries - 2));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(row.x0 + i), lanes));
        const __m256 u = _mm256_sub_ps(_mm256_mul_ps(x, units), cx);
        // Multiply and add stay two operations; a fused one would round once and could differ from
        // the plain form in the last bit.
        const __m256 r = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(u, u), vv));
        const __m256 j = _mm256_mul_ps(_mm256_sub_ps(r, first), scale);
        // std::min's order, after j > 0 ? j : 0 (a NaN becomes 0).
        const __m256 held = _mm256_min_ps(lastStep, _mm256_and_ps(j, _mm256_cmp_ps(j, zero, _CMP_GT_OQ)));
        const __m256i k = _mm256_cvttps_epi32(held);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps + i), k);
        _mm256_storeu_ps(fractions + i, _mm256_sub_ps(j, _mm256_cvtepi32_ps(k)));
    }
    tableStepsPlain(row, r0, toIndex, entries, i, count, steps, fractions);
}

void LensTableRows::positions(const Row& row, const float* table, int entries, const int* steps,
                              const float* fractions, int count, float* xs, float* ys)
{
    if (__builtin_cpu_supports("avx2"))
        positionsWide(row, table, entries, steps, fractions, count, xs, ys);
    else
        positionsPlain(row, table, steps, fractions, 0, count, xs, ys);
}

void LensTableRows::positionsThree(const Row& row, const float* const tables[3], int entries, const int* steps,
                                   const float* fractions, int count, float* const xs[3], float* const ys[3])
{
    // One set of steps and fractions serves all three tables, so they must agree in first radius
    // and spacing as well as in length.
    if (__builtin_cpu_supports("avx2"))
        positionsThreeWide(row, tables, entries, steps, fractions, count, xs, ys);
    else
        for (int t = 0; t < 3; ++t)
            positionsPlain(row, tables[t], steps, fractions, 0, count, xs[t], ys[t]);
}

// Scales the pixel's distance from the centre by the blended table value. With units = 0.01, cx =
// 1 and pixels = 100, pixel 300 has u = 2; a scale of 0.5 gives (0.5 * 2 + 1) * 100 = 200, halfway
// to the centre at pixel 100.
void LensTableRows::positionsPlain(const Row& row, const float* table, const int* steps, const float* fractions,
                                   int begin, int count, float* xs, float* ys)
{
    for (int i = begin; i < count; ++i) {
        const float f = fractions[i];
        const int k = steps[i];
        const float u = float(row.x0 + i) * row.units - row.cx;
        const float scale = (1 - f) * table[k] + f * table[k + 1];
        xs[i] = (scale * u + row.cx) * row.pixels;
        ys[i] = (scale * row.v + row.cy) * row.pixels;
    }
}

namespace
{
// The positions of eight pixels at a time from tables of one length, which
// share their steps.
template <int Tables>
__attribute__((target("avx2"), always_inline)) inline int tablePositions(const LensTableRows::Row& row,
                                                                          const float* const tables[],
                                                                          int entries, const int* steps,
                                                                          const float* fractions, int count,
                                                                          float* const xs[], float* const ys[])
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 units = _mm256_set1_ps(row.units), cx = _mm256_set1_ps(row.cx), cy = _mm256_set1_ps(row.cy);
    const __m256 v = _mm256_set1_ps(row.v), pixels = _mm256_set1_ps(row.pixels);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 f = _mm256_loadu_ps(fractions + i);
        const __m256 g = _mm256_sub_ps(one, f);
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + i));
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(row.x0 + i), lanes));
        const __m256 u = _mm256_sub_ps(_mm256_mul_ps(x, units), cx);
        // Worked out once for eight pixels and used for every table, which holds only because the
        // tables share one length and the same steps.
        const EntryPicks picks = entryPicks(entries, k);
        for (int t = 0; t < Tables; ++t) {
            __m256 here, next;
            entryPairs(tables[t], picks, here, next);
            const __m256 scale = _mm256_add_ps(_mm256_mul_ps(g, here), _mm256_mul_ps(f, next));
            _mm256_storeu_ps(xs[t] + i, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(scale, u), cx), pixels));
            _mm256_storeu_ps(ys[t] + i, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(scale, v), cy), pixels));
        }
    }
    // The number of pixels finished, a multiple of eight; the caller runs the plain form from
    // there.
    return i;
}
}  // namespace

__attribute__((target("avx2"))) void LensTableRows::positionsWide(const Row& row, const float* table,
                                                                   int entries, const int* steps,
                                                                   const float* fractions, int count, float* xs,
                                                                   float* ys)
{
    const int done = tablePositions<1>(row, &table, entries, steps, fractions, count, &xs, &ys);
    positionsPlain(row, table, steps, fractions, done, count, xs, ys);
}

__attribute__((target("avx2"))) void LensTableRows::positionsThreeWide(const Row& row, const float* const tables[3],
                                                                        int entries, const int* steps,
                                                                        const float* fractions, int count,
                                                                        float* const xs[3], float* const ys[3])
{
    const int done = tablePositions<3>(row, tables, entries, steps, fractions, count, xs, ys);
    for (int t = 0; t < 3; ++t)
        positionsPlain(row, tables[t], steps, fractions, done, count, xs[t], ys[t]);
}

void LensTableRows::inverseGainsSquared(const Row& row, const float* table, int entries, float toIndex, int count,
                                        float* inverse)
{
    if (__builtin_cpu_supports("avx2"))
        inverseGainsSquaredWide(row, table, entries, toIndex, count, inverse);
    else
        inverseGainsSquaredPlain(row, table, entries, toIndex, 0, count, inverse);
}

void LensTableRows::inverseGainsSquaredPlain(const Row& row, const float* table, int entries, float toIndex,
                                             int begin, int count, float* inverse)
{
    const float vv = row.v * row.v;
    const float lastStep = float(entries - 2);
    for (int i = begin; i < count; ++i) {
        const float u = float(row.x0 + i) * row.units - row.cx;
        const float j = (u * u + vv) * toIndex;
        // Held within the table as a float first (a NaN becomes 0).
        const int n = int(std::min(j > 0 ? j : 0.0f, lastStep));
        // Held at 1, unlike the fractions of tableSteps, so beyond the table the last entry is
        // repeated and the slope is not continued: with five entries, j = 8 gives n = 3 and phi =
        // 1, which is entry 4.
        const float phi = std::min(j - float(n), 1.0f);
        inverse[i] = (1 - phi) * table[n] + phi * table[n + 1];
    }
}

__attribute__((target("avx2"))) void LensTableRows::inverseGainsSquaredWide(const Row& row, const float* table,
                                                                             int entries, float toIndex, int count,
                                                                             float* inverse)
{
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 lastStep = _mm256_set1_ps(float(entries - 2));
    const __m256 units = _mm256_set1_ps(row.units), cx = _mm256_set1_ps(row.cx);
    const __m256 vv = _mm256_set1_ps(row.v * row.v), scale = _mm256_set1_ps(toIndex);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(row.x0 + i), lanes));
        const __m256 u = _mm256_sub_ps(_mm256_mul_ps(x, units), cx);
        const __m256 j = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(u, u), vv), scale);
        const __m256 held = _mm256_min_ps(_mm256_and_ps(j, _mm256_cmp_ps(j, zero, _CMP_GT_OQ)), lastStep);
        const __m256i n = _mm256_cvttps_epi32(held);
        // min_ps returns its second operand when either is NaN, so with one first a NaN stays NaN,
        // as std::min leaves it in the plain form.
        const __m256 phi = _mm256_min_ps(one, _mm256_sub_ps(j, _mm256_cvtepi32_ps(n)));
        __m256 here, next;
        entryPairs(table, entries, n, here, next);
        _mm256_storeu_ps(inverse + i,
                         _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, phi), here), _mm256_mul_ps(phi, next)));
    }
    inverseGainsSquaredPlain(row, table, entries, toIndex, i, count, inverse);
}

void LensTableRows::blendKnots(const float* knots, int step, int offset, int count, float* out)
{
    // The wide form has code for just these four steps; others, such as 3, go to the plain one.
    if (__builtin_cpu_supports("avx2") && (step == 2 || step == 4 || step == 8 || step == 16))
        blendKnotsWide(knots, step, offset, count, out);
    else
        blendKnotsPlain(knots, step, offset, 0, count, out);
}

// Divides once to find the first pixel's span, then counts. With step 4, offset 6 and begin 0, q
// is 1 and within 2, so the first value lies halfway between knots 1 and 2; two pixels on, within
// reaches 4, returns to 0 and q becomes 2.
void LensTableRows::blendKnotsPlain(const float* knots, int step, int offset, int begin, int count, float* out)
{
    if (begin >= count)
        return;
    const float toFraction = 1 / float(step);
    int q = (offset + begin) / step;
    int within = offset + begin - q * step;
    for (int i = begin; i < count; ++i) {
        const float t = float(within) * toFraction;
        out[i] = knots[q] + t * (knots[q + 1] - knots[q]);
        if (++within == step) {
            within = 0;
            ++q;
        }
    }
}

__attribute__((target("avx2"))) void LensTableRows::blendKnotsWide(const float* knots, int step, int offset,
                                                                    int count, float* out)
{
    // Up to the first knot plainly, then eight pixels at a time from a knot
    // on: within one span (steps of 8 and 16) or across 8 / step spans, whose
    // knots are picked from eight loaded at once.
    const int head = std::min(count, (step - offset % step) % step);
    // For step 8 and offset 5 the head is three pixels, up to pixel 8, which is knot 1. The outer
    // remainder makes the head empty, not a whole step, when offset already lies on a knot.
    blendKnotsPlain(knots, step, offset, 0, head, out);
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 toFraction = _mm256_set1_ps(1 / float(step));
    int i = head;
    int q = (offset + head) / step;
    if (step >= 8) {
        const __m256 first = _mm256_mul_ps(lanes, toFraction);
        const __m256 second = _mm256_mul_ps(_mm256_add_ps(lanes, _mm256_set1_ps(8)), toFraction);
        for (; i + step <= count; i += step, ++q) {
            const __m256 here = _mm256_set1_ps(knots[q]);
            const __m256 change = _mm256_set1_ps(knots[q + 1] - knots[q]);
            _mm256_storeu_ps(out + i, _mm256_add_ps(here, _mm256_mul_ps(first, change)));
            if (step == 16)
                _mm256_storeu_ps(out + i + 8, _mm256_add_ps(here, _mm256_mul_ps(second, change)));
        }
    } else {
        const int shift = step == 2 ? 1 : 2;
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        // The span each lane falls in, counted from q: 0 0 1 1 2 2 3 3 for a step of 2, and 0 0 0
        // 0 1 1 1 1 for 4. The fractions in t restart with each span: 0, 0.5 or 0, 0.25, 0.5,
        // 0.75.
        const __m256i span = _mm256_srli_epi32(lane, shift);
        const __m256 t = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_and_si256(lane, _mm256_set1_epi32(step - 1))), toFraction);
        // The last group's loads end at knot q + 8, which must exist.
        const int spansEach = 8 / step;
        // Knots are promised only up to one past the last pixel's span, so that span has to be q +
        // 7 or later. With step 4, offset 0 and count 64 it is 15: groups run at q = 0, 2, 4, 6
        // and 8, and the last 24 pixels go to the plain form.
        for (; i + 8 <= count && (offset + count - 1) / step >= q + 7; i += 8, q += spansEach) {
            const __m256 here = _mm256_permutevar8x32_ps(_mm256_loadu_ps(knots + q), span);
            const __m256 next = _mm256_permutevar8x32_ps(_mm256_loadu_ps(knots + q + 1), span);
            _mm256_storeu_ps(out + i, _mm256_add_ps(here, _mm256_mul_ps(t, _mm256_sub_ps(next, here))));
        }
    }
    blendKnotsPlain(knots, step, offset, i, count, out);
}
