#pragma once

#include "ParameterKeys.h"

namespace amplon {

// How the source fits the output size, as the four-character codes stored
// in "SSrm": crop and resize, resize in proportion, stretch.
struct ImageResizeModes
{
    using mode_type = int;
    static constexpr mode_type CropAndResize = keys::RetargetCrop;
    static constexpr mode_type Resize = keys::RetargetWhole;
    static constexpr mode_type Stretch = keys::RetargetStretch;
};

} // namespace amplon
