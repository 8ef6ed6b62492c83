/*
 * Builds the Defringe panel as a roll-up with an on/off switch around a single
 * DefringeParameterControl, and passes the preset managers and the hue picker on to that control.
 * The control loads its settings only while expanded, so the constructor gives it the panel's
 * current state and then ties it to expandedChanged.
 */
#include "DefringePanel.h"

#include "BFRollUpControl.h"
#include "DefringeParameterControl.h"
#include "FourCharCode.h"

DefringePanel::DefringePanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Defringe"), tr("Defringe"), parent, false, true)
{
    registerShortcut(QKeySequence());
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("DFel");
    options.toggleToolTip = tr("Enable Defringe processing");
    rollUp_ = new BFRollUpControl(tr("Defringe"), QStringLiteral("Defringe"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);
    control_ = new DefringeParameterControl(this->window());
    addControl(control_, nullptr, true);
    rollUp_->addWidget(control_);
    rollUp_->addSpacing(4);
    rollUp_->setResetControls({ control_ });
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    // Live while expanded, presets or not: a window without preset
    // managers still defringes.
    control_->setExpanded(isExpanded());
    // The signal reports later changes only, which is why the state at construction is handed over
    // first.
    connect(this, &ControlPanel::expandedChanged, control_, &DefringeParameterControl::setExpanded);
}

void DefringePanel::setPresetContext(MediaItemsModel* model, QObject* presetEditor, DefringePresetManager* manager,
                                     DefringeColorPresetManager* colorPresets)
{
    control_->setPresetContext(model, presetEditor, manager, colorPresets);
}

void DefringePanel::setHuePicker(PreviewHuePicker* picker)
{
    control_->setHuePicker(picker);
}
