#pragma once

#include "BFImageBuffer.h"

class MediaParams;

// A raw source in camera colours carries the colour state of the camera's
// own profile. When the edit chooses another camera profile ("kDCP", a DCP
// file of the profile presets), the source is handed out over the same
// pixels with its colour state rebuilt for that profile; the render's colour
// stages then apply it.
class CameraProfileRebinding
{
public:
    // raster itself when nothing is to change: no raster, not in camera
    // colours, no profile chosen, a raster already named after the chosen
    // profile, a profile that is not found, or a state that is not a raw
    // reader's (logged). A rebuilt raster's organisation is named after the
    // chosen profile.
    static BFImageBufferPtr rebound(const BFImageBufferPtr& raster, const MediaParams& edit);
};
