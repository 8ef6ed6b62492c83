#pragma once

// The white point (x, y) of a raw file as the program stores it.
struct WhiteXY
{
    double x = 0.0;
    double y = 0.0;
    bool set = false;
};
