/*
 * Turns the haze slider into a strength and applies it to planar rows as one constant offset,
 * scaled to the sample range.
 */
#include "Dehaze.h"

#include "SliderResponse.h"

#include <algorithm>
#include <climits>

namespace Dehaze {

bool setupDehaze(float& strength, double hazeLevel)
{
    return sliderToValue(strength, 0.2, hazeLevel);
}

void dehazeRows(float* red, float* green, float* blue, int64_t n, float maxValue, float strength, float factor)
{
    if (strength == 0.0f || !(maxValue > 0.0f))
        return;
    float const offset = strength * maxValue;
    for (int64_t done = 0; done < n;)
    {
        // The count is an int, so 3,000,000,000 pixels go as 2,147,483,647 and then 852,516,353.
        int const count = int(std::min<int64_t>(n - done, INT_MAX));
        applyHuePreservingOffset(red + done, green + done, blue + done, count, maxValue, offset, factor);
        done += count;
    }
}

}  // namespace Dehaze
