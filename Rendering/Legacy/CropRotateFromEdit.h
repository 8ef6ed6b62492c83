#pragma once

#include "CropRotateValue.h"

class MediaParams;

// The crop-and-rotate value ("CrRt", sanitized) of the edit's current layer
// and whether cropping is on ("CRtE"; off when it does not read as a bool).
// True when a crop is to be applied: on and set.
bool CropRotateFromEdit(MediaParams const& params, CropRotateValue& crop);
