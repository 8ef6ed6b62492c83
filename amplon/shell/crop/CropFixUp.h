#pragma once

#include "FilterParameters.h"
#include "Vector2.h"

namespace amplon {

// Refits the crop of p ("Sscl" .. "Sscb") to the output's proportions
// ("SSrw" x "SSrh") on the original ("SSow" x "SSoh"), around centre; a
// crop that has them already (within 0.0001) stays. A size or crop that is
// not positive leaves the crop as it is. True when the crop was changed.
bool FixUpCropRectangle(FilterParameters& p, Vector2<double> const& centre);

} // namespace amplon
