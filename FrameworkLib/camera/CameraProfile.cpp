/*
 * Takes ownership of both parts, and destroys them where DngCameraProfile is a complete type.
 */
#include "CameraProfile.h"

#include "DngCameraProfile.h"

CameraProfile::CameraProfile(std::unique_ptr<CameraProfileData> data, std::unique_ptr<DngCameraProfile> dngProfile)
    : m_data(std::move(data))
    , m_dngProfile(std::move(dngProfile))
{
}

CameraProfile::~CameraProfile() = default;
