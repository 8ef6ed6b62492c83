#pragma once

#include "ControlPanel.h"

class EditWindowServices;
class ParameterControl;
class PresetGroupbox;
class QBoxLayout;
class StandardGroupBox;

// The base of the adjustment panels: a side panel that adds each control to
// its layout and registers it with the editing window in one step.
class ParameterControlPanel : public ControlPanel
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    ParameterControlPanel(EditWindowServices* window, const QString& identifier, const QString& displayName,
                          QWidget* parent = nullptr, bool expanded = true, bool restoreExpanded = false);

    EditWindowServices* window() const;
    void addControl(ParameterControl* control, QBoxLayout* layout, bool shared);
    void addControlToPresetGroup(ParameterControl* control, PresetGroupbox* group, bool shared);
    void addControlToGroupBox(ParameterControl* control, StandardGroupBox* group, bool shared);
    // Into the group's content; in a revealable content the widget shows
    // only while the content is checked.
    static void addToGroupBox(QWidget* widget, StandardGroupBox* group);

private:
    void registerControl(ParameterControl* control, bool shared);

    EditWindowServices* window_;
};
