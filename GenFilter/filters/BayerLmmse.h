#pragma once

class CfaWorkImage;

// Bayer method 8, the linear minimum mean-square-error directional demosaic,
// in place on a Bayer work image: green-minus-colour differences estimated
// along the rows and the columns, each smoothed by a 9-tap Gaussian and fused
// at red and blue sites by their local signal and noise variances; red and
// blue from interpolated colour differences; three rounds of 3 x 3 medians of
// red-minus-green and blue-minus-green. Works on one padded float grid of 24
// bytes a pixel over the whole region (about 0.58 GB at 24 megapixels).
// With applySrgbCurve the computation runs on sRGB-encoded samples.
//
// False, work image untouched, when it has no three-sample array or the grid
// cannot be had; true otherwise. Each pixel's own raw sample is kept.
bool DemosaicBayerLmmse(CfaWorkImage& work, bool applySrgbCurve);
