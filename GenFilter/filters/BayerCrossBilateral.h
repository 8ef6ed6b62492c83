#pragma once

#include "CfaPattern.h"

class BFImageBuffer;

// Bayer method 11: a guide from method 10's two passes, then every missing
// colour re-estimated as a cross (joint) bilateral mean of the mosaic samples
// of that colour in the 5 x 5 neighbourhood, weighted by a spatial Gaussian and
// a Gaussian of the guide colours' difference; where the weights stay below
// 0.025 the guide's value stays. In 512-pixel blocks grown by 4, read from the
// incoming mosaic. False, image untouched, for samples other than 16 bits or a
// pattern NormaliseBayerPattern refuses.
bool DemosaicBayerCrossBilateral(BFImageBuffer& image, CfaPattern& pattern);

// The re-estimation of target (holding the mosaic) from guide over the same
// area. False, nothing written, when their sizes differ.
bool RefineByCrossBilateral(BFImageBuffer& target, BFImageBuffer& guide, CfaPattern pattern, float wR, float wG,
                            float wB, float spatialSigma, float rangeSigma);
