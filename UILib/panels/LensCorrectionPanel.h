#pragma once

#include "ParameterControlPanel.h"

class BFRollUpControl;
class LensPresetManager;
class LensProfileManager;
class LensProfileParameterControl;
class MediaItemsModel;
class PanelPresetMenu;

// "Lens Correction": the on/off switch ("LCel"), the gear menu of lens
// presets and the lens profile control, which is live while the panel is
// expanded.
class LensCorrectionPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    // manager: the program's lens profiles; null offers manual corrections only.
    LensCorrectionPanel(EditWindowServices* window, LensProfileManager* manager, QWidget* parent = nullptr);

    // presetEditor: the window's preset editor, which asks for new presets.
    void setModels(MediaItemsModel* model, QObject* presetEditor, LensPresetManager* presets);

    BFRollUpControl* rollUp() const { return rollUp_; }
    LensProfileParameterControl* lensControl() const { return lensControl_; }
    PanelPresetMenu* presetMenu() const { return presets_; }

private:
    BFRollUpControl* rollUp_;
    LensProfileParameterControl* lensControl_;
    PanelPresetMenu* presets_;
};
