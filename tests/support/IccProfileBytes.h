#pragma once

#include "PixelOrganization.h"

#include <lcms2.h>

#include <memory>

// The bytes of a Little CMS profile, as an image embeds them; the profile is
// closed.
inline PixelOrganization::ProfileDataPtr iccProfileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    auto data = std::make_shared<PixelOrganization::ProfileData>(size);
    cmsSaveProfileToMem(profile, data->data(), &size);
    cmsCloseProfile(profile);
    return data;
}
