/*
 * Maps the current block's fraction onto the whole run: NextBlock banks the weight of the block
 * just left, and UpdateProgress adds the current block's share to it and forwards the sum.
 */
#include "RenderInBlocksProgress.h"

#include <algorithm>
#include <cstdint>

RenderInBlocksProgress::RenderInBlocksProgress(const std::vector<IntRect>& blocks, ProgressUpdateSink* parent_)
    : parent(parent_), blockCount(static_cast<int>(blocks.size()))
{
    weights.reserve(blocks.size());
    float sum = 0.0f;
    for (IntRect const& block : blocks)
    {
        int64_t pixels = block.Area();
        if (pixels < 2)
            pixels = 1;
        weights.push_back(static_cast<float>(pixels));
        sum += static_cast<float>(pixels);
    }
    // Blocks of 300 and 100 pixels weigh 0.75 and 0.25, so half of the second reports 0.5 * 0.25 +
    // 0.75 = 0.875.
    for (float& weight : weights)
        weight /= sum;
}

void RenderInBlocksProgress::UpdateProgress(double fraction)
{
    float value = 0.0f;
    {
        // The mutex is not recursive: the parent must not call back into this object from its
        // UpdateProgress.
        std::lock_guard<std::mutex> lock(mutex);
        float const weight = (currentBlock >= 0 && currentBlock < blockCount) ? weights[size_t(currentBlock)] : 0.0f;
        value = std::max(static_cast<float>(fraction) * weight + completed, reported);
        reported = value;
        // Forwarded under the lock so that the parent sees the values in
        // non-decreasing order.
        if (parent)
            parent->UpdateProgress(static_cast<double>(value));
    }
}

void RenderInBlocksProgress::NextBlock(int block)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (currentBlock >= 0 && currentBlock < blockCount)
        completed = std::min(1.0f, completed + weights[size_t(currentBlock)]);
    currentBlock = block;
}
