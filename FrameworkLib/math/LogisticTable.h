#pragma once

#include "FloatTable.h"

// The normalised logistic curve over 0 .. spanFactor * centre / 2 + offset,
// rising from 0 at 0 to 1 at the end of the range. The owner sets the centre
// bounds, spanFactor and slopeFactor.
class LogisticTable : public FloatTable
{
public:
    bool Init(int size, float offset, float centre);
    void fill();
    void initAndFill(int size, float offset, float centre)
    {
        Init(size, offset, centre);
        fill();
    }
    // The normalised value at x, within 0..1; valid after fill.
    float valueAt(float x) const;

    float minimumCentre = 0.0f;
    float maximumCentre = 1.0f;
    float centre = 0.5f;
    float offset = 0.0f;
    float spanFactor = 1.0f;
    float slope = 1.0f;
    float slopeFactor = 1.0f;
    float low = 0.0f;
    float norm = 1.0f;

private:
    float raw(float x) const;
};
