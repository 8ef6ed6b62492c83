#pragma once

#include <cmath>
#include <type_traits>

namespace amplon {

// The guided bilateral smoothing that follows the JPEG block repair, from the
// repair amount A (1 .. 100): spatial sigma V = 0.038 A + 0.3 up to 25 and
// 1.25 from there, window 2 ceil(V) + 1, range sigma about A / 4 levels of
// 8-bit scale (in sample units of T).
struct JpegRepairSmoothing
{
    int window = 3;
    double spatialSigma = 0.0;
    double rangeSigma = 0.0;

    template <typename T>
    static JpegRepairSmoothing ForAmount(int amount)
    {
        double const V = amount < 25 ? amount * 0.04 * 0.95 + 0.3 : 1.25;
        double const K = std::is_same_v<T, unsigned char> ? 24.0 : 3211.549019607843;
        return JpegRepairSmoothing{2 * int(std::ceil(V)) + 1, V, std::floor(amount * 0.01 * K + 1.0 + 0.5)};
    }
};

} // namespace amplon
