// The colour editor's range strips, eyedroppers and overlay options come
// from the mask tools; installed once, before the colour panel is built.
#include "LumivaneWindow.h"

#include "ColorEditorMaskTools.h"
#include "LogToConsole.h"
#include "RangePresetManager.h"
#include "WindowPresets.h"

void LumivaneWindow::installColorEditorTools()
{
    if (ColorEditorTools::installed())
        return;
    // The saved colour ranges are the window's loaded store, the brush's
    // too: a store of its own would have no folder to save into.
    WindowPresets* stores = presets();
    RangePresetManager* ranges = stores ? stores->managerOf<RangePresetManager>() : nullptr;
    if (!ranges) {
        LogToConsole(QStringLiteral("[Warning] - LumivaneWindow: no colour range presets: ranges saved in the "
                                    "colour editor are kept for this session only"));
        ranges = new RangePresetManager(this);
    }
    // Gone with the window's own members, before the widget tree.
    auto* tools = new ColorEditorMaskTools(ranges, [this] { followMaskDisplay(); }, &m_brushControlGuard);
    ColorEditorTools::install(tools);
}
