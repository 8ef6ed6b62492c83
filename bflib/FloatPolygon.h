#pragma once

#include "EdgePolygon.h"

// The polygon outlines of aperture shapes: float corners with their edges.
using FloatPolygon = EdgePolygon<float>;
