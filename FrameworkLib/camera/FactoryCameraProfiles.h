#pragma once

#include "CameraProfile.h"

#include <QString>

#include <vector>

// The factory camera profiles, made from the colour data of the raw decoder
// library: for each camera it lists and holds a daylight (D65) colour matrix
// for, a supported single-illuminant profile whose DCP carries that matrix.
// Nothing is read from disk.
class FactoryCameraProfiles
{
public:
    // One profile per listed camera with a colour matrix.
    static std::vector<CameraProfilePtr> generateAll();
    // The profile of one camera named as the raw reader names it; null when
    // the library has no colour matrix for it.
    static CameraProfilePtr generate(const QString& make, const QString& model);

    // The name the generated DCP profiles carry.
    static QString profileName();
};
