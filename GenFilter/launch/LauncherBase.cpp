/*
 * Picks the object that will run the event loop. Without a host adapter the mode number is
 * ignored, so even mode 1 gives LauncherUnKnown.
 */
#include "LauncherBase.h"

#include "LauncherExternal.h"
#include "LauncherPlugin.h"
#include "LauncherStandAlone.h"
#include "LauncherUnKnown.h"

LauncherBase* LauncherBase::create(bool hasHostAdapter, int launchMode)
{
    if (hasHostAdapter) {
        switch (launchMode) {
        case 1:
            return new LauncherStandAlone;
        case 2:
            return new LauncherExternal;
        case 3:
            return new LauncherPlugin;
        default:
            break;
        }
    }
    return new LauncherUnKnown;
}
