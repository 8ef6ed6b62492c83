// RLSE, the logarithmic encoding of camera and linear ProPhoto light, and the
// single-pixel conversions through it and the raw tone curve.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace ColorSpaceRows;

namespace {

// Interpolated lookups read entries i and i + 1, so the highest lower index they may use is N - 2.
constexpr int N = ColorSpaceConversion::kLutSize;

bool isCameraSampleSize(int bytes)
{
    return bytes == 2 || bytes == 4;
}

// The camera conversions hand one step value to both sides, so the pixel steps must match. At
// least three colour channels are required because the runs read and write samples 0 to 2 of each
// pixel without looking at the channel count.
bool sameRLSELayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isInterleaved(s) && isInterleaved(d) && s.pixelStep == d.pixelStep
           && s.organization.colorChannels == d.organization.colorChannels && s.organization.colorChannels >= 3
           && s.organization.hasAlpha == d.organization.hasAlpha;
}

// Zero must be refused because RLSE_to_Camera divides by these gains. A NaN gain fails its
// comparison and is refused as well.
bool positiveGains(const float* gains)
{
    return gains && gains[0] > 0.0f && gains[1] > 0.0f && gains[2] > 0.0f;
}

template <typename T>
T integerSample(float v)
{
    // Written as a negated test so that NaN also ends up as 0; converting NaN to an integer is
    // undefined.
    if (!(v > 0.0f))
        return T(0);
    // The fraction is cut off, so 12.9 gives 12. A caller that wants rounding adds its own offset
    // first.
    return v >= 65535.0f ? T(65535) : T(v);
}

template <typename S>
float raised(S v, int bound)
{
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN sample becomes the bound instead of spreading through the lookup.
    return std::max(float(bound), float(v));
}

// Per row of the area the two buffers share, with both typed row starts.
template <typename S, typename D, typename Row>
void typedRows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, const IntRect& area, Row row)
{
    // The area has to lie inside both buffers, since row pointers are taken from each at area.left
    // without a further check.
    forRows(engine, area, 8, [&](int y) { row(pixelAt<S>(s, area.left, y), pixelAt<D>(d, area.left, y)); });
}

// Dispatches on the two sample sizes (2 or 4 bytes each).
template <typename Body>
void bySampleSizes(int sourceBytes, int destinationBytes, Body body)
{
    // The arguments passed to body carry only their type, which it recovers with decltype. Any
    // size other than 2 is treated as float, so callers have to check both sizes with
    // isCameraSampleSize first.
    if (sourceBytes == 2 && destinationBytes == 2)
        body(uint16_t(), uint16_t());
    else if (sourceBytes == 2)
        body(uint16_t(), float());
    else if (destinationBytes == 2)
        body(float(), uint16_t());
    else
        body(float(), float());
}

// A conversion between the camera and RLSE encodings at either sample size:
// a source in spaceA or spaceB gives each row the two buffers share to
// run(in, out, width, inStep, outStep), then the destination takes the new
// maximum, the opacity when asked, and space.
template <typename Run>
bool cameraRLSERows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, int spaceA, int spaceB,
                    int maxValue, int space, bool copyOpacity, Run run)
{
    // Every check comes before the destination's maximum changes.
    const int code = s.organization.colorSpace;
    if ((code != spaceA && code != spaceB) || !isCameraSampleSize(s.bytesPerSample)
        || !isCameraSampleSize(d.bytesPerSample) || !sameRLSELayout(s, d))
        return false;
    // Set ahead of copy_opacity, which therefore runs with the new maximum already in the
    // destination.
    d.maxValue = maxValue;
    // Only the overlap is converted; destination pixels outside the source area keep their old
    // samples although the maximum and the space tag apply to the whole buffer.
    const IntRect area = d.area.Intersection(s.area);
    const int is = int(s.pixelStep), os = int(d.pixelStep), w = area.Width();
    bySampleSizes(s.bytesPerSample, d.bytesPerSample, [&](auto sourceType, auto destinationType) {
        using S = decltype(sourceType);
        using D = decltype(destinationType);
        typedRows<S, D>(engine, s, d, area, [&](const S* in, D* out) { run(in, out, w, is, os); });
    });
    // A false result here comes after the samples and the maximum were rewritten, but before the
    // space tag changes. Callers can't take false to mean that the destination is untouched.
    if (copyOpacity && !engine.copy_opacity(s, d))
        return false;
    d.organization.SetColorSpace(space);
    return true;
}

} // namespace

// ---- Values

float ColorSpaceConversion::RLSEToCameraValue(float code)
{
    // Inverse of cameraToRLSEValue: a code equal to RLSE_offset gives 10 to the power 0, which is
    // 1 before the limits apply.
    const float v = exp10f((code - RLSE_offset) / RLSE_scale);
    // With the limit as first argument of std::max, a NaN turns into RLSE_linear_min.
    return std::min(RLSE_linear_max, std::max(RLSE_linear_min, v));
}

float ColorSpaceConversion::cameraToRLSEValue(float x)
{
    // The logarithm has no finite value at or below zero, so zero, negative and NaN input share
    // code 0.
    if (!(x > 0.0f))
        return 0.0f;
    return std::min(float(RLSE_code_max), std::max(0.0f, log10f(x) * RLSE_scale + RLSE_offset));
}

// Linear interpolation with v counted in table entries, not in 0..1: 2.25 gives 0.75 * table[2] +
// 0.25 * table[3]. Outside the table the nearest end segment is extended in a straight line, so
// the result can leave the range of the entries and integer callers must clamp it.
float ColorSpaceConversion::codeLookup(const float* table, float v)
{
    // NaN fails both range tests below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(v))
        return table[0];
    int i;
    // Negative values use the first segment too: v = -1 makes t = -1 and yields 2 * table[0] -
    // table[1].
    if (!(v >= 1.0f))
        i = 0;
    else if (v > float(N - 2))
        i = N - 2;
    else
        i = int(v);
    // At v = N - 1 the index is N - 2 and t is 1, which returns the last entry without reading
    // beyond it.
    const float t = v - float(i);
    return (1.0f - t) * table[i] + t * table[i + 1];
}

// ---- Runs

void ColorSpaceConversion::cameraToRLSERun(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep,
                                           int b0, int b1, int b2) const
{
    // One lower bound per channel, in the units of the raw samples. Only samples 0 to 2 are
    // written, so an alpha sample in the output is left to the caller.
    const int bounds[3] = {b0, b1, b2};
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c) {
            // The upper limit is applied last, so even a bound above 65535 can't index past entry
            // 65535. A sample of 40 with a bound of 64 reads entry 64.
            const int v = std::min(65535, std::max(bounds[c], int(in[int64_t(k) * inStep + c])));
            out[int64_t(k) * outStep + c] = uint16_t(RLSE_space.from_linear_16[size_t(v)]);
        }
}

void ColorSpaceConversion::cameraToRLSERun(const uint16_t* in, float* out, int count, int inStep, int outStep,
                                           int b0, int b1, int b2) const
{
    // Same indexing as the 16-bit output version, but from the float table, so the fraction of
    // each code is kept.
    const int bounds[3] = {b0, b1, b2};
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c) {
            const int v = std::min(65535, std::max(bounds[c], int(in[int64_t(k) * inStep + c])));
            out[int64_t(k) * outStep + c] = RLSE_space.from_linear[size_t(v)];
        }
}

void ColorSpaceConversion::cameraToRLSERun(const float* in, float* out, int count, int inStep, int outStep, int b0,
                                           int b1, int b2) const
{
    // Float samples are on the same 0 to 65535 scale as the 16-bit ones, since both index
    // from_linear directly. Fractions interpolate, and nothing caps the top: a sample beyond the
    // table extends its last segment.
    const int bounds[3] = {b0, b1, b2};
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            out[int64_t(k) * outStep + c] =
                codeLookup(RLSE_space.from_linear.data(), raised(in[int64_t(k) * inStep + c], bounds[c]));
}

void ColorSpaceConversion::cameraToRLSERun(const float* in, uint16_t* out, int count, int inStep, int outStep,
                                           int b0, int b1, int b2) const
{
    // The lookup can extrapolate past the table, so integerSample limits the code to 0..65535
    // before it is stored, dropping the fraction.
    const int bounds[3] = {b0, b1, b2};
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            out[int64_t(k) * outStep + c] = integerSample<uint16_t>(
                codeLookup(RLSE_space.from_linear.data(), raised(in[int64_t(k) * inStep + c], bounds[c])));
}

namespace {

// The samples a camera run converts: every sample of each pixel when the two
// steps are equal (alpha too), the three colour samples otherwise.
template <typename S, typename D, typename Convert>
void eachRunSample(const S* in, D* out, int count, int inStep, int outStep, Convert convert)
{
    // With equal steps the row is treated as one flat array, and alpha passes through the colour
    // curve as well. The image conversions demand equal steps, so they take this branch;
    // cameraRLSERows copies opacity afterwards for that reason, not before. Each output index is
    // written after its own input is read, so in and out may be the same row.
    if (inStep == outStep) {
        const int64_t samples = int64_t(count) * inStep;
        for (int64_t i = 0; i < samples; ++i)
            out[i] = convert(in[i]);
        return;
    }
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            out[int64_t(k) * outStep + c] = convert(in[int64_t(k) * inStep + c]);
}

} // namespace

void ColorSpaceConversion::RLSEToCameraRun(const uint16_t* in, uint16_t* out, int count, int inStep,
                                           int outStep) const
{
    // Integer codes index the table directly. The cast doesn't clamp, so the entries times
    // camera_code_max must fit in uint16_t.
    const float* t = RLSE_space.to_linear.data();
    const float scale = float(camera_code_max);
    eachRunSample(in, out, count, inStep, outStep, [&](uint16_t c) { return uint16_t(t[c] * scale); });
}

void ColorSpaceConversion::RLSEToCameraRun(const uint16_t* in, float* out, int count, int inStep, int outStep) const
{
    // A whole code below N - 1 has a zero fraction, so the lookup returns that entry itself; the
    // scale then brings it to camera units.
    const float* t = RLSE_space.to_linear.data();
    const float scale = float(camera_code_max);
    eachRunSample(in, out, count, inStep, outStep, [&](uint16_t c) { return codeLookup(t, float(c)) * scale; });
}

void ColorSpaceConversion::RLSEToCameraRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    const float* t = RLSE_space.to_linear.data();
    const float scale = float(camera_code_max);
    eachRunSample(in, out, count, inStep, outStep, [&](float c) { return codeLookup(t, c) * scale; });
}

void ColorSpaceConversion::RLSEToCameraRun(const float* in, uint16_t* out, int count, int inStep, int outStep) const
{
    // Float codes can lie outside the table and extrapolate below zero or above 65535, which
    // integerSample limits before the narrowing.
    const float* t = RLSE_space.to_linear.data();
    const float scale = float(camera_code_max);
    eachRunSample(in, out, count, inStep, outStep,
                  [&](float c) { return integerSample<uint16_t>(codeLookup(t, c) * scale); });
}

void ColorSpaceConversion::linearToRLSERun(const float* in, float* out, int count, int inStep, int outStep) const
{
    // Two tables cover the input, where 1.0 is the split: below it x * (N - 1) is the position in
    // the normal table, from it upwards (x - 1) * ext_scale is the position in the extended one. x
    // = 0.5 lands halfway along the normal table, and x = 1 reads entry 0 of the extended one.
    const float* low = RLSE_space.from_linear.data();
    const float* high = RLSE_space.from_linear_ext.data();
    const float extScale = RLSE_space.ext_scale;
    const auto encode = [&](float x) {
        // Without this a NaN would fail every comparison below and come out as a NaN code.
        if (std::isnan(x))
            return low[0];
        const bool extended = x >= 1.0f;
        const float p = extended ? (x - 1.0f) * extScale : x * float(N - 1);
        // Below the second entry the normal table extrapolates along entries
        // 1..2 (its entry 0 is the log of 0).
        const int lowest = extended ? 0 : 1;
        // The clamp to zero applies only to the index. Positions at or past N - 2 stay on the last
        // segment and extend it for larger values.
        int i = p < float(N - 2) ? int(std::max(p, 0.0f)) : N - 2;
        // Position 0.25 in the normal table gives i = 1 and t = -0.75, hence 1.75 * table[1] -
        // 0.75 * table[2].
        i = std::max(i, lowest);
        const float t = p - float(i);
        const float* table = extended ? high : low;
        return (1.0f - t) * table[i] + t * table[i + 1];
    };
    mapSamples(in, out, count, inStep, outStep, encode);
}

void ColorSpaceConversion::RLSEToLinearRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    // Unlike RLSEToCameraRun there is no camera_code_max factor, so the output stays in the units
    // of the table.
    const float* t = RLSE_space.to_linear.data();
    mapSamples(in, out, count, inStep, outStep, [t](float c) { return codeLookup(t, c); });
}

// ---- Images

bool ColorSpaceConversion::Camera_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, const float* gains, int b0, int b1,
                                          int b2, bool copyOpacity)
{
    // This version takes only camera light without alpha and writes only float, though the source
    // may be 16-bit or float.
    if (s.organization.colorSpace != ColorManager::kCameraNative || !sameRLSELayout(s, d) || s.organization.hasAlpha
        || !isCameraSampleSize(s.bytesPerSample) || d.bytesPerSample != 4 || !positiveGains(gains))
        return false;
    d.maxValue = RLSE_code_max;
    d.organization.SetColorSpace(ColorManager::kRLSE);
    const IntRect area = d.area.Intersection(s.area);
    const int width = area.Width();
    const int step = int(s.pixelStep);
    const int bounds[3] = {b0, b1, b2};
    // The bound is applied to the raw sample and the gain afterwards: 40 with a bound of 64 and a
    // gain of 2 becomes 128, not 80.
    const auto scaled = [&](const auto* in, float* row) {
        for (int k = 0; k < width; ++k)
            for (int c = 0; c < 3; ++c)
                row[k * step + c] = raised(in[int64_t(k) * step + c], bounds[c]) * gains[c];
    };
    forRows(*this, area, 8, [&](int y) {
        // Each thread keeps its own scratch row, so rows handled on different threads don't
        // overwrite each other, and its memory is reused between rows.
        thread_local std::vector<float> row;
        // At least one pixel is allocated, even for an empty overlap.
        row.assign(size_t(std::max(width, 1)) * size_t(step), 0.0f);
        if (s.bytesPerSample == 2)
            scaled(pixelAt<uint16_t>(s, area.left, y), row.data());
        else
            scaled(pixelAt<float>(s, area.left, y), row.data());
        // The caller's bounds are already in the row, before the gains. Zero bounds here only keep
        // negative values from reaching the table.
        cameraToRLSERun(row.data(), pixelAt<float>(d, area.left, y), width, step, int(d.pixelStep), 0, 0, 0);
    });
    return copyOpacity ? copy_opacity(s, d) : true;
}

bool ColorSpaceConversion::Camera_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, int b0, int b1, int b2,
                                          bool copyOpacity)
{
    // No gains are applied, and tone-decoded ProPhoto is accepted beside camera light. The generic
    // lambda lets the sample types choose among the four cameraToRLSERun overloads.
    return cameraRLSERows(*this, s, d, ColorManager::kToneDecodedProPhotoRGB, ColorManager::kCameraNative, RLSE_code_max,
                          ColorManager::kRLSE, copyOpacity, [&](const auto* in, auto* out, int n, int is, int os) {
                              cameraToRLSERun(in, out, n, is, os, b0, b1, b2);
                          });
}

bool ColorSpaceConversion::RLSE_to_Camera(const BFImageBuffer& s, BFImageBuffer& d, const float* gains, bool)
{
    if (s.organization.colorSpace != ColorManager::kRLSE || s.bytesPerSample != 4
        || !isCameraSampleSize(d.bytesPerSample) || !sameRLSELayout(s, d) || s.organization.hasAlpha
        || !positiveGains(gains))
        return false;
    const IntRect area = d.area.Intersection(s.area);
    const int width = area.Width();
    const int step = int(s.pixelStep);
    forRows(*this, area, 8, [&](int y) {
        thread_local std::vector<float> row;
        const float* in = pixelAt<float>(s, area.left, y);
        // The row is copied so that decoding can run in place on the scratch buffer and leave the
        // source samples alone.
        row.assign(in, in + int64_t(width) * step);
        RLSEToCameraRun(row.data(), row.data(), width, step, step);
        for (int k = 0; k < width; ++k)
            for (int c = 0; c < step; ++c) {
                // Dividing undoes the multiplication in the gains version of Camera_to_RLSE.
                // Channels past the third share the third gain, so c = 3 uses gains[2].
                const float v = row[size_t(k * step + c)] / gains[std::min(c, 2)];
                // The offset makes the truncating integerSample round to nearest, with halves
                // going down: 12.6 becomes 13, 12.5 becomes 12. Float output keeps the exact
                // quotient.
                if (d.bytesPerSample == 4)
                    pixelAt<float>(d, area.left, y)[k * d.pixelStep + c] = v;
                else
                    pixelAt<uint16_t>(d, area.left, y)[k * d.pixelStep + c] = integerSample<uint16_t>(v + 0.4999f);
            }
    });
    d.organization.SetColorSpace(ColorManager::kCameraNative);
    return true;
}

bool ColorSpaceConversion::RLSE_to_Camera(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    if (!cameraRLSERows(*this, s, d, ColorManager::kRLSE, ColorManager::kToneDecodedProPhotoRGB, camera_code_max,
                        ColorManager::kCameraNative, copyOpacity,
                        [&](const auto* in, auto* out, int n, int is, int os) { RLSEToCameraRun(in, out, n, is, os); }))
        return false;
    // Interpolated float codes can overshoot the table ends, so limits follow the conversion. By
    // now d.maxValue is camera_code_max, set by cameraRLSERows.
    clip_RGB(d, float(d.maxValue), 0.0f);
    return true;
}

bool ColorSpaceConversion::LinearProPhoto_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    const int code = s.organization.colorSpace;
    // The pixel steps may differ here, because linearToRLSERun receives both, but both buffers
    // must hold float samples.
    if ((code != ColorManager::kToneDecodedProPhotoRGB && code != ColorManager::kLinearProPhotoRGB)
        || !isFloatImage(s) || !isFloatImage(d) || s.organization.colorChannels != d.organization.colorChannels
        || s.organization.colorChannels < 3 || s.organization.hasAlpha != d.organization.hasAlpha)
        return false;
    d.maxValue = RLSE_code_max;
    const IntRect area = d.area.Intersection(s.area);
    for (int y = area.top; y < area.bottom; ++y)
        linearToRLSERun(pixelAt<float>(s, area.left, y), pixelAt<float>(d, area.left, y), area.Width(),
                        int(s.pixelStep), int(d.pixelStep));
    if (copyOpacity && !copy_opacity(s, d))
        return false;
    // The tag is changed last, so a failed opacity copy leaves the destination's old colour space
    // in place.
    d.organization.SetColorSpace(ColorManager::kRLSE);
    return true;
}

bool ColorSpaceConversion::RLSE_to_LinearProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    if (s.organization.colorSpace != ColorManager::kRLSE || !isFloatImage(s) || !isFloatImage(d)
        || s.organization.colorChannels != d.organization.colorChannels || s.organization.colorChannels < 3
        || s.organization.hasAlpha != d.organization.hasAlpha)
        return false;
    // Read before the destination (possibly the source itself) changes.
    const float alphaScale = 1.0f / maximumOf(s);
    d.maxValue = 1;
    const IntRect area = d.area.Intersection(s.area);
    const int alpha = s.organization.hasAlpha ? s.organization.AlphaIndex() : -1;
    for (int y = area.top; y < area.bottom; ++y) {
        const float* in = pixelAt<float>(s, area.left, y);
        float* out = pixelAt<float>(d, area.left, y);
        RLSEToLinearRun(in, out, area.Width(), int(s.pixelStep), int(d.pixelStep));
        // Alpha is rescaled even when copyOpacity is false, since the destination's maximum
        // changes in either case.
        if (alpha >= 0)
            for (int k = 0; k < area.Width(); ++k)
                out[k * d.pixelStep + alpha] = in[k * s.pixelStep + alpha] * alphaScale;
    }
    // In place, the loop above has already produced the final alpha, so there is nothing to copy.
    if (copyOpacity && &s != &d && !copy_opacity(s, d))
        return false;
    d.organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    return true;
}

bool ColorSpaceConversion::ProPhoto_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // The destination area must lie wholly inside the source. The second step runs over all of d
    // in place and would otherwise encode pixels that the first step had not filled.
    if (s.organization.colorSpace != ColorManager::kProPhotoRGB || !isFloatImage(s) || !isFloatImage(d)
        || s.organization.colorChannels != d.organization.colorChannels || s.organization.colorChannels < 3
        || s.organization.hasAlpha != d.organization.hasAlpha || !d.area.EnclosedBy(s.area))
        return false;
    // The tone-decoding chain takes a destination tagged as ProPhoto.
    d.organization.SetColorSpace(ColorManager::kProPhotoRGB);
    // The second step reads the first one's result from d and checks its tag, so the order is
    // fixed, and a failure in the first step stops the chain.
    return ProPhoto_to_ToneDecoded(s, d, copyOpacity) && LinearProPhoto_to_RLSE(d, d, copyOpacity);
}

bool ColorSpaceConversion::RLSE_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // Linear light is held in d between the two steps; the second encodes it in place and runs
    // only if the first succeeded.
    if (!RLSE_to_LinearProPhoto(s, d, copyOpacity) || !ToneDecoded_to_ProPhoto(d, d, copyOpacity))
        return false;
    // The tone curve step marks its buffer with the RLSE maximum; encoded
    // float ProPhoto runs 0..1.
    d.maxValue = 1;
    return true;
}

bool ColorSpaceConversion::convert_to_RLSE(const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity)
{
    // The source's tag alone picks the path. An image already in RLSE falls to the default and
    // returns false; it is not copied.
    switch (s.organization.colorSpace) {
    case ColorManager::kProPhotoRGB:
        return ProPhoto_to_RLSE(s, d, copyOpacity);
    case ColorManager::kLinearProPhotoRGB:
    // Camera_to_RLSE would accept this tag as well, but here it takes the linear path, which needs
    // float samples on both sides.
    case ColorManager::kToneDecodedProPhotoRGB:
        return LinearProPhoto_to_RLSE(s, d, copyOpacity);
    case ColorManager::kCameraNative:
        // Zero bounds leave 16-bit samples unchanged and lift negative float samples to 0.
        return Camera_to_RLSE(s, d, 0, 0, 0, copyOpacity);
    default:
        return false;
    }
}

// ---- Single pixels

void ColorSpaceConversion::RLSEToLinearPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const
{
    // Uses the formula and not the tables, so results stay within RLSE_linear_min..RLSE_linear_max
    // and no extrapolation occurs.
    o0 = RLSEToCameraValue(i0);
    o1 = RLSEToCameraValue(i1);
    o2 = RLSEToCameraValue(i2);
}

void ColorSpaceConversion::linearToRLSEPixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const
{
    // Inputs arrive by value, so a caller may pass the same variables as input and output, as
    // ProPhotoToRLSEPixel does.
    o0 = cameraToRLSEValue(i0);
    o1 = cameraToRLSEValue(i1);
    o2 = cameraToRLSEValue(i2);
}

namespace {

// The matrix is nine floats stored row by row: input (1, 0, 0) returns m[0], m[3], m[6], its first
// column.
inline void mix3(const float* m, float a, float b, float c, float& o0, float& o1, float& o2)
{
    const float r = m[0] * a + m[1] * b + m[2] * c;
    const float g = m[3] * a + m[4] * b + m[5] * c;
    const float bl = m[6] * a + m[7] * b + m[8] * c;
    o0 = r;
    o1 = g;
    o2 = bl;
}

} // namespace

void ColorSpaceConversion::RLSEToXYZPixel(float& x, float& y, float& z, float i0, float i1, float i2) const
{
    float r, g, b;
    RLSEToLinearPixel(r, g, b, i0, i1, i2);
    mix3(mat_ProPhoto_to_XYZ, r, g, b, x, y, z);
}

void ColorSpaceConversion::XYZToRLSEPixel(float& o0, float& o1, float& o2, float x, float y, float z) const
{
    float r, g, b;
    // Colours outside the ProPhoto gamut give negative components here, which the encoding step
    // turns into code 0.
    mix3(mat_XYZ_to_ProPhoto, x, y, z, r, g, b);
    linearToRLSEPixel(o0, o1, o2, r, g, b);
}

void ColorSpaceConversion::linearProPhotoToXYZPixel(float& x, float& y, float& z, float r, float g, float b) const
{
    mix3(mat_ProPhoto_to_XYZ, r, g, b, x, y, z);
}

void ColorSpaceConversion::XYZToLinearProPhotoPixel(float& r, float& g, float& b, float x, float y, float z) const
{
    // Nothing is clamped, so out-of-gamut XYZ keeps its negative components and can be converted
    // back.
    mix3(mat_XYZ_to_ProPhoto, x, y, z, r, g, b);
}

void ColorSpaceConversion::toneCurveDecodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const
{
    const float* t = curve_space.to_linear.data();
    o0 = lookup(t, i0);
    o1 = lookup(t, i1);
    o2 = lookup(t, i2);
}

void ColorSpaceConversion::toneCurveEncodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const
{
    const float* t = curve_space.from_linear.data();
    o0 = lookup(t, i0);
    o1 = lookup(t, i1);
    o2 = lookup(t, i2);
}

void ColorSpaceConversion::toneCurveDecode16Pixel(uint16_t& o0, uint16_t& o1, uint16_t& o2, uint16_t i0, uint16_t i1,
                                                  uint16_t i2) const
{
    // Each 16-bit input is the index itself, without interpolation, so the table needs an entry
    // for every value up to 65535.
    const auto& t = curve_space.to_linear_16;
    o0 = uint16_t(t[i0]);
    o1 = uint16_t(t[i1]);
    o2 = uint16_t(t[i2]);
}

void ColorSpaceConversion::toneCurveEncode16Pixel(uint16_t& o0, uint16_t& o1, uint16_t& o2, uint16_t i0, uint16_t i1,
                                                  uint16_t i2) const
{
    const auto& t = curve_space.from_linear_16;
    o0 = uint16_t(t[i0]);
    o1 = uint16_t(t[i1]);
    o2 = uint16_t(t[i2]);
}

void ColorSpaceConversion::ProPhotoDecodePixel(float& o0, float& o1, float& o2, float i0, float i1, float i2) const
{
    const float* t = ProPhoto_space.to_linear.data();
    o0 = lookup(t, i0);
    o1 = lookup(t, i1);
    o2 = lookup(t, i2);
}

void ColorSpaceConversion::ProPhotoToToneDecodedPixel(float& o0, float& o1, float& o2, float i0, float i1,
                                                      float i2) const
{
    // The ProPhoto encoding has to come off before the raw tone curve is undone. The outputs of
    // the first call serve as inputs of the second, which is fine because they are passed by
    // value.
    ProPhotoDecodePixel(o0, o1, o2, i0, i1, i2);
    toneCurveDecodePixel(o0, o1, o2, o0, o1, o2);
}

// Takes a position in table entries, not a 0..1 value. Unlike codeLookup it holds the ends and
// does not extrapolate: negative or NaN input reads entry 0, and anything from N - 1 upwards reads
// the last entry.
void ColorSpaceConversion::ProPhotoEncodeIndexPixel(float& o0, float& o1, float& o2, float i0, float i1,
                                                    float i2) const
{
    const float* t = ProPhoto_space.from_linear.data();
    const auto at = [t](float v) {
        // Held inside the table, where the lookup interpolates.
        const float p = v > 0.0f ? std::min(v, float(N - 1)) : 0.0f;
        // At p = N - 1 this leaves i = N - 2 and f = 1, so t[i + 1] is still inside the table.
        const int i = std::min(int(p), N - 2);
        const float f = p - float(i);
        return (1.0f - f) * t[i] + f * t[i + 1];
    };
    o0 = at(i0);
    o1 = at(i1);
    o2 = at(i2);
}

void ColorSpaceConversion::ProPhotoToLABPixel(float& l, float& a, float& b, float r, float g, float bl) const
{
    encodedToLAB(ProPhoto_space, l, a, b, r, g, bl);
}

void ColorSpaceConversion::LABToProPhotoPixel(float& r, float& g, float& b, float l, float a, float bb) const
{
    // The result is encoded ProPhoto, not linear light, which is why LABToRLSEPixel passes it on
    // to ProPhotoToRLSEPixel.
    LABToEncoded(ProPhoto_space, r, g, b, l, a, bb);
}

void ColorSpaceConversion::ProPhotoToRLSEPixel(float& o0, float& o1, float& o2, float r, float g, float b) const
{
    // Both decoding stages must finish first, because linearToRLSEPixel takes the logarithm of
    // linear light.
    ProPhotoToToneDecodedPixel(o0, o1, o2, r, g, b);
    linearToRLSEPixel(o0, o1, o2, o0, o1, o2);
}

void ColorSpaceConversion::LABToRLSEPixel(float& o0, float& o1, float& o2, float l, float a, float b) const
{
    LABToProPhotoPixel(o0, o1, o2, l, a, b);
    ProPhotoToRLSEPixel(o0, o1, o2, o0, o1, o2);
}

void ColorSpaceConversion::LCHToRLSEPixel(float& o0, float& o1, float& o2, float l, float c, float h) const
{
    float a, b;
    // Only chroma and hue are converted; lightness goes through to the LAB step unchanged.
    CHToAB(a, b, c, h);
    LABToRLSEPixel(o0, o1, o2, l, a, b);
}
