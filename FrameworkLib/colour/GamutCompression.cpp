#include "GamutCompression.h"

#include "ColorProfileWrapper.h"
#include "MatrixShaperRows.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

// tanh of x >= 0 through expf, which is about three times as fast as tanhf
// (glibc's goes through expm1f) and as close: within 1.2e-7 of the exact
// value, far below a 16-bit output's step. Every pixel past the knee takes
// one or two of these.
float tanhOfPositive(float x)
{
    return 1.0f - 2.0f / (1.0f + std::exp(2.0f * x));
}

// The first shoulder: slope 1 at the knee, towards 1 at infinity.
float shoulder(float m)
{
    constexpr float k = GamutCompression::kKnee;
    return m <= k ? m : k + (1.0f - k) * tanhOfPositive((m - k) / (1.0f - k));
}

// How far a colour's brightest channel goes towards the top, through a
// shoulder from 0.9 on: below 1 whatever it was.
float topShoulder(float d)
{
    constexpr float k = 0.9f;
    return d <= k ? d : k + (1.0f - k) * tanhOfPositive((d - k) / (1.0f - k));
}

bool isRgbMatrixShaper(cmsHPROFILE profile)
{
    return profile && cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile);
}

// The destination's colorants (D50 XYZ of each primary), or false.
bool colorantsOf(cmsHPROFILE profile, cmsCIEXYZ (&xyz)[3])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* tag = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!tag || !(tag->X + tag->Y + tag->Z > 0.0))
            return false;
        xyz[c] = *tag;
    }
    return true;
}

// The destination's primaries with linear curves; null when lcms cannot make it.
ColorManager::ColorProfilePtr linearProfileOf(const ColorManager::ColorProfilePtr& destination,
                                              const cmsCIEXYZ (&xyz)[3])
{
    // Colorants are adapted to D50, the white the new profile is made for.
    cmsCIExyY white;
    cmsXYZ2xyY(&white, cmsD50_XYZ());
    cmsCIExyYTRIPLE primaries;
    cmsXYZ2xyY(&primaries.Red, &xyz[0]);
    cmsXYZ2xyY(&primaries.Green, &xyz[1]);
    cmsXYZ2xyY(&primaries.Blue, &xyz[2]);
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    if (!linear)
        return nullptr;
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE handle = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(linear);
    if (!handle)
        return nullptr;
    return std::make_shared<ColorManager::ColorProfileWrapper>(
        handle, QStringLiteral("Linear primaries of %1").arg(destination->name()));
}

std::shared_ptr<const GamutCompression> make(const ColorManager::ColorProfilePtr& source, int sourceMaxValue,
                                             const ColorManager::ColorProfilePtr& destination)
{
    auto* from = static_cast<cmsHPROFILE>(source->handle());
    auto* to = static_cast<cmsHPROFILE>(destination->handle());
    cmsCIEXYZ xyz[3];
    double matrix[9];
    if (!isRgbMatrixShaper(from) || !isRgbMatrixShaper(to) || !colorantsOf(to, xyz) ||
        !MatrixShaperRows::linearMatrix(from, to, matrix) || sourceMaxValue <= 0)
        return nullptr;
    const cmsTagSignature curveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    std::array<std::vector<float>, 3> decode;
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(from, curveTags[c]));
        if (!curve)
            return nullptr;
        decode[size_t(c)].resize(65536);
        for (int code = 0; code < 65536; ++code)
            decode[size_t(c)][size_t(code)] =
                cmsEvalToneCurveFloat(curve, std::min(1.0f, float(code) / float(sourceMaxValue)));
    }
    ColorManager::ColorProfilePtr linear = linearProfileOf(destination, xyz);
    if (!linear)
        return nullptr;
    const double sum = xyz[0].Y + xyz[1].Y + xyz[2].Y;
    const float luminance[3] = {float(xyz[0].Y / sum), float(xyz[1].Y / sum), float(xyz[2].Y / sum)};
    return std::make_shared<GamutCompression>(linear, luminance, matrix, std::move(decode));
}

} // namespace

GamutCompression::GamutCompression(ColorManager::ColorProfilePtr linear, const float (&luminance)[3],
                                   const double (&matrix)[9], std::array<std::vector<float>, 3> decode)
    : m_linear(std::move(linear)), m_luminance{luminance[0], luminance[1], luminance[2]}, m_decode(std::move(decode))
{
    for (int i = 0; i < 9; ++i)
        m_matrix[i] = float(matrix[i]);
}

std::shared_ptr<const GamutCompression> GamutCompression::between(const ColorManager::ColorProfilePtr& source,
                                                                  int sourceMaxValue,
                                                                  const ColorManager::ColorProfilePtr& destination)
{
    if (!source || !source->hasProfile() || !destination || !destination->hasProfile())
        return nullptr;
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const GamutCompression>> made;
    const QString key = QStringLiteral("%1\n%2\n%3").arg(source->name()).arg(sourceMaxValue).arg(destination->name());
    QMutexLocker lock(&mutex);
    auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    std::shared_ptr<const GamutCompression> compression = make(source, sourceMaxValue, destination);
    made.insert(key, compression);
    return compression;
}

void GamutCompression::toLinear(const uint16_t* source, int sourceStep, float* out, int count) const
{
    const float* m = m_matrix;
    const float* red = m_decode[0].data();
    const float* green = m_decode[1].data();
    const float* blue = m_decode[2].data();
    for (int i = 0; i < count; ++i) {
        const uint16_t* s = source + size_t(i) * size_t(sourceStep);
        const float r = red[s[0]];
        const float g = green[s[1]];
        const float b = blue[s[2]];
        // Below black as the plain conversion clips it.
        float* o = out + size_t(i) * 3;
        o[0] = std::max(0.0f, m[0] * r + m[1] * g + m[2] * b);
        o[1] = std::max(0.0f, m[3] * r + m[4] * g + m[5] * b);
        o[2] = std::max(0.0f, m[6] * r + m[7] * g + m[8] * b);
    }
    compress(out, count, 3);
}

void GamutCompression::compress(float* pixels, int count, int pixelStep) const
{
    const float wr = m_luminance[0], wg = m_luminance[1], wb = m_luminance[2];
    for (int i = 0; i < count; ++i) {
        float* p = pixels + size_t(i) * size_t(pixelStep);
        float r = p[0], g = p[1], b = p[2];
        if (!(std::max({r, g, b}) > kKnee))
            continue;
        // Below black as the plain conversion has it: the smallest channel
        // goes, the others keep their shading.
        r = std::max(r, 0.0f);
        g = std::max(g, 0.0f);
        b = std::max(b, 0.0f);
        // The brightest channel through the shoulder, all channels alike, as
        // far as the colour is saturated.
        const float m = std::max({r, g, b});
        const float saturation = (m - std::min({r, g, b})) / m;
        const float scale = 1.0f - saturation * (1.0f - shoulder(m) / m);
        r *= scale;
        g *= scale;
        b *= scale;
        // Close to or above the top: toward the grey of its luminance through
        // a shoulder of how far the brightest channel goes towards the top
        // (1 at it), or white when the luminance itself is past it.
        const float top = std::max({r, g, b});
        if (top > kKnee) {
            const float yy = wr * r + wg * g + wb * b;
            if (yy >= 1.0f) {
                r = g = b = 1.0f;
            } else if (top > yy) {
                const float d = (top - yy) / (1.0f - yy);
                const float t = topShoulder(d) / d;
                r = yy + t * (r - yy);
                g = yy + t * (g - yy);
                b = yy + t * (b - yy);
            }
        }
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}
