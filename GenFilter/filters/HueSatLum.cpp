/*
 * Applies hue, saturation and lightness sliders to float RGB pixels. The sliders are first turned
 * into two tables, a saturation factor over lightness and a shift with two factors over hue, so
 * that the pixel loop only interpolates. Active colour edits run before that loop and write to the
 * output, which then becomes the loop's source and is changed in place. Each pixel is split into
 * hue, chroma and lightness, altered, rebuilt as RGB and finally scaled in brightness.
 * HueSatLumNeeded answers from the same parameters whether there is anything to do.
 */
#include "HueSatLum.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorTransform3D.h"
#include "EditValue.h"
#include "HermiteCurve.h"
#include "HermiteCurve3.h"
#include "ProgressUpdateSink.h"
#include "ColorEditList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegree = kPi / 180.0f;
constexpr int kColourMode = fourCharCode("e4cf");
// One entry more than the number of steps, so both ends of the range have an entry: lightness
// moves in steps of 1/1024, hue in steps of 1/8192 turn.
constexpr int kLightnessEntries = 1025;
constexpr int kHueEntries = 8193;

// One colour band: its keys and its hue-shift ranges in degrees.
struct Band
{
    int hue;
    int saturation;
    int luminance;
    float positiveRange;
    float negativeRange;
};

Band const kRed = {fourCharCode("CHSr"), fourCharCode("CSbr"), fourCharCode("CLur"), 35.0f, 55.0f};
Band const kOrange = {fourCharCode("CHSo"), fourCharCode("CSbo"), fourCharCode("CLuo"), 20.0f, 35.0f};
Band const kYellow = {fourCharCode("CHSy"), fourCharCode("CSby"), fourCharCode("CLuy"), 25.0f, 25.0f};
Band const kGreen = {fourCharCode("CHSg"), fourCharCode("CSbg"), fourCharCode("CLug"), 60.0f, 35.0f};
Band const kCyan = {fourCharCode("CHSc"), fourCharCode("CSbc"), fourCharCode("CLuc"), 35.0f, 35.0f};
Band const kBlue = {fourCharCode("CHSb"), fourCharCode("CSbb"), fourCharCode("CLub"), 55.0f, 55.0f};
Band const kPurple = {fourCharCode("CHSp"), fourCharCode("CSbp"), fourCharCode("CLup"), 45.0f, 45.0f};
Band const kMagenta = {fourCharCode("CHSm"), fourCharCode("CSbm"), fourCharCode("CLum"), 30.0f, 30.0f};

// The hue control points in increasing angle; green covers two points, and
// red closes the circle at 355 degrees.
struct HuePoint
{
    float degrees;
    Band const* band;
};
// Red stands at both ends, and the curve holds its end values outside the points, so 2 and 358
// degrees get the same values and the circle has no jump at 0. The angles must increase, since the
// piece search relies on it.
HuePoint const kHuePoints[] = {{5.0f, &kRed},     {35.0f, &kOrange}, {55.0f, &kYellow},  {100.0f, &kGreen},
                               {130.0f, &kGreen}, {180.0f, &kCyan},  {240.0f, &kBlue},   {290.0f, &kPurple},
                               {320.0f, &kMagenta}, {355.0f, &kRed}};

// The order in which HueSatLumNeeded looks at the keys.
int const kNeededKeys[] = {
    fourCharCode("CHSr"), fourCharCode("CHSo"), fourCharCode("CHSy"), fourCharCode("CHSg"), fourCharCode("CHSc"),
    fourCharCode("CHSb"), fourCharCode("CHSp"), fourCharCode("CHSm"), fourCharCode("CFsb"), fourCharCode("CShi"),
    fourCharCode("CSmi"), fourCharCode("CSsh"), fourCharCode("CSbr"), fourCharCode("CSbo"), fourCharCode("CSby"),
    fourCharCode("CSbg"), fourCharCode("CSbc"), fourCharCode("CSbb"), fourCharCode("CSbp"), fourCharCode("CSbm"),
    fourCharCode("CLur"), fourCharCode("CLuo"), fourCharCode("CLuy"), fourCharCode("CLug"), fourCharCode("CLuc"),
    fourCharCode("CLub"), fourCharCode("CLup"), fourCharCode("CLum")};

bool HasActiveColourEdit(QString const& text)
{
    if (text.isEmpty())
        return false;
    ColorEditList list;
    list.fromJson(text);
    return list.isActive();
}

// (hue shift in radians, saturation factor, lightness factor) of a band. The
// hue shift is held to its slider range of -100..100 percent, so that a
// shifted hue never leaves the circle by more than one turn.
std::array<float, 3> BandValues(MediaParams const& params, Band const& band)
{
    float const h = float(std::clamp(EditValue::readInt(params, band.hue), -100, 100)) / 100.0f;
    float const s = float(EditValue::readInt(params, band.saturation)) / 100.0f;
    float const l = float(EditValue::readInt(params, band.luminance)) / 100.0f;
    float const range = h >= 0.0f ? band.positiveRange : band.negativeRange;
    // Red at h = 0.5 shifts by 17.5 degrees. Lightness runs from 0.2 at -100 to 1.6 at 100, and
    // saturation -100 gives the factor 0.
    return {h * range * kDegree, 1.0f + s, 1.0f + l * (l >= 0.0f ? 0.6f : 0.8f)};
}

// Builds the saturation factor over lightness: the master amount adds to each of three points, and
// the end values hold below 0.1 and above 0.95. With CFsb at 20 and CSsh at -30 the dark end gets
// 1 + 0.2 - 0.3 = 0.9.
std::vector<float> LightnessTable(MediaParams const& params)
{
    float const master = float(EditValue::readInt(params, fourCharCode("CFsb"))) / 100.0f;
    HermiteCurve curve;
    curve.addPoint(0.1f, 1.0f + master + float(EditValue::readInt(params, fourCharCode("CSsh"))) / 100.0f);
    curve.addPoint(0.4f, 1.0f + master + float(EditValue::readInt(params, fourCharCode("CSmi"))) / 100.0f);
    curve.addPoint(0.95f, 1.0f + master + float(EditValue::readInt(params, fourCharCode("CShi"))) / 100.0f);
    std::vector<float> table(kLightnessEntries);
    for (int i = 0; i < kLightnessEntries; ++i)
        table[size_t(i)] = curve.evaluate(float(i) / float(kLightnessEntries - 1));
    return table;
}

std::vector<std::array<float, 3>> HueTable(MediaParams const& params)
{
    HermiteCurve3 curve;
    for (HuePoint const& point : kHuePoints)
    {
        std::array<float, 3> const v = BandValues(params, *point.band);
        curve.addPoint(point.degrees * kDegree, v[0], v[1], v[2]);
    }
    std::vector<std::array<float, 3>> table(kHueEntries);
    for (int i = 0; i < kHueEntries; ++i)
        table[size_t(i)] = curve.evaluate(kTwoPi * float(i) / float(kHueEntries - 1));
    return table;
}

// The table position of v over [0, span] with n entries: the lower entry
// (held to [0, n - 2], NaN taking 0) and the unclamped fraction above it.
void TablePosition(float v, float span, int n, int& k, float& f)
{
    float const p = v * (1.0f / span) * float(n - 1);
    float const lower = std::floor(p);
    // Comparing before the cast matters, since converting NaN or a float too large for int is
    // undefined. Stopping at n - 2 keeps entry k + 1 inside the table: for v = span and n = 1025,
    // k is 1023 and f is 1.
    if (lower >= float(n - 2))
        k = n - 2;
    else if (lower > 0.0f)
        k = int(lower);
    else
        k = 0;
    f = p - float(k);
}

float Clamp01(float v)
{
    // The argument order turns NaN into 0, because std::max returns its first argument when the
    // comparison fails.
    return std::min(1.0f, std::max(0.0f, v));
}

// One pixel through the tables, in place of rgb.
void MixPixel(float* rgb, std::vector<float> const& lightness, std::vector<std::array<float, 3>> const& hues)
{
    float const r = rgb[0];
    float const g = rgb[1];
    float const b = rgb[2];
    float const hi = std::max(r, std::max(g, b));
    float const lo = std::min(r, std::min(g, b));
    float c = hi - lo;
    float const L = (hi + lo) / 2.0f;
    float H = 0.0f;
    // Near-grey pixels have no usable hue; zero chroma keeps them from being coloured and avoids a
    // division by almost nothing.
    if (c > 1e-6f)
    {
        // h counts sixths of the circle: (0.2, 0.6, 0.4) has c = 0.4 and h = (0.4 - 0.2) / 0.4 + 2
        // = 2.5, which is 150 degrees.
        float h;
        if (hi == r)
        {
            h = (g - b) / c;
            if (h < 0.0f)
                h += 6.0f;
        }
        else if (hi == g)
            h = (b - r) / c + 2.0f;
        else
            h = (r - g) / c + 4.0f;
        H = h * kPi / 3.0f;
    }
    else
        c = 0.0f;

    int k;
    float f;
    TablePosition(L, 1.0f, kLightnessEntries, k, f);
    // For L outside 0..1 f leaves 0..1 too, but the table is flat at both ends, so the factor
    // stays that of the end.
    float const sL = (1.0f - f) * lightness[size_t(k)] + f * lightness[size_t(k + 1)];
    TablePosition(H, kTwoPi, kHueEntries, k, f);
    std::array<float, 3> const& h0 = hues[size_t(k)];
    std::array<float, 3> const& h1 = hues[size_t(k + 1)];
    float const shift = (1.0f - f) * h0[0] + f * h1[0];
    float const satF = (1.0f - f) * h0[1] + f * h1[1];
    float const lumF = (1.0f - f) * h0[2] + f * h1[2];

    float const chroma = satF * sL * c;
    float out[3] = {L, L, L};
    float cc = 0.0f;
    if (chroma > 0.0f)
    {
        cc = std::min(chroma, 1.0f);
        // The largest shift is 60 degrees, so one correction by a full turn is enough.
        float turned = H + shift;
        if (turned >= kTwoPi)
            turned -= kTwoPi;
        if (turned < 0.0f)
            turned += kTwoPi;
        float q = turned * 3.0f / kPi;
        if (q < 0.0f)
            q += 6.0f;
        if (q >= 6.0f)
            q -= 6.0f;
        float const X = cc * (1.0f - std::fabs(std::fmod(q, 2.0f) - 1.0f));
        switch (std::min(5, std::max(0, int(q))))
        {
        case 0: out[0] = cc, out[1] = X, out[2] = 0.0f; break;
        case 1: out[0] = X, out[1] = cc, out[2] = 0.0f; break;
        case 2: out[0] = 0.0f, out[1] = cc, out[2] = X; break;
        case 3: out[0] = 0.0f, out[1] = X, out[2] = cc; break;
        case 4: out[0] = X, out[1] = 0.0f, out[2] = cc; break;
        default: out[0] = cc, out[1] = 0.0f, out[2] = X; break;
        }
        // Centres the highest and lowest channel on L. With neutral factors (0.2, 0.6, 0.4) has cc
        // = 0.4, X = 0.2 and m = 0.2, which gives back the same colour.
        float const m = L - cc / 2.0f;
        for (float& v : out)
            v = Clamp01(v + m);
    }

    float const M = std::max(out[0], std::max(out[1], out[2]));
    if (M > 1e-6f)
    {
        // The lightness factor acts fully at chroma 0.5 and not at all at 0 or 1: cc = 0.25 gives
        // w = 0.75, so lumF = 1.6 becomes 1.45. Greys are thus left alone apart from the limit of
        // 1.
        float const w = Clamp01(1.0f - 4.0f * (cc - 0.5f) * (cc - 0.5f));
        float const scaled = Clamp01(((lumF - 1.0f) * w + 1.0f) * M);
        for (float& v : out)
            v *= scaled / M;
    }
    rgb[0] = out[0];
    rgb[1] = out[1];
    rgb[2] = out[2];
}

bool IsRgbFloat(BFImageBuffer const& image)
{
    return image.bytesPerSample == 4 && image.organization.colorChannels >= 3 && !image.IsPlanar();
}

}  // namespace

bool HueSatLumNeeded(MediaParams const& params)
{
    if (!EditValue::readBool(params, fourCharCode("CFen")))
        return false;
    if (EditValue::readInt(params, fourCharCode("FiMO")) != kColourMode)
        return false;
    // One non-zero amount is enough; the colour edit text is parsed only when all these keys read
    // 0.
    for (int key : kNeededKeys)
        if (EditValue::readInt(params, key) != 0)
            return true;
    return HasActiveColourEdit(params.value(fourCharCode("CHel")).toString());
}

void ApplyHueSatLum(BFImageBuffer const& input, BFImageBuffer& output, MediaParams const& params,
                    std::shared_ptr<ProgressUpdateSink> const& progress, AbortTester& abortTester)
{
    if (progress)
        progress->UpdateProgress(0.0);
    // Another mode leaves the output unwritten and the progress at 0.
    if (EditValue::readInt(params, fourCharCode("FiMO")) != kColourMode)
        return;
    if (!IsRgbFloat(input) || !IsRgbFloat(output))
        throw std::invalid_argument("ApplyHueSatLum: float RGB pixels only");

    std::vector<float> const lightness = LightnessTable(params);
    std::vector<std::array<float, 3>> const hues = HueTable(params);
    IntRect const area = input.area.Intersection(output.area);

    BFImageBuffer const* source = &input;
    QString const edits = params.value(fourCharCode("CHel")).toString();
    if (!edits.isEmpty())
    {
        ColorEditList list;
        list.fromJson(edits);
        if (list.isActive())
        {
            ColorTransform3D transform;
            // The steps run in this order and stop at the first that fails; the loop below then
            // reads the input instead.
            if (transform.setColorEdits(list) && transform.setImages(input, output, IntRect()) && transform.apply())
                source = &output;
        }
    }

    int const sourceStart = source->organization.ColorStart();
    int const outputStart = output.organization.ColorStart();
    bool const alpha = source->organization.hasAlpha && output.organization.hasAlpha && source != &output;
    int const sourceAlpha = source->organization.AlphaIndex();
    int const outputAlpha = output.organization.AlphaIndex();
    for (int y = area.top; y < area.bottom; ++y)
    {
        // Tested once per row; an abort leaves the rows above finished and the final progress
        // unreported.
        abortTester.ThrowIfAbortRequested();
        for (int x = area.left; x < area.right; ++x)
        {
            // All three channels are read before one is written, since source and output can be
            // the same image.
            float rgb[3];
            float const* from = TypedSample<float>(*source, x, y, sourceStart);
            for (int i = 0; i < 3; ++i)
                rgb[i] = from[i * source->channelStep];
            MixPixel(rgb, lightness, hues);
            float* to = TypedSample<float>(output, x, y, outputStart);
            for (int i = 0; i < 3; ++i)
                to[i * output.channelStep] = rgb[i];
        }
        if (alpha)
            for (int x = area.left; x < area.right; ++x)
                *TypedSample<float>(output, x, y, outputAlpha) = *TypedSample<float>(*source, x, y, sourceAlpha);
    }
    if (progress)
        progress->UpdateProgress(1.0);
}
