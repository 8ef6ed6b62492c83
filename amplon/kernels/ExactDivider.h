#pragma once

#include <cstdint>

namespace amplon {

// Division of non-negative 32-bit integers by one divisor fixed in advance,
// as a multiplication and a shift: m = ceil(2^k / d) with k = 32 + ceil(log2
// d) leaves m d - 2^k below d <= 2^(k - 32), so n m / 2^k lies within 1/d of
// n / d from above and its floor is n div d for every n below 2^32 (n m stays
// below 2^64 for n below 2^31, m being under 2^33). A vertex's row is asked
// for several times in every swap try, and a hardware division, or a double
// product and two conversions, stood in its latency chains.
class ExactDivider
{
public:
    ExactDivider() = default;
    // divisor must be at least 1 and at most 2^31.
    explicit ExactDivider(uint32_t divisor)
    {
        int bits = 0;
        while (bits < 32 && (uint64_t(1) << bits) < divisor)
            ++bits;
        shift = 32 + bits;
        multiplier = ((uint64_t(1) << shift) + divisor - 1) / divisor;
    }

    // n div d for 0 <= n < 2^31.
    [[gnu::always_inline]] int32_t Quotient(int32_t n) const
    {
        return int32_t((uint64_t(uint32_t(n)) * multiplier) >> shift);
    }

private:
    uint64_t multiplier = 0;
    int shift = 32;
};

} // namespace amplon
