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
// channel; integer outputs are truncated. The window is the kernel's
// non-zero positions inside; in the border band, where it reaches past the
// input, it is the whole kernel rectangle (a disc becomes a square) with
// coordinates mirrored at the input's edges. Thresholds of modes 0 and 8
// must be positive, the noise-variance forms need the variance tables (and
// read no thresholds), at most three channels.
class SigmaFilter2D : public NoiseFilter2D
{
public:
    static constexpr int kPillBox = 8;

    bool prepare() override { return true; }
    void updateMargin() override { setMargin(std::max(kernelColumns, kernelRows) / 2); }
    bool filterOnCPU() override;
    // The pill-box on the compute device (filter_PillBoxGPU); false in the
    // other modes.
    bool filterOnDevice() override;
    // One launch of the pill-box kernel over the device images in device
    // mode, else over the host buffers: float images without alpha, at most
    // three channels, a square or circular window and the whole output as
    // the processing area, with the processor's admission distance (twice
    // the threshold), so both give the same result; false otherwise.
    bool filter_PillBoxGPU();
    // In device mode the device pass, the processor pass on copies of the
    // device images where it declines, and the device timing line; in
    // compute mode 2 the device pass on the host buffers first; otherwise,
    // or where it declines, the processor pass with its timing line.
    bool run() override;

private:
    // The checks both passes make before they write: the channel range
    // [first, end) and blend strength.
    bool settingsAreUsable(int& first, int& end, float& strength) const;
    // The thresholds of channels [0, channels) are positive, at most three.
    bool pillBoxThresholdsUsable(int channels) const;

    template <typename In, typename Out>
    bool filterSamples();
};
