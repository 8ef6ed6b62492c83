/*
 * Produces the ICC bytes an image writer stores and decides whether a given profile can be used at
 * all. forWriting chooses by channel count and colour space: attached bytes must first pass
 * isUsable, grey falls back to a profile built here with Little CMS, and other RGB spaces take
 * theirs from ColorManager. An empty QByteArray stands for no profile, whether by choice or
 * because building one failed.
 */
#include "EmbeddedProfile.h"

#include "ColorManager.h"
#include "PixelOrganization.h"

#include <lcms2.h>

namespace
{
// Bytes 0 to 3 of an ICC header: the profile's size, big-endian.
uint32_t declaredSize(const unsigned char* data)
{
    // Each byte is widened before its shift, since a promoted int would overflow for a first byte
    // of 0x80 or more. Bytes 00 00 02 0C give 524.
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | uint32_t(data[3]);
}

QByteArray savedBytes(cmsHPROFILE profile)
{
    // With a null buffer the first call only reports the size needed; the second fills the array
    // allocated from it.
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

// A newly built standard profile of the colour manager, which has the same
// bytes on every run (sRGB for codes without a standard profile).
QByteArray standardProfileBytes(int colorSpace)
{
    PixelOrganization standard;
    standard.SetColorSpace(colorSpace);
    const ColorManager::IccData bytes = ColorManager::instance().iccData(standard);
    if (!bytes)
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<int>(bytes->size()));
}

// Grey with the D50 white of the profile connection space and a pure gamma
// 2.2 curve.
QByteArray greyGamma22Profile()
{
    // Built on the first call and shared afterwards; initialisation of a local static is
    // thread-safe.
    static const QByteArray bytes = [] {
        cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
        cmsHPROFILE profile = curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr;
        QByteArray saved;
        if (profile) {
            cmsMLU* description = cmsMLUalloc(nullptr, 1);
            if (description && cmsMLUsetASCII(description, "en", "US", "Grey Gamma 2.2"))
                cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
            // cmsWriteTag stores its own copy, so the description can be freed before the profile
            // is saved.
            if (description)
                cmsMLUfree(description);
            saved = savedBytes(profile);
            cmsCloseProfile(profile);
        }
        if (curve)
            cmsFreeToneCurve(curve);
        return saved;
    }();
    return bytes;
}
}  // namespace

bool EmbeddedProfile::isUsable(const void* data, size_t size, bool grey)
{
    // An ICC header alone is 128 bytes.
    if (!data || size < 128 || size > 0x7FFFFFFF)
        return false;
    const uint32_t declared = declaredSize(static_cast<const unsigned char*>(data));
    // Bytes after the declared end are accepted, but a header declaring 600 bytes in a 500-byte
    // buffer is rejected as truncated.
    if (declared < 128 || declared > size)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!profile)
        return false;
    const bool usable = cmsIsIntentSupported(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) &&
                        cmsGetColorSpace(profile) == (grey ? cmsSigGrayData : cmsSigRgbData);
    cmsCloseProfile(profile);
    return usable;
}

QByteArray EmbeddedProfile::forWriting(const PixelOrganization& organization)
{
    const bool grey = organization.colorChannels == 1;
    const int space = organization.colorSpace;
    if (space == PixelOrganization::kColorSpaceEmbeddedProfile) {
        const PixelOrganization::ProfileDataPtr& attached = organization.iccProfile;
        if (attached && isUsable(attached->data(), attached->size(), grey))
            return QByteArray(reinterpret_cast<const char*>(attached->data()), static_cast<int>(attached->size()));
        return grey ? greyGamma22Profile() : QByteArray();
    }
    // Any grey buffer ends up here whatever its colour space code, because the standard profiles
    // are for RGB.
    if (grey)
        return greyGamma22Profile();
    return standardProfileBytes(space);
}
