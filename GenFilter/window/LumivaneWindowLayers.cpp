// The layers panel's preset picker in the window: its values reach the new
// layer as one edit step, and the controls then show that layer.
#include "LumivaneWindow.h"

#include "InPreviewBrushControl.h"
#include "LayerPresetParameterControl.h"
#include "LayersPanel.h"
#include "PresetGroupbox.h"
#include "TipManager.h"

#include <QPointer>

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
    // A preset's layer has adjustments: the neutral-brush tip no longer applies.
    QPointer<TipManager> tips = m_tipManager;
    control->setTipDismisser([tips] {
        if (tips && tips->isTipOpen(QStringLiteral("NeutralBrush")))
            tips->hideTip(QStringLiteral("NeutralBrush"));
    });
}

void LumivaneWindow::scanForImportedPartialPresets()
{
    // The panels' preset groups list their sets again, then the new-layer picker.
    for (PresetGroupbox* box : m_presetGroupboxes)
        if (box)
            box->InitMenus();
    if (m_layersPanel)
        m_layersPanel->rescanPresets();
}

LayersTableModel* LumivaneWindow::layersModel() const
{
    return m_layersPanel ? m_layersPanel->layersModel() : nullptr;
}

bool LumivaneWindow::isBrushStrokeInProgress() const
{
    return m_brushControl && m_brushControl->isStrokeInProgress();
}
