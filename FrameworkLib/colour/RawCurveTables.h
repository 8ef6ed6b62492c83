#pragma once

#include <cstdint>
#include <vector>

class BFImageBuffer;

// Colour constants of the raw decoding code, its five built-in ICC profiles
// and the builders of its 16-bit lookup tables. The table operations read no
// member state.
class RawCurveTables
{
public:
    // Fills the profiles (buildProfiles). Throws std::bad_alloc.
    RawCurveTables();

    // Sets the five profiles to their built-in bytes (BuiltInIccProfiles).
    void buildProfiles();

    std::vector<uint8_t> proPhotoProfile;
    std::vector<uint8_t> srgbProfile;
    std::vector<uint8_t> adobeRgbProfile;
    std::vector<uint8_t> grayGamma18Profile;
    std::vector<uint8_t> grayGamma22Profile;

    // XYZ side D50-relative; 3x3 row-major.
    static constexpr float xyzToProPhoto[9] = {1.345887f, -0.255603f, -0.051037f, -0.544480f, 1.508096f,
                                               0.020477f, 0.0f,       0.0f,       1.212268f};
    static constexpr float proPhotoToXyz[9] = {0.7977f, 0.1352f, 0.0313f, 0.2880f, 0.7119f,
                                               0.0001f, 0.0f,    0.0f,    0.8249f};
    static constexpr float whiteD50[2] = {0.3457f, 0.3585f};
    static constexpr float whiteD65[2] = {0.3127f, 0.3290f};
    static constexpr float xyzToSrgb[9] = {3.133603f, -1.616821f, -0.490742f, -0.978650f, 1.916061f,
                                           0.033513f, 0.072077f,  -0.229066f, 1.405359f};
    static constexpr float srgbToXyz[9] = {0.4361f, 0.3851f, 0.1431f, 0.2225f, 0.7169f,
                                           0.0606f, 0.0139f, 0.0971f, 0.7141f};

    // The base tone curve on [0, 1]; B(0) = 0, B(1) just under 1.
    static float baseToneCurve(float x);

    // Entries 0..count-1 = floor(B(m) (count - 1)), m the identity for a
    // parameter >= 0, else a darkening shoulder of slope 2^parameter. Nothing
    // happens when count < 2 or the table is shorter than count.
    static void fillLut(std::vector<int32_t>& table, int32_t count, float parameter);

    // Every sample s of a 16-bit buffer (all interleaved samples of a pixel)
    // becomes second[first[s]]. Only for count 65536 and 2-byte samples.
    static void applyLut16(BFImageBuffer& buffer,
                           std::vector<int32_t> const& first,
                           std::vector<int32_t> const& second,
                           int32_t count);

    // Exposure curve: a gain of 2^value with a 0.005 black offset and a
    // quadratic toe for value >= 0, a blend towards a fixed darkening curve
    // otherwise. Same refusals as fillLut.
    static void fillExposureLut(std::vector<int32_t>& table, int32_t count, float value);
};
