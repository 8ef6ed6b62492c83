#pragma once

#include "SpatialFilter2D.h"

#include <vector>

// The base of the noise filters: strengths, thresholds, the range-weight
// table, the channel selection of the blend and the device-then-processor run.
class NoiseFilter2D : public SpatialFilter2D
{
public:
    // prepareNoiseModel, then run.
    virtual bool filter();
    // The range-weight table: N entries exp(-i R / (N - 1)), R = c^2 / 2.
    virtual bool prepareNoiseModel();
    // With computeMode 2 the device pass first, the processor pass when it
    // declines (deviceFallback then 1); any other mode the processor pass.
    virtual bool run();
    virtual bool filterOnCPU() = 0;
    virtual bool filterOnDevice() = 0;
    // A box of ones (sides below 4 become 3, others odd) or a disc.
    virtual bool setKernelShape(int width, int height, bool circular);
    // 0 signal-independent; 1 and 2 noise-variance model (needs the variance tables).
    virtual void setNoiseModel(int variant) { noiseModel = variant; }
    // 0 every colour channel with strength; 1 every colour channel with the
    // secondary strength; 2 channels 1 and 2 of a three-channel input with it.
    virtual void setChannelMode(int mode) { channelMode = mode; }

    bool channelRange(BFImageBuffer const& input, int& first, int& end, float& blend) const;
    void setLumaStrength(float v) { lumaStrength = std::min(std::max(v, 0.0f), 4.0f); }
    void setStrength(float v) { strength = std::min(std::max(v, 0.0f), 1.0f); }
    void setSecondaryStrength(float v) { secondaryStrength = std::min(std::max(v, 0.0f), 1.0f); }
    void setThresholds(float k0, float k1, float k2)
    {
        thresholds[0] = k0;
        thresholds[1] = k1;
        thresholds[2] = k2;
    }

    float lumaStrength = 1.0f;
    float strength = 1.0f;
    float secondaryStrength = 1.0f;
    int iterations = 1;
    // The signal-independent model unless a caller with variance tables asks
    // for another: nothing fills the tables by default.
    int noiseModel = 0;
    int channelMode = 0;
    bool isCircular = false;
    float thresholds[3] = {0.0f, 0.0f, 0.0f};
    std::vector<float> rangeTable;
    float rangeLimit = 0.0f;
    int requestedTableSize = 65536;
    float cutoffSigma = 6.0f;
    // Noise variance per 16-bit signal level, one table of 65536 entries per
    // channel (not owned); required by the noise-variance model.
    float const* varianceTables[3] = {nullptr, nullptr, nullptr};
    float varianceDivisor = 1.0f;
};
