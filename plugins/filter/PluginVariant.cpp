/*
 * Holds the two constant variants, each built on first use, so references to them stay valid
 * between calls.
 */
#include "PluginVariant.h"

namespace hostplugin {

const PluginVariant& PluginVariant::lumivane()
{
    // Values follow the fields' declaration order: olderNumbering, announcesResultRoom, then
    // enlargementMaskRules.
    static const PluginVariant variant{"LumivaneX7Plugin", "LumivaneX7Plugin.application",
                                       "LV_LUMIVANE_PLUGIN_APPLICATION", false, false, false};
    return variant;
}

const PluginVariant& PluginVariant::amplon()
{
    static const PluginVariant variant{"Amplon3Plugin", "Amplon3Plugin.application", "LV_AMPLON_PLUGIN_APPLICATION",
                                       true, true, true};
    return variant;
}

} // namespace hostplugin
