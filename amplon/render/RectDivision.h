#pragma once

#include <vector>

#include "IntRect.h"

namespace amplon {

// The rectangle rules of the enlargement's own framework (they differ from
// the main program's).

// Squares of side x side in rows from the bottom edge upwards, each row from
// left to right; the top row and the rightmost column cut at the edges.
// Empty for an empty area or a side below 1.
std::vector<IntRect> BlocksFromBottom(IntRect const& area, int side);

// Full-width bands of rows rows from the top edge down, the last one cut
// at the bottom edge. Empty for an empty area or rows below 1.
std::vector<IntRect> BandsFromTop(IntRect const& area, int rows);

// n full-width strips (n below 1 counts as 1): strip i covers rows
// top + i h .. top + (i + 1) h with h = height / n, the last one the rest, so
// an area lower than n gives empty strips first.
std::vector<IntRect> HorizontalStrips(IntRect const& area, int n);

// A grid of columns x rows <= n blocks covering the area without overlap:
// from 1 x 1, a column or a row is added at a time, whichever keeps the
// blocks nearer to square, while the product stays within n. Column i spans
// left + i W / columns .. left + (i + 1) W / columns (rows likewise). Empty
// for n 0 or an empty area.
std::vector<IntRect> SquareBlocks(IntRect const& area, unsigned n);

// Every edge e becomes (e + n - 1) / n, truncated toward zero.
IntRect DividedRoundingUp(IntRect const& r, int n);

} // namespace amplon
