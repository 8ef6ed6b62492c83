#pragma once

#include <QSize>

class CropRotateValue;

// The crop of an edit as sidecars carry it: the edges as fractions of the
// picture as the file stores it, before its Exif orientation turns it
// upright, and the angle in the orientation's sense of turning.
struct SidecarCrop
{
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    double angle = 0.0;

    // The edit's crop (edges of the upright picture) for a file of the Exif
    // orientation (1..8; anything else as 1). uprightSize: the picture's
    // pixel size upright, the frame of the crop; a quarter turn needs it
    // to place a straightened crop's corners.
    static SidecarCrop fromUpright(const CropRotateValue& crop, int orientation, QSize uprightSize);
    // The other way: the edit's crop of the upright picture for a crop read
    // from a file of the Exif orientation (1..8; anything else as 1).
    static CropRotateValue toUpright(const SidecarCrop& stored, int orientation, QSize uprightSize);
    // Whether the value crops or turns at all.
    static bool isModified(const CropRotateValue& crop);
};
