#pragma once

#include "CameraProfileData.h"

#include <memory>

class DngCameraProfile;

// A camera profile as the raw reader uses it: the profile record and the DCP
// colour profile that belongs to it (either may be absent).
class CameraProfile
{
public:
    CameraProfile(std::unique_ptr<CameraProfileData> data, std::unique_ptr<DngCameraProfile> dngProfile);
    virtual ~CameraProfile();

    CameraProfile(const CameraProfile&) = delete;
    CameraProfile& operator=(const CameraProfile&) = delete;

    // Null when the profile has no record.
    const CameraProfileData* data() const { return m_data.get(); }
    // Null when no DCP profile was found for it.
    const DngCameraProfile* dngProfile() const { return m_dngProfile.get(); }

    // False without a record.
    bool isSupported() const { return m_data && m_data->supported; }

private:
    std::unique_ptr<CameraProfileData> m_data;
    std::unique_ptr<DngCameraProfile> m_dngProfile;
};

using CameraProfilePtr = std::shared_ptr<const CameraProfile>;
