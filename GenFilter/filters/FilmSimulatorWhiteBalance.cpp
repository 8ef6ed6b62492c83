/*
 * Builds a white-balance matrix by describing the working space to CameraColorSpec as if it were a
 * camera, then chaining the resulting camera matrix through ProPhoto back to the working space.
 * The white must be set on the spec before its cameraWhite and cameraToPCS are read.
 */
#include "FilmSimulatorWhiteBalance.h"
#include "ColorManager.h"

#include "CameraColorSpec.h"
#include "RawCurveTables.h"
#include "StandardRgbSpaces.h"

#include <cstddef>

using std::size_t;

namespace FilmSimulatorUtils
{

void whiteBalanceMatrix(int colorSpace,
                        std::vector<float>& matrix,
                        std::vector<float>& cameraWhite,
                        float temperature,
                        float tint)
{
    if (matrix.size() < 9)
        matrix.resize(9, 0.0f);
    if (cameraWhite.size() < 3)
        cameraWhite.resize(3, 0.0f);

    CameraColorSpec const constants;
    float xy[2];
    constants.temperatureTintToXY(temperature, tint, xy);

    // The working space as a single-illuminant camera.
    StandardRgbSpaces::Matrix3 const& toRgb = StandardRgbSpaces::xyzToRgb(colorSpace);
    CameraColorSpecParams params;
    params.channels = 3;
    // Both calibration points share one temperature and one matrix, so the chosen white cannot
    // blend between different matrices.
    params.calibrationTemperature1 = 5000.0f;
    params.calibrationTemperature2 = 5000.0f;
    for (int i = 0; i < 9; ++i)
    {
        params.colorMatrix1[i] = float(toRgb[size_t(i)]);
        params.colorMatrix2[i] = float(toRgb[size_t(i)]);
    }
    params.hasForwardMatrices = false;
    CameraColorSpec spec(params);
    spec.setWhiteXY(xy[0], xy[1]);
    for (int i = 0; i < 3; ++i)
        cameraWhite[size_t(i)] = spec.cameraWhite[i];

    StandardRgbSpaces::Matrix3 const s = StandardRgbSpaces::conversionMatrix(ColorManager::kProPhotoRGB, colorSpace);
    float const* p = RawCurveTables::xyzToProPhoto;
    // First product: working-space RGB through cameraToPCS, then into ProPhoto. cameraToPCS has
    // four entries per row, hence k * 4, while the other matrices have three.
    float pk[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += p[i * 3 + k] * spec.cameraToPCS[k * 4 + j];
            pk[i * 3 + j] = sum;
        }
    // Second product, applied on the left: ProPhoto to the working space. Matrix order matters
    // here, since swapping the factors would apply the conversions in the wrong sequence.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += float(s[size_t(i * 3 + k)]) * pk[k * 3 + j];
            matrix[size_t(i * 3 + j)] = sum;
        }
}

}  // namespace FilmSimulatorUtils
