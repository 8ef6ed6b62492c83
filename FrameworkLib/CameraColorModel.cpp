/*
 * Relates a camera's neutral colour, the chromaticity of the light and its temperature and tint. A
 * colour matrix is blended for a given white from two calibration matrices, using the temperature
 * that robertson() finds in the isotemperature table. neutralToXY() turns this round by iteration,
 * because the matrix it must invert depends on the white it is looking for.
 */
#include "CameraColorModel.h"

#include "IsotemperatureTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Offsets that line this program's temperatures up with its earlier versions.
constexpr float kTemperatureOffset = 1.819f;
constexpr float kTintOffset = 9.596f;

// Adjugate over determinant, worked in double to limit cancellation. A determinant that is near
// zero or not finite returns false and leaves out unwritten.
bool invert3(const float m[3][3], float out[3][3])
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    const double r = 1.0 / det;
    out[0][0] = float((e * i - f * h) * r);
    out[0][1] = float((c * h - b * i) * r);
    out[0][2] = float((b * f - c * e) * r);
    out[1][0] = float((f * g - d * i) * r);
    out[1][1] = float((a * i - c * g) * r);
    out[1][2] = float((c * d - a * f) * r);
    out[2][0] = float((d * h - e * g) * r);
    out[2][1] = float((b * g - a * h) * r);
    out[2][2] = float((a * e - b * d) * r);
    return true;
}

} // namespace

CameraColorModel::CameraColorModel(const Record& record)
    : record_(record)
{
    const float t1 = record_.calibrationTemperature1;
    const float t2 = record_.calibrationTemperature2;
    // The negated comparisons also catch NaN. Without two distinct positive temperatures the first
    // matrix serves for every white, which also keeps the blend below from dividing by zero.
    singleMatrix_ = !(t1 > 0.0f) || !(t2 > 0.0f) || t1 == t2;
    if (singleMatrix_) {
        record_.calibrationTemperature1 = 5000.0f;
        record_.calibrationTemperature2 = 5000.0f;
        std::memcpy(record_.colorMatrix2, record_.colorMatrix1, sizeof(Matrix));
    }
}

void CameraColorModel::matrixForWhite(float x, float y, Matrix& out) const
{
    if (singleMatrix_) {
        std::memcpy(out, record_.colorMatrix1, sizeof(Matrix));
        return;
    }
    float temperature = 0.0f;
    float tint = 0.0f;
    robertson(x, y, temperature, tint);
    // Blend by reciprocal temperature between the two calibration points.
    float t1 = record_.calibrationTemperature1;
    float t2 = record_.calibrationTemperature2;
    const Matrix* m1 = &record_.colorMatrix1;
    const Matrix* m2 = &record_.colorMatrix2;
    // Matrices and temperatures swap together, so m1 stays with the lower temperature whichever
    // order the record uses.
    if (t1 > t2) {
        std::swap(t1, t2);
        std::swap(m1, m2);
    }
    // w is the share of the lower-temperature matrix, and beyond either end the nearer matrix is
    // used alone. Between 2500 and 5000, a temperature of 4000 gives (0.00025 - 0.0002) / (0.0004
    // - 0.0002) = 0.25.
    float w = 1.0f;
    if (temperature >= t2)
        w = 0.0f;
    else if (temperature > t1)
        w = (1.0f / temperature - 1.0f / t2) / (1.0f / t1 - 1.0f / t2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = w * (*m1)[r][c] + (1.0f - w) * (*m2)[r][c];
}

// Starts at D50 and feeds each chromaticity back in as the next white, until x and y together move
// less than 1e-7 or 30 passes are done. A singular matrix or an unusable sum ends the search with
// the last good estimate.
void CameraColorModel::neutralToXY(const float neutral[3], float& x, float& y) const
{
    float lastX = kD50X;
    float lastY = kD50Y;
    for (int pass = 0; pass < 30; ++pass) {
        Matrix m;
        Matrix inverse;
        matrixForWhite(lastX, lastY, m);
        if (!invert3(m, inverse))
            break;
        float xyz[3];
        for (int r = 0; r < 3; ++r)
            xyz[r] = inverse[r][0] * neutral[0] + inverse[r][1] * neutral[1] + inverse[r][2] * neutral[2];
        const float sum = xyz[0] + xyz[1] + xyz[2];
        if (!(sum > 0.0f) || !std::isfinite(sum))
            break;
        const float nextX = xyz[0] / sum;
        const float nextY = xyz[1] / sum;
        const bool settled = std::fabs(nextX - lastX) + std::fabs(nextY - lastY) < 1e-7f;
        lastX = nextX;
        lastY = nextY;
        if (settled)
            break;
    }
    x = lastX;
    y = lastY;
}

void CameraColorModel::robertson(float x, float y, float& temperature, float& tint)
{
    // Converts xy to CIE 1960 uv, the plane in which the table's lines are given.
    const float denominator = -x + 6.0f * y + 1.5f;
    const float u = 2.0f * x / denominator;
    const float v = 3.0f * y / denominator;

    float lastDt = 0.0f;
    float lastDu = 0.0f;
    float lastDv = 0.0f;
    for (int index = 1; index < IsotemperatureTable::kRows; ++index) {
        const IsotemperatureTable::Row& row = IsotemperatureTable::row(index);
        const IsotemperatureTable::Row& previous = IsotemperatureTable::row(index - 1);
        // Unit vector along the isotemperature line.
        float du = 1.0f;
        float dv = row.slope;
        float length = std::sqrt(1.0f + dv * dv);
        du /= length;
        dv /= length;
        // Signed distance of (u, v) to the line.
        float uu = u - row.u;
        float vv = v - row.v;
        float dt = -uu * dv + vv * du;
        // The first line with the point on its far side ends the search, so the rows must stay in
        // order. The last row ends it regardless; a distance still positive there is set to 0,
        // which selects that row.
        if (dt <= 0.0f || index == IsotemperatureTable::kRows - 1) {
            if (dt > 0.0f)
                dt = 0.0f;
            dt = -dt;
            // f is the weight of the previous row. With distances 3 before and 1 past the line, f
            // = 1 / (3 + 1) = 0.25, so the nearer row counts for three quarters. At index 1 no
            // earlier distance exists, hence 0.
            const float f = index == 1 ? 0.0f : dt / (lastDt + dt);
            temperature = 1.0e6f / (previous.mired * f + row.mired * (1.0f - f));
            uu = u - (previous.u * f + row.u * (1.0f - f));
            vv = v - (previous.v * f + row.v * (1.0f - f));
            du = du * (1.0f - f) + lastDu * f;
            dv = dv * (1.0f - f) + lastDv * f;
            length = std::sqrt(du * du + dv * dv);
            du /= length;
            dv /= length;
            // Tint is the offset from the interpolated table point, projected on the blended line
            // direction and scaled.
            tint = (uu * du + vv * dv) * kTintScale;
            return;
        }
        lastDt = dt;
        lastDu = du;
        lastDv = dv;
    }
}

// The offsets apply to these reported values only; matrixForWhite() calls robertson() directly and
// blends by the unshifted temperature.
void CameraColorModel::xyToTempTint(float x, float y, float& temperature, float& tint)
{
    robertson(x, y, temperature, tint);
    temperature -= kTemperatureOffset;
    tint -= kTintOffset;
}
