#pragma once

#include "MorphologyFilterRB.h"

// Weighted erosion: the smallest sample x weight over every kernel position
// (with a box of ones the plain minimum; positions of weight 0 give 0).
class ErosionFilterRB : public MorphologyFilterRB
{
public:
    ErosionFilterRB() = default;

    void filterRow() override;
};
