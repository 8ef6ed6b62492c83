#pragma once

#include "ColorManager.h"

class BFImageBuffer;
class RenderParameters;

// The colour output of the black-and-white look over the common area of the
// two buffers. With "TCen" on, the gray is brought onto the sRGB tone scale
// (in place, through grayToSRGB), split-toned with the inks "BW1c" and
// "BW2c" at the positions "BW1p" and "BW2p" and the given strengths (0..1),
// and the colour converted back through sRGBToWorking; with "TCen" off the
// three colour channels receive the gray.
void toneGrayToColor(RenderParameters& parameters, BFImageBuffer& gray, BFImageBuffer& color,
                     ColorManager::ColorTransformPtr const& grayToSRGB,
                     ColorManager::ColorTransformPtr const& sRGBToWorking, float strength1, float strength2);
