/*
 * Stateless numeric helpers for int, float and double. The power-of-two functions build on each
 * other: the upward logarithm is the downward one plus one unless the input is already a power of
 * two, and the rounding functions turn a logarithm into a single set bit.
 */
#include "BFMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool IsPowerOf2(int x)
{
    return x > 0 && (x & (x - 1)) == 0;
}

int Log2Floor(int x)
{
    if (x <= 0)
        return -1;
    int k = 0;
    while (x >>= 1)
        ++k;
    return k;
}

int Log2Ceil(int x)
{
    if (x <= 0)
        return -1;
    int const f = Log2Floor(x);
    return IsPowerOf2(x) ? f : f + 1;
}

int NearestPowerOf2Lower(int x)
{
    // The mask keeps the shift count below 32: the -1 that Log2Floor gives for x <= 0 becomes 31.
    uint32_t const bit = uint32_t(1) << (static_cast<uint32_t>(Log2Floor(x)) & 31u);
    return static_cast<int>(bit);
}

int NearestPowerOf2Higher(int x)
{
    uint32_t const bit = uint32_t(1) << (static_cast<uint32_t>(Log2Ceil(x)) & 31u);
    return static_cast<int>(bit);
}

double Positive_Mod(double a, double b)
{
    double r = std::fmod(a, b);
    if (r < 0)
        r += b;
    double const upper = b - 1e-6;
    if (r < 0)
        return 0.0;
    if (r > upper)
        return upper;
    return r;
}

float Positive_fMod(float a, float b)
{
    float const r = std::fmod(a, b);
    // A tiny negative r can make r + b round to b itself; the second fmod turns that into 0, so b
    // stays excluded.
    if (r < 0)
        return std::fmod(r + b, b);
    return std::fmod(r, b);
}

int Positive_iMod(int a, int b)
{
    // INT_MIN % -1 overflows, so -1 is answered here together with the zero divisor.
    if (b == 0 || b == -1)
        return 0;
    int const r = a % b;
    return r < 0 ? r + b : r;
}

double FitInTile(double length, double tile, int minCount)
{
    // Counts are kept as doubles so that odd inputs (zero tile, NaN) cannot
    // trigger an out-of-range integer conversion; for sane inputs this equals
    // the integer computation.
    double const q = length / tile;
    double const nLow = std::max(std::floor(q), static_cast<double>(minCount));
    double const nHigh = std::max(std::ceil(q), static_cast<double>(minCount));
    double const tileLow = length / nLow;
    double const tileHigh = length / nHigh;
    // Length 10 with tile 4 compares 10 / 2 = 5 with 10 / 3 = 3.33 and takes 3.33; a tie goes to
    // the higher count.
    if (std::fabs(tileLow - tile) < std::fabs(tileHigh - tile))
        return tileLow;
    return tileHigh;
}

int Sqrt_Int32(int x)
{
    if (x <= 0)
        return 0;
    if (x > 1073741823)
        return 32768;
    uint32_t rem = static_cast<uint32_t>(x);
    uint32_t root = 0;
    uint32_t bit = uint32_t(1) << 30;
    while (bit > rem)
        bit >>= 2;
    // Settles one result bit per round. For x = 10, bit starts at 4: rem becomes 6 and root 4;
    // then bit 1 leaves rem 1 and root 3.
    while (bit != 0) {
        if (rem >= root + bit) {
            rem -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(root);
}

int SolveQuadratic(double a, double b, double c, double& x1, double& x2)
{
    x1 = 0.0;
    x2 = 0.0;
    if (std::fabs(a) < 1e-16) {
        if (std::fabs(b) > 1e-16) {
            x1 = -c / b;
            return 1;
        }
        return -1;
    }
    double const disc = b * b + (-4.0 * a) * c;
    if (disc < 0)
        return 0;
    double const r = std::sqrt(disc);
    x1 = (r - b) / (a + a);
    x2 = (-b - r) / (a + a);
    return r == 0.0 ? 1 : 2;
}
