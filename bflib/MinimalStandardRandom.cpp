/*
 * Draws numbers of several kinds from one integer state. Step moves the state on, and the draw
 * methods then read it through a remainder, UnitDouble or UnitFloat. The number of steps a call
 * takes is part of the sequence, so adding or dropping one shifts the later results for a given
 * seed. Normal draws also keep a spare value between calls.
 */
#include "MinimalStandardRandom.h"

#include <cmath>
#include <ctime>

#include "BFMath.h"

MinimalStandardRandom::MinimalStandardRandom()
{
    Seed();
}

MinimalStandardRandom::MinimalStandardRandom(int seed)
{
    Seed(seed);
}

void MinimalStandardRandom::Seed()
{
    // Low 32 bits of the calendar time in seconds.
    Seed(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)))));
}

void MinimalStandardRandom::Seed(int seed)
{
    // The + 1 keeps the state off 0, from which Step would go to kModulus and stay there. Seed 0
    // gives state 1, which the extra Step turns into 16807.
    state_ = Positive_iMod(seed, kModulus - 1) + 1;
    Step();
}

void MinimalStandardRandom::Step()
{
    // Splitting the state by kQuotient keeps both products within 32 bits. State 127773 gives 0 -
    // 2836, and adding kModulus makes 2147480811, which is 16807 * 127773.
    int32_t s = kMultiplier * (state_ % kQuotient) - kRemainder * (state_ / kQuotient);
    if (s <= 0)
        s += kModulus;
    state_ = s;
}

int32_t MinimalStandardRandom::Next()
{
    Step();
    return state_;
}

int MinimalStandardRandom::NextInt(int n)
{
    // Stepping before the zero test makes n == 0 use up a draw like other limits.
    Step();
    if (n == 0)
        return 0;
    return state_ % n;
}

int MinimalStandardRandom::NextInt(int low, int high)
{
    Step();
    // 64-bit span: high - low may leave the int range.
    int64_t const span = static_cast<int64_t>(high) - low;
    if (span == 0)
        return low;
    return static_cast<int>(low + state_ % span);
}

double MinimalStandardRandom::NextDouble()
{
    Step();
    return UnitDouble();
}

double MinimalStandardRandom::NextDouble(double max)
{
    Step();
    return max * UnitDouble();
}

double MinimalStandardRandom::NextDouble(double low, double high)
{
    Step();
    return low + UnitDouble() * (high - low);
}

float MinimalStandardRandom::NextFloat()
{
    Step();
    return UnitFloat();
}

float MinimalStandardRandom::NextFloat(float max)
{
    Step();
    return max * UnitFloat();
}

float MinimalStandardRandom::NextFloat(float low, float high)
{
    Step();
    return low + UnitFloat() * (high - low);
}

Vector2<int> MinimalStandardRandom::NextVector(Vector2<int> const& limits)
{
    // Separate statements fix x as the first draw; the evaluation order of constructor arguments
    // is not fixed.
    int const x = NextInt(limits.x);
    int const y = NextInt(limits.y);
    return Vector2<int>(x, y);
}

Vector2<double> MinimalStandardRandom::NextVector(Vector2<double> const& scale)
{
    Step();
    double const x = UnitDouble() * scale.x;
    Step();
    double const y = UnitDouble() * scale.y;
    return Vector2<double>(x, y);
}

Vector2<float> MinimalStandardRandom::NextVector(Vector2<float> const& scale)
{
    Step();
    float const x = UnitFloat() * scale.x;
    Step();
    float const y = UnitFloat() * scale.y;
    return Vector2<float>(x, y);
}

bool MinimalStandardRandom::NextBool(double p)
{
    Step();
    return p > UnitDouble();
}

double MinimalStandardRandom::NextGaussian()
{
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    double u, v, q;
    do {
        Step();
        u = 2.0 * UnitDouble() - 1.0;
        Step();
        v = 2.0 * UnitDouble() - 1.0;
        // Only points inside the unit circle, without its centre, are kept: q == 0 would break the
        // logarithm and the division.
        q = u * u + v * v;
    } while (q >= 1.0 || q == 0.0);
    double const f = std::sqrt(-2.0 * std::log(q) / q);
    spare_ = v * f;
    hasSpare_ = true;
    return u * f;
}

double MinimalStandardRandom::NextGaussian(double mean, double standardDeviation)
{
    return mean + standardDeviation * NextGaussian();
}

int MinimalStandardRandom::NextPoisson(double mean)
{
    double const limit = std::exp(-mean);
    if (mean > 0.0 && !(limit > 0.0)) {
        // e^-mean underflows to 0 and the product loop would never end: use
        // the normal approximation, rounded and kept in the int range.
        double const v = std::floor(mean + std::sqrt(mean) * NextGaussian() + 0.5);
        if (v <= 0.0)
            return 0;
        // Written as a negation so that a NaN, possible for an infinite mean, also ends here and
        // not in the cast.
        if (!(v < 2147483647.0))
            return 2147483647;
        return static_cast<int>(v);
    }
    double product = 1.0;
    // Starts at -1 because the draw that ends the loop is not counted. For mean 1 the limit is
    // about 0.368; draws 0.8, 0.5, 0.6 give products 0.8, 0.4, 0.24 and the count 2.
    int count = -1;
    do {
        Step();
        product *= UnitDouble();
        ++count;
    } while (limit <= product && product > 0.0);
    return count;
}
