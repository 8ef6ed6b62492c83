#pragma once

#include "CircularFilterRB.h"

// The smallest of the window's members (1e30 without members).
class MinimumFilterRB : public CircularFilterRB
{
public:
    explicit MinimumFilterRB(float diameter) { setDiameter(diameter); }

    void filterRow() override;
};
