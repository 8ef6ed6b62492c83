/*
 * Lays out a slider row and links its undo signal to the control. The constructor makes the slider
 * alone; placeField() adds the value field afterwards, and the destructor cuts both off.
 */
#include "SliderControl.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "CustomSlider.h"

namespace amplon {

SliderControl::SliderControl(int key, QString const& label, QString const& toolTip) : parameterKey(key)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    slider = new CustomSlider(Qt::Horizontal);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->caption = label;
    connect(slider, &CustomSlider::AddUndoStep, this, &SliderControl::EmitUndoStep);
    setToolTip(toolTip);
    row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(1);
    row->addWidget(slider);
    row->addSpacing(5);
    setLayout(row);
}

void SliderControl::placeField(QAbstractSpinBox* box, int sliderLow, int sliderHigh)
{
    box->setKeyboardTracking(false);
    field = box;
    // The layout is already set on this control, so adding the box also makes the control its
    // parent.
    row->addWidget(box);
    // Signals are not blocked here: a range that excludes the slider's present value moves it and
    // reports the move.
    slider->setRange(sliderLow, sliderHigh);
    slider->setTickPosition(QSlider::TicksAbove);
}

void SliderControl::setSliderQuietly(int position)
{
    QSignalBlocker const blocker(slider);
    slider->setValue(position);
}

SliderControl::~SliderControl()
{
    // Closing the row moves the focus out of the field, which then reports
    // its text: nothing may reach this half-destroyed control.
    disconnect(slider, nullptr, this, nullptr);
    if (field)
    {
        QObject::disconnect(field, nullptr, this, nullptr);
        // The field's inner widgets, such as its line edit, may be connected to this control
        // directly.
        for (QObject* child : field->children())
            QObject::disconnect(child, nullptr, this, nullptr);
    }
}

} // namespace amplon
