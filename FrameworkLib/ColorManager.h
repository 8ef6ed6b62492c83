#pragma once

#include <QString>
#include <QtGui/qwindowdefs.h>

#include <memory>

// Colour profiles of screens and images.
class ColorManager
{
public:
    struct ColorProfileWrapper
    {
        QString name;
    };
    using ColorProfilePtr = std::shared_ptr<ColorProfileWrapper>;

    // The profile of the screen that shows the view; sRGB when the screen's
    // own profile is unavailable.
    static ColorProfilePtr displayProfileForView(WId view);

    static ColorProfilePtr sRGBProfile();
};
