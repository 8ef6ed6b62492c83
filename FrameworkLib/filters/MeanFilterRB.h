#pragma once

#include "CircularFilterRB.h"

// The mean of the window's members (NaN without members).
class MeanFilterRB : public CircularFilterRB
{
public:
    explicit MeanFilterRB(float diameter) { setDiameter(diameter); }

    void filterRow() override;
};
