#pragma once

#include <cstdint>
#include <vector>

// The five ICC version 2.1 display profiles the raw code carries, written by
// our own encoder from each space's published description: header (CMM,
// class, colour space, platform, creator, device), media white point,
// colorants adapted to D50 and tone curves. Each call builds the bytes anew;
// the same profile always gives the same bytes.
class BuiltInIccProfiles
{
public:
    // ProPhoto (ROMM) RGB: one shared gamma 1.8008 curve.
    static std::vector<uint8_t> proPhoto();
    // sRGB IEC61966-2.1: the piecewise sRGB curve sampled at 1024 points.
    static std::vector<uint8_t> srgb();
    // Adobe RGB (1998): gamma 2.1992 per channel.
    static std::vector<uint8_t> adobeRgb();
    // Grey with gamma 1.8008 or 2.1992.
    static std::vector<uint8_t> grayGamma18();
    static std::vector<uint8_t> grayGamma22();
};
