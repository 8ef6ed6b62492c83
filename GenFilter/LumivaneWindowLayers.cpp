// The layers panel's preset picker in the window: its values reach the new
// layer as one edit step, and the controls then show that layer.
#include "LumivaneWindow.h"

#include "LayerPresetParameterControl.h"
#include "LayersPanel.h"

void LumivaneWindow::connectLayerPresets()
{
    LayerPresetParameterControl* control = m_layersPanel ? m_layersPanel->presetControl() : nullptr;
    if (!control)
        return;
    connect(control, &LayerPresetParameterControl::copyParametersToUI, this,
            [this] { CopyCurrentParametersToControls(); });
    // The new layer's mask is shaped with the brush tools, opened for it.
    if (m_brushPanelAction)
        control->setBrushPanelAction(m_brushPanelAction);
    else
        passOver(QStringLiteral("LayerPresetParameterControl brush"), QStringLiteral("the brush tools"));
    // The neutral-brush tip has no way to be put away yet.
    passOver(QStringLiteral("LayerPresetParameterControl tip"), QStringLiteral("the tip manager's dismissal"));
}

void LumivaneWindow::scanForImportedPartialPresets()
{
    if (m_layersPanel)
        m_layersPanel->rescanPresets();
}
