/*
 * Turns rows of luminance and blurred luminance into per-pixel sharpening factors. Both overloads
 * share one template that computes eight ratios at a time and leaves the last count mod 8 pixels
 * to the scalar Ratio. The vector arithmetic has to mirror Ratio step by step, so a change to
 * either formula belongs in both.
 */
#include "SharpenRatioRow.h"

#include <cstdint>

#include "RowClones.h"

namespace amplon {

namespace {

typedef float Floats __attribute__((vector_size(32)));
typedef int32_t Ints __attribute__((vector_size(32)));
typedef uint8_t Bytes __attribute__((vector_size(8)));
typedef uint16_t Shorts __attribute__((vector_size(16)));
constexpr int kLanes = 8;

// Per lane Ratio's operations: both sides of the threshold worked out and
// chosen by it, the division's result dropped where L is 0.
template <typename T, typename Lanes>
__attribute__((always_inline)) inline void RatioLanes(T const* L, T const* B, int count, float amount, float* ratios)
{
    float const knee = SharpenRatioRow::kKnee, span = SharpenRatioRow::kSpan;
    Floats const zero = {};
    Floats const one = zero + 1.0f;
    Ints const signless = Ints{} + 0x7fffffff;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
    {
        Lanes a, b;
        __builtin_memcpy(&a, L + i, sizeof a);
        __builtin_memcpy(&b, B + i, sizeof b);
        Floats const Lv = __builtin_convertvector(__builtin_convertvector(a, Ints), Floats);
        Floats const Bv = __builtin_convertvector(__builtin_convertvector(b, Ints), Floats);
        Floats const l = Lv - Bv;
        // The casts reinterpret the bits rather than convert the values; clearing the sign bit
        // gives the absolute value, as fabs does.
        Floats const d = (Floats)((Ints)l & signless);
        // At d = 0 m is 0.5 and the weight 0.5; at the knee m reaches 1 and the weight 1, so the
        // two branches meet.
        Floats const m = (d + knee) / span;
        Floats const smooth = (3.0f - 2.0f * m) * m * m;
        Floats const w = d > knee ? one : smooth;
        // Adding and then subtracting Lv rounds the term to the precision of Lv, so cancelling the
        // pair could change bits. With L = 100, B = 90 and amount 0.5 the ratio is (5 + 100) / 100
        // = 1.05.
        Floats const r = ((((l * amount) + Lv) - Lv) * w + Lv) / Lv;
        Floats const ratio = Lv == zero ? one : r;
        __builtin_memcpy(ratios + i, &ratio, sizeof ratio);
    }
    for (; i < count; ++i)
        ratios[i] = SharpenRatioRow::Ratio(float(L[i]), float(B[i]), amount);
}

} // namespace

LV_ROW_CLONES void SharpenRatioRow::Ratios(unsigned char const* L, unsigned char const* B, int count,
                                                 float amount, float* ratios)
{
    RatioLanes<unsigned char, Bytes>(L, B, count, amount, ratios);
}

LV_ROW_CLONES void SharpenRatioRow::Ratios(unsigned short const* L, unsigned short const* B, int count,
                                                 float amount, float* ratios)
{
    RatioLanes<unsigned short, Shorts>(L, B, count, amount, ratios);
}

} // namespace amplon
