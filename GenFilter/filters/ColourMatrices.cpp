/*
 * Builds 3x3 colour matrices, stored row by row in float vectors, and applies them to float
 * pixels. Temperature, tint and vibrance are blends between fixed matrices, all made by
 * interpolateMatrix3x3. The two image functions share clippedMatrix, which limits the input and
 * then scales the result to regain the brightness lost; one of them runs a tone table first.
 * Functions given a matrix or table that is too short return without touching their output.
 */
#include "ColourMatrices.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{

using Matrix = std::vector<float>;

// Also the centre of the temperature and tint grid, where both are 0.
Matrix const kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Corrections at the grid points (temperature, tint).
Matrix const kWarm = {0.943600f,  0.002675f,  0.005041f,  -0.007777f, 0.920358f,
                      -0.017148f, -0.008024f, -0.007878f, 0.960261f};
Matrix const kCool = {0.979142f,  0.036249f,  0.002817f,  -0.017287f, 0.920582f,
                      0.011646f,  -0.022652f, -0.026577f, 1.074702f};
Matrix const kMagenta = {0.906594f,  -0.000259f, -0.010477f, -0.018567f, 0.939092f,
                         -0.018640f, -0.018131f, -0.000603f, 0.946000f};
Matrix const kWarmMagenta = {0.924122f,  -0.020445f, 0.000890f,  -0.014212f, 0.905768f,
                             -0.006181f, -0.002935f, -0.004765f, 0.971874f};
// The cool-magenta corner continues its two edges: (-100, 0) + (0, +100) -
// identity. (A measured corner that removed most of the blue channel did not
// fit the rest of the grid.)
Matrix const kCoolMagenta = {0.885736f,  0.035990f,  -0.007660f, -0.035854f, 0.859674f,
                             -0.006994f, -0.040783f, -0.027180f, 1.020702f};
Matrix const kGreen = {0.939045f,  -0.003930f, -0.002836f, -0.000679f, 0.939575f,
                       -0.000982f, -0.002294f, -0.006959f, 0.978312f};
Matrix const kWarmGreen = {0.943854f,  -0.000975f, -0.002007f, -0.000763f, 0.939464f,
                           -0.000088f, -0.001177f, -0.010710f, 0.980444f};
Matrix const kCoolGreen = {0.941665f,  -0.005945f, -0.004806f, 0.000431f, 0.954346f,
                           -0.000472f, -0.005581f, -0.008934f, 0.967088f};

Matrix const kVibrancePositive = {0.982936f, -0.086052f, 0.006068f,  -0.008757f, 0.897664f,
                                  0.009020f, 0.019322f,  -0.046465f, 0.930682f};
Matrix const kVibranceNegative = {0.964399f, -0.140464f, 0.070245f,  -0.052547f, 0.910789f,
                                  0.023836f, 0.018607f,  -0.104255f, 0.998710f};

// Only ever lengthens: existing values stay, and a longer vector keeps its extra entries.
void growToNine(Matrix& m)
{
    if (m.size() < 9)
        m.resize(9, 0.0f);
}

// Index x = v * 65535 read between its two neighbouring entries.
float throughTable(float v, std::vector<int> const& table)
{
    // v == v is false for NaN, which is replaced by 0 because clamp would let it through to the
    // int conversion. The limit keeps both indices within 0..65535, so the table needs 65536
    // entries.
    float const x = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f) * 65535.0f;
    float const lo = std::floor(x);
    float const hi = std::ceil(x);
    int const i0 = int(lo);
    int const i1 = int(hi);
    // For a whole x, lo and hi are equal and both weights would be 0, so the entry is read
    // directly. Otherwise the weights add up to 1: v = 0.5 gives x = 32767.5, the mean of entries
    // 32767 and 32768.
    float const t = i0 == i1 ? float(table[size_t(i0)])
                             : float(table[size_t(i1)]) * (x - lo) + float(table[size_t(i0)]) * (hi - x);
    return t / 65535.0f;
}

// Applies m to the input limited by clip, then scales all three results by one factor to restore
// the weighted brightness of the unlimited input. With the identity, clip levels of 1 and v = (2,
// 1, 1), the limited result is (1, 1, 1) with brightness 1.0 against 1.3 unlimited, so the output
// is (1.3, 1.3, 1.3): brightness is kept while the excess colour is lost.
void clippedMatrix(float* v, float const* m, float const* clip)
{
    float c[3];
    bool clipped = false;
    for (int j = 0; j < 3; ++j)
    {
        c[j] = std::min(v[j], clip[j]);
        clipped = clipped || v[j] > clip[j];
    }
    float o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = std::max(0.0f, m[3 * i] * c[0] + m[3 * i + 1] * c[1] + m[3 * i + 2] * c[2]);
    if (clipped)
    {
        float unclipped = 0.0f;
        // Weighting the matrix's columns gives the brightness of the full product directly,
        // without the limit and without the floor at 0 used for o.
        for (int j = 0; j < 3; ++j)
            unclipped += (0.3f * m[j] + 0.6f * m[3 + j] + 0.1f * m[6 + j]) * v[j];
        float const actual = 0.3f * o[0] + 0.6f * o[1] + 0.1f * o[2];
        // Both must be positive: a black result would divide by zero, and a negative brightness
        // would flip the signs.
        float const s = (actual > 0.0f && unclipped > 0.0f) ? unclipped / actual : 1.0f;
        for (float& x : o)
            x *= s;
    }
    for (int i = 0; i < 3; ++i)
        v[i] = o[i];
}

bool usableImage(BFImageBuffer const& image)
{
    return !image.area.IsEmpty() && image.bytesPerSample == 4 && image.organization.totalChannels >= 3;
}

// Hands the operation a pointer to sample 0 of each pixel. The operations below use p[0] to p[2]
// as the colour, so those samples have to lie next to each other.
template <typename PixelOperation>
void forEachPixel(BFImageBuffer& image, PixelOperation operation)
{
    IntRect const a = image.area;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            operation(TypedSample<float>(image, x, y, 0));
}

}  // namespace

void copyMatrix3x3(std::vector<float> const& source, std::vector<float>& destination)
{
    if (source.size() < 9)
        return;
    growToNine(destination);
    std::copy(source.begin(), source.begin() + 9, destination.begin());
}

void interpolateMatrix3x3(std::vector<float> const& a, std::vector<float> const& b, std::vector<float>& result,
                          float lo, float hi, float value)
{
    if (a.size() < 9 || b.size() < 9)
        return;
    float const c = std::clamp(value, lo, hi);
    // d is the share of a: 1 at lo and 0 at hi, which must differ. With 0, 100 and a value of 25,
    // the result is 0.75 a + 0.25 b. Each element depends only on the same element of a and b, so
    // result may be either of them.
    float const d = (hi - c) / (hi - lo);
    growToNine(result);
    for (size_t i = 0; i < 9; ++i)
        result[i] = a[i] * d + b[i] * (1.0f - d);
}

void temperatureTintMatrix(std::vector<float>& result, float temperature, float tint)
{
    result = kIdentity;
    // NaN in either setting leaves the identity.
    if (temperature != temperature || tint != tint)
        return;
    float const a = std::fabs(temperature);
    bool const warm = temperature >= 0.0f;
    Matrix neutralRow, magentaRow, greenRow;
    // Temperature is interpolated first, along the neutral, magenta and green edges of the grid,
    // and tint then blends two of those results. Temperature 50 and tint -20 give 0.8 of the
    // neutral mix and 0.2 of the green one. Beyond 100 in either direction the edge value holds.
    interpolateMatrix3x3(kIdentity, warm ? kWarm : kCool, neutralRow, 0.0f, 100.0f, a);
    interpolateMatrix3x3(kMagenta, warm ? kWarmMagenta : kCoolMagenta, magentaRow, 0.0f, 100.0f, a);
    interpolateMatrix3x3(kGreen, warm ? kWarmGreen : kCoolGreen, greenRow, 0.0f, 100.0f, a);
    if (tint > 0.0f)
        interpolateMatrix3x3(neutralRow, magentaRow, result, 0.0f, 100.0f, tint);
    else if (tint < 0.0f)
        interpolateMatrix3x3(neutralRow, greenRow, result, 0.0f, 100.0f, -tint);
    else
        result = neutralRow;
}

void applyTemperatureTint(std::vector<float> const& matrix, std::vector<float>& result, float temperature, float tint)
{
    if (matrix.size() < 9)
        return;
    Matrix correction;
    temperatureTintMatrix(correction, temperature, tint);
    Matrix const m(matrix.begin(), matrix.begin() + 9);  // result may be matrix
    growToNine(result);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            float s = 0.0f;
            // The correction stands on the left, so it acts on colours that have already passed
            // through matrix.
            for (int k = 0; k < 3; ++k)
                s += correction[size_t(3 * i + k)] * m[size_t(3 * k + j)];
            result[size_t(3 * i + j)] = s;
        }
}

// Strength 0 picks the negative matrix, but with no weight, so the result is the identity.
// Strengths beyond 1 or -1 act like 1 or -1.
void vibranceMatrix(std::vector<float>& result, float strength)
{
    interpolateMatrix3x3(kIdentity, strength > 0.0f ? kVibrancePositive : kVibranceNegative, result, 0.0f, 1.0f,
                         std::fabs(strength));
}

void applyToneTableAndMatrix(BFImageBuffer& image, std::vector<float> const& matrix,
                             std::vector<float> const& clipLevels, std::vector<int> const& toneTable, bool tableOnly)
{
    if (matrix.size() < 9 || clipLevels.size() < 3 || toneTable.size() < 65536 || !usableImage(image))
        return;
    forEachPixel(image, [&](float* p) {
        // The table comes first because the clip levels are compared with toned values. All three
        // channels must be done before the matrix mixes them.
        for (int c = 0; c < 3; ++c)
            p[c] = throughTable(p[c], toneTable);
        if (!tableOnly)
            clippedMatrix(p, matrix.data(), clipLevels.data());
    });
}

void applyMatrixWithHighlightRestore(BFImageBuffer& image, std::vector<float> const& matrix,
                                     std::vector<float> const& clipLevels)
{
    if (matrix.size() < 9 || clipLevels.size() < 3 || !usableImage(image))
        return;
    forEachPixel(image, [&](float* p) { clippedMatrix(p, matrix.data(), clipLevels.data()); });
}
