#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

struct LocalContrastGpuValues;

// The clarity working record: smoothing and range parameters, the
// edit's clarity formula values and the exponential decay table of the
// domain-transform passes. gpuValues switches every step to GPU mode, in
// which only the scalar values are computed and no pixel is touched.
struct LocalContrastSettings
{
    int tableSize = 1000;
    float tableRange = 7.0f;
    int iterations = 1;
    float spatialSigma = 2.0f;
    float rangeSigma = 0.2f;
    float minRadius = 0.0f;
    float maxRadius = 50.0f;
    float minRangeSigma = 0.2f;
    float maxRangeSigma = 1.0f;
    float strengthScale = 100.0f;
    LocalContrastGpuValues* gpuValues = nullptr;
    // Entry i = exp(-(i / tableSize) * tableRange); empty in GPU mode.
    std::vector<float> decayTable;

    void fillDecayTable()
    {
        decayTable.resize(tableSize > 0 ? std::size_t(tableSize) : 0);
        for (int i = 0; i < tableSize; ++i)
            decayTable[std::size_t(i)] = std::exp(-(float(i) / float(tableSize)) * tableRange);
    }
};
