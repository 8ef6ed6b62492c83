#include "GreyRow.h"

#include "RowClones.h"

// The loop reads every third sample, which gcc vectorises only with its
// full cost model; clang's vectoriser takes it as it is.
#if defined(__clang__)
#define AMPLON_GREY_VECTORS
#else
#define AMPLON_GREY_VECTORS __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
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

LV_ROW_CLONES AMPLON_GREY_VECTORS void GreyRow::FromRgb(unsigned char const* rgb, int count, unsigned char* grey)
{
    Grey(rgb, count, grey);
}

LV_ROW_CLONES AMPLON_GREY_VECTORS void GreyRow::FromRgb(unsigned short const* rgb, int count, unsigned short* grey)
{
    Grey(rgb, count, grey);
}

} // namespace amplon
