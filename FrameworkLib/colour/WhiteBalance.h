#pragma once

// A white balance: temperature in kelvin and tint.
struct WhiteBalance
{
    double temperature = 5000.0;
    double tint = 0.0;
};
