#pragma once

#include <vector>

// Interpolation tiles of the X-Trans demosaic: TS x TS, overlapping by 16
// pixels, starting 3 pixels in from the work image's edge.
constexpr int kXTransTileSize = 1024;
constexpr int kXTransTileStep = kXTransTileSize - 16;

// First rows (or columns) of the tiles of tileSize along one side of extent
// pixels: 3, 3 + (tileSize - overlap), ... while below extent - 19 and until
// a tile reaches 3 pixels from the edge. Empty below 23 pixels.
std::vector<int> xtransTileStarts(int extent, int tileSize = kXTransTileSize, int overlap = 16);
