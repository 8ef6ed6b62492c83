#pragma once

#include "LensDatabaseXml.h"
#include "LensProfileModel.h"

#include <memory>

// One lens entry chosen for images, with the crop factor of the camera it is
// used with (NaN when no camera gave one). A profile never changes after it
// is made, so it is shared between the caches and the renders that use it.
class LensProfile
{
public:
    LensProfile(std::unique_ptr<XML::Lens> lens, double cameraCropFactor);

    const XML::Lens* lens() const { return entry.get(); }
    double cameraCropFactor() const { return cropFactor; }

    // The distortion, TCA and vignetting models of the calibration at the
    // given focal length, f-number and subject distance, interpolated
    // between the calibrated samples.
    void modelParameters(float focalLength, float aperture, float distance, ModelParameters& distortion,
                         ModelParameters& tca, ModelParameters& vignetting) const;

private:
    std::unique_ptr<const XML::Lens> entry;
    double cropFactor;
};
