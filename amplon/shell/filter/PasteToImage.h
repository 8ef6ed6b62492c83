#pragma once

#include "FilterParameters.h"

namespace amplon {

// The parameters another image of the batch takes from source: all of them
// but what belongs to that image alone, its original size, its centre of
// interest and its crop, which target keeps (a whole-image crop and an
// unmeasured centre when it has none yet).
FilterParameters PasteToImage(FilterParameters const& source, FilterParameters const& target);

} // namespace amplon
