#pragma once

#include <vector>

#include "Vector2.h"

// Layout code of the 2x2 block whose top-left cell is at point (x, y) of a
// pattern anchored at image (0, 0): the four colour digits row by row read as
// an octal number, so red-green / green-blue (0112) is 74, green-red /
// blue-green 1021, green-blue / red-green 1201, blue-green / green-red 2110.
// -1 when the block has no green diagonal or the pattern is empty.
int bayerLayoutCode(const std::vector<std::vector<int>>& pattern, const Vector2<int>& point);
