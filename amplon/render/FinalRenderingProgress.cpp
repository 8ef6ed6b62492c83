/*
 * Turns per-block fractions into one area-weighted total, with FinishBlock moving the base on
 * between blocks.
 */
#include "FinalRenderingProgress.h"

#include <algorithm>
#include <cmath>

namespace amplon {

FinalRenderingProgress::FinalRenderingProgress(std::vector<IntRect> const& blocks)
    : blockCount(int(blocks.size()))
{
    double total = 0.0;
    for (IntRect const& b : blocks)
        total += double(b.Area());
    for (IntRect const& b : blocks)
        blockWeight.push_back(total > 0.0 ? double(b.Area()) / total : 0.0);
}

void FinalRenderingProgress::UpdateProgress(double fraction)
{
    double const weight = currentBlock < blockCount ? blockWeight[size_t(currentBlock)] : 0.0;
    // With blocks of 300 and 100 pixels, halfway through the second gives 1000 * (0.5 * 0.25 +
    // 0.75) = 875.
    double const v = std::floor(scale * (fraction * weight + completedWeight) + 0.5);
    // A wild fraction must not wrap the int.
    int const value = int(std::clamp(v, 0.0, double(scale)));
    reported = std::max(reported, value);
}

void FinalRenderingProgress::FinishBlock(int i)
{
    currentBlock = i + 1;
    // Summed afresh, so finishing the same block twice does not count it twice.
    completedWeight = 0.0;
    for (int k = 0; k <= i && k < blockCount; ++k)
        completedWeight += blockWeight[size_t(k)];
}

} // namespace amplon
