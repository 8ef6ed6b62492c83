#pragma once

#include "ColorManager.h"

// A profile holder without profile, colour-space id 9999, named by a fresh
// UUID. A transform between two of them only converts the sample format.
ColorManager::ColorProfilePtr makeEmptyProfileWrapper();
