#pragma once

#include "ParameterControlPanel.h"

class BFRollUpControl;
class DoubleSliderControl;
class IntSliderControl;
class MediaItemsModel;
class PanelPresetMenu;
class SharpeningPresetManager;

// Sharpening: amount, radius, detail and masking in a roll-up with an on/off
// switch and a gear menu of sharpening presets. Alt-dragging amount, radius
// or masking shows what the slider works on in the preview.
class SharpeningPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    explicit SharpeningPanel(EditWindowServices* window, QWidget* parent = nullptr);

    // presetEditor: the window's preset editor, which asks for new presets.
    void setModels(MediaItemsModel* model, QObject* presetEditor, SharpeningPresetManager* manager);

    BFRollUpControl* rollUp() const { return rollUp_; }
    IntSliderControl* amountSlider() const { return amount_; }
    DoubleSliderControl* radiusSlider() const { return radius_; }
    IntSliderControl* detailSlider() const { return detail_; }
    IntSliderControl* maskingSlider() const { return masking_; }
    PanelPresetMenu* presetMenu() const { return presets_; }

private:
    BFRollUpControl* rollUp_;
    IntSliderControl* amount_;
    DoubleSliderControl* radius_;
    IntSliderControl* detail_;
    IntSliderControl* masking_;
    PanelPresetMenu* presets_;
};
