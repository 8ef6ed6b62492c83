#pragma once

#include "ParameterControlPanel.h"

class BFRollUpControl;
class DefringeParameterControl;
class DefringeColorPresetManager;
class DefringePresetManager;
class MediaItemsModel;
class PreviewHuePicker;

// "Defringe": the on/off switch ("DFel") and the defringe control, live
// only while the panel is expanded.
class DefringePanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    explicit DefringePanel(EditWindowServices* window, QWidget* parent = nullptr);

    // Once; presetEditor: the window's preset editor.
    void setPresetContext(MediaItemsModel* model, QObject* presetEditor, DefringePresetManager* manager,
                          DefringeColorPresetManager* colorPresets = nullptr);

    void setHuePicker(PreviewHuePicker* picker);

    BFRollUpControl* rollUp() const { return rollUp_; }
    DefringeParameterControl* control() const { return control_; }

private:
    BFRollUpControl* rollUp_;
    DefringeParameterControl* control_;
};
