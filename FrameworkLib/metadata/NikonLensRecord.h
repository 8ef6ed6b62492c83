#pragma once

#include <array>

// One row of the Nikon lens table: a lens name and the eight lens-data
// values a Nikon camera writes for it into its maker notes, in the order
// LensIDNumber, LensFStops, MinFocalLength, MaxFocalLength,
// MaxApertureAtMinFocal, MaxApertureAtMaxFocal, MCUVersion (all
// Exif.NikonLd3) and LensType (Exif.Nikon3), compared as stored.
struct NikonLensRecord
{
    const char* name; // UTF-8
    std::array<unsigned char, 8> lensData;
};
