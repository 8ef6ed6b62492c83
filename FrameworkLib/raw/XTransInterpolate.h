#pragma once

#include "XTransTileStarts.h"

class AbortTester;
struct XTransWorkImage;

// Fills in the two missing colours of every pixel of work by homogeneity-
// directed (Markesteijn) interpolation: green along four directions bounded
// by the local green range, red and blue per direction, and per pixel the
// average of the directions that are smoothest in CIELab. With two or more
// passes the four estimates are refined again (green from the interpolated
// neighbours, then red and blue) in a second set of four planes, and the
// average is taken over all eight; with fewer than one pass red and blue are
// not interpolated inside the tiles.
// Runs in tiles of tileSize (1024 unless said; at least 32) overlapping by 16
// pixels, and by 8 more for every pass beyond the first; every tile reads the
// pixels it shares with earlier tiles as they were before those ran, so the
// result is the same for any tile size. The band of 6 pixels along the edges
// keeps neighbourhood averages, and a work image below 23 pixels in either
// direction gets no tile. Single-threaded, 16-bit integers.
//
// Returns false before touching the pixels when work has none, its lab curve
// is missing or the pattern is not an X-Trans-like 6 x 6 (greens repeating
// every 3 rows and columns, with a solitary green). Returns false after the
// border fill when the tile buffers (tileSize squared times 50 bytes for one
// pass, 94 for more) or the held-back results of the shared pixels (16 bytes
// a pixel, a strip as wide as half the overlap along every seam) cannot be
// had. Every read stays inside the work image.
// Abort throws RenderAbortException between rows and tiles.
bool xtransInterpolate(XTransWorkImage& work, AbortTester& abort, int passes, int tileSize = kXTransTileSize);
