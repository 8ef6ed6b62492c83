#pragma once

// Integer division rounding toward minus infinity, for a divisor above 0:
// pixel coordinates left of or above the origin fall in the cell before it.
inline int floorDivide(int value, int divisor)
{
    const int q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}
