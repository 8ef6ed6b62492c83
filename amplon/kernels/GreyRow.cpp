#include "GreyRow.h"

// As in RoundedSamples.cpp: clang and ThreadSanitizer builds keep the plain
// form. The loop reads every third sample, which the compiler vectorises
// only with its full cost model.
#if defined(__clang__) || defined(__SANITIZE_THREAD__)
#define AMPLON_GREY_CLONES
#else
#define AMPLON_GREY_CLONES __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif

namespace amplon {

namespace {

template <typename T>
__attribute__((always_inline)) inline void Grey(T const* __restrict rgb, int count, T* __restrict grey)
{
    for (int x = 0; x < count; ++x)
        grey[x] = static_cast<T>((9798u * rgb[3 * x] + 19234u * rgb[3 * x + 1] + 3736u * rgb[3 * x + 2] + 16384u) >> 15);
}

} // namespace

AMPLON_GREY_CLONES void GreyRow::FromRgb(unsigned char const* rgb, int count, unsigned char* grey)
{
    Grey(rgb, count, grey);
}

AMPLON_GREY_CLONES void GreyRow::FromRgb(unsigned short const* rgb, int count, unsigned short* grey)
{
    Grey(rgb, count, grey);
}

} // namespace amplon
