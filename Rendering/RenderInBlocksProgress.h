#pragma once

#include "IntRect.h"
#include "ProgressUpdateSink.h"

#include <mutex>
#include <vector>

// Spreads a run's progress over its blocks, each weighed by its pixel count
// (at least 1). The forwarded progress never decreases. UpdateProgress may be
// called from several pool threads at once.
class RenderInBlocksProgress : public ProgressUpdateSink
{
public:
    // parent may be null: progress is then dropped.
    RenderInBlocksProgress(const std::vector<IntRect>& blocks, ProgressUpdateSink* parent);

    void UpdateProgress(double fraction) override;
    void NextBlock(int block);

    ProgressUpdateSink* parent = nullptr;  // not owned
    int blockCount = 0;
    int currentBlock = 0;
    std::vector<float> weights;
    float completed = 0.0f;
    float reported = 0.0f;

private:
    std::mutex mutex;
};
