#pragma once

// Rectangles, their division into pieces and the block walk.

#include "DoubleRect.h"
#include "IntRect.h"
#include "Vector2.h"

// Advances block to the next block of area, walked from the bottom row upward
// and left to right. An empty block starts the walk; the empty rectangle marks
// its end. A size <= 0 ends the walk at once.
void Calculate_Next_Block(IntRect const& area, IntRect& block, int size);

// Number of blocks the walk above visits (0 for an empty area or size <= 0).
int Blocks_in_Area(IntRect const* area, int size);

// The point where the line through the rectangle's centre with the given
// direction enters the rectangle, a tenth of a step inside the edge.
void Rect_Entry(IntRect* rect, Vector2<double>* direction, Vector2<double>* entry);
