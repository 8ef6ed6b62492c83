#include "ColorManager.h"

ColorManager::ColorProfilePtr ColorManager::displayProfileForView(WId view)
{
    // No screen profile is available through the window system here.
    Q_UNUSED(view);
    return sRGBProfile();
}

ColorManager::ColorProfilePtr ColorManager::sRGBProfile()
{
    static const ColorProfilePtr profile
        = std::make_shared<ColorProfileWrapper>(ColorProfileWrapper{QStringLiteral("sRGB")});
    return profile;
}
