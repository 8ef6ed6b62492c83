/*
 * Joins a dial and a number box into one angle control under a single key. A change in either is
 * normalized, stored, shown on the other where needed and sent as ValueChanged. Undo steps go out
 * apart from that, when the box finishes editing or the dial asks for one. SetValueWithKey updates
 * both displays without sending anything back.
 */
#include "RotationControl.h"

#include "InclinationCanvas.h"
#include "ParameterShownNames.h"
#include "SliderEditBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

RotationControl::RotationControl(int key, const QString& label, const QString& toolTip, bool inclination)
    : key_(key), maximum_(inclination ? 90 : 360)
{
    setToolTip(toolTip);
    setMinimumSize(100, 60);
    editBox_ = new SliderEditBox;
    editBox_->setIntRange(0, maximum_);
    editBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* text = new QLabel(label);
    // Its steps are named as it is labelled.
    ParameterShownNames::set(key, label);
    auto* grid = new QGridLayout;
    grid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setContentsMargins(0, 0, 0, 0);
    canvas_ = inclination ? new InclinationCanvas(QVariant(key), this) : new RotationCanvas(QVariant(key), this);
    canvas_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(canvas_, 0, 0, 2, 1);
    grid->addWidget(text, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(editBox_, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    setLayout(grid);
    connect(editBox_, &QLineEdit::editingFinished, this, &RotationControl::EmitUndoStep);
    connect(editBox_, qOverload<int>(&SliderEditBox::valueChanged), this, &RotationControl::onSpinBoxChanged);
    connect(canvas_, &RotationCanvas::sendUndoStep, this, &RotationControl::EmitUndoStep);
    connect(canvas_, &RotationCanvas::newRotation, this, &RotationControl::updateSpinBox);
}

int RotationControl::normalizeAngle(int value, int maximum)
{
    // 450 gives 90, 360 gives 0, and -90 stays -90.
    if (maximum == 360)
        return value % 360;
    // With a maximum of 90 the midpoint of the missing part is 225: 225 gives 90, 226 gives 0.
    // Negative values pass through unchanged.
    if (value > maximum)
        return value > (maximum + 360) / 2 ? 0 : maximum;
    return value;
}

void RotationControl::showOnCanvas(int value)
{
    canvas_->setAngle(value);
    canvas_->update();
}

void RotationControl::onSpinBoxChanged(int value)
{
    const int normalized = normalizeAngle(value, maximum_);
    emit ValueChanged(key_, QVariant(normalized));
    value_ = normalized;
    showOnCanvas(normalized);
}

void RotationControl::updateSpinBox(int angle)
{
    const int normalized = normalizeAngle(angle, maximum_);
    {
        // Without the blocker the box would report the new number to onSpinBoxChanged and
        // ValueChanged would go out twice for one dial move.
        const QSignalBlocker blocker(editBox_);
        editBox_->setValue(normalized);
    }
    // The dial is corrected only when normalizing changed its angle, such as 300 on the quarter
    // circle becoming 0.
    if (normalized != angle)
        showOnCanvas(normalized);
    value_ = normalized;
    emit ValueChanged(key_, QVariant(normalized));
}

void RotationControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    value_ = normalizeAngle(value.toInt(), maximum_);
    showOnCanvas(value_);
    const QSignalBlocker blocker(editBox_);
    editBox_->setValue(value_);
}

void RotationControl::EmitUndoStep()
{
    emit AddUndoStep(QVariant(key_));
}
