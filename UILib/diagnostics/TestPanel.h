#pragma once

#include "ParameterControlPanel.h"

#include <array>

class BFRollUpControl;
class PresetGroupbox;

// The developers' panel of the numbered test parameters that algorithms in
// the making read from an image's edit. Its values are edited, stored,
// undone and kept in presets like any other adjustment. Shown only when
// "Debug/ShowTestPanel" was set at start.
class TestPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    TestPanel(EditWindowServices* window, QWidget* parent);

    BFRollUpControl* rollUp() const { return rollUp_; }
    PresetGroupbox* presets() const { return presets_; }

    // Small, normal and large steps of an integer slider over the range.
    static std::array<double, 3> intStepSizes(int minimum, int maximum);

private:
    BFRollUpControl* rollUp_;
    PresetGroupbox* presets_;
};
