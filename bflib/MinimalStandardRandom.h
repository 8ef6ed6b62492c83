#pragma once

#include <cstdint>

#include "Vector2.h"

// Park-Miller minimal standard generator (multiplier 16807, modulus 2^31 - 1,
// Schrage's method) with integer, real, vector, chance, normal and Poisson
// draws. A seed fixes the whole sequence. A plain value: no locking.
class MinimalStandardRandom
{
public:
    static constexpr int32_t kMultiplier = 16807;
    static constexpr int32_t kModulus = 2147483647;
    static constexpr int32_t kQuotient = 127773; // kModulus / kMultiplier
    static constexpr int32_t kRemainder = 2836;  // kModulus % kMultiplier

    // Seeded from the clock.
    MinimalStandardRandom();
    explicit MinimalStandardRandom(int seed);

    // Reseeding restarts the sequence but keeps a waiting spare normal variate.
    void Seed();
    void Seed(int seed);

    // Advances and returns the new state, in 1 .. 2^31 - 2.
    int32_t Next();

    // state mod n; 0 for n == 0.
    int NextInt(int n);
    // low + state mod (high - low); low when high == low.
    int NextInt(int low, int high);

    // u in the open interval (0, 1).
    double NextDouble();
    double NextDouble(double max);
    double NextDouble(double low, double high);

    // u = state * 2^-31 in float; can be exactly 1.
    float NextFloat();
    float NextFloat(float max);
    float NextFloat(float low, float high);

    // Two draws; a zero component gives 0 for that component.
    Vector2<int> NextVector(Vector2<int> const& limits);
    Vector2<double> NextVector(Vector2<double> const& scale);
    Vector2<float> NextVector(Vector2<float> const& scale);

    // True when p > u.
    bool NextBool(double p);

    // Standard normal (polar method, one spare shared by both forms).
    double NextGaussian();
    double NextGaussian(double mean, double standardDeviation);

    // Poisson-distributed count with the given mean, by multiplying uniforms
    // until the product falls below e^-mean; 0 for a mean <= 0 or NaN. Means
    // whose e^-mean underflows to 0 (above about 745) take the rounded normal
    // approximation instead.
    int NextPoisson(double mean);

    int32_t State() const { return state_; }

private:
    void Step();
    double UnitDouble() const { return state_ / 2147483647.0; }
    float UnitFloat() const { return static_cast<float>(state_) * 4.65661287e-10f; } // 2^-31

    int32_t state_ = 1;
    bool hasSpare_ = false;
    double spare_ = 0.0;
};
