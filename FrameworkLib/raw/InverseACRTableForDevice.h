#pragma once

#include "GPImage.h"

#include <memory>

class GPDevice;

// The device's inverse table of the tone-compressed demosaic scale (the cubic
// tone curve, then the sRGB encoding): 65536 16-bit entries, entry i the
// input whose forward value is i. Computed on the device at the first call
// for it and kept for the process; empty when it cannot be had, and a later
// call tries again.
GPImagePtr InverseACRTableForDevice(std::shared_ptr<GPDevice> const& device);
