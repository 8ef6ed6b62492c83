// The white point of an image item from its camera neutral.
#include "ImageMediaItem.h"

#include "CameraProfile.h"
#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "FourCharCode.h"

#include <exception>

namespace {

// The comparisons with this are strict: version 3 still uses the stored white point and version 4
// is the first to use the profile's. The fallback of -1 passed to processEngineVersion lies on the
// stored side.
constexpr int kProcessEngineWithProfileWhite = 3;

// The white (x, y) that the profile's colour model gives the neutral.
bool neutralThroughProfile(const float neutral[3], const DngCameraProfile& profile, QPointF& white)
{
    DngNegative negative;
    negative.colorChannels = profile.colorMatrix1.rows();
    const DngColorSpec spec(negative, profile);
    // The neutral has exactly three components, so a profile whose colour matrix gives another
    // channel count cannot convert it.
    if (!spec.isValid() || spec.channels() != 3)
        return false;
    DngVector cameraNeutral(3);
    for (int i = 0; i < 3; ++i)
        cameraNeutral[i] = neutral[i];
    double x = 0.0;
    double y = 0.0;
    if (!spec.neutralToXY(cameraNeutral, x, y))
        return false;
    white = QPointF(x, y);
    return true;
}

} // namespace

// Above the version limit the result is marked as set in every case, because profileWhitePoint
// falls back to the default white when it has nothing to convert. Otherwise the stored value is
// returned with its own state.
StatefulDoubleVector2 ImageMediaItem::whitePoint() const
{
    if (m_params.processEngineVersion(-1) > kProcessEngineWithProfileWhite) {
        StatefulDoubleVector2 white;
        const QPointF xy = profileWhitePoint();
        white.x = xy.x();
        white.y = xy.y();
        white.state = 1;
        return white;
    }
    return m_record.whiteXY;
}

// Has to agree with whitePoint(), using the same version test and the same stored value.
bool ImageMediaItem::hasWhitePoint() const
{
    return m_params.processEngineVersion(-1) > kProcessEngineWithProfileWhite || m_record.whiteXY.isSet();
}

bool ImageMediaItem::whitePointWaitsForProfiles() const
{
    return m_params.processEngineVersion(-1) > kProcessEngineWithProfileWhite && profileWhitePointWaits();
}

// Tells whether profileWhitePoint would have to wait for the profile manager. Without a neutral
// the default answers, and a kept white answers while no profile is chosen; the manager is asked
// only in the remaining cases.
bool ImageMediaItem::profileWhitePointWaits() const
{
    const QString chosen = chosenCameraProfile();
    if (!m_record.camNeutral.isSet() || (m_record.derivedWhiteXY.isSet() && chosen.isEmpty()))
        return false;
    return !whitePointUnderProfileAtOnce(CameraProfileManager::applicationManager().get(), metadata(), chosen);
}

bool ImageMediaItem::whitePointUnderProfileAtOnce(CameraProfileManager* profiles,
                                                  const ImageMediaItemMetadata& metadata, const QString& chosenProfile)
{
    // Without a manager or a neutral, whitePointUnderProfile returns the default white, so there
    // is nothing to wait for.
    if (!profiles || !metadata.hasCamNeutral)
        return true;
    return chosenProfile.isEmpty() ? profiles->answersAtOnce(metadata.cameraMake, metadata.cameraModel)
                                   : profiles->answersDcpAtOnce(chosenProfile);
}

QString ImageMediaItem::chosenCameraProfile() const
{
    // "None", the registered default, chooses no profile of its own.
    const QString chosen = m_params.value(fourCharCode("kDCP")).toString();
    return chosen == QLatin1String("None") ? QString() : chosen;
}

// Tries the cheapest answer first: the default without a neutral, then the kept white, then a
// conversion through a profile. The optional flag tells a converted white from the default, which
// the point alone does not show.
QPointF ImageMediaItem::profileWhitePoint(bool* converted) const
{
    if (converted)
        *converted = false;
    if (!m_record.camNeutral.isSet())
        return defaultWhitePoint();
    const QString chosen = chosenCameraProfile();
    const StatefulDoubleVector2 &kept = m_record.derivedWhiteXY;
    if (chosen.isEmpty() && kept.isSet()) {
        // Only a profile's white is kept.
        if (converted)
            *converted = true;
        return QPointF(kept.x, kept.y);
    }
    bool made = false;
    const QPointF white = whitePointUnderProfile(CameraProfileManager::applicationManager().get(), metadata(), chosen, &made);
    // Kept only for the profile found by camera make and model, since a chosen one can change with
    // the edit. A default white is not kept either, so a later call tries the conversion again.
    if (made && chosen.isEmpty())
        m_record.derivedWhiteXY = StatefulDoubleVector2{ white.x(), white.y(), 1 };
    if (converted)
        *converted = made;
    return white;
}

// Works from its arguments alone and keeps no result; profileWhitePoint does the keeping. A
// missing neutral, manager, profile or DNG data, and a conversion that fails, all end in the
// default white with the flag false.
QPointF ImageMediaItem::whitePointUnderProfile(CameraProfileManager* profiles, const ImageMediaItemMetadata& metadata,
                                               const QString& chosenProfile, bool* converted)
{
    if (converted)
        *converted = false;
    if (!metadata.hasCamNeutral)
        return defaultWhitePoint();
    CameraProfilePtr profile;
    if (profiles)
        profile = chosenProfile.isEmpty() ? profiles->profileFor(metadata.cameraMake, metadata.cameraModel)
                                          : profiles->profileForDcp(chosenProfile);
    if (!profile || !profile->dngProfile())
        return defaultWhitePoint();

    QPointF white = defaultWhitePoint();
    // An exception from the colour calculation counts as a failed conversion and does not reach
    // the caller.
    try {
        if (!neutralThroughProfile(metadata.camNeutral, *profile->dngProfile(), white))
            return defaultWhitePoint();
    } catch (const std::exception&) {
        return defaultWhitePoint();
    }
    if (converted)
        *converted = true;
    return white;
}
