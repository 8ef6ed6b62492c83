#pragma once

// The camera-neutral white balance of a raw file as the program stores it.
struct CamNeutral
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    bool set = false; // all three were read
};
