/*
 * Builds the panel's content inside one roll-up: a row with the preset gear button, then the lens
 * profile control, whose activity follows the panel's expansion. The image model is not needed for
 * construction; setModels later passes it to both the control and the preset menu.
 */
#include "LensCorrectionPanel.h"

#include "BFRollUpControl.h"
#include "FourCharCode.h"
#include "LensPresetManager.h"
#include "LensProfileParameterControl.h"
#include "PanelPresetMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

LensCorrectionPanel::LensCorrectionPanel(EditWindowServices* window, LensProfileManager* manager, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Lens Correction"), tr("Lens Correction"), parent, false, true)
{
    registerShortcut(QKeySequence());
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("LCel");
    options.toggleToolTip = tr("Enable Lens Correction");
    rollUp_ = new BFRollUpControl(tr("Lens Correction"), QStringLiteral("Lens Correction"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);

    presets_ = new PanelPresetMenu(QStringLiteral("lensActionButton"), QStringLiteral("lensPresetsMenu"), this);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new QLabel(tr("Lens Profile:")));
    row->addStretch();
    row->addWidget(presets_->gearButton());
    rollUp_->addLayout(row);

    lensControl_ = new LensProfileParameterControl(this->window(), manager);
    addControl(lensControl_, nullptr, true);
    rollUp_->addWidget(lensControl_);
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    // The signal reports later changes, so the present state is handed over once here; otherwise a
    // panel that starts expanded would leave the control inactive and unrefreshed.
    lensControl_->setActive(isExpanded());
    connect(this, &ControlPanel::expandedChanged, lensControl_, &LensProfileParameterControl::setActive);
}

void LensCorrectionPanel::setModels(MediaItemsModel* model, QObject* presetEditor, LensPresetManager* presets)
{
    // The control keeps the first model it is given and ignores later ones.
    lensControl_->setModel(model);
    presets_->setModels(model, presetEditor, presets);
}
