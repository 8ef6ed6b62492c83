/*
 * Derives a camera white and a camera-to-ProPhoto matrix from a raw render state plus temperature
 * and tint adjustments. AdjustedWhite works out the white point, and Compute hands it to a DNG
 * colour model and reads the results back.
 */
#include "RawTempTintSetup.h"

#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "DngSpaceProPhoto.h"
#include "DngTemperature.h"
#include "TempTintUtils.h"

namespace RawTempTintSetup {

void AdjustedWhite(DngColorRender const& render, double temperatureAdjust, double tintAdjust, double& x, double& y)
{
    QPointF const asShot = render.whiteXY();
    WhiteBalance balance;
    DngTemperature::xyToTemperatureTint(asShot.x(), asShot.y(), balance.temperature, balance.tint);
    TempTintUtils::slidersToTempTint(balance, render.doubleValue(QStringLiteral("NTmp")) + temperatureAdjust,
                                     render.doubleValue(QStringLiteral("NTnt")) + tintAdjust);
    // Added after the slider conversion because these amounts apply directly to the temperature
    // and tint, not to slider positions.
    balance.temperature += render.doubleValue(QStringLiteral("KTmp"));
    balance.tint += render.doubleValue(QStringLiteral("KTnt"));
    DngTemperature::temperatureTintToXY(balance.temperature, balance.tint, x, y);
}

bool Compute(DngColorRender const& render, double temperatureAdjust, double tintAdjust, DngVector& cameraWhite,
             DngMatrix& cameraToProPhoto)
{
    DngNegative negative;
    render.negative(negative);
    DngCameraProfile profile;
    render.cameraProfile(profile);
    DngColorSpec spec(negative, profile);
    double x = 0.0;
    double y = 0.0;
    AdjustedWhite(render, temperatureAdjust, tintAdjust, x, y);
    // The white has to be set before cameraToPCS and cameraWhite are read, since both are wanted
    // for that white.
    if (!spec.isValid() || !spec.setWhiteXY(x, y))
        return false;
    // The product applies right to left: camera to PCS first, then PCS to ProPhoto.
    DngMatrix const toProPhoto = DngSpaceProPhoto::matrixFromPCS() * spec.cameraToPCS();
    if (toProPhoto.isEmpty() || spec.cameraWhite().size() < 3)
        return false;
    // Outputs are written only after every check has passed, so a failure leaves the caller's
    // values alone.
    cameraWhite = spec.cameraWhite();
    cameraToProPhoto = toProPhoto;
    return true;
}

}  // namespace RawTempTintSetup
