/*
 * Puts the noise reduction control under a roll-up header with an enable switch and ties its
 * activity to the panel's expansion. The constructor builds the widgets; setModels supplies the
 * models, and from then on expansion changes reach the control's setActive.
 */
#include "NoiseReductionPanel.h"

#include "BFRollUpControl.h"
#include "FourCharCode.h"
#include "NoiseReductionParameterControl.h"

NoiseReductionPanel::NoiseReductionPanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Noise Reduction"), tr("Noise Reduction"), parent, false, true)
{
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_3));
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("CFnr");
    options.toggleToolTip = tr("Enable Noise Reduction");
    rollUp_ = new BFRollUpControl(tr("Noise Reduction"), QStringLiteral("Noise Reduction"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);
    control_ = new NoiseReductionParameterControl;
    addControl(control_, rollUp_->contentLayout(), true);
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
}

void NoiseReductionPanel::setModels(MediaItemsModel* model, QObject* presetEditor,
                                    NoiseReductionPresetManager* manager)
{
    // model_ doubles as the mark that the wiring is done, so a second call cannot connect
    // expandedChanged twice.
    if (!model || !presetEditor || !manager || model_)
        return;
    model_ = model;
    control_->setPresetContext(model, presetEditor, manager);
    connect(this, &ControlPanel::expandedChanged, this, &NoiseReductionPanel::onExpandedChanged);
    // The signal reports later changes, so a panel already open is activated here, after the
    // context is set, because activation reads the current image at once.
    if (isExpanded())
        control_->setActive(true);
}

void NoiseReductionPanel::onExpandedChanged(bool expanded)
{
    control_->setActive(expanded);
}
