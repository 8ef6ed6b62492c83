#pragma once

// Every image utility of the imaging core. BFImageUtils is one namespace spread
// over family headers; include a single family where that is all a file needs.
#include "BFImageUtilsChannels.h"
#include "BFImageUtilsCheckerboard.h"
#include "BFImageUtilsCropRotate.h"
#include "BFImageUtilsLanczos.h"
#include "BFImageUtilsMasking.h"
#include "BFImageUtilsMeasure.h"
#include "BFImageUtilsNearestNeighbor.h"
#include "BFImageUtilsProgressiveScale.h"
#include "BFImageUtilsRotatedCopy.h"
#include "BFImageUtilsScaling.h"
#include "BFImageUtilsTapScaling.h"
