// Matrices, clipping, opacity and the conversions through XYZ.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

using namespace ColorSpaceRows;

namespace {

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Multiplies a row-major 3x3 matrix by a column of three values. The inputs are copied first, so
// in and out may be the same pixel.
inline void mix(const float* m, const float* in, float* out)
{
    const float a = in[0], b = in[1], c = in[2];
    out[0] = m[0] * a + m[1] * b + m[2] * c;
    out[1] = m[3] * a + m[4] * b + m[5] * c;
    out[2] = m[6] * a + m[7] * b + m[8] * c;
}

// Extra colour channels are accepted as long as both images have the same number. The kernels
// behind this test read and write only the first three.
bool sameLayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.organization.hasAlpha == d.organization.hasAlpha
           && s.organization.colorChannels == d.organization.colorChannels && s.organization.colorChannels >= 3;
}

// These codes are treated as having the same primaries, so no matrix is needed between them.
// kProPhotoRGB is not in the list, and pairMatrix tests for it separately.
bool inLinearProPhotoFamily(int code)
{
    switch (code) {
    case ColorManager::kLinearProPhotoRGB:
    case ColorManager::kToneDecodedProPhotoRGB:
    case ColorManager::kLinearRommRGB:
    case ColorManager::kRLSE:
    case ColorManager::kRLSELcc:
    case ColorManager::kRLSELccMean:
    case ColorManager::kRLSELccOrtho:
        return true;
    default:
        return false;
    }
}

// Relies on the order of the codes: whatever lies from kCIEXYZ up to kCIELUV counts as a member,
// including a code inserted between them later.
bool inXYZFamily(int code)
{
    return code >= ColorManager::kCIEXYZ && code <= ColorManager::kCIELUV;
}

// Decoding of one value through a space record, with its exact-power dark end.
inline float decodeThrough(const ColorSpaceConversion::GenericSpace& space, float v)
{
    // A threshold of zero switches the power branch off, and the table then serves the whole
    // range.
    if (space.decode_pow_below == 0.0f)
        return ColorSpaceConversion::lookup(space.to_linear.data(), v);
    // Written as a negated comparison so that NaN lands here with zero and the negatives, and
    // never reaches powf.
    if (!(v > 0.0f))
        return space.to_linear[0];
    if (v < space.decode_pow_below)
        return powf(v, float(space.gamma));
    return ColorSpaceConversion::lookup(space.to_linear.data(), v);
}

// Mirror of decodeThrough with its own threshold and the reciprocal exponent. With a gamma of 2
// and a threshold above 0.0001, a linear 0.0001 encodes by powf to 0.01 instead of being read from
// the table.
inline float encodeThrough(const ColorSpaceConversion::GenericSpace& space, float v)
{
    if (space.encode_pow_below == 0.0f)
        return ColorSpaceConversion::lookup(space.from_linear.data(), v);
    if (!(v > 0.0f))
        return space.from_linear[0];
    if (v < space.encode_pow_below)
        return powf(v, float(1.0 / space.gamma));
    return ColorSpaceConversion::lookup(space.from_linear.data(), v);
}

} // namespace

void ColorSpaceConversion::applyMatrixToRun(const float* in, float* out, int count, int inStep, int outStep,
                                            const float* matrix)
{
    // The index is widened to 64 bits before the multiplication, so a long run with a large step
    // cannot overflow int.
    for (int k = 0; k < count; ++k)
        mix(matrix, in + int64_t(k) * inStep, out + int64_t(k) * outStep);
}

bool ColorSpaceConversion::apply_matrix(const BFImageBuffer& source, BFImageBuffer& destination,
                                        const float* matrix, bool copyOpacity)
{
    // Alpha need not match here. It matters only when copyOpacity is set, and then copy_opacity
    // decides.
    if (!isFloatImage(source) || !isFloatImage(destination) || source.organization.colorChannels < 3
        || destination.organization.colorChannels < 3)
        return false;
    const IntRect area = destination.area.Intersection(source.area);
    forRows(*this, area, 8, [&](int y) {
        applyMatrixToRun(pixelAt<float>(source, area.left, y), pixelAt<float>(destination, area.left, y),
                         area.Width(), int(source.pixelStep), int(destination.pixelStep), matrix);
    });
    // The colours are already written at this point, so false from the opacity copy does not mean
    // the destination is unchanged. The colour space tag and maxValue are left to the caller.
    return copyOpacity ? copy_opacity(source, destination) : true;
}

bool ColorSpaceConversion::apply_inverse_matrix(const BFImageBuffer& source, BFImageBuffer& destination,
                                                const float* matrix, bool copyOpacity)
{
    float inverse[9];
    // Inverting once up front means a matrix that cannot be inverted is refused before a pixel is
    // written.
    if (!invertMatrix(matrix, inverse))
        return false;
    return apply_matrix(source, destination, inverse, copyOpacity);
}

// Inverts by cofactors divided by the determinant. For a diagonal matrix of 2, 4 and 5 the first
// cofactor is 20 and the determinant 40, so the first entry becomes 20 / 40 = 0.5.
bool ColorSpaceConversion::invertMatrix(const float* m, float* result)
{
    // Doubles keep the differences of products below accurate. Taking copies of all nine values
    // also allows result to be the same array as m.
    const double m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6],
                 m21 = m[7], m22 = m[8];
    const double c00 = m11 * m22 - m21 * m12;
    const double c01 = m12 * m20 - m10 * m22;
    const double c02 = m10 * m21 - m11 * m20;
    const double det = m00 * c00 + m01 * c01 + m02 * c02;
    // The limit is absolute, so scale matters: a diagonal of three 0.01 values has determinant
    // 0.000001 and is refused. The negated form also rejects a NaN determinant.
    if (!(std::fabs(det) >= 0.0001))
        return false;
    // This is the transposed cofactor matrix, which is why c00, c01 and c02 run down the first
    // column rather than along the first row.
    const double adjugate[9] = {c00, m02 * m21 - m01 * m22, m01 * m12 - m02 * m11,
                                c01, m00 * m22 - m02 * m20, m02 * m10 - m00 * m12,
                                c02, m01 * m20 - m00 * m21, m00 * m11 - m01 * m10};
    for (int i = 0; i < 9; ++i)
        result[i] = float(adjugate[i] / det);
    return true;
}

// Computes a times b, which for column vectors means b acts first and a second.
void ColorSpaceConversion::multiplyMatrices(float* result, const float* a, const float* b)
{
    // Collecting the product in a local array lets result be the same memory as a or b.
    float out[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    std::memcpy(result, out, sizeof out);
}

// Picks the linear-light matrix between two codes. A non-null return is a ready matrix to use
// directly. A null return means the matrix to use is in scratch, which must hold nine floats:
// either a product built here or the identity.
const float* ColorSpaceConversion::pairMatrix(int sourceCode, int destinationCode, float* scratch) const
{
    // The identity goes in first, so each path that returns null without building a product still
    // leaves a usable matrix behind.
    std::memcpy(scratch, kIdentity, sizeof kIdentity);
    // The second argument is applied first, taking the source to XYZ. Returning null tells the
    // caller to read scratch.
    const auto product = [&](const float* toDestination, const float* fromSource) -> const float* {
        multiplyMatrices(scratch, toDestination, fromSource);
        return nullptr;
    };
    // The encoded space and its linear relatives share one matrix, because transfer curves play no
    // part in this choice.
    const bool sourceProPhoto = sourceCode == ColorManager::kProPhotoRGB || inLinearProPhotoFamily(sourceCode);
    const bool destinationProPhoto =
        destinationCode == ColorManager::kProPhotoRGB || inLinearProPhotoFamily(destinationCode);
    const bool destinationXYZ = inXYZFamily(destinationCode);
    switch (sourceCode) {
    case ColorManager::kSRGB:
        // Both halves of a product through XYZ must assume the same white, or neutral greys would
        // pick up a tint. This pair uses the D65 matrices on both sides, while the wide gamut
        // product below uses the D50 one.
        if (destinationCode == ColorManager::kAdobeRGB)
            return product(mat_XYZ_to_Adobe_D65, mat_sRGB_D65_to_XYZ);
        if (destinationProPhoto)
            return mat_sRGB_to_ProPhoto;
        if (destinationCode == ColorManager::kWideGamutRGB)
            return product(mat_XYZ_to_WideGamut, mat_sRGB_D50_to_XYZ);
        if (destinationXYZ)
            return mat_sRGB_D50_to_XYZ;
        return nullptr;
    case ColorManager::kAdobeRGB:
        // Reverse of the pair above, again with D65 on both sides.
        if (destinationCode == ColorManager::kSRGB)
            return product(mat_XYZ_to_sRGB_D65, mat_Adobe_D65_to_XYZ);
        if (destinationProPhoto)
            return mat_Adobe_to_ProPhoto;
        if (destinationCode == ColorManager::kWideGamutRGB)
            return product(mat_XYZ_to_WideGamut, mat_Adobe_D50_to_XYZ);
        if (destinationXYZ)
            return mat_Adobe_D50_to_XYZ;
        return nullptr;
    case ColorManager::kWideGamutRGB:
        // There is a single wide gamut matrix to XYZ, and its partners here are the D50 versions.
        if (destinationCode == ColorManager::kSRGB)
            return product(mat_XYZ_to_sRGB_D50, mat_WideGamut_to_XYZ);
        if (destinationCode == ColorManager::kAdobeRGB)
            return product(mat_XYZ_to_Adobe_D50, mat_WideGamut_to_XYZ);
        if (destinationProPhoto)
            return mat_Wide_to_ProPhoto;
        if (destinationXYZ)
            return mat_WideGamut_to_XYZ;
        return nullptr;
    default:
        break;
    }
    // ProPhoto to ProPhoto falls to the default and gives null with the identity, for example from
    // kRLSE to kLinearProPhotoRGB.
    if (sourceProPhoto) {
        switch (destinationCode) {
        case ColorManager::kSRGB: return mat_ProPhoto_to_sRGB;
        case ColorManager::kAdobeRGB: return mat_ProPhoto_to_Adobe;
        case ColorManager::kWideGamutRGB: return mat_ProPhoto_to_Wide;
        default: return destinationXYZ ? mat_ProPhoto_to_XYZ : nullptr;
        }
    }
    // The matrices apply to XYZ values. Lab, LCh and Luv codes get the same answer, so such data
    // has to be brought to XYZ before the matrix is used. Two codes inside this family yield the
    // identity.
    if (inXYZFamily(sourceCode)) {
        switch (destinationCode) {
        case ColorManager::kSRGB: return mat_XYZ_to_sRGB_D50;
        case ColorManager::kAdobeRGB: return mat_XYZ_to_Adobe_D50;
        case ColorManager::kWideGamutRGB: return mat_XYZ_to_WideGamut;
        default: return destinationProPhoto ? mat_XYZ_to_ProPhoto : nullptr;
        }
    }
    // A source code that belongs to no known group also ends with the identity in scratch.
    return nullptr;
}

namespace {

// Rescales alpha between sample ranges. With maxima of 255 and 65535 the scale is 257, so 200
// becomes 51400. In the other direction 1000 becomes about 3.89 and is stored as 3, since the
// conversion to an integer truncates.
template <typename S, typename D>
void copyAlphaRow(const S* s, D* d, int count, int64_t sStep, int64_t dStep, float scale, float maximum)
{
    for (int k = 0; k < count; ++k) {
        const float v = float(s[k * sStep]) * scale;
        // Float alpha is stored without clamping. Integer alpha must be clamped first, because
        // converting an out-of-range float to an integer is undefined. The order of the max
        // arguments turns NaN into 0.
        if (std::is_floating_point<D>::value)
            d[k * dStep] = D(v);
        else
            d[k * dStep] = D(std::min(maximum, std::max(0.0f, v)));
    }
}

template <typename S>
void copyAlphaRowTo(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& area, int y,
                    float scale, float maximum)
{
    // Each image is asked for its own alpha position, so the two may keep it at different sample
    // indexes.
    const S* s = TypedSample<S>(source, area.left, y, source.organization.AlphaIndex());
    const int alpha = destination.organization.AlphaIndex();
    // Second half of the type choice: copy_opacity has fixed the source type S, and this switch
    // fixes the destination type. The default can assume float because isSampleSize was checked
    // beforehand.
    switch (destination.bytesPerSample) {
    case 1:
        copyAlphaRow(s, TypedSample<uint8_t>(destination, area.left, y, alpha), area.Width(), source.pixelStep,
                     destination.pixelStep, scale, maximum);
        break;
    case 2:
        copyAlphaRow(s, TypedSample<uint16_t>(destination, area.left, y, alpha), area.Width(), source.pixelStep,
                     destination.pixelStep, scale, maximum);
        break;
    default:
        copyAlphaRow(s, TypedSample<float>(destination, area.left, y, alpha), area.Width(), source.pixelStep,
                     destination.pixelStep, scale, maximum);
        break;
    }
}

bool isSampleSize(int bytes)
{
    return bytes == 1 || bytes == 2 || bytes == 4;
}

} // namespace

bool ColorSpaceConversion::copy_opacity(const BFImageBuffer& source, BFImageBuffer& destination)
{
    const IntRect area = source.area.Intersection(destination.area);
    // No common pixels counts as failure, unlike the case below where neither image has alpha and
    // there is simply nothing to do.
    if (area.IsEmpty())
        return false;
    if (!source.organization.hasAlpha && !destination.organization.hasAlpha)
        return true;
    const Vector2<int> corner(area.left, area.top);
    // The same first sample and the same strides mean both describe the same pixels, so the alpha
    // is already there. The test stands before the layout checks, so an in-place call succeeds
    // even for a layout they would refuse.
    if (source.data && source(corner, 0) == destination(corner, 0) && source.pixelStride == destination.pixelStride
        && source.rowStride == destination.rowStride)
        return true;
    // From here alpha is needed on both sides. An image that has it cannot be copied to one that
    // lacks it, or the reverse.
    if (!source.organization.hasAlpha || !destination.organization.hasAlpha || !isInterleaved(source)
        || !isInterleaved(destination) || !isSampleSize(source.bytesPerSample)
        || !isSampleSize(destination.bytesPerSample)
        || source.organization.colorChannels != destination.organization.colorChannels)
        return false;
    const float maximum = maximumOf(destination);
    // Dividing the two maxima maps full opacity to full opacity whatever the sample types are.
    const float scale = maximum / maximumOf(source);
    forRows(*this, area, 4, [&](int y) {
        switch (source.bytesPerSample) {
        case 1:
            copyAlphaRowTo<uint8_t>(source, destination, area, y, scale, maximum);
            break;
        case 2:
            copyAlphaRowTo<uint16_t>(source, destination, area, y, scale, maximum);
            break;
        default:
            copyAlphaRowTo<float>(source, destination, area, y, scale, maximum);
            break;
        }
    });
    return true;
}

namespace {

// Only the first channels samples of each pixel are limited, so alpha stays as it is. If low
// exceeds high, high wins.
template <typename T>
void clipRow(T* p, int count, int64_t step, int channels, T high, T low)
{
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < channels; ++c) {
            T& v = p[k * step + c];
            v = std::min(high, std::max(low, v));
        }
}

// NaN fails both comparisons and passes through unchanged. Should low exceed high, a value below
// low becomes low.
void clipFloatRow(float* p, int count, int64_t step, int channels, float high, float low)
{
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < channels; ++c) {
            float& v = p[k * step + c];
            if (v < low)
                v = low;
            else if (v > high)
                v = high;
        }
}

// Turns a float limit into one the sample type can hold, cutting off the fraction. For uint8_t,
// 12.9 gives 12, 300.7 gives 255 and -3 gives 0.
template <typename T>
T integerBound(float v)
{
    const double t = std::trunc(double(v));
    return T(std::min(double(std::numeric_limits<T>::max()), std::max(0.0, t)));
}

} // namespace

// The limits are in the buffer's own sample units, not a 0 to 1 scale: on 8-bit data a high of 1
// would flatten nearly everything to 1.
void ColorSpaceConversion::clip_RGB(BFImageBuffer& buffer, float high, float low)
{
    // A buffer that is not interleaved is left unchanged without any signal to the caller, as is
    // one with another sample size in the switch below.
    if (!isInterleaved(buffer))
        return;
    const int channels = buffer.organization.colorChannels;
    const IntRect area = buffer.area;
    switch (buffer.bytesPerSample) {
    case 1:
        forRows(*this, area, 4, [&](int y) {
            clipRow(pixelAt<uint8_t>(buffer, area.left, y), area.Width(), buffer.pixelStep, channels,
                    integerBound<uint8_t>(high), integerBound<uint8_t>(low));
        });
        break;
    case 2:
        forRows(*this, area, 4, [&](int y) {
            clipRow(pixelAt<uint16_t>(buffer, area.left, y), area.Width(), buffer.pixelStep, channels,
                    integerBound<uint16_t>(high), integerBound<uint16_t>(low));
        });
        break;
    case 4:
        forRows(*this, area, 4, [&](int y) {
            clipFloatRow(pixelAt<float>(buffer, area.left, y), area.Width(), buffer.pixelStep, channels, high, low);
        });
        break;
    default:
        break;
    }
}

void ColorSpaceConversion::clip_RGB_to_range(BFImageBuffer& buffer)
{
    // maxValue must match the current encoding, since it becomes the upper limit directly.
    clip_RGB(buffer, float(buffer.maxValue), 0.0f);
}

// ---- Conversions through XYZ

void ColorSpaceConversion::decodeToXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                                          const float* decodeTable, const float* matrix) const
{
    // The curve is undone before the matrix, because mixing primaries is only valid on linear
    // light. One table serves all three channels.
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        // All three channels are read before the output pixel is written, so a run may be
        // converted in place when the steps are equal.
        const float linear[3] = {lookup(decodeTable, s[0]), lookup(decodeTable, s[1]), lookup(decodeTable, s[2])};
        mix(matrix, linear, out + int64_t(k) * outStep);
    }
}

void ColorSpaceConversion::encodeFromXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                                            const float* encodeTable, const float* matrix) const
{
    // Opposite order to the decoding run: matrix first, then the curve. The matrix may yield
    // values below 0 or above 1 for colours outside the target gamut, and these go to lookup as
    // they are.
    for (int k = 0; k < count; ++k) {
        float linear[3];
        mix(matrix, in + int64_t(k) * inStep, linear);
        float* d = out + int64_t(k) * outStep;
        for (int c = 0; c < 3; ++c)
            d[c] = lookup(encodeTable, linear[c]);
    }
}

void ColorSpaceConversion::spaceToXYZRun(const float* in, float* out, int count, int inStep, int outStep,
                                         const GenericSpace& space) const
{
    // Same path as decodeToXYZRun, but decodeThrough can replace the table by the exact power for
    // small values.
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        const float linear[3] = {decodeThrough(space, s[0]), decodeThrough(space, s[1]), decodeThrough(space, s[2])};
        mix(space.to_XYZ, linear, out + int64_t(k) * outStep);
    }
}

void ColorSpaceConversion::XYZToSpaceRun(const float* in, float* out, int count, int inStep, int outStep,
                                         const GenericSpace& space) const
{
    // The local array keeps the linear values apart from the output, so writing one encoded
    // channel cannot disturb the next even when in and out coincide.
    for (int k = 0; k < count; ++k) {
        float linear[3];
        mix(space.from_XYZ, in + int64_t(k) * inStep, linear);
        float* d = out + int64_t(k) * outStep;
        for (int c = 0; c < 3; ++c)
            d[c] = encodeThrough(space, linear[c]);
    }
}

namespace {

// Runs a per-row float kernel over the area the two buffers share.
template <typename Run>
bool runRows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity, Run run)
{
    // The layout test comes first and short-circuits, so mismatched images are refused before
    // floatRows runs.
    return sameLayout(s, d) && floatRows(engine, s, d, copyOpacity, run);
}

} // namespace

bool ColorSpaceConversion::generic_space_to_XYZ(const BFImageBuffer& source, BFImageBuffer& destination,
                                                const GenericSpace& space, bool copyOpacity)
{
    // Taking the whole record makes the exact-power dark end available, subject to its threshold.
    return runRows(*this, source, destination, copyOpacity, [&](const float* in, float* out, int n, int is, int os) {
        spaceToXYZRun(in, out, n, is, os, space);
    });
}

bool ColorSpaceConversion::generic_space_to_XYZ(const BFImageBuffer& source, BFImageBuffer& destination,
                                                const float* decodeTable, const float* matrix, bool copyOpacity)
{
    // With only a table and a matrix passed in, the record's power threshold plays no part and
    // each value goes through lookup.
    return runRows(*this, source, destination, copyOpacity, [&](const float* in, float* out, int n, int is, int os) {
        decodeToXYZRun(in, out, n, is, os, decodeTable, matrix);
    });
}

bool ColorSpaceConversion::generic_XYZ_to_space(const BFImageBuffer& source, BFImageBuffer& destination,
                                                const GenericSpace& space, bool copyOpacity)
{
    return runRows(*this, source, destination, copyOpacity, [&](const float* in, float* out, int n, int is, int os) {
        XYZToSpaceRun(in, out, n, is, os, space);
    });
}

bool ColorSpaceConversion::generic_XYZ_to_space(const BFImageBuffer& source, BFImageBuffer& destination,
                                                const float* encodeTable, const float* matrix, bool copyOpacity)
{
    return runRows(*this, source, destination, copyOpacity, [&](const float* in, float* out, int n, int is, int os) {
        encodeFromXYZRun(in, out, n, is, os, encodeTable, matrix);
    });
}

bool ColorSpaceConversion::ProPhoto_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // Uses the table overload, so decode_pow_below of this record has no effect here.
    return generic_space_to_XYZ(s, d, ProPhoto_space.to_linear.data(), ProPhoto_space.to_XYZ, copyOpacity);
}

bool ColorSpaceConversion::XYZ_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    return generic_XYZ_to_space(s, d, ProPhoto_space.from_linear.data(), ProPhoto_space.from_XYZ, copyOpacity);
}

bool ColorSpaceConversion::sRGB_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    return generic_space_to_XYZ(s, d, sRGB_space.to_linear.data(), sRGB_space.to_XYZ, copyOpacity);
}

bool ColorSpaceConversion::XYZ_to_sRGB(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    return generic_XYZ_to_space(s, d, sRGB_space.from_linear.data(), sRGB_space.from_XYZ, copyOpacity);
}

bool ColorSpaceConversion::Adobe_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    return generic_space_to_XYZ(s, d, Adobe_space.to_linear.data(), Adobe_space.to_XYZ, copyOpacity);
}

bool ColorSpaceConversion::XYZ_to_Adobe(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // Encoding passes the whole record, whereas Adobe_to_XYZ passes only the table. The power
    // branch can therefore act on dark values in this direction only.
    return generic_XYZ_to_space(s, d, Adobe_space, copyOpacity);
}

bool ColorSpaceConversion::Wide_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // Wide gamut uses the full record in both directions, so each has its own threshold for the
    // power branch.
    return generic_space_to_XYZ(s, d, Wide_space, copyOpacity);
}

bool ColorSpaceConversion::XYZ_to_Wide(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    return generic_XYZ_to_space(s, d, Wide_space, copyOpacity);
}

// Converts within one buffer. Pairs listed in the table take a single step through one matrix;
// other combinations go in two stages with XYZ held in the buffer between them.
bool ColorSpaceConversion::convertInPlace(BFImageBuffer& buffer, int fromCode, int toCode)
{
    // One single-step route: decode with the first space, apply the matrix to linear values,
    // encode with the second.
    struct Direct
    {
        int from, to;
        const GenericSpace* decode;
        const float* matrix;
        const GenericSpace* encode;
    };
    // Each row has ProPhoto on one side. A pair such as sRGB to Adobe is not listed and goes
    // through XYZ below.
    const Direct direct[] = {
        {ColorManager::kProPhotoRGB, ColorManager::kSRGB, &ProPhoto_space, mat_ProPhoto_to_sRGB, &sRGB_space},
        {ColorManager::kSRGB, ColorManager::kProPhotoRGB, &sRGB_space, mat_sRGB_to_ProPhoto, &ProPhoto_space},
        {ColorManager::kProPhotoRGB, ColorManager::kAdobeRGB, &ProPhoto_space, mat_ProPhoto_to_Adobe, &Adobe_space},
        {ColorManager::kAdobeRGB, ColorManager::kProPhotoRGB, &Adobe_space, mat_Adobe_to_ProPhoto, &ProPhoto_space},
        {ColorManager::kProPhotoRGB, ColorManager::kWideGamutRGB, &ProPhoto_space, mat_ProPhoto_to_Wide, &Wide_space},
        {ColorManager::kWideGamutRGB, ColorManager::kProPhotoRGB, &Wide_space, mat_Wide_to_ProPhoto, &ProPhoto_space},
    };
    for (const Direct& pair : direct) {
        if (pair.from != fromCode || pair.to != toCode)
            continue;
        // For this pair the tag must already say ProPhoto. Both refusals come before
        // SetColorSpace, so a rejected buffer keeps its tag.
        if (fromCode == ColorManager::kProPhotoRGB && toCode == ColorManager::kSRGB) {
            if (buffer.organization.colorSpace != ColorManager::kProPhotoRGB)
                return false;
            if (!can_convert_space_image(buffer.bytesPerSample, buffer.bytesPerSample,
                                         buffer.organization.colorChannels, buffer.organization.colorChannels))
                return false;
            buffer.organization.SetColorSpace(ColorManager::kSRGB);
        }
        // Decoding is handed only the table, while encoding receives the whole record. Opacity is
        // not copied, as source and destination are one buffer.
        return convert_space_image(buffer, buffer, pair.decode->to_linear.data(), pair.matrix, *pair.encode, false);
    }

    // Null means the code has no RGB record, which sends the chains below on to their Lab, LCh and
    // Luv branches.
    const auto space = [&](int code) -> const GenericSpace* {
        switch (code) {
        case ColorManager::kSRGB: return &sRGB_space;
        case ColorManager::kAdobeRGB: return &Adobe_space;
        case ColorManager::kProPhotoRGB: return &ProPhoto_space;
        case ColorManager::kWideGamutRGB: return &Wide_space;
        default: return nullptr;
        }
    };
    // First stage, leaving XYZ in the buffer. A source code of kCIEXYZ matches no branch, so its
    // values pass straight to the second stage.
    if (const GenericSpace* from = space(fromCode))
        generic_space_to_XYZ(buffer, buffer, from->to_linear.data(), from->to_XYZ, false);
    else if (fromCode == ColorManager::kCIELAB)
        LAB_to_XYZ(buffer, buffer, false);
    else if (fromCode == ColorManager::kCIELCh)
        LCH_to_XYZ(buffer, buffer, false);
    else if (fromCode == ColorManager::kCIELUV)
        LUV_to_XYZ(buffer, buffer, false);
    // Second stage, which reads the XYZ values just written and so must follow the first. From
    // kCIELAB to kSRGB, for example, LAB_to_XYZ runs above and generic_XYZ_to_space with the sRGB
    // record runs here.
    if (toCode == ColorManager::kCIELAB)
        XYZ_to_LAB(buffer, buffer, false);
    else if (toCode == ColorManager::kCIELCh)
        XYZ_to_LCH(buffer, buffer, false);
    else if (toCode == ColorManager::kCIELUV)
        XYZ_to_LUV(buffer, buffer, false);
    else if (const GenericSpace* to = space(toCode))
        generic_XYZ_to_space(buffer, buffer, to->from_linear.data(), to->from_XYZ, false);
    return true;
}
