#pragma once

#include <vector>

class BFImageBuffer;
struct IntRect;

// The samples of area of a one-sample-per-pixel image (8-bit with a table of
// 256 entries, 16-bit with 65536) looked up in table, into destination as
// width x height floats row after row. False, destination untouched, for
// another sample size or table size, more samples per pixel, an area outside
// the image or a table shorter than tableSize.
bool lookupAreaToFloat(BFImageBuffer const& image, IntRect const& area, float* destination,
                       std::vector<float> const& table, int tableSize);
