#pragma once

#include "ParameterControlPanel.h"

class BFRollUpControl;
class MediaItemsModel;
class NoiseReductionParameterControl;
class NoiseReductionPresetManager;

// Noise reduction in a roll-up with the stage's on/off switch. The control
// follows the image only while the panel is open, and opening it reloads
// the control once.
class NoiseReductionPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    explicit NoiseReductionPanel(EditWindowServices* window, QWidget* parent = nullptr);

    // Once; a null argument or a second call changes nothing.
    void setModels(MediaItemsModel* model, QObject* presetEditor, NoiseReductionPresetManager* manager);

    BFRollUpControl* rollUp() const { return rollUp_; }
    NoiseReductionParameterControl* control() const { return control_; }

private slots:
    void onExpandedChanged(bool expanded);

private:
    BFRollUpControl* rollUp_;
    NoiseReductionParameterControl* control_;
    MediaItemsModel* model_ = nullptr;
};
