#pragma once

#include "DirectionalMedianZone.h"
#include "LaplacianPyramid.h"

// The directional median zone filter run on every level of a Laplacian
// pyramid, with the noise model's noise factor for that level, and a write
// back that never moves a sample further from its value before filtering
// than a few noise standard deviations.
class LaplacianDMZFilter : public LaplacianPyramid
{
public:
    LaplacianDMZFilter();

    // One level: the level's noise factor, then dmz from the level's input
    // into its output.
    bool filter() override;
    // The excursion limit when it is on, else the plain write-back.
    bool finishReconstruct() override;
    bool initialize() override;
    // Writes the rebuilt output into the input, each sample at most
    // excursionSigmas noise deviations of its value before filtering away
    // (samples at or below the channel's SNR threshold unlimited), clamped
    // to the output's range. Host images only.
    bool limit_excursion();

    bool limitExcursion = true;
    float excursionSnr = 1.0f;
    float excursionSigmas = 3.0f;
    int passCount = 1;
    int lumaPassCount = 1;
    int chromaPassCount = 1;
    DirectionalMedianZone dmz;

private:
    template <typename T>
    bool limitInto(BFImageBuffer& input, BFImageBuffer const& output, int const thresholds[3],
                   ElectronicNoiseModel const& sigmas);
};
