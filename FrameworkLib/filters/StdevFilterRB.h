#pragma once

#include "CircularFilterRB.h"

// The standard deviation of the window's members, the root of their population variance (NaN without members).
class StdevFilterRB : public CircularFilterRB
{
public:
    explicit StdevFilterRB(float diameter) { setDiameter(diameter); }

    void filterRow() override;
};
