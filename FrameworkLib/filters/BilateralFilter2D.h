#pragma once

#include "NoiseFilter2D.h"

// The edge-preserving smoothing of the noise-reduction family: each output
// sample is the mean of its window weighted by a spatial Gaussian and by a
// range weight exp(-(s - ref)^2 / V) from the range table, the reference
// re-estimated over the iterations, then blended with the input by the
// channel mode's strength. V is 2 lumaStrength^2 threshold_c^2 per channel
// (signal-independent model), or the channel's noise variance at the centre
// value times 2 lumaStrength^2 / varianceDivisor (noise-variance model, which
// needs the variance tables). A channel with no range variance keeps its
// input. Inputs are 16-bit or float, at most three channels are filtered, and
// the output is float.
class BilateralFilter2D : public NoiseFilter2D
{
public:
    BilateralFilter2D() { computeMode = 2; }

    bool prepare() override { return true; }
    void updateMargin() override { setMargin(kernelColumns / 2); }
    bool filterOnCPU() override;
    // The signal-independent model on a compute device, for the cases the
    // kernel covers (one channel, windows up to 7 x 7, full strength, every
    // channel); false otherwise, so that the processor pass runs.
    bool filterOnDevice() override;
    // The Gaussian of sigma (at least minBlurSigma) over trunc(5 sigma) made
    // odd, optionally limited to a disc, normalised.
    virtual bool setBlurSigma(bool circular, float sigma);

    // Whether the device pass would take the current settings and images.
    bool deviceCanRun() const;

    float windowFactor = 5.0f;
    float minBlurSigma = 0.5f;
    float blurSigma = 1.0f;

private:
    template <typename T>
    bool filterSamples();
};
