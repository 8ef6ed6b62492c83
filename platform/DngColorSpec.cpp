/*
 * Models how one camera records colour and derives, for a white point, the matrices between camera
 * values and the D50 connection space. The constructors check the matrix shapes and hand the
 * colour matrices to setMatrices, which orders them by temperature and decides whether one or two
 * are in use. From then on a single weight per white point blends the colour, forward and
 * reference matrices alike, so their order must agree. neutralToXY searches for the white point
 * behind a camera neutral and stores nothing, while setWhiteXY stores its results for the
 * accessors, replacing those of the previous call.
 */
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
// Where the search for a neutral's white point starts: D50 as a colour
// specification stores it, to five places.
constexpr double kSearchStartX = 0.34567;
constexpr double kSearchStartY = 0.35850;

bool isColorMatrix(const DngMatrix& m, int channels)
{
    return m.rows() == channels && m.columns() == 3;
}

// Camera calibration and analog balance ahead of a colour matrix.
DngMatrix cameraMatrix(const DngMatrix& colorMatrix, const DngMatrix& calibration,
                       const DngMatrix& analogBalance)
{
    const int n = colorMatrix.rows();
    // A calibration of any size but n x n, including the empty matrix passed when the signatures
    // differ, counts as the identity.
    const DngMatrix cc = calibration.rows() == n && calibration.columns() == n ? calibration
                                                                              : DngMatrix::identity(n);
    return analogBalance * (cc * colorMatrix);
}

} // namespace

DngColorSpec::DngColorSpec(const DngNegative& negative, const DngCameraProfile& profile)
{
    const int channels = profile.colorMatrix1.rows();
    // Each early return leaves m_valid false, because only setMatrices sets it.
    if (channels < 3 || channels > 4 || !isColorMatrix(profile.colorMatrix1, channels))
        return;
    // A channel count of 0 in the negative is accepted with either matrix size.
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
    // An unusable second matrix is passed on as an empty one, which puts setMatrices into
    // single-matrix mode instead of failing the model.
    const DngMatrix matrix2 = isColorMatrix(profile.colorMatrix2, channels)
                                  ? cameraMatrix(profile.colorMatrix2,
                                                 calibrate ? negative.cameraCalibration2 : none,
                                                 analogBalance)
                                  : DngMatrix();
    setMatrices(matrix1, illuminantTemperature(profile.calibrationIlluminant1), matrix2,
                illuminantTemperature(profile.calibrationIlluminant2));

    // Forward matrices, kept with the calibration of their illuminant.
    const auto isForward = [channels](const DngMatrix& m) { return m.rows() == 3 && m.columns() == channels; };
    if (m_valid && isForward(profile.forwardMatrix1)) {
        // The same factor that cameraMatrix puts ahead of the colour matrix. setWhiteXY inverts it
        // to take camera values back to the reference camera that the forward matrices expect.
        const auto reference = [&](const DngMatrix& calibration) {
            const DngMatrix cc = calibrate && calibration.rows() == channels && calibration.columns() == channels
                                     ? calibration
                                     : DngMatrix::identity(channels);
            return analogBalance * cc;
        };
        DngMatrix forward1 = profile.forwardMatrix1;
        DngMatrix reference1 = reference(negative.cameraCalibration1);
        // With the first forward matrix standing in for a missing second one, both ends of the
        // blend are equal and the weight affects only the reference matrices.
        DngMatrix forward2 = isForward(profile.forwardMatrix2) ? profile.forwardMatrix2 : forward1;
        DngMatrix reference2 = reference(negative.cameraCalibration2);
        // setMatrices keeps the lower temperature first; follow its order.
        if (!m_singleMatrix && illuminantTemperature(profile.calibrationIlluminant1)
                                   > illuminantTemperature(profile.calibrationIlluminant2)) {
            // With illuminants at 6504 K and 2856 K, the weight belongs to the 2856 K entry.
            // Unswapped, it would be applied to the forward matrix and calibration of the other
            // illuminant.
            std::swap(forward1, forward2);
            std::swap(reference1, reference2);
        }
        m_forward1 = forward1;
        m_forward2 = forward2;
        m_reference1 = reference1;
        m_reference2 = reference2;
    }
}

// The matrices are used as given, without analog balance or camera calibration. No forward
// matrices are set, so setWhiteXY obtains cameraToPCS by inversion.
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
    // Interpolation needs two known and different temperatures: equal ones would make the divisor
    // in temperatureWeight zero. In single-matrix mode the first matrix stays in use and m_matrix2
    // stays empty.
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
    // Callers test for a temperature above 0, so an unknown code turns interpolation off rather
    // than acting as a real temperature.
    default:
        return 0.0;
    }
}

double DngColorSpec::temperatureWeight(double x, double y, double temperature1, double temperature2)
{
    double temperature = 0.0;
    double tint = 0.0;
    DngTemperature::xyToTemperatureTint(x, y, temperature, tint);
    // The weight stays 1 at or below temperature1. Between the two the scale is reciprocal: with
    // 2856 K and 6504 K, a white of 4000 K gives 0.0000962 / 0.0001964, about 0.49, where a scale
    // linear in kelvin would give 0.69.
    double w = 1.0;
    if (temperature >= temperature2)
        w = 0.0;
    else if (temperature > temperature1)
        w = (1.0 / temperature - 1.0 / temperature2) / (1.0 / temperature1 - 1.0 / temperature2);
    return w;
}

double DngColorSpec::interpolationWeight(double x, double y) const
{
    // Weight 1 selects the first colour, forward and reference matrix throughout.
    if (m_singleMatrix)
        return 1.0;
    return temperatureWeight(x, y, m_temperature1, m_temperature2);
}

DngMatrix DngColorSpec::xyzToCamera(double x, double y) const
{
    // m_matrix2 is empty in single-matrix mode, so there is nothing to blend with.
    if (!m_valid || m_singleMatrix)
        return m_matrix1;
    return m_matrix1.blend(m_matrix2, interpolationWeight(x, y));
}

DngMatrix DngColorSpec::forwardMatrixFor(double w) const
{
    if (m_forward1.isEmpty())
        return DngMatrix();
    DngMatrix forward = m_forward1.blend(m_forward2, w);
    // Rows scaled so that the camera's all-ones neutral maps to D50 (the
    // same D50 as the Bradford path).
    const double d50[3] = {kD50X / kD50Y, 1.0, (1.0 - kD50X - kD50Y) / kD50Y};
    // An all-ones neutral yields each row's sum, so the row is multiplied by target / sum. For a
    // first row of 0.5, 0.3, 0.1 the sum is 0.9 and the target X is about 0.9643, a factor of
    // about 1.071. A row that sums to zero is left alone to avoid the division.
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int k = 0; k < forward.columns(); ++k)
            sum += forward(j, k);
        if (sum != 0.0)
            for (int k = 0; k < forward.columns(); ++k)
                forward(j, k) *= d50[j] / sum;
    }
    return forward;
}

namespace {

// XYZ of a chromaticity with Y fixed at 1. y must not be zero; setWhiteXY checks its point before
// calling.
DngVector xyzOf(double x, double y)
{
    return {x / y, 1.0, (1.0 - x - y) / y};
}

double largestOf(const DngVector& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

} // namespace

DngMatrix DngColorSpec::bradfordAdaptation(double x1, double y1, double x2, double y2)
{
    static const DngMatrix bradford(3, 3, {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296});
    static const DngMatrix inverse = bradford.inverted();
    const DngVector from = bradford * xyzOf(x1, y1);
    const DngVector to = bradford * xyzOf(x2, y2);
    DngVector scale(3);
    // Each cone response is scaled by the ratio of the two whites. The ratio is limited to
    // 0.1..10, and a response that is not positive in either white leaves its axis unscaled, so
    // extreme whites cannot produce a zero, negative or infinite factor.
    for (size_t i = 0; i < 3; ++i)
        scale[i] = from[i] > 0.0 && to[i] > 0.0 ? std::clamp(to[i] / from[i], 0.1, 10.0) : 1.0;
    // Read from the right: XYZ to cone responses, scaling, then back to XYZ.
    return inverse * (DngMatrix::diagonal(scale) * bradford);
}

bool DngColorSpec::setWhiteXY(double x, double y)
{
    // The point is stored and the old results are dropped before any check, so after a failure
    // whiteX and whiteY hold the rejected point while the vector and matrices are empty.
    m_whiteX = x;
    m_whiteY = y;
    m_cameraWhite.clear();
    m_pcsToCamera = DngMatrix();
    m_cameraToPCS = DngMatrix();
    // x + y below 1 keeps Z positive. The negated comparisons also turn away NaN.
    if (!m_valid || !(x > 0.0) || !(y > 0.0) || !(x + y < 1.0))
        return false;
    const double w = interpolationWeight(x, y);
    const DngMatrix colorMatrix = m_singleMatrix ? m_matrix1 : m_matrix1.blend(m_matrix2, w);

    DngVector white = colorMatrix * xyzOf(x, y);
    const double largest = largestOf(white);
    if (!(largest > 0.0) || !std::isfinite(largest))
        return false;
    // Only the ratios between channels matter: a response of 0.5, 1.25, 0.8 becomes 0.4, 1, 0.64.
    // The floor of 0.001 keeps a channel that comes out zero or negative positive.
    for (double& v : white)
        v = std::clamp(v / largest, 0.001, 1.0);

    // Applied from the right: the adaptation carries D50 to the chosen white, then the colour
    // matrix carries that to camera values.
    DngMatrix pcsToCamera = colorMatrix * bradfordAdaptation(kD50X, kD50Y, x, y);
    const double scale = largestOf(pcsToCamera * xyzOf(kD50X, kD50Y));
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    for (int r = 0; r < pcsToCamera.rows(); ++r)
        for (int c = 0; c < pcsToCamera.columns(); ++c)
            pcsToCamera(r, c) /= scale;

    DngMatrix cameraToPCS;
    const DngMatrix forward = forwardMatrixFor(w);
    if (!forward.isEmpty()) {
        // The forward matrix maps the reference neutral to D50: undo the
        // calibration, then divide by the white the reference camera sees.
        const DngMatrix reference = m_reference1.blend(m_reference2, w);
        const DngMatrix referenceInverse = reference.inverted();
        if (referenceInverse.isEmpty())
            return false;
        DngVector neutral = referenceInverse * white;
        // Turns the white into per-channel gains, which exist only for positive entries. With an
        // identity reference, 0.4, 1, 0.64 becomes 2.5, 1, 1.5625, and multiplying the white by
        // these gives the all-ones neutral that forwardMatrixFor maps to D50.
        for (double& v : neutral) {
            if (!(v > 0.0))
                return false;
            v = 1.0 / v;
        }
        cameraToPCS = forward * (DngMatrix::diagonal(neutral) * referenceInverse);
    } else {
        cameraToPCS = pcsToCamera.inverted();
    }
    if (cameraToPCS.isEmpty())
        return false;
    // Stored only once everything has succeeded, so the three results always belong to the same
    // white point.
    m_cameraWhite = white;
    m_pcsToCamera = pcsToCamera;
    m_cameraToPCS = cameraToPCS;
    return true;
}

bool DngColorSpec::neutralToXY(const DngVector& neutral, double& x, double& y) const
{
    if (!m_valid || neutral.size() != size_t(m_channels))
        return false;
    constexpr int kPasses = 30;
    double lastX = kSearchStartX;
    double lastY = kSearchStartY;
    // The matrix depends on the white point being sought, so each pass inverts the matrix for the
    // last estimate and takes the neutral's chromaticity as the next. With a single matrix the
    // estimate no longer changes after the first pass.
    for (int pass = 1; pass <= kPasses; ++pass) {
        const DngMatrix cameraToXYZ = xyzToCamera(lastX, lastY).inverted();
        if (cameraToXYZ.isEmpty())
            return false;
        const DngVector xyz = cameraToXYZ * neutral;
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // No white point: the neutral maps to no colour.
        if (!(sum > 0.0) || !std::isfinite(sum) || !(xyz[1] > 0.0))
            return false;
        // Projects XYZ to chromaticity: 0.95, 1.0, 1.09 sums to 3.04 and gives x 0.3125, y 0.3289.
        const double nextX = xyz[0] / sum;
        const double nextY = xyz[1] / sum;
        if (std::hypot(nextX - lastX, nextY - lastY) < 1e-7) {
            x = nextX;
            y = nextY;
            return true;
        }
        if (pass == kPasses) {
            // Still moving: an iteration that swings between two points
            // settles on their middle.
            x = (lastX + nextX) / 2.0;
            y = (lastY + nextY) / 2.0;
            return true;
        }
        lastX = nextX;
        lastY = nextY;
    }
    return false;
}
