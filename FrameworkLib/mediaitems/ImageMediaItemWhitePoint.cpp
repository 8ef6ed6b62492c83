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

constexpr int kProcessEngineWithProfileWhite = 3;

// The white (x, y) that the profile's colour model gives the neutral.
bool neutralThroughProfile(const float neutral[3], const DngCameraProfile& profile, QPointF& white)
{
    DngNegative negative;
    negative.colorChannels = profile.colorMatrix1.rows();
    const DngColorSpec spec(negative, profile);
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

StatefulDoubleVector2 ImageMediaItem::whitePoint() const
{
    StatefulDoubleVector2 white;
    if (m_params.processEngineVersion(-1) > kProcessEngineWithProfileWhite) {
        const QPointF xy = profileWhitePoint();
        white.x = xy.x();
        white.y = xy.y();
        white.state = 1;
        return white;
    }
    white.x = m_metadata.whiteX;
    white.y = m_metadata.whiteY;
    white.state = m_metadata.hasWhitePoint ? 1 : 0;
    return white;
}

QPointF ImageMediaItem::profileWhitePoint() const
{
    if (!m_metadata.hasCamNeutral)
        return defaultWhitePoint();
    CameraProfileManager* profiles = CameraProfileManager::applicationManager();
    // "None", the registered default, chooses no profile of its own.
    QString chosen = m_params.value(fourCharCode("kDCP")).toString();
    if (chosen == QLatin1String("None"))
        chosen.clear();
    CameraProfilePtr profile;
    if (!chosen.isEmpty()) {
        profile = profiles ? profiles->profileForDcp(chosen) : nullptr;
    } else {
        if (m_cachedWhitePointValid)
            return m_cachedWhitePoint;
        profile = profiles ? profiles->profileFor(m_metadata.cameraMake, m_metadata.cameraModel) : nullptr;
    }
    if (!profile || !profile->dngProfile())
        return defaultWhitePoint();

    QPointF white = defaultWhitePoint();
    try {
        if (!neutralThroughProfile(m_metadata.camNeutral, *profile->dngProfile(), white))
            return defaultWhitePoint();
    } catch (const std::exception&) {
        return defaultWhitePoint();
    }
    if (chosen.isEmpty()) {
        m_cachedWhitePoint = white;
        m_cachedWhitePointValid = true;
    }
    return white;
}
