/*
 * Checks and measures rectangles given by 32-bit edges.
 */
#include "DngRect.h"

#include <limits>

#include "DngException.h"

namespace {

bool extentFits(int32_t low, int32_t high)
{
    // Subtracts in 64 bits so that the test itself cannot overflow: edges -2000000000 and
    // 2000000000 give 4000000000, which is more than 2147483647 and fails.
    const int64_t extent = int64_t(high) - int64_t(low);
    return extent <= int64_t(std::numeric_limits<int32_t>::max()) &&
           extent >= int64_t(std::numeric_limits<int32_t>::min());
}

} // namespace

DngRect::DngRect(int32_t top, int32_t left, int32_t bottom, int32_t right) : t(top), l(left), b(bottom), r(right)
{
    if (!extentFits(t, b) || !extentFits(l, r))
        DngException::throwProgramError("Overflow in dng_rect constructor");
}

uint32_t DngRect::W() const
{
    if (r <= l)
        return 0;
    // Checked again because the edges are public and may have changed since construction.
    if (!extentFits(l, r))
        DngException::throwProgramError("Overflow computing rectangle width");
    return uint32_t(int64_t(r) - int64_t(l));
}

uint32_t DngRect::H() const
{
    if (b <= t)
        return 0;
    if (!extentFits(t, b))
        DngException::throwProgramError("Overflow computing rectangle height");
    return uint32_t(int64_t(b) - int64_t(t));
}
