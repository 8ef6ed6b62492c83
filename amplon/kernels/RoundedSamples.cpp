/*
 * Multiplies or offsets a row of integer samples by floats and stores the rounded, limited results
 * in place. The four public overloads only choose the lane type, full scale and operation for one
 * shared template. It handles whole groups of eight as vectors and passes the remaining samples to
 * the scalar rounding rule, so a sample's result does not depend on its place in the row.
 */
#include "RoundedSamples.h"

#include "RowClones.h"
#include "SampleTraits.h"

namespace amplon {

namespace {

typedef float Floats __attribute__((vector_size(32)));
typedef int32_t Ints __attribute__((vector_size(32)));
typedef uint16_t Shorts __attribute__((vector_size(16)));
typedef uint8_t Bytes __attribute__((vector_size(8)));
constexpr int64_t kLanes = 8;

// Eight lanes at a time, written out in one body: passing the 32-byte
// vectors to helpers would change the calling convention between the two
// forms. Per lane exactly RoundedFloatInRange: the same comparisons,
// truncation and exact fraction test.
template <typename T, typename Lanes, int Full, bool Multiply>
__attribute__((always_inline)) inline void Combine(T* samples, float const* values, int64_t n)
{
    float const h = float(Full) - 0.5f;
    Floats const low = {-0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f};
    Floats const high = {h, h, h, h, h, h, h, h};
    Floats const half = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int64_t j = 0;
    for (; j + kLanes <= n; j += kLanes)
    {
        Floats w;
        // The copy through memcpy lets values and samples start at any address, with no 32-byte
        // alignment needed.
        __builtin_memcpy(&w, values + j, sizeof w);
        Lanes in;
        __builtin_memcpy(&in, samples + j, sizeof in);
        Floats const s = __builtin_convertvector(__builtin_convertvector(in, Ints), Floats);
        Floats const v = Multiply ? s * w : s + w;
        // The operand order matters: a NaN fails the comparison and takes low, which ends as
        // sample 0.
        Floats const a = v > low ? v : low;
        // The cap still rounds up to full scale: for 8 bits 254.5 truncates to 254, and its
        // fraction of a half adds the last 1.
        Floats const c = a < high ? a : high;
        Ints const i = __builtin_convertvector(c, Ints);
        // Adding 0.5 before truncating would be wrong in single precision: 0.49999997f + 0.5f
        // rounds to 1. Testing the fraction instead keeps that value at 0, while 10.5 still gives
        // 11.
        Ints const up = (c - __builtin_convertvector(i, Floats)) >= half;  // -1 where the fraction reaches a half
        // Subtracting the -1 mask adds one. The values already lie in 0 .. Full, so the narrowing
        // loses nothing.
        Lanes const out = __builtin_convertvector(i - up, Lanes);
        __builtin_memcpy(samples + j, &out, sizeof out);
    }
    for (; j < n; ++j)
        samples[j] = static_cast<T>(RoundedFloatInRange<Full>(Multiply ? float(samples[j]) * values[j]
                                                                       : float(samples[j]) + values[j]));
}

} // namespace

LV_ROW_CLONES void RoundedSamples::Scale(unsigned short* samples, float const* factors, int64_t n)
{
    Combine<unsigned short, Shorts, SampleTraits<unsigned short>::kFullScale, true>(samples, factors, n);
}

LV_ROW_CLONES void RoundedSamples::Scale(unsigned char* samples, float const* factors, int64_t n)
{
    Combine<unsigned char, Bytes, SampleTraits<unsigned char>::kFullScale, true>(samples, factors, n);
}

LV_ROW_CLONES void RoundedSamples::Add(unsigned short* samples, float const* terms, int64_t n)
{
    Combine<unsigned short, Shorts, SampleTraits<unsigned short>::kFullScale, false>(samples, terms, n);
}

LV_ROW_CLONES void RoundedSamples::Add(unsigned char* samples, float const* terms, int64_t n)
{
    Combine<unsigned char, Bytes, SampleTraits<unsigned char>::kFullScale, false>(samples, terms, n);
}

} // namespace amplon
