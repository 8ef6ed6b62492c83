#pragma once

#include "EdgeFilterRB.h"

// The Sobel magnitude over a ring of three rows.
class SobelFilterRB : public EdgeFilterRB
{
public:
    SobelFilterRB() { setSobel(); }
};
