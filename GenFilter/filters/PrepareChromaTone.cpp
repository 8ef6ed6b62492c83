/*
 * Takes each pixel to RGB, bends the channels with a curve and a power, and converts back. A
 * pixel's inputs are read before its outputs are written, so both pointers may name the same
 * array.
 */
#include "PrepareChromaTone.h"

#include <cmath>

namespace
{

float tone(float v)
{
    if (v < 0.0f)
        return v;
    // Above 1 the curve goes on as a straight line: 2 gives 1.2062^0.5556, about 1.11.
    if (v > 1.0f)
        return std::pow((v - 1.0f) * 0.2062f + 1.0f, 0.5556f);
    // The two cubics meet at the switch point, where both give about 0.4196, so the curve has no
    // jump.
    float const t = v < 0.196078f ? ((-46.038177f * v + 14.841116f) * v + 1.0f) * v
                                  : ((0.996283f * v - 2.829453f) * v + 2.87626f) * v - 0.0430912f;
    return std::pow(t, 0.5556f);
}

}  // namespace

void PrepareChromaTone(float const* input, float* output, int n)
{
    for (int i = 0; i < n; ++i)
    {
        float const Y = input[3 * i];
        float const U = input[3 * i + 1];
        float const V = input[3 * i + 2];
        float const R = tone(Y - 3.945707e-5f * U + 1.139828f * V);
        float const G = tone(Y - 0.39461017f * U - 0.5805003f * V);
        float const B = tone(Y + 2.0319996f * U - 4.8137625e-4f * V);
        output[3 * i] = 0.299f * R + 0.587f * G + 0.114f * B;
        output[3 * i + 1] = -0.147f * R - 0.289f * G + 0.436f * B;
        output[3 * i + 2] = 0.615f * R - 0.515f * G - 0.100f * B;
    }
}
