#pragma once

// The points of the blacks-and-whites curve, recorded by its builder so that
// the GPU form of the basic panel can evaluate the same curve.
struct BlacksAndWhitesPoints
{
    float blackPoint = 0.0f;
    float halfwayPoint = 0.0f;
    float whitePoint = 1.0f;
    float range = 1.0f;
    float rangeReciprocal = 1.0f;
    float unitBlack = 0.0f;
    float unitWhite = 0.0f;
};
