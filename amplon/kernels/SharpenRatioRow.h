#pragma once

#include <cmath>

namespace amplon {

// The luminance sharpening's ratio: the difference l = L - B between the
// luminance and its blur, weighted by a soft threshold (full weight above
// 50/255, a smoothstep below; in sample units, so on integer samples it
// only bites at l = 0), times the amount, as a factor for every colour
// channel alike. A black pixel (L = 0) keeps its colour (ratio 1).
class SharpenRatioRow
{
public:
    static float Ratio(float L, float B, float amount)
    {
        float const l = L - B;
        float const d = std::fabs(l);
        float w = 1.0f;
        if (!(d > kKnee))
        {
            float const m = (d + kKnee) / kSpan;
            w = (3.0f - 2.0f * m) * m * m;
        }
        return L == 0.0f ? 1.0f : ((((l * amount) + L) - L) * w + L) / L;
    }

    // ratios[i] = Ratio(L[i], B[i], amount) for i < count, eight at a time
    // (with AVX2 where the processor has it), the same bits.
    static void Ratios(unsigned char const* L, unsigned char const* B, int count, float amount, float* ratios);
    static void Ratios(unsigned short const* L, unsigned short const* B, int count, float amount, float* ratios);

    static constexpr float kKnee = 0.19607843f;
    static constexpr float kSpan = 0.39215687f;
};

} // namespace amplon
