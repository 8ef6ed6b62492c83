#include "Dehaze.h"

#include "SliderResponse.h"

#include <algorithm>
#include <cmath>

namespace Dehaze {

bool setupDehaze(float& strength, double hazeLevel)
{
    return sliderToValue(strength, 0.2, hazeLevel);
}

void dehazeRows(float* red, float* green, float* blue, int64_t n, float maxValue, float strength, float factor)
{
    if (strength == 0.0f || !(maxValue > 0.0f))
        return;
    // The veil as a fraction of full scale, kept below 1 so the stretch stays finite.
    float const veil = std::min(std::fabs(strength * factor), 0.9f);
    float* const planes[3] = {red, green, blue};
    for (float* plane : planes)
    {
        for (int64_t i = 0; i < n; ++i)
        {
            float const v = plane[i] / maxValue;
            float const out = strength > 0.0f ? (v - veil) / (1.0f - veil) : v * (1.0f - veil) + veil;
            plane[i] = std::clamp(out, 0.0f, 1.0f) * maxValue;
        }
    }
}

}  // namespace Dehaze
