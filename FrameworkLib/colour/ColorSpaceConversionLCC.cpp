// The luminance/chroma spaces of RLSE images and the luminance channel.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ColorSpaceRows;

// Stored row by row, one row per output channel. Row 0 holds the luminance weights, which sum to
// 1. Row 1 is 0.625 * (third channel - luminance) and row 2 is (first channel - luminance) / 1.4,
// so their weights sum to 0 and a grey pixel gets zero chroma. The pixel (1, 0, 0) becomes (0.3,
// -0.1875, 0.5).
const float ColorSpaceConversion::mat_RGB_to_LCC[9] = {0.3f, 0.5f, 0.2f, -0.1875f, -0.3125f, 0.5f, 0.5f, -0.3571429f, -0.1428571f};
const float ColorSpaceConversion::mat_LCC_to_RGB[9] = {1.0f, 0.0f, 1.4f, 1.0f, -0.64f, -0.84f, 1.0f, 1.6f, 0.0f};
// Luminance is the plain mean of the three channels. These rows are those of mat_RGB_to_LCC_ortho
// divided by the square root of 3, and the inverse is scaled up to match.
const float ColorSpaceConversion::mat_RGB_to_LCC_mean[9] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, -0.2357023f, 0.4714045f, -0.2357023f, -0.4082483f, 0.0f, 0.4082483f};
const float ColorSpaceConversion::mat_LCC_mean_to_RGB[9] = {1.0f, -0.7071068f, -1.224745f, 1.0f, 1.414214f, 0.0f, 1.0f, -0.7071068f, 1.224745f};
// The rows are orthogonal and of length 1, so the inverse is simply the transpose and distances
// between colours are kept. A grey pixel of value v gets luminance 1.7320508 * v, not v.
const float ColorSpaceConversion::mat_RGB_to_LCC_ortho[9] = {0.5773503f, 0.5773503f, 0.5773503f, -0.4082483f, 0.8164966f, -0.4082483f, -0.7071068f, 0.0f, 0.7071068f};
const float ColorSpaceConversion::mat_LCC_ortho_to_RGB[9] = {0.5773503f, -0.4082483f, -0.7071068f, 0.5773503f, 0.8164966f, 0.0f, 0.5773503f, -0.4082483f, 0.7071068f};

namespace {

// Extra channels beyond three are accepted; this test does not compare alpha or pixel step.
bool acceptsMatrix(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.organization.colorChannels >= 3
           && d.organization.colorChannels >= 3;
}

bool runMatrix(const float* in, int inStep, float* out, int outStep, int count, const float* m)
{
    // The argument order changes here: the run methods pair each pointer with its step, while
    // applyMatrixToRun takes both pointers, then the count, then both steps.
    ColorSpaceConversion::applyMatrixToRun(in, out, count, inStep, outStep, m);
    return true;
}

// The inputs arrive by value, so the output pointers may refer to the variables the caller passed
// as inputs.
void pixelMatrix(const float* m, float* o0, float* o1, float* o2, float i0, float i1, float i2)
{
    *o0 = m[0] * i0 + m[1] * i1 + m[2] * i2;
    *o1 = m[3] * i0 + m[4] * i1 + m[5] * i2;
    *o2 = m[6] * i0 + m[7] * i1 + m[8] * i2;
}

} // namespace

namespace {

// One conversion between RLSE and a luminance/chroma space: the source's code
// and the layout are checked before the destination is tagged. RLSE results
// of the LCC inverse are held to the codes' range.
bool convertLCC(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, int from, int to,
                const float* matrix, bool copyOpacity, bool clip)
{
    // Both tests come before the first write, so a false from here leaves d as it was.
    if (s.organization.colorSpace != from || !acceptsMatrix(s, d))
        return false;
    // The source's code has to be read before this line: when s and d are the same buffer, tagging
    // d also changes what s reports.
    d.organization.SetColorSpace(to);
    if (!engine.apply_matrix(s, d, matrix, copyOpacity))
        return false;
    // The upper limit is the buffer's own maximum when that is above 1, for example 0 to 4095 for
    // a maxValue of 4095. With a maximum of 1 or less the limit is RLSE_code_max.
    if (clip)
        engine.clip_RGB(d, d.maxValue > 1 ? float(d.maxValue) : float(ColorSpaceConversion::RLSE_code_max), 0.0f);
    return true;
}

// A new buffer of the source's layout, area, sample size and maximum, filled
// by convert; empty when it refuses.
template <typename Convert>
std::shared_ptr<BFImageBuffer> intoNewBuffer(const BFImageBuffer& s, Convert convert)
{
    if (!isFloatImage(s) || s.area.IsEmpty())
        return nullptr;
    auto d = std::make_shared<BFImageBuffer>(s.organization, s.area, s.bytesPerSample);
    // Must be set before convert runs, because the clipping step in convertLCC reads d.maxValue to
    // choose its upper limit.
    d->maxValue = s.maxValue;
    return convert(*d) ? d : nullptr;
}

} // namespace

// No clipping, since chroma is legitimately negative for many colours. The flag f decides whether
// opacity is copied.
bool ColorSpaceConversion::RLSEToLCC(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSE, ColorManager::kRLSELcc, mat_RGB_to_LCC, f, false);
}

// Unlike the mean and ortho inverses below, this one clips, so edited luminance or chroma that
// leads outside the range is cut off at the limits.
bool ColorSpaceConversion::LCCToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSELcc, ColorManager::kRLSE, mat_LCC_to_RGB, f, true);
}

bool ColorSpaceConversion::RLSEToLCCMean(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSE, ColorManager::kRLSELccMean, mat_RGB_to_LCC_mean, f, false);
}

// Results are left unclipped, so values below 0 or above the maximum survive for the caller to
// deal with.
bool ColorSpaceConversion::LCCMeanToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSELccMean, ColorManager::kRLSE, mat_LCC_mean_to_RGB, f, false);
}

bool ColorSpaceConversion::RLSEToLCCOrtho(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSE, ColorManager::kRLSELccOrtho, mat_RGB_to_LCC_ortho, f, false);
}

bool ColorSpaceConversion::LCCOrthoToRLSE(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return convertLCC(*this, s, d, ColorManager::kRLSELccOrtho, ColorManager::kRLSE, mat_LCC_ortho_to_RGB, f, false);
}

// The overload is picked by argument count: the lambda calls the two-buffer form, which does the
// checks, tags the new buffer and fills it.
std::shared_ptr<BFImageBuffer> ColorSpaceConversion::RLSEToLCC(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return RLSEToLCC(s, d, f); });
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::LCCToRLSE(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return LCCToRLSE(s, d, f); });
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::RLSEToLCCMean(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return RLSEToLCCMean(s, d, f); });
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::LCCMeanToRLSE(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return LCCMeanToRLSE(s, d, f); });
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::RLSEToLCCOrtho(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return RLSEToLCCOrtho(s, d, f); });
}

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::LCCOrthoToRLSE(const BFImageBuffer& s, bool f)
{
    return intoNewBuffer(s, [&](BFImageBuffer& d) { return LCCOrthoToRLSE(s, d, f); });
}

// ---- Pixels, runs and matrices

void ColorSpaceConversion::RLSEToLCCOrthoPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const
{
    pixelMatrix(mat_RGB_to_LCC_ortho, o0, o1, o2, i0, i1, i2);
}

void ColorSpaceConversion::LCCOrthoToRLSEPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const
{
    pixelMatrix(mat_LCC_ortho_to_RGB, o0, o1, o2, i0, i1, i2);
}

void ColorSpaceConversion::RLSEToLCCMeanPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const
{
    pixelMatrix(mat_RGB_to_LCC_mean, o0, o1, o2, i0, i1, i2);
}

void ColorSpaceConversion::LCCMeanToRLSEPixel(float* o0, float* o1, float* o2, float i0, float i1, float i2) const
{
    pixelMatrix(mat_LCC_mean_to_RGB, o0, o1, o2, i0, i1, i2);
}

// The steps count floats from one pixel to the next. The result is true for all input, because
// runMatrix has no failing path.
bool ColorSpaceConversion::RLSEToLCCRun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_RGB_to_LCC);
}

bool ColorSpaceConversion::LCCToRLSERun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_LCC_to_RGB);
}

bool ColorSpaceConversion::RLSEToLCCMeanRun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_RGB_to_LCC_mean);
}

bool ColorSpaceConversion::LCCMeanToRLSERun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_LCC_mean_to_RGB);
}

bool ColorSpaceConversion::RLSEToLCCOrthoRun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_RGB_to_LCC_ortho);
}

bool ColorSpaceConversion::LCCOrthoToRLSERun(const float* in, int is, float* out, int os, int n) const
{
    return runMatrix(in, is, out, os, n, mat_LCC_ortho_to_RGB);
}

// The caller supplies room for nine floats. The size is taken from the array and not from the
// pointer m, so all 36 bytes are copied.
void ColorSpaceConversion::LCCOrthoMatrix(float* m)
{
    std::memcpy(m, mat_RGB_to_LCC_ortho, sizeof mat_RGB_to_LCC_ortho);
}

void ColorSpaceConversion::LCCOrthoInverseMatrix(float* m)
{
    std::memcpy(m, mat_LCC_ortho_to_RGB, sizeof mat_LCC_ortho_to_RGB);
}

void ColorSpaceConversion::LCCMeanMatrix(float* m)
{
    std::memcpy(m, mat_RGB_to_LCC_mean, sizeof mat_RGB_to_LCC_mean);
}

void ColorSpaceConversion::LCCMeanInverseMatrix(float* m)
{
    std::memcpy(m, mat_LCC_mean_to_RGB, sizeof mat_LCC_mean_to_RGB);
}

// ---- The luminance channel

std::shared_ptr<BFImageBuffer> ColorSpaceConversion::LuminanceChannel(const BFImageBuffer& source, const IntRect& area)
{
    // Exactly three colour channels and no alpha are required, which is stricter than the
    // conversions above.
    if (!isFloatImage(source) || source.organization.colorChannels != 3 || source.organization.hasAlpha)
        return nullptr;
    // An empty area asks for the whole image. Any other area is cut to the image, and one that
    // lies fully outside gives a null result.
    const IntRect region = area.IsEmpty() ? source.area : area.Intersection(source.area);
    if (region.IsEmpty())
        return nullptr;
    const PixelOrganization grey(source.organization, 1, ColorModelGray);
    auto out = std::make_shared<BFImageBuffer>(grey, region, 4);
    out->maxValue = source.maxValue;
    const float w0 = mat_RGB_to_LCC[0], w1 = mat_RGB_to_LCC[1], w2 = mat_RGB_to_LCC[2];
    forRows(*this, region, 4, [&](int y) {
        const float* in = pixelAt<float>(source, region.left, y);
        float* o = pixelAt<float>(*out, region.left, y);
        for (int k = 0; k < region.Width(); ++k) {
            const float* p = in + k * source.pixelStep;
            // Same weights as the first row of the LCC matrix, so the result equals the first
            // channel of RLSEToLCC: (100, 200, 50) gives 30 + 100 + 10 = 140.
            o[k * out->pixelStep] = w2 * p[2] + (w0 * p[0] + w1 * p[1]);
        }
    });
    return out;
}

bool ColorSpaceConversion::SetLuminanceChannel(BFImageBuffer& destination, const BFImageBuffer& source)
{
    // The source has to cover the whole destination area, because the loop reads a source pixel
    // for each destination pixel without further bounds checks.
    if (!isFloatImage(destination) || destination.organization.colorChannels != 3 || !isFloatImage(source)
        || !destination.area.EnclosedBy(source.area))
        return false;
    const IntRect area = destination.area;
    // Just the first channel of each pixel is written, so chroma and any alpha in the destination
    // stay as they were. The two pixel steps may differ, which lets a one-channel source feed a
    // three-channel image.
    for (int y = area.top; y < area.bottom; ++y) {
        const float* in = pixelAt<float>(source, area.left, y);
        float* out = pixelAt<float>(destination, area.left, y);
        for (int k = 0; k < area.Width(); ++k)
            out[k * destination.pixelStep] = in[k * source.pixelStep];
    }
    return true;
}

// m is an output: it is overwritten with the LCC inverse before n is read, so the two must not
// overlap. Passing mat_RGB_to_LCC as n should print a product close to the identity.
void ColorSpaceConversion::printLCCInverseProduct(float* m, const float* n)
{
    std::memcpy(m, mat_LCC_to_RGB, sizeof mat_LCC_to_RGB);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            std::printf("%12.8f    ", double(m[r * 3 + c]));
        std::printf("\n");
    }
    for (int r = 0; r < 3; ++r) {
        std::printf("\n");
        for (int c = 0; c < 3; ++c)
            std::printf("%12.8f    ", double(n[r * 3 + c]));
    }
    std::printf("\n\n");
    float product[9];
    multiplyMatrices(product, n, m);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            std::printf("%12.8f    ", double(product[r * 3 + c]));
        std::printf("\n");
    }
}
