#pragma once

#include <cstdint>

namespace amplon {

// The imaging core's colour converter in this program: each conversion goes
// to the host adapter of the general filter, so that in plug-in mode the
// host converts colours. False, with a log line, when there is no adapter or
// it cannot convert; to is then unchanged.
bool convertColorThroughHost(int fromModel, const uint16_t* from, int toModel, uint16_t* to);

} // namespace amplon
