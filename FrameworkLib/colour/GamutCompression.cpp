#include "GamutCompression.h"

#include "ColorProfileWrapper.h"
#include "MatrixShaperRows.h"
#include "VectorExp.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <lcms2.h>

#include <immintrin.h>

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
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    const int done = wide && pixelStep == 3 ? compressWide(pixels, count) : 0;
    compressPlain(pixels + size_t(done) * size_t(pixelStep), count - done, pixelStep);
}

namespace {

// v up to the knee k, past it k + (1 - k) tanh((v - k) / (1 - k)).
__attribute__((target("avx2,fma"))) inline __m256 shoulderWide(__m256 v, float k)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 x = _mm256_div_ps(_mm256_sub_ps(v, _mm256_set1_ps(k)), _mm256_set1_ps(1.0f - k));
    const __m256 e = vectorExp(_mm256_add_ps(x, x));
    const __m256 tanh = _mm256_sub_ps(one, _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_add_ps(one, e)));
    const __m256 past = _mm256_add_ps(_mm256_set1_ps(k), _mm256_mul_ps(_mm256_set1_ps(1.0f - k), tanh));
    return _mm256_blendv_ps(v, past, _mm256_cmp_ps(v, _mm256_set1_ps(k), _CMP_GT_OQ));
}

} // namespace

// Eight pixels a step, the same steps as the plain form; a group with a
// sample that is not a number goes the plain way.
__attribute__((target("avx2,fma"))) int GamutCompression::compressWide(float* pixels, int count) const
{
    const __m256i at = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __m256 knee = _mm256_set1_ps(kKnee);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 wr = _mm256_set1_ps(m_luminance[0]);
    const __m256 wg = _mm256_set1_ps(m_luminance[1]);
    const __m256 wb = _mm256_set1_ps(m_luminance[2]);
    alignas(32) float lanes[3][8];
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        float* p = pixels + size_t(i) * 3;
        __m256 r = _mm256_i32gather_ps(p, at, 4);
        __m256 g = _mm256_i32gather_ps(p + 1, at, 4);
        __m256 b = _mm256_i32gather_ps(p + 2, at, 4);
        const __m256 unordered =
            _mm256_or_ps(_mm256_cmp_ps(r, r, _CMP_UNORD_Q),
                         _mm256_or_ps(_mm256_cmp_ps(g, g, _CMP_UNORD_Q), _mm256_cmp_ps(b, b, _CMP_UNORD_Q)));
        const __m256 bright = _mm256_cmp_ps(_mm256_max_ps(r, _mm256_max_ps(g, b)), knee, _CMP_GT_OQ);
        if (_mm256_movemask_ps(unordered) != 0) {
            compressPlain(p, 8, 3);
            continue;
        }
        if (_mm256_movemask_ps(bright) == 0)
            continue;
        r = _mm256_max_ps(r, zero);
        g = _mm256_max_ps(g, zero);
        b = _mm256_max_ps(b, zero);
        const __m256 m = _mm256_max_ps(r, _mm256_max_ps(g, b));
        const __m256 saturation = _mm256_div_ps(_mm256_sub_ps(m, _mm256_min_ps(r, _mm256_min_ps(g, b))), m);
        const __m256 scale = _mm256_sub_ps(
            one, _mm256_mul_ps(saturation, _mm256_sub_ps(one, _mm256_div_ps(shoulderWide(m, kKnee), m))));
        r = _mm256_mul_ps(r, scale);
        g = _mm256_mul_ps(g, scale);
        b = _mm256_mul_ps(b, scale);
        const __m256 top = _mm256_max_ps(r, _mm256_max_ps(g, b));
        const __m256 yy = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(wr, r), _mm256_mul_ps(wg, g)), _mm256_mul_ps(wb, b));
        const __m256 nearTop = _mm256_cmp_ps(top, knee, _CMP_GT_OQ);
        const __m256 white = _mm256_and_ps(nearTop, _mm256_cmp_ps(yy, one, _CMP_GE_OQ));
        const __m256 toGrey =
            _mm256_andnot_ps(white, _mm256_and_ps(nearTop, _mm256_cmp_ps(top, yy, _CMP_GT_OQ)));
        if (_mm256_movemask_ps(toGrey) != 0) {
            // Lanes that take no part divide by a safe 1 - 0.5.
            const __m256 y = _mm256_blendv_ps(_mm256_set1_ps(0.5f), yy, toGrey);
            const __m256 d = _mm256_div_ps(_mm256_sub_ps(top, y), _mm256_sub_ps(one, y));
            const __m256 t = _mm256_div_ps(shoulderWide(d, 0.9f), d);
            r = _mm256_blendv_ps(r, _mm256_add_ps(y, _mm256_mul_ps(t, _mm256_sub_ps(r, y))), toGrey);
            g = _mm256_blendv_ps(g, _mm256_add_ps(y, _mm256_mul_ps(t, _mm256_sub_ps(g, y))), toGrey);
            b = _mm256_blendv_ps(b, _mm256_add_ps(y, _mm256_mul_ps(t, _mm256_sub_ps(b, y))), toGrey);
        }
        r = _mm256_blendv_ps(r, one, white);
        g = _mm256_blendv_ps(g, one, white);
        b = _mm256_blendv_ps(b, one, white);
        _mm256_store_ps(lanes[0], r);
        _mm256_store_ps(lanes[1], g);
        _mm256_store_ps(lanes[2], b);
        // Only the bright pixels change.
        const int changed = _mm256_movemask_ps(bright);
        for (int j = 0; j < 8; ++j) {
            if (!(changed & (1 << j)))
                continue;
            p[3 * j] = lanes[0][j];
            p[3 * j + 1] = lanes[1][j];
            p[3 * j + 2] = lanes[2][j];
        }
    }
    return i;
}

void GamutCompression::compressPlain(float* pixels, int count, int pixelStep) const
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
