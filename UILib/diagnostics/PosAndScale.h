#pragma once

#include <QMetaType>

// A debug image window's zoom and pan: scale 1 is one image pixel a widget
// pixel; the pan is the image centre's offset from the widget centre in
// units of the shown image's size, positive moving the image left and up.
struct PosAndScale
{
    float scale = 1.0f;
    double panX = 0.0;
    double panY = 0.0;
};

Q_DECLARE_METATYPE(PosAndScale)
