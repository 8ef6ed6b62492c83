/*
 * Builds the sharpening section in one pass: a roll-up with an on/off header, a gear button for
 * presets and four sliders, each tied to a parameter by a four-character key. The constructor
 * makes the preset menu without any models; setModels hands them on afterwards. The sliders go
 * into the roll-up's content layout, and the roll-up's header doubles as the panel's control bar.
 */
#include "SharpeningPanel.h"

#include "BFRollUpControl.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "PanelPresetMenu.h"
#include "SharpeningPresetManager.h"

#include <QHBoxLayout>
#include <QToolButton>

SharpeningPanel::SharpeningPanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Sharpening"), tr("Sharpening"), parent, false, true)
{
    registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_2));
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("CFsh");
    options.toggleToolTip = tr("Enable Sharpening");
    rollUp_ = new BFRollUpControl(tr("Sharpening"), QStringLiteral("Sharpening"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);

    presets_ = new PanelPresetMenu(QStringLiteral("presetButton"), QStringLiteral("sharpeningPresetsMenu"), this);
    auto* gearRow = new QHBoxLayout;
    gearRow->setContentsMargins(0, 0, 0, 0);
    gearRow->setSpacing(0);
    // The stretch takes up the row's free width, so the gear button sits at its far end.
    gearRow->addStretch();
    gearRow->addWidget(presets_->gearButton());
    rollUp_->addLayout(gearRow);

    const QStringList labels { tr("Amount"), tr("Radius"), tr("Detail"), tr("Masking") };
    // The width is asked for all four labels together so that the sliders can share it; without a
    // window, -1 is passed instead.
    const int labelWidth = this->window() ? this->window()->sliderLabelWidth(labels) : -1;
    amount_ = new IntSliderControl(fourCharCode("CFdg"), labels.at(0),
                                   tr("Intensity of sharpening. Zoom to 1:1 when doing sharpening or noise "
                                      "reduction."),
                                   0, 150, labelWidth);
    radius_ = new DoubleSliderControl(fourCharCode("CFdr"), labels.at(1),
                                      tr("Thickness of sharpening area around each edge. Usually keep it below 2."),
                                      labelWidth, 2, 0.5, 5.0, 0.01);
    radius_->setStepSizes(0.01, 0.33, 1.0);
    detail_ = new IntSliderControl(fourCharCode("CFda"), labels.at(2),
                                   tr("Boost fine texture. Keep it low to avoid a grainy look."), 0, 100, labelWidth);
    masking_ = new IntSliderControl(fourCharCode("CFdh"), labels.at(3),
                                    tr("Higher values limit sharpening to only strong edges."), 0, 100, labelWidth);
    // The three calls share the display mode key and its plain value and differ in the last code,
    // one for each slider. Detail gets no such call.
    const int displayMode = fourCharCode("BKpm");
    const int plain = fourCharCode("BKpp");
    amount_->setAltDragParameter(displayMode, plain, fourCharCode("PVsa"));
    radius_->setAltDragParameter(displayMode, plain, fourCharCode("PVsr"));
    masking_->setAltDragParameter(displayMode, plain, fourCharCode("PVsm"));
    // The element type is spelled out because the list mixes two slider classes, from which the
    // loop could not deduce one type.
    for (SliderControl* slider : std::initializer_list<SliderControl*> { amount_, radius_, detail_, masking_ })
        addControl(slider, rollUp_->contentLayout(), true);
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
}

void SharpeningPanel::setModels(MediaItemsModel* model, QObject* presetEditor, SharpeningPresetManager* manager)
{
    presets_->setModels(model, presetEditor, manager);
}
