/*
 * Maps an image's colour space to one gamma figure, consulting the profile only for the colour
 * space that stands for an embedded one.
 */
#include "EstimateGamma.h"

#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "PixelOrganization.h"

#include <lcms2.h>

namespace {
constexpr double kDisplayGamma = 2.2;

double embeddedProfileGamma(const PixelOrganization& organization)
{
    ColorManager::ColorProfilePtr const profile = ColorManager::instance().profileFor(organization);
    if (!profile || !profile->hasProfile())
        return kDisplayGamma;
    // The curve belongs to the open profile, so it is not freed here and is used only while
    // profile is held.
    auto const* curve = static_cast<const cmsToneCurve*>(
        cmsReadTag(static_cast<cmsHPROFILE>(profile->handle()), cmsSigGreenTRCTag));
    if (!curve)
        return kDisplayGamma;
    // cmsEstimateGamma returns a negative value when no single power fits the curve within the
    // given precision, hence the fallback.
    double const gamma = cmsEstimateGamma(curve, 0.01);
    return gamma > 0.0 ? gamma : kDisplayGamma;
}
}  // namespace

double estimateGamma(const PixelOrganization& organization)
{
    switch (organization.colorSpace)
    {
    case ColorManager::kProPhotoRGB:
        return 1.8;
    case ColorManager::kCameraNative:
    case ColorManager::kLinearProPhotoRGB:
        return 1.0;
    case PixelOrganization::kColorSpaceEmbeddedProfile:
        return embeddedProfileGamma(organization);
    default:
        return kDisplayGamma;
    }
}
