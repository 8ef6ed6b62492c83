#pragma once

// Small numeric helpers: powers of two, non-negative modulos, tile fitting,
// integer square root, a quadratic solver and a saturating float conversion.

// x > 0 with exactly one bit set.
bool IsPowerOf2(int x);
// Index of the highest set bit; -1 for x <= 0.
int Log2Floor(int x);
// Smallest k with 2^k >= x; -1 for x <= 0, 31 above 2^30.
int Log2Ceil(int x);
// 2^Log2Floor(x); INT_MIN (only bit 31 set) for x <= 0.
int NearestPowerOf2Lower(int x);
// 1 << (Log2Ceil(x) mod 32); INT_MIN for x <= 0 and above 2^30.
int NearestPowerOf2Higher(int x);

// In [0, b - 1e-6] for b > 0.
double Positive_Mod(double a, double b);
// In [0, b) for b > 0.
float Positive_fMod(float a, float b);
// In [0, b) for b > 0. A modulus of 0 (or -1) gives 0 rather than a trap.
int Positive_iMod(int a, int b);

// A tile size near tile that divides length into a whole number of at least
// minCount tiles.
double FitInTile(double length, double tile, int minCount);

// floor(sqrt(x)), exact; 0 for x <= 0, 32768 above 2^30 - 1.
int Sqrt_Int32(int x);

// Real roots of a x^2 + b x + c = 0. Returns their number (1 for a double
// root, both outputs holding it), 0 when there is none and -1 when there is
// no unique solution. Outputs are zeroed first.
int SolveQuadratic(double a, double b, double c, double& x1, double& x2);

// v truncated toward zero and limited to -2^30 .. 2^30 (NaN gives -2^30):
// a conversion without undefined behaviour for the huge or non-finite values
// that degenerate geometry can produce.
inline int TruncToIntSafe(float v)
{
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(v > -kLimit))
        return -static_cast<int>(kLimit);
    if (!(v < kLimit))
        return static_cast<int>(kLimit);
    return static_cast<int>(v);
}
