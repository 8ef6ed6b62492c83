/*
 * Turns an image's colour space into a name for it. Numbered spaces are answered from constants,
 * while an embedded profile is looked up through the colour manager and its description read with
 * Little CMS, then matched by prefix to the same constants.
 */
#include "ColorSpaceName.h"

#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "PixelOrganization.h"

#include <lcms2.h>

#include <vector>

namespace {
const QString kSRGBName = QStringLiteral("sRGB IEC61966-2.1");
const QString kAdobeName = QStringLiteral("Adobe RGB (1998)");
const QString kProPhotoName = QStringLiteral("ProPhoto RGB");

QString profileDescription(const PixelOrganization& organization)
{
    ColorManager::ColorProfilePtr const profile = ColorManager::instance().profileFor(organization);
    // An empty string stands for "no description" here and becomes "Unknown" in colorSpaceName.
    if (!profile || !profile->hasProfile())
        return QString();
    auto handle = static_cast<cmsHPROFILE>(profile->handle());
    // Called without a buffer, this returns the size needed, including the terminating zero; the
    // second call fills the buffer.
    cmsUInt32Number const size = cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", nullptr, 0);
    if (size == 0)
        return QString();
    std::vector<char> text(size);
    cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", text.data(), size);
    return QString::fromLatin1(text.data());
}
}  // namespace

QString colorSpaceName(const PixelOrganization& organization)
{
    switch (organization.colorSpace)
    {
    case ColorManager::kSRGB:
        return kSRGBName;
    case ColorManager::kAdobeRGB:
        return kAdobeName;
    case ColorManager::kProPhotoRGB:
        return kProPhotoName;
    case ColorManager::kCameraNative:
        return QStringLiteral("Linear raw");
    case PixelOrganization::kColorSpaceEmbeddedProfile:
    {
        QString const description = profileDescription(organization);
        // The prefix tests are case-sensitive. A description such as "sRGB built-in" becomes the
        // standard sRGB name; one that matches no prefix is returned as it is.
        if (description.startsWith(QLatin1String("ProPhoto")))
            return kProPhotoName;
        if (description.startsWith(QLatin1String("sRGB")))
            return kSRGBName;
        if (description.startsWith(QLatin1String("Adobe")))
            return kAdobeName;
        return description.isEmpty() ? QStringLiteral("Unknown") : description;
    }
    default:
        return QStringLiteral("Unknown");
    }
}
