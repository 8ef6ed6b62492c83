/*
 * Turns a camera's calibration matrices and a chosen white into the matrices between camera values
 * and the connection space. The constructor only normalises and stores the calibration;
 * cameraWhite, pcsToCamera and cameraToPCS stay zero until setWhiteXY runs. That call estimates
 * the white's temperature, blends the calibrations by it, adapts between the whites and then
 * inverts the result or uses the forward matrix. The const helpers do the separate steps and leave
 * the object unchanged.
 */
#include "CameraColorSpec.h"

#include "IsotemperatureTable.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Bradford cone response and its inverse, as published (rounded).
constexpr float kBradford[9] = {0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f};
// Rounded like the matrix above, so the product of the two is the identity only approximately.
constexpr float kBradfordInverse[9] = {0.986993f, -0.147054f, 0.159963f, 0.432305f, 0.51836f,
                                       0.049291f, -0.008529f, 0.040043f, 0.968487f};

IsotemperatureTable::Row const& row(int i)
{
    return IsotemperatureTable::row(i);
}

// Unit vector (du, dv) along a row's isotemperature line.
void lineDirection(IsotemperatureTable::Row const& r, float& du, float& dv)
{
    float const length = std::hypot(1.0f, r.slope);
    du = 1.0f / length;
    dv = r.slope / length;
}

// The vector must not be zero, as its length is the divisor.
void normalize2(float& du, float& dv)
{
    float const length = std::hypot(du, dv);
    du /= length;
    dv /= length;
}

// rows x inner times inner x columns, all row-major.
void multiply(float const* a, float const* b, int rows, int inner, int columns, float* out)
{
    // out is written while a and b are still being read, so it must not overlap either of them.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            float s = 0.0f;
            for (int k = 0; k < inner; ++k)
                s += a[i * inner + k] * b[k * columns + j];
            out[i * columns + j] = s;
        }
}

// Each of the three rows is scaled on its own to sum 1: (1, 2, 1, 0) becomes (0.25, 0.5, 0.25, 0).
// A row summing to 0, such as the all-zero default, is left alone to avoid dividing by zero.
void normalizeForwardRows(float matrix[12])
{
    for (int j = 0; j < 3; ++j)
    {
        float* r = matrix + j * 4;
        float const sum = r[0] + r[1] + r[2] + r[3];
        if (sum != 0.0f)
            for (int k = 0; k < 4; ++k)
                r[k] /= sum;
    }
}

// Starts from the first value, not from 0, so the result can be negative; callers test it for > 0
// before dividing.
float largestOf4(float const v[4])
{
    float largest = v[0];
    for (int k = 1; k < 4; ++k)
        if (v[k] > largest)
            largest = v[k];
    return largest;
}

}  // namespace

CameraColorSpec::CameraColorSpec() = default;

CameraColorSpec::CameraColorSpec(CameraColorSpecParams params)
{
    channels = params.channels;
    temperature1 = params.calibrationTemperature1;
    temperature2 = params.calibrationTemperature2;
    std::memcpy(colorMatrix1, params.colorMatrix1, sizeof colorMatrix1);
    std::memcpy(colorMatrix2, params.colorMatrix2, sizeof colorMatrix2);
    std::memcpy(forwardMatrix1, params.forwardMatrix1, sizeof forwardMatrix1);
    std::memcpy(forwardMatrix2, params.forwardMatrix2, sizeof forwardMatrix2);
    hasForwardMatrices = params.hasForwardMatrices;

    // Set 1 is normalised before the branch so that the copies made for a single illuminant are
    // already normalised too.
    normalizeColorMatrix(colorMatrix1);
    normalizeForwardRows(forwardMatrix1);
    if (temperature1 <= 0.0f || temperature2 <= 0.0f || temperature1 == temperature2)
    {
        // The value has no effect on blending: with twoIlluminants false, findXYZtoCamera takes
        // set 1 before it compares temperatures.
        temperature1 = 5000.0f;
        temperature2 = 5000.0f;
        std::memcpy(colorMatrix2, colorMatrix1, sizeof colorMatrix2);
        std::memcpy(forwardMatrix2, forwardMatrix1, sizeof forwardMatrix2);
        twoIlluminants = false;
    }
    else
    {
        normalizeColorMatrix(colorMatrix2);
        normalizeForwardRows(forwardMatrix2);
        twoIlluminants = true;
    }
}

void CameraColorSpec::xyToXYZ(float x, float y, float xyz[3])
{
    // The lower limit on y keeps the divisions below finite.
    x = x < 1e-6f ? 1e-6f : (x > 0.999999f ? 0.999999f : x);
    y = y < 1e-6f ? 1e-6f : (y > 0.999999f ? 0.999999f : y);
    // Scaling both by one factor keeps X = x / y and stops Z from going negative: (0.8, 0.4)
    // becomes about (0.667, 0.333), giving XYZ of about (2, 1, 0).
    if (x + y > 0.999999f)
    {
        float const s = 0.999999f / (x + y);
        x *= s;
        y *= s;
    }
    xyz[0] = x / y;
    xyz[1] = 1.0f;
    xyz[2] = (1.0f - x - y) / y;
}

// One factor serves the whole matrix, so the ratios between channels survive. A largest row sum of
// 0.5 doubles every entry; if no row sum is positive, m stays 0 and nothing changes.
void CameraColorSpec::normalizeColorMatrix(float matrix[12]) const
{
    float m = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        float const sum = matrix[k * 3] + matrix[k * 3 + 1] + matrix[k * 3 + 2];
        if (sum > m)
            m = sum;
    }
    if (m > 0.0f && (m < 0.99f || m > 1.01f))
    {
        float const s = 1.0f / m;
        for (int i = 0; i < 12; ++i)
            matrix[i] *= s;
    }
}

// Finds the two table rows around the temperature, blends their points and line directions, then
// moves along the blended line by the tint.
void CameraColorSpec::temperatureTintToXY(float temperature, float tint, float xy[2]) const
{
    float const r = 1000000.0f / temperature;
    // Values beyond the last row keep this index, so the last two rows are extrapolated with a
    // negative f.
    int i = 29;
    for (int k = 0; k < 30; ++k)
    {
        if (r < row(k + 1).mired)
        {
            i = k;
            break;
        }
    }
    IsotemperatureTable::Row const& a = row(i);
    IsotemperatureTable::Row const& b = row(i + 1);
    // f is the weight of row a, linear in mired: 160 between rows at 150 and 170 would give 0.5,
    // and 155 would give 0.75.
    float const f = (b.mired - r) / (b.mired - a.mired);
    float u = a.u * f + b.u * (1.0f - f);
    float v = a.v * f + b.v * (1.0f - f);
    float du1, dv1, du2, dv2;
    lineDirection(a, du1, dv1);
    lineDirection(b, du2, dv2);
    float du = du1 * f + du2 * (1.0f - f);
    float dv = dv1 * f + dv2 * (1.0f - f);
    normalize2(du, dv);
    // The scale is negative, so a positive tint moves against the line direction: tint 30 gives an
    // offset of -0.01.
    float const offset = tint / kTintScale;
    u += du * offset;
    v += dv * offset;
    // From CIE 1960 (u, v) back to (x, y), the reverse of the conversion that opens
    // xyToTemperatureTint.
    float const d = u - 4.0f * v + 2.0f;
    xy[0] = 1.5f * u / d;
    xy[1] = v / d;
}

// Walks the isotemperature lines until the point is no longer on the positive side of one, then
// interpolates between that line and the one before it.
void CameraColorSpec::xyToTemperatureTint(float x, float y, float* temperature, float* tint) const
{
    float const denominator = 1.5f - x + 6.0f * y;
    float const u = 2.0f * x / denominator;
    float const v = 3.0f * y / denominator;

    float lastDt = 0.0f;
    float lastDu = 0.0f;
    float lastDv = 0.0f;
    float dt = 0.0f;
    float du = 0.0f;
    float dv = 0.0f;
    int i = 1;
    for (; i <= 30; ++i)
    {
        lineDirection(row(i), du, dv);
        // Cross product of the unit direction and the vector from the row's point, which is the
        // signed distance to the line.
        dt = (v - row(i).v) * du - (u - row(i).u) * dv;
        if (dt <= 0.0f || i == 30)
            break;
        lastDt = dt;
        lastDu = du;
        lastDv = dv;
    }
    // Now the distance past line i as a positive number, or 0 when the point lies beyond even the
    // last line, which gives that row's temperature.
    dt = -(dt < 0.0f ? dt : 0.0f);
    // Weight of row i - 1: distances of 3 before and 1 after give 0.25, so the nearer row i counts
    // more. At i = 1 no earlier distance exists, and 0 selects row 1 alone.
    float const f = i == 1 ? 0.0f : dt / (lastDt + dt);
    IsotemperatureTable::Row const& a = row(i - 1);
    IsotemperatureTable::Row const& b = row(i);
    float const t = 1000000.0f / (a.mired * f + b.mired * (1.0f - f));
    float const u0 = a.u * f + b.u * (1.0f - f);
    float const v0 = a.v * f + b.v * (1.0f - f);
    float ddu = lastDu * f + du * (1.0f - f);
    float ddv = lastDv * f + dv * (1.0f - f);
    normalize2(ddu, ddv);
    // Projects the remaining offset onto the blended direction and scales it to tint units.
    float const k = ((u - u0) * ddu + (v - v0) * ddv) * kTintScale;
    *temperature = t - 1.819f;
    *tint = k - 9.596f;
}

void CameraColorSpec::findXYZtoCamera(float x, float y, float colorMatrix[12], float forwardMatrix[12]) const
{
    float t = 0.0f;
    float tint = 0.0f;
    xyToTemperatureTint(x, y, &t, &tint);
    float g;
    // g is the weight of the first calibration. It is linear in 1 / t: between 2850 K and 6500 K,
    // 4000 K gives about 0.49, where a blend linear in t would give about 0.68.
    if (!twoIlluminants || t < temperature1)
        g = 1.0f;
    else if (t > temperature2)
        g = 0.0f;
    else
        g = (1.0f / t - 1.0f / temperature2) / (1.0f / temperature1 - 1.0f / temperature2);

    if (g >= 1.0f)
    {
        // sizeof names the member array on purpose; the parameter is only a pointer, and its size
        // would be that of a pointer.
        std::memcpy(colorMatrix, colorMatrix1, sizeof colorMatrix1);
        std::memcpy(forwardMatrix, forwardMatrix1, sizeof forwardMatrix1);
    }
    else if (g <= 0.0f)
    {
        std::memcpy(colorMatrix, colorMatrix2, sizeof colorMatrix2);
        std::memcpy(forwardMatrix, forwardMatrix2, sizeof forwardMatrix2);
    }
    else
    {
        for (int i = 0; i < 12; ++i)
        {
            colorMatrix[i] = g * colorMatrix1[i] + (1.0f - g) * colorMatrix2[i];
            forwardMatrix[i] = g * forwardMatrix1[i] + (1.0f - g) * forwardMatrix2[i];
        }
    }
    // Done last, so it overrides whatever the stored forward matrices contributed.
    if (!hasForwardMatrices)
        std::memset(forwardMatrix, 0, 12 * sizeof(float));
}

// Builds inverse x diagonal x Bradford: each cone response is scaled by the ratio of the two
// whites. Equal whites give the identity up to the rounding of the constants.
void CameraColorSpec::mapWhiteMatrix(float const white1[2], float const white2[2], float result[9]) const
{
    float xyz1[3];
    float xyz2[3];
    xyToXYZ(white1[0], white1[1], xyz1);
    xyToXYZ(white2[0], white2[1], xyz2);
    float w1[3];
    float w2[3];
    multiply(kBradford, xyz1, 3, 3, 1, w1);
    multiply(kBradford, xyz2, 3, 3, 1, w2);
    float scaled[9];
    for (int c = 0; c < 3; ++c)
    {
        float const a = w1[c] > 0.0f ? w1[c] : 0.0f;
        float const b = w2[c] > 0.0f ? w2[c] : 0.0f;
        // A ratio of 0.8 to 0.5 gives 1.6. A source response of 0 or less takes the upper limit
        // instead of a division by zero.
        float s = a > 0.0f ? b / a : 10.0f;
        s = s < 0.1f ? 0.1f : (s > 10.0f ? 10.0f : s);
        for (int j = 0; j < 3; ++j)
            scaled[c * 3 + j] = s * kBradford[c * 3 + j];
    }
    multiply(kBradfordInverse, scaled, 3, 3, 3, result);
}

// Gives the least-squares inverse. With fewer than three rows A^T A has rank below 3, so a true
// inverse exists only for count 3 or 4.
bool CameraColorSpec::pseudoInverse(float const matrix[12], float result[12], int count) const
{
    if (count < 1 || count > 4)
        return false;
    // N = A^T A, with the identity beside it for Gauss-Jordan.
    float n[3][6] = {};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            float s = 0.0f;
            for (int k = 0; k < count; ++k)
                s += matrix[k * 3 + i] * matrix[k * 3 + j];
            n[i][j] = s;
        }
        n[i][3 + i] = 1.0f;
    }
    // Partial pivoting, and a refusal of a singular (or non-finite) N: the
    // plain elimination would divide by zero there.
    for (int c = 0; c < 3; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(n[r][c]) > std::fabs(n[pivot][c]))
                pivot = r;
        // The negated comparison also catches a NaN pivot, and isfinite an infinite one.
        if (!(std::fabs(n[pivot][c]) > 1e-30f) || !std::isfinite(n[pivot][c]))
            return false;
        if (pivot != c)
            for (int j = 0; j < 6; ++j)
                std::swap(n[c][j], n[pivot][j]);
        float const p = 1.0f / n[c][c];
        for (int j = 0; j < 6; ++j)
            n[c][j] *= p;
        for (int r = 0; r < 3; ++r)
        {
            if (r == c)
                continue;
            // Saved first because the loop below turns n[r][c] itself into 0.
            float const f = n[r][c];
            for (int j = 0; j < 6; ++j)
                n[r][j] -= f * n[c][j];
        }
    }
    // N^-1 A^T: 3 x count into rows of 4.
    for (int i = 0; i < 3; ++i)
    {
        // result is first written here, after every pivot has passed, so a refusal leaves it as it
        // was.
        for (int k = 0; k < count; ++k)
        {
            float s = 0.0f;
            for (int j = 0; j < 3; ++j)
                s += n[i][3 + j] * matrix[k * 3 + j];
            result[i * 4 + k] = s;
        }
        if (count == 3)
            result[i * 4 + 3] = 0.0f;
    }
    return true;
}

// Order matters: cameraWhite has to be ready for the forward-matrix branch, and the scaled
// pcsToCamera for the two branches that invert it.
void CameraColorSpec::setWhiteXY(float x, float y)
{
    whiteXY[0] = x;
    whiteXY[1] = y;
    float cm[12];
    float fm[12];
    findXYZtoCamera(x, y, cm, fm);

    float white[3];
    xyToXYZ(x, y, white);
    float camera[4];
    multiply(cm, white, 4, 3, 1, camera);
    float const largest = largestOf4(camera);
    for (int k = 0; k < 4; ++k)
    {
        float const c = largest > 0.0f ? camera[k] / largest : 0.0f;
        // The lower limit keeps the division by cameraWhite finite. A zero fourth matrix row, as
        // three-channel cameras have, ends at 0.001.
        cameraWhite[k] = c < 0.001f ? 0.001f : (c > 1.0f ? 1.0f : c);
    }

    float adapt[9];
    float const xy[2] = {x, y};
    mapWhiteMatrix(pcsWhiteXY, xy, adapt);
    multiply(cm, adapt, 4, 3, 3, pcsToCamera);
    float pcsWhite[3];
    xyToXYZ(pcsWhiteXY[0], pcsWhiteXY[1], pcsWhite);
    float response[4];
    multiply(pcsToCamera, pcsWhite, 4, 3, 1, response);
    // Scales so that the strongest channel answers the connection-space white with exactly 1, up
    // to rounding.
    float const s = largestOf4(response);
    if (s > 0.0f)
        for (float& v : pcsToCamera)
            v /= s;

    if (hasForwardMatrices)
    {
        // Divides out the white before the forward matrix applies: a channel whose white is 0.5
        // has its column doubled.
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k)
                cameraToPCS[j * 4 + k] = fm[j * 4 + k] / cameraWhite[k];
    }
    else if (channels == 4)
    {
        // Four channels are first reduced to three by the hint H. With P = pcsToCamera the result
        // is (H P)^-1 H, which times P gives the identity.
        float reduced[9];
        multiply(reductionHint, pcsToCamera, 3, 4, 3, reduced);
        // pseudoInverse takes a 4 x 3 array, so the nine values are padded; count 3 keeps it from
        // reading the spare row.
        float reducedStorage[12] = {};
        std::memcpy(reducedStorage, reduced, sizeof reduced);
        float inverse[12] = {};
        if (pseudoInverse(reducedStorage, inverse, 3))
        {
            float inverse3[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    inverse3[i * 3 + j] = inverse[i * 4 + j];
            multiply(inverse3, reductionHint, 3, 3, 4, cameraToPCS);
        }
    }
    else
    {
        pseudoInverse(pcsToCamera, cameraToPCS, channels);
    }
}
