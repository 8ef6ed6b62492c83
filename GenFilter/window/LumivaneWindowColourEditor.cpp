// The colour editor's range strips, eyedroppers and overlay options come
// from the mask tools; installed once, before the colour panel is built.
#include "LumivaneWindow.h"

#include "ColorEditorMaskTools.h"
#include "RangePresetManager.h"

void LumivaneWindow::installColorEditorTools()
{
    if (ColorEditorTools::installed())
        return;
    auto* ranges = new RangePresetManager(this);
    // Gone with the window's own members, before the widget tree.
    auto* tools = new ColorEditorMaskTools(ranges, [this] { followMaskDisplay(); }, &m_brushControlGuard);
    ColorEditorTools::install(tools);
}
