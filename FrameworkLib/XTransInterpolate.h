#pragma once

#include "XTransTileStarts.h"

class AbortTester;
struct XTransWorkImage;

// Fills in the two missing colours of every pixel of work by single-pass
// homogeneity-directed (Markesteijn) interpolation: green along four
// directions bounded by the local green range, red and blue per direction, and
// per pixel the average of the directions that are smoothest in CIELab.
// Runs in tiles of tileSize (1024 unless said; at least 32) overlapping by 16
// pixels; the band of 6 pixels
// along the edges keeps neighbourhood averages, and a work image below 23
// pixels in either direction gets no tile. Single-threaded, 16-bit integers.
//
// Returns false before touching the pixels when work has none, its lab curve
// is missing, passes is not 1 or the pattern is not an X-Trans-like 6 x 6
// (greens repeating every 3 rows and columns, with a solitary green). Returns
// false after the border fill when the tile buffers (up to 50 MiB) cannot be
// had. Every read stays inside the work image. Abort throws
// RenderAbortException between rows and tiles.
bool xtransInterpolate(XTransWorkImage& work, AbortTester& abort, int passes, int tileSize = kXTransTileSize);
