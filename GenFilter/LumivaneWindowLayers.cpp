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
    // The neutral-brush tip has no way to be put away yet.
    passOver(QStringLiteral("LayerPresetParameterControl tip"), QStringLiteral("the tip manager's dismissal"));
}
