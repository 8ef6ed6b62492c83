/*
 * Reduces a focus map to a short list of blur levels by way of a histogram. Each bin counts its
 * pixels and averages their focus values; the bins are then used up from the fullest down, and
 * each round yields one level.
 */
#include "BlurLevels.h"

#include "BokehKernelSettings.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void ComputeBlurLevels(SingleChannelImage<float> const& focusMap, BokehKernelSettings& settings, float radius,
                       float multiplier)
{
    settings.levels.clear();
    if (focusMap.area.IsEmpty())
        return;
    // The last bin, c, is the sharp one. With multiplier 1 and radius 4, c is 4 and the bins 0 to
    // 4 stand for radii 4, 3, 2, 1 and 0. The comparison below fails for NaN, which leaves one bin
    // of radius 0.
    const float binsWanted = multiplier * radius + 0.5f;
    const int n = binsWanted >= 1.0f ? int(std::min(std::floor(binsWanted), 255.0f)) : 0;
    const int c = std::min(n, 255);
    const int bins = c + 1;

    float binRadius[256];
    binRadius[c] = 0.0f;
    for (int k = c; k >= 1; --k)
        binRadius[k - 1] = binRadius[k] + radius / float(c);

    uint32_t count[256] = {};
    float mean[256] = {};
    for (int y = focusMap.area.top; y < focusMap.area.bottom; ++y) {
        const float* row = focusMap.SampleAt(focusMap.area.left, y);
        for (int x = 0; x < focusMap.Width(); ++x) {
            float v = row[int64_t(x) * focusMap.pixelStep];
            // Negated so that NaN enters this branch along with the negative values.
            if (!(v >= 0.0f)) {
                if (std::isnan(v))
                    continue;
                v = 0.0f;
            } else if (v > 1.0f) {
                v = 1.0f;
            }
            // v x c + 0.5 is not negative here: truncation is the floor.
            const int k = std::min(int(v * float(c) + 0.5f), c);
            ++count[k];
            mean[k] += v;
        }
    }
    for (int k = 0; k < bins; ++k)
        mean[k] = count[k] != 0 ? mean[k] * (1.0f / float(count[k])) : 0.0f;

    // The average number of pixels per bin; a bin below it counts as sparse.
    const uint64_t threshold = uint64_t(focusMap.Width()) * uint64_t(focusMap.Height()) / uint64_t(bins);
    // With the radii above, a threshold of 200 and counts 500, 100, 50, 50, 300, bins 0 and 4
    // become levels alone. Bin 1 then absorbs bin 2, giving radius (100 x 3 + 50 x 2) / 150 =
    // 2.67, and bin 3 is left as a level of its own. A neighbour already used up has count 0 and
    // adds nothing. Each round empties at least one bin, so the loop ends.
    for (;;) {
        int u = 0;
        for (int k = 1; k < bins; ++k)
            if (count[k] > count[u])
                u = k;
        if (count[u] == 0)
            break;
        float total = float(count[u]);
        float radiusSum = total * binRadius[u];
        float focusSum = total * mean[u];
        if (uint64_t(count[u]) < threshold) {
            for (int neighbour : {u + 1, u - 1}) {
                if (neighbour < 0 || neighbour > c)
                    continue;
                const float m = float(count[neighbour]);
                total += m;
                radiusSum += m * binRadius[neighbour];
                focusSum += m * mean[neighbour];
                count[neighbour] = 0;
            }
        }
        count[u] = 0;
        settings.levels.push_back(BlurLevel{radiusSum / total, focusSum / total});
    }
    // The rounds produce levels by pixel count, and the test of the last level needs them in order
    // of focus.
    std::sort(settings.levels.begin(), settings.levels.end(),
              [](const BlurLevel& a, const BlurLevel& b) { return a.focus < b.focus; });
    if (!settings.levels.empty() && settings.levels.back().radius * 5.0f > 1.0f)
        settings.levels.push_back(BlurLevel{0.0f, 1.0f});
}
