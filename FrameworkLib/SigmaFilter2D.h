#pragma once

#include "NoiseFilter2D.h"

// Edge-preserving smoothing: each output sample averages the window's input
// samples weighted by their closeness to the current estimate, repeated
// `iterations` times from the pixel's own value. The weight is chosen by
// noiseModel: 0, a Gaussian of the difference with the channel's threshold
// as sigma; 1 and 2, a range-table weight scaled by the camera noise
// variance at the pixel's level; 8 (pill-box), 1 for samples closer than
// twice the channel's threshold, else 0. The weighted forms read 16-bit or
// float input into a float output, blended by the channel mode's strength;
// the pill-box keeps the input's sample type and filters every colour
// channel. The window is the kernel's non-zero positions everywhere,
// mirrored at the input's edges. Thresholds must be positive, the
// noise-variance forms need the variance tables, at most three channels.
class SigmaFilter2D : public NoiseFilter2D
{
public:
    static constexpr int kPillBox = 8;

    bool prepare() override { return true; }
    void updateMargin() override { setMargin(std::max(kernelColumns, kernelRows) / 2); }
    bool filterOnCPU() override;
    // The pill-box on the compute device, for float images without alpha,
    // a square window and the whole output as the processing area, with the
    // processor's admission distance (twice the threshold); false otherwise.
    bool filterOnDevice() override;
    // In compute mode 2 the device pass first; the processor pass, with its
    // timing on the debug stream, where it declines.
    bool run() override;

private:
    // The checks both passes make before they write: the channel range
    // [first, end) and blend strength.
    bool settingsAreUsable(int& first, int& end, float& strength) const;

    template <typename In, typename Out>
    bool filterSamples();
};
