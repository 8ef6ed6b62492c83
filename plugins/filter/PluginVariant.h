#pragma once

#include "PluginMessages.h"

#include <cstdint>

namespace hostplugin {

// What differs between the two filter plug-ins: their application and the
// numbering of the channel's messages (the enlargement pair keeps the older
// one, without the re-attach image, the colour picker and the new-layer
// flag).
class PluginVariant
{
public:
    static const PluginVariant& lumivane();
    static const PluginVariant& amplon();

    // Name in log lines and alerts.
    const char* name;
    // File beside the plug-in that the installer writes: the application's
    // absolute path on its first line.
    const char* applicationFile;
    // Environment variable that names the application in its place (tests).
    const char* applicationOverride;
    bool olderNumbering;
    // The document area it announces is the room the result goes into (the
    // host's filter rectangle), so that its application offers no larger
    // result; otherwise the host's whole document.
    bool announcesResultRoom;
    // The whole mask's rules of the enlargement pair: no mask without a
    // selection, even where the filter covers only part of the document.
    bool enlargementMaskRules;

    // The selector of a message on this pair's wire; -1 when the pair has
    // no such message.
    int32_t wire(MessageSelector selector) const
    {
        return olderNumbering ? olderSelectorNumber(selector) : int32_t(selector);
    }
};

} // namespace hostplugin
