/*
 * Turns a camera neutral into a white point, and a white point into temperature and tint, using
 * the DNG colour classes. The constructor first settles the calibration record, so neutralToXY can
 * always blend two matrices.
 */
#include "CameraColorModel.h"

#include "DngColorSpec.h"
#include "DngTemperature.h"

#include <cstring>

namespace {

// Offsets that line this program's temperatures up with its earlier versions.
constexpr float kTemperatureOffset = 1.819f;
constexpr float kTintOffset = 9.596f;

DngMatrix toDngMatrix(const CameraColorModel::Matrix& m)
{
    std::vector<double> values;
    values.reserve(9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            values.push_back(double(m[r][c]));
    return DngMatrix(3, 3, values);
}

} // namespace

CameraColorModel::CameraColorModel(const Record& record)
    : record_(record)
{
    const float t1 = record_.calibrationTemperature1;
    const float t2 = record_.calibrationTemperature2;
    // The negated tests also catch NaN. Without two different positive temperatures there is
    // nothing to blend between, so the first matrix is used for both ends at one shared
    // temperature.
    singleMatrix_ = !(t1 > 0.0f) || !(t2 > 0.0f) || t1 == t2;
    if (singleMatrix_) {
        record_.calibrationTemperature1 = 5000.0f;
        record_.calibrationTemperature2 = 5000.0f;
        std::memcpy(record_.colorMatrix2, record_.colorMatrix1, sizeof(Matrix));
    }
}

void CameraColorModel::neutralToXY(const float neutral[3], float& x, float& y) const
{
    // The DNG colour model's iteration, blending the two matrices by
    // reciprocal temperature; D50 when the neutral gives no white point.
    const DngColorSpec spec(toDngMatrix(record_.colorMatrix1), record_.calibrationTemperature1,
                            toDngMatrix(record_.colorMatrix2), record_.calibrationTemperature2);
    // Preset to D50, the result when the call finds no white point.
    double whiteX = kD50X;
    double whiteY = kD50Y;
    spec.neutralToXY({double(neutral[0]), double(neutral[1]), double(neutral[2])}, whiteX, whiteY);
    x = float(whiteX);
    y = float(whiteY);
}

void CameraColorModel::robertson(float x, float y, float& temperature, float& tint)
{
    double t = 0.0;
    double n = 0.0;
    DngTemperature::xyToTemperatureTint(x, y, t, n);
    temperature = float(t);
    tint = float(n);
}

// Shifts the raw result of robertson by the fixed offsets: 5000 and 0 become 4998.181 and -9.596.
// Values from the two functions must not be mixed.
void CameraColorModel::xyToTempTint(float x, float y, float& temperature, float& tint)
{
    robertson(x, y, temperature, tint);
    temperature -= kTemperatureOffset;
    tint -= kTintOffset;
}
