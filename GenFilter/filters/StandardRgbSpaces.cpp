/*
 * Builds 3x3 matrices that convert linear RGB between working spaces by way of XYZ. The space id
 * picks a constant record of matrices and white point; the two whites give a Bradford adaptation,
 * which is placed between the source's matrix into XYZ and the destination's matrix out of it.
 * Matrices are row-major and act on column vectors, so the rightmost factor of a product applies
 * first. Nothing here is mutable after initialisation.
 */
#include "StandardRgbSpaces.h"
#include "ColorManager.h"

#include <cstddef>
using std::size_t;

namespace {

using Matrix3 = StandardRgbSpaces::Matrix3;

constexpr Matrix3 kBradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
// Stored rounded, as published; not computed from kBradford.
constexpr Matrix3 kBradfordInverse = {0.9869929,  -0.1470543, 0.1599627, 0.4323053, 0.5183603,
                                      0.0492912, -0.0085287, 0.0400428, 0.9684867};

constexpr Matrix3 kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

Matrix3 Multiply(Matrix3 const& a, Matrix3 const& b)
{
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += a[size_t(i * 3 + k)] * b[size_t(k * 3 + j)];
            r[size_t(i * 3 + j)] = s;
        }
    return r;
}

}  // namespace

StandardRgbSpaces::Space const& StandardRgbSpaces::spaceFor(int32_t id)
{
    // Each row of the second matrix sums to the matching component of the white, so RGB (1, 1, 1)
    // lands on the white: for sRGB, 0.412453 + 0.35758 + 0.180423 = 0.950456. Keep matrix and
    // white in step when changing either.
    static Space const srgb = {
        {3.2404542, -1.5371385, -0.4985314, -0.969266, 1.8760108, 0.041556, 0.0556434, -0.2040259, 1.0572252},
        {0.412453, 0.35758, 0.180423, 0.212671, 0.71516, 0.072169, 0.019334, 0.119193, 0.950227},
        {0.950456, 1.0, 1.088754}};
    static Space const adobe = {
        {2.041369, -0.5649464, -0.3446944, -0.969266, 1.8760108, 0.041556, 0.0134474, -0.1183897, 1.0154096},
        {0.5767309, 0.185554, 0.1881852, 0.2973769, 0.6273491, 0.0752741, 0.0270343, 0.0706872, 0.9911085},
        {0.95047, 1.0, 1.08883}};
    static Space const proPhoto = {
        {1.3459433, -0.2556075, -0.0511118, -0.5445989, 1.5081673, 0.0205351, 0, 0, 1.2118128},
        {0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 0.0000857, 0, 0, 0.82521},
        {0.96422, 1.0, 0.82521}};
    static Space const wideGamut = {
        {1.4628067, -0.1840623, -0.2743606, -0.5217933, 1.4472381, 0.0677227, 0.0349342, -0.096893, 1.2884099},
        {0.7161046, 0.1009296, 0.1471858, 0.2581874, 0.7249378, 0.0168748, 0, 0.0517813, 0.7734287},
        {0.96422, 1.0, 0.82521}};
    switch (id)
    {
    case ColorManager::kAdobeRGB:
        return adobe;
    case ColorManager::kProPhotoRGB:
    // Both ids share one record because the matrices describe linear light only; a transfer curve
    // has no place here.
    case ColorManager::kLinearProPhotoRGB:
        return proPhoto;
    case ColorManager::kWideGamutRGB:
        return wideGamut;
    default:
        return srgb;
    }
}

StandardRgbSpaces::Matrix3 StandardRgbSpaces::bradfordMatrix(White const& s, White const& d)
{
    double ratio[3];
    for (int k = 0; k < 3; ++k)
    {
        double const* b = &kBradford[size_t(k * 3)];
        // Destination white over source white in one cone channel. From the Adobe white to the
        // ProPhoto white the first ratio is 0.9963 / 0.9414, about 1.058. Equal whites give 1.
        ratio[k] = (b[0] * d[0] + b[1] * d[1] + b[2] * d[2]) / (b[0] * s[0] + b[1] * s[1] + b[2] * s[2]);
    }
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            double sum = 0.0;
            // Inverse times diagonal times forward in one sum, the ratios being the diagonal.
            for (int k = 0; k < 3; ++k)
                sum += kBradfordInverse[size_t(i * 3 + k)] * ratio[k] * kBradford[size_t(k * 3 + j)];
            r[size_t(i * 3 + j)] = sum;
        }
    return r;
}

StandardRgbSpaces::Matrix3 StandardRgbSpaces::whiteAdaptation(int32_t source, int32_t destination)
{
    if (source == destination)
        return kIdentity;
    return bradfordMatrix(spaceFor(source).white, spaceFor(destination).white);
}

StandardRgbSpaces::Matrix3 StandardRgbSpaces::conversionMatrix(int32_t source, int32_t destination)
{
    // Returned exactly, since multiplying the rounded constants would only come close to the
    // identity.
    if (source == destination)
        return kIdentity;
    Matrix3 const a = whiteAdaptation(source, destination);
    return Multiply(spaceFor(destination).toRgb, Multiply(a, spaceFor(source).toXyz));
}
