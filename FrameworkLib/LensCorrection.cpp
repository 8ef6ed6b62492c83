/*
 * Finds a lens profile for an image and sets up a corrector from it, or one without a profile when
 * the search finds none. CreateForImage drives this: FindProfiles fills a candidate list and a
 * crop factor, and the first candidate decides which constructor runs. A crop factor of NaN stands
 * for one not found.
 */
#include "LensCorrection.h"

#include "LensProfileManager.h"
#include "LensfunCorrector.h"

#include <limits>

LensCorrection::LensCorrection(std::shared_ptr<const LensProfile> lensProfile, double cameraCropFactor,
                               float focalLength, float aperture, float distance)
    : profile(std::move(lensProfile)), corrector(std::make_shared<LensfunCorrector>())
{
    // The body must use the member, as the parameter is empty after the move. The member shares
    // ownership, so the profile lives at least as long as this object.
    corrector->InitWithProfile(profile.get(), cameraCropFactor, focalLength, aperture, distance);
}

LensCorrection::LensCorrection(double cropFactor, float focalLength, float aperture, float distance)
    : corrector(std::make_shared<LensfunCorrector>())
{
    corrector->InitWithoutProfile(cropFactor, focalLength, aperture, distance);
}

// The search key goes first; if it finds nothing, the lens name is tried, then the camera's fixed
// lenses. A null manager leaves out as it was.
void LensCorrection::FindProfiles(LensProfileManager* manager, const QString& cameraMaker,
                                  const QString& cameraModel, const QString& lensName, const QString& searchKey,
                                  LensProfileList& out, double& cameraCropFactor)
{
    cameraCropFactor = std::numeric_limits<double>::quiet_NaN();
    if (!manager)
        return;
    out.clear();
    if (!searchKey.isEmpty()) {
        manager->lensProfilesForSearchKey(searchKey, out);
        if (!out.isEmpty()) {
            // After a key match the crop factor is looked up by camera, not taken from the profile
            // as below.
            manager->cameraCropFactor(cameraMaker, cameraModel, cameraCropFactor);
            return;
        }
    }
    if (!lensName.isEmpty())
        manager->findLensProfiles(cameraMaker, cameraModel, QString(), lensName, out);
    if (out.isEmpty())
        manager->fixedLensProfiles(cameraMaker, cameraModel, out);
    if (!out.isEmpty())
        cameraCropFactor = out.front()->cameraCropFactor();
}

std::shared_ptr<LensCorrection> LensCorrection::CreateForImage(LensProfileManager* manager,
                                                               const QString& cameraMaker,
                                                               const QString& cameraModel, const QString& lensName,
                                                               const QString& searchKey, float focalLength,
                                                               float aperture, float distance)
{
    LensProfileList profiles;
    double cropFactor = std::numeric_limits<double>::quiet_NaN();
    FindProfiles(manager, cameraMaker, cameraModel, lensName, searchKey, profiles, cropFactor);
    // Written as a negation so that NaN, like zero and negative distances, is replaced by 3.
    if (!(distance > 0))
        distance = 3.0f;
    if (!profiles.isEmpty())
        return std::make_shared<LensCorrection>(profiles.front(), cropFactor, focalLength, aperture, distance);
    // The factor is still NaN here, since FindProfiles sets it only when it has candidates.
    if (manager)
        manager->cameraCropFactor(cameraMaker, cameraModel, cropFactor);
    return std::make_shared<LensCorrection>(cropFactor, focalLength, aperture, distance);
}
