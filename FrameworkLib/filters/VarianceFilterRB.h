#pragma once

#include "CircularFilterRB.h"

// The population variance of the window's members, S2/n - (S1/n)^2 (NaN without members).
class VarianceFilterRB : public CircularFilterRB
{
public:
    explicit VarianceFilterRB(float diameter) { setDiameter(diameter); }

    void filterRow() override;
};
