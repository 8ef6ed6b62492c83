#pragma once

#include <vector>

#include "IntRect.h"
#include "ProgressUpdateSink.h"

namespace amplon {

// The progress of a whole render, 0 to 1000: a value within the current
// block is weighted by the block's share of the total block area and added
// to the finished blocks' shares; the reported value never decreases. The
// driver moves it on from block to block. Used on the driving thread only.
class FinalRenderingProgress : public ProgressUpdateSink
{
public:
    explicit FinalRenderingProgress(std::vector<IntRect> const& blocks);

    void UpdateProgress(double fraction) override;
    // Block i is done: the next values belong to block i + 1.
    void FinishBlock(int i);

    int Reported() const { return reported; }
    int CurrentBlock() const { return currentBlock; }

private:
    int reported = 0;
    int currentBlock = 0;
    int blockCount = 0;
    int scale = 1000;
    std::vector<double> blockWeight;
    double completedWeight = 0.0;
};

} // namespace amplon
