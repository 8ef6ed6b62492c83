#pragma once

#include <cstdint>

namespace amplon {

// The row loops of the recursive blur over its interleaved buffer (sample k
// of lane c at [k * lanes + c]): lines of samples in, the recursion, and the
// rounded results out, eight or four lanes at a time (with AVX2 where the
// processor has it). Every lane does the scalar rule's operations in the
// same order, so the results are the same bits as a per-sample loop gives.
class BlurLanes
{
public:
    // Sample k of line c, at line + c * across + k * along, goes to
    // to[k * lanes + c], for c < count and k < length.
    static void Load(unsigned char const* line, int64_t across, int64_t along, int count, int length, double* to, int lanes);
    static void Load(unsigned short const* line, int64_t across, int64_t along, int count, int length, double* to,
                     int lanes);
    static void Load(float const* line, int64_t across, int64_t along, int count, int length, double* to, int lanes);

    // The reverse, each value written back as SampleTraits<T>::FromReal.
    static void Store(double const* from, int lanes, int count, int length, unsigned char* line, int64_t across,
                      int64_t along);
    static void Store(double const* from, int lanes, int count, int length, unsigned short* line, int64_t across,
                      int64_t along);
    static void Store(double const* from, int lanes, int count, int length, float* line, int64_t across, int64_t along);

    // The forward recursion over f[P * lanes .. end * lanes) in place and the
    // backward one into g, which starts from f's last three samples:
    // v = scale(c3 * x[-3] + (c2 * x[-2] + c1 * x[-1])) + cB * f, where scale
    // divides by d (divide) or multiplies by it.
    static void Recurse(double* f, double* g, int padding, int end, int lanes, double const c[4], double d, bool divide);
};

} // namespace amplon
