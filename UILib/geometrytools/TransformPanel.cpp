/*
 * Builds the Transform panel's sliders, crop box and gridlines box, and keeps the state that
 * decides whether a straightening grid is wanted. The panel draws no grid itself: it emits
 * gridlinesChanged, and a listener asks gridlinesShown for the answer. The grid is wanted while
 * the panel is expanded and either the box is ticked or a slider is being dragged with Alt held.
 * State is therefore stored before the signal goes out. Apart from that, the crop box switches the
 * scale slider on and off.
 */
#include "TransformPanel.h"

#include "BFRollUpControl.h"
#include "CheckboxControl.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "ParameterControlSignaller.h"
#include "RollUpOptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>

TransformPanel::TransformPanel(EditWindowServices* window, QWidget* parent)
    : ParameterControlPanel(window, QStringLiteral("Transform"), tr("Transform"), parent, false)
{
    registerShortcut(QKeySequence());
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = fourCharCode("Tfel");
    options.toggleToolTip = tr("Enable Transform");
    rollUp_ = new BFRollUpControl(tr("Transform"), QStringLiteral("Transform"), container(), options);
    addControl(rollUp_, nullptr, true);
    rollUp_->addSpacing(4);

    const QStringList labels{tr("Vertical"), tr("Horizontal"), tr("Rotate"), tr("Aspect"),
                             tr("Scale"),    tr("X Offset"),   tr("Y Offset")};
    // The constructor's parameter hides the member function of the same name, hence this->.
    // Without a window the width is passed as -1.
    const int width = this->window() ? this->window()->sliderLabelWidth(labels) : -1;
    auto* rotate = new DoubleSliderControl(fourCharCode("Tfrt"), labels[2],
                                           tr("Rotate image up to 20 degrees counterclockwise or clockwise"), width, 2,
                                           -20, 20, 1);
    rotate->setStepSizes(0.01, 0.25, 1);
    auto* xOffset = new DoubleSliderControl(fourCharCode("Tfxo"), labels[5], tr("Offset image horizontally"), width,
                                            2, -100, 100, 1);
    xOffset->setStepSizes(0.1, 1, 10);
    auto* yOffset = new DoubleSliderControl(fourCharCode("Tfyo"), labels[6], tr("Offset image vertically"), width, 2,
                                            -100, 100, 1);
    yOffset->setStepSizes(0.1, 1, 10);
    scale_ = new IntSliderControl(fourCharCode("Tfsc"), labels[4], tr("Scale image smaller or larger"), 50, 150, width);
    // The order of this list is the order in which the sliders are added to the panel. Those
    // needing their own step sizes, and the scale slider that is used again later, are created
    // beforehand.
    sliders_ = {new IntSliderControl(fourCharCode("Tfvp"), labels[0], tr("Adjust vertical perspective"), -100, 100,
                                     width),
                new IntSliderControl(fourCharCode("Tfhp"), labels[1], tr("Adjust horizontal perspective"), -100, 100,
                                     width),
                rotate,
                new IntSliderControl(fourCharCode("Tfas"), labels[3],
                                     tr("Adjust aspect ratio to make image taller (negative values) or wider "
                                        "(positive values)"),
                                     -100, 100, width),
                scale_, xOffset, yOffset};
    for (SliderControl* slider : qAsConst(sliders_)) {
        addControl(slider, rollUp_->contentLayout(), true);
        // Lets a drag with Alt held show the grid for as long as it lasts, without ticking the
        // box.
        slider->setSignalsAltDragging(true);
        connect(slider, &SliderControl::isAltDraggingChanged, this, &TransformPanel::setAltDragging);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->setContentsMargins(0, 0, 5, 0);
    constrain_ = new CheckboxControl(fourCharCode("Tfcc"), tr("Constrain Crop"),
                                     tr("Constrains crop to be fully within the valid image area"));
    addControl(constrain_, row, false);
    // Registered after the box: when a value arrives the box holds it first.
    constrainSignaller_ = new ParameterControlSignaller({fourCharCode("Tfcc")});
    addControl(constrainSignaller_, nullptr, false);
    connect(constrainSignaller_, &ParameterControlSignaller::valueSignalled, this,
            &TransformPanel::onConstrainCropSignalled);
    row->addStretch();
    displayModeSignaller_ = new ParameterControlSignaller({fourCharCode("BKpm")});
    addControl(displayModeSignaller_, nullptr, false);
    gridlinesBox_ = new QCheckBox(tr("Gridlines"), this);
    gridlinesBox_->setObjectName(QStringLiteral("gridlines"));
    // A modifier alone reads "Alt+" on this desktop: the key's own name.
    QString alt = QKeySequence(Qt::AltModifier).toString(QKeySequence::NativeText);
    // Cut only when the plus is there: on macOS the native text is a bare symbol, which has to
    // stay whole.
    if (alt.endsWith(QLatin1Char('+')))
        alt.chop(1);
    gridlinesBox_->setToolTip(
        tr("Show gridlines to assist straightening the image (hold %1 while dragging)").arg(alt));
    // clicked, unlike toggled, is not emitted by setChecked. This handler thus answers the user
    // alone, and code that changes the box has to update the flag and emit the signal itself, as
    // hideGrid does.
    connect(gridlinesBox_, &QCheckBox::clicked, this, [this](bool checked) {
        gridlines = checked;
        emit gridlinesChanged();
    });
    connect(rollUp_, &BFRollUpControl::ResetWasPressed, this, &TransformPanel::resetWasPressed);
    connect(this, &ControlPanel::expandedChanged, this, &TransformPanel::onExpanded);
    row->addWidget(gridlinesBox_);
    rollUp_->addLayout(row);
    rollUp_->addSpacing(4);
    setContentWidget(rollUp_);
    setControlBarWidget(rollUp_->headerWidget());
    // Brings the scale slider in line with the box's initial state, before any value has been
    // signalled.
    onConstrainCropSignalled();
}

bool TransformPanel::gridlinesShown() const
{
    // Collapsing the panel hides the grid but leaves the tick alone, so expanding it again brings
    // the grid back.
    return isExpanded() && (gridlines || altDragging);
}

TransformPanel::~TransformPanel()
{
    // The signallers are in no widget tree: nothing else frees them.
    delete constrainSignaller_;
    delete displayModeSignaller_;
}

void TransformPanel::resetWasPressed()
{
    // The gridlines box is a plain QCheckBox that is never passed to addControl, so a reset has to
    // clear it here.
    hideGrid();
}

void TransformPanel::hideGrid()
{
    gridlinesBox_->setChecked(false);
    gridlines = false;
    emit gridlinesChanged();
}

void TransformPanel::onConstrainCropSignalled()
{
    // Scale can be changed only while the crop is not constrained. The state is read from the box,
    // which is why the box must receive a new value before the signaller does.
    scale_->setEnabled(!constrain_->checkBox()->isChecked());
}

void TransformPanel::onExpanded(bool)
{
    // gridlinesShown depends on the expanded state, so listeners have to ask again although
    // neither flag has changed.
    emit gridlinesChanged();
}

void TransformPanel::setAltDragging(bool dragging)
{
    altDragging = dragging;
    emit gridlinesChanged();
}
