#pragma once

#include "CircularFilterRB.h"

// The largest of the window's members (-1e30 without members).
class MaximumFilterRB : public CircularFilterRB
{
public:
    explicit MaximumFilterRB(float diameter) { setDiameter(diameter); }

    void filterRow() override;
};
