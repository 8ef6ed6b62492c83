#pragma once

class CfaWorkImage;

// Bayer method 9, AMaZE (aliasing minimisation and zipper elimination), in
// place on a Bayer work image. Green first: per red or blue site four
// directional estimates (colour ratio or Hamilton-Adams) blended by the local
// variance of their colour differences, with an area estimate and a
// curvature refinement where fine stripes near the Nyquist frequency would
// alias. Then the opposite colour along both diagonals, a second green from
// that where the diagonals discriminate better, and red and blue from the
// interpolated differences G - R and G - B.
//
// Works in overlapping 512 x 512 tiles (step 480) whose CFA values are
// mirrored 16 cells beyond the image edge; each tile writes its inner
// 480 x 480 cells. Memory is bounded by the tile, about 35 MB a call.
//
// False, work image untouched, when it has no three-sample array or the
// planes cannot be had; true otherwise. Each pixel's raw sample is kept.
bool DemosaicBayerAmaze(CfaWorkImage& work);
