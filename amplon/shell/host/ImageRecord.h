#pragma once

#include <QString>

#include "AmplonPluginMessages.h"
#include "IntRect.h"
#include "PixelOrganization.h"

namespace amplon {

// One image the plug-in sent, checked: 1 or 2 bytes per channel, RGB, CMYK
// or grey with or without alpha, areas that a machine can hold, a name read within its field.
struct ImageRecord
{
    // False (with the reason) for a message that describes no such image.
    static bool FromMessage(plugin::OneImage const& message, ImageRecord& out, QString& why);
    static IntRect ToRect(WireRect const& r) { return IntRect(r.left, r.top, r.right, r.bottom); }

    PixelOrganization Organization() const;

    int id = 0;
    int bytesPerChannel = 1;
    bool hasMask = false;
    bool hasSelection = false;
    QString name;
    IntRect layerArea;
    IntRect documentArea;
    IntRect selectionBounds;
    int colorModel = 0;
    int channels = 3;
    bool alpha = false;
};

} // namespace amplon
