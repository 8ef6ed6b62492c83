#pragma once

#include "LensProfileManager.h"

#include <QString>
#include <memory>

class LensfunCorrector;

// The lens correction of one image: the profile found for it (or none) and
// the corrector set up from it. Shared between the stage that divides the
// work and the tiles that apply it.
class LensCorrection
{
public:
    LensCorrection(std::shared_ptr<const LensProfile> profile, double cameraCropFactor, float focalLength,
                   float aperture, float distance);
    // Without a profile: only the manual corrections apply.
    LensCorrection(double cropFactor, float focalLength, float aperture, float distance);

    // Always a correction (without a profile when none is found). manager
    // null: no profile library, so none.
    static std::shared_ptr<LensCorrection> CreateForImage(LensProfileManager* manager, const QString& cameraMaker,
                                                          const QString& cameraModel, const QString& lensName,
                                                          const QString& searchKey, float focalLength,
                                                          float aperture, float distance);
    // The candidate profiles, best first, and the camera's crop factor.
    static void FindProfiles(LensProfileManager* manager, const QString& cameraMaker, const QString& cameraModel,
                             const QString& lensName, const QString& searchKey, LensProfileList& out,
                             double& cameraCropFactor);

    const LensProfile* Profile() const { return profile.get(); }
    const std::shared_ptr<LensfunCorrector>& Corrector() const { return corrector; }

private:
    std::shared_ptr<const LensProfile> profile;
    std::shared_ptr<LensfunCorrector> corrector;
};
