#include "DngColorSpec.h"

#include "DngCameraProfile.h"
#include "DngNegative.h"
#include "DngTemperature.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kD50X = 0.3457;
constexpr double kD50Y = 0.3585;

bool isColorMatrix(const DngMatrix& m, int channels)
{
    return m.rows() == channels && m.columns() == 3;
}

// Camera calibration and analog balance ahead of a colour matrix.
DngMatrix cameraMatrix(const DngMatrix& colorMatrix, const DngMatrix& calibration,
                       const DngMatrix& analogBalance)
{
    const int n = colorMatrix.rows();
    const DngMatrix cc = calibration.rows() == n && calibration.columns() == n ? calibration
                                                                              : DngMatrix::identity(n);
    return analogBalance * (cc * colorMatrix);
}

} // namespace

DngColorSpec::DngColorSpec(const DngNegative& negative, const DngCameraProfile& profile)
{
    const int channels = profile.colorMatrix1.rows();
    if (channels < 3 || channels > 4 || !isColorMatrix(profile.colorMatrix1, channels))
        return;
    if (negative.colorChannels != 0 && negative.colorChannels != channels)
        return;
    m_channels = channels;

    const DngMatrix analogBalance = negative.analogBalance().size() == size_t(channels)
                                        ? DngMatrix::diagonal(negative.analogBalance())
                                        : DngMatrix::identity(channels);
    const bool calibrate = negative.cameraCalibrationSignature == profile.calibrationSignature;
    const DngMatrix none;
    const DngMatrix matrix1 = cameraMatrix(profile.colorMatrix1,
                                           calibrate ? negative.cameraCalibration1 : none, analogBalance);
    const DngMatrix matrix2 = isColorMatrix(profile.colorMatrix2, channels)
                                  ? cameraMatrix(profile.colorMatrix2,
                                                 calibrate ? negative.cameraCalibration2 : none,
                                                 analogBalance)
                                  : DngMatrix();
    setMatrices(matrix1, illuminantTemperature(profile.calibrationIlluminant1), matrix2,
                illuminantTemperature(profile.calibrationIlluminant2));
}

DngColorSpec::DngColorSpec(const DngMatrix& matrix1, double temperature1, const DngMatrix& matrix2,
                           double temperature2)
{
    const int channels = matrix1.rows();
    if (channels < 3 || channels > 4 || !isColorMatrix(matrix1, channels))
        return;
    m_channels = channels;
    setMatrices(matrix1, temperature1, isColorMatrix(matrix2, channels) ? matrix2 : DngMatrix(),
                temperature2);
}

void DngColorSpec::setMatrices(const DngMatrix& matrix1, double temperature1, const DngMatrix& matrix2,
                               double temperature2)
{
    m_matrix1 = matrix1;
    m_temperature1 = temperature1;
    m_temperature2 = temperature2;
    m_singleMatrix = matrix2.isEmpty() || !(temperature1 > 0.0) || !(temperature2 > 0.0)
                     || temperature1 == temperature2;
    if (!m_singleMatrix) {
        m_matrix2 = matrix2;
        // Keep the lower temperature first.
        if (m_temperature1 > m_temperature2) {
            std::swap(m_temperature1, m_temperature2);
            std::swap(m_matrix1, m_matrix2);
        }
    }
    m_valid = !m_matrix1.isEmpty();
}

double DngColorSpec::illuminantTemperature(int lightSource)
{
    // EXIF light sources: the standard illuminants' correlated colour
    // temperatures, and the middle of the ranges given for the others.
    switch (lightSource) {
    case 1:  // daylight
    case 4:  // flash
    case 9:  // fine weather
        return 5500.0;
    case 2:  // fluorescent
    case 14: // cool white fluorescent
        return 4150.0;
    case 3:  // tungsten
        return 2850.0;
    case 10: // cloudy
        return 6500.0;
    case 11: // shade
        return 7500.0;
    case 12: // daylight fluorescent
        return 6430.0;
    case 13: // day white fluorescent
        return 5000.0;
    case 15: // white fluorescent
        return 3450.0;
    case 16: // warm white fluorescent
        return 2940.0;
    case 17: // standard light A
        return 2856.0;
    case 18: // standard light B
        return 4874.0;
    case 19: // standard light C
        return 6774.0;
    case 20: // D55
        return 5503.0;
    case 21: // D65
        return 6504.0;
    case 22: // D75
        return 7504.0;
    case 23: // D50
        return 5003.0;
    case 24: // ISO studio tungsten
        return 3200.0;
    default:
        return 0.0;
    }
}

DngMatrix DngColorSpec::xyzToCamera(double x, double y) const
{
    if (!m_valid || m_singleMatrix)
        return m_matrix1;
    double temperature = 0.0;
    double tint = 0.0;
    DngTemperature::xyToTemperatureTint(x, y, temperature, tint);
    double w = 1.0;
    if (temperature >= m_temperature2)
        w = 0.0;
    else if (temperature > m_temperature1)
        w = (1.0 / temperature - 1.0 / m_temperature2) / (1.0 / m_temperature1 - 1.0 / m_temperature2);
    return m_matrix1.blend(m_matrix2, w);
}

bool DngColorSpec::neutralToXY(const DngVector& neutral, double& x, double& y) const
{
    if (!m_valid || neutral.size() != size_t(m_channels))
        return false;
    double lastX = kD50X;
    double lastY = kD50Y;
    bool found = false;
    for (int pass = 0; pass < 30; ++pass) {
        const DngMatrix cameraToXYZ = xyzToCamera(lastX, lastY).inverted();
        if (cameraToXYZ.isEmpty())
            break;
        const DngVector xyz = cameraToXYZ * neutral;
        const double sum = xyz[0] + xyz[1] + xyz[2];
        if (!(sum > 0.0) || !std::isfinite(sum) || !(xyz[1] > 0.0))
            break;
        const double nextX = xyz[0] / sum;
        const double nextY = xyz[1] / sum;
        const bool settled = std::fabs(nextX - lastX) + std::fabs(nextY - lastY) < 1e-7;
        lastX = nextX;
        lastY = nextY;
        found = true;
        if (settled)
            break;
    }
    if (!found)
        return false;
    x = lastX;
    y = lastY;
    return true;
}
