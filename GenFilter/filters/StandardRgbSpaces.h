#pragma once

#include <array>
#include <cstdint>

// Linear RGB working spaces (matrices to and from CIE XYZ, reference whites)
// and the Bradford cone-response matrix, for conversions between the colour
// space ids of pixel organisations. All values are double precision.
class StandardRgbSpaces
{
public:
    using Matrix3 = std::array<double, 9>;  // row-major
    using White = std::array<double, 3>;     // X, Y, Z

    // Linear RGB of source into linear RGB of destination: into XYZ, Bradford
    // adapted between the whites, out of XYZ. The identity for equal ids; any
    // unlisted id means sRGB.
    static Matrix3 conversionMatrix(int32_t source, int32_t destination);
    // The identity for equal ids, else the Bradford matrix of the two whites.
    static Matrix3 whiteAdaptation(int32_t source, int32_t destination);
    static Matrix3 bradfordMatrix(White const& sourceWhite, White const& destinationWhite);
    // XYZ to the space's linear RGB, relative to the space's own white.
    static Matrix3 const& xyzToRgb(int32_t id) { return spaceFor(id).toRgb; }

private:
    struct Space
    {
        Matrix3 toRgb;
        Matrix3 toXyz;
        White white;
    };
    static Space const& spaceFor(int32_t id);
};
