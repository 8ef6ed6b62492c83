#pragma once

#include "BFImageBuffer.h"

namespace amplon {

// Where a render's output goes row by row as it is finished, instead of into
// one image of the whole output: every row once, top to bottom, full width,
// in bands of any height, in the render's pixel layout. Called by one thread
// at a time, which may be any of the render's; a failure throws and ends the
// render.
class OutputRowSink
{
public:
    virtual ~OutputRowSink() = default;

    virtual void Rows(BFImageBuffer const& rows) = 0;
};

} // namespace amplon
