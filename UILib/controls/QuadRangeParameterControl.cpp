/*
 * Joins a slider, four number fields and a set of ordering rules into one control that does not
 * apply changes itself. A request from the slider or a field passes through the rules and leaves
 * as updateValues; the slider moves when the owner answers with setValues. The slider holds the
 * current values that the fields, the drag end and the inversion start from, so an owner that
 * pushes nothing back leaves the range where it was.
 */
#include "QuadRangeParameterControl.h"

#include "QuadSlider.h"
#include "QuadValueFields.h"

#include <QDoubleValidator>
#include <QVBoxLayout>

QuadRangeParameterControl::QuadRangeParameterControl(const QString& panelName, const QString& name,
                                                     const QString& label, int labelWidth, bool labelOnRight,
                                                     double featherMinimum, double rangeMinimum, double rangeMaximum,
                                                     double featherMaximum)
    : QuadParameterControl(panelName, name, label), rules_(featherMinimum, rangeMinimum, rangeMaximum, featherMaximum)
{
    rangeValidator_ = new QDoubleValidator(rangeMinimum, rangeMaximum, 2, this);
    featherValidator_ = new QDoubleValidator(featherMinimum, featherMaximum, 2, this);
    for (QDoubleValidator* validator : { rangeValidator_, featherValidator_ }) {
        validator->setNotation(QDoubleValidator::StandardNotation);
        // The fields also use a default-constructed QLocale, so a number they write is one the
        // validators can read.
        validator->setLocale(locale_);
    }
    // The lambda reads slider_ when it is called, not here, so the fields can be built before the
    // slider; nothing may ask for a current value until the slider exists.
    fields_ = new QuadValueFields(this, rangeValidator_, featherValidator_,
                                  [this](QuadValues::Handle handle) { return slider_->value(handle); }, true);
    connect(fields_, &QuadValueFields::requested, this, [this](QuadValues::Handle handle, double value) {
        onValueChangeRequested(handle, value, Qt::NoModifier, true);
    });
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    sliderColumn->setSpacing(0);
    slider_ = new QuadSlider(this);
    slider_->setMinimum(featherMinimum);
    slider_->setMaximum(featherMaximum);
    sliderColumn->addLayout(fields_->rangeRow(this));
    sliderColumn->addWidget(slider_);
    sliderColumn->addLayout(fields_->featherRow(this));
    slider_->setToolTip(tr("Move the top handles to specify a range of %1 values to include;\nmove the bottom "
                           "handles to create a gradual falloff for values at the edges;\ndrag anywhere on the "
                           "slider to move all values together")
                            .arg(label.toLower()));
    connect(slider_, &QuadSlider::valueChangeRequested, this, &QuadRangeParameterControl::onValueChangeRequested);
    connect(slider_, &QuadSlider::dragFinished, this, &QuadRangeParameterControl::onDragFinished);
    connect(slider_, &QuadSlider::doubleClicked, this, &QuadRangeParameterControl::onDoubleClicked);
    placeBesideLabel(sliderColumn, labelWidth, labelOnRight);
}

void QuadRangeParameterControl::setValues(const QuadValues& values)
{
    for (QuadValues::Handle handle :
         { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right, QuadValues::RightFeather }) {
        fields_->show(handle, values[handle]);
        slider_->setValue(handle, values[handle]);
    }
}

void QuadRangeParameterControl::onValueChangeRequested(QuadValues::Handle handle, double value,
                                                       Qt::KeyboardModifiers modifiers, bool addUndoStep)
{
    // requestChange takes the handle by reference and turns WholeRange into Left, so recordChange
    // below gets the handle that led the move.
    const QuadValues next
        = rules_.requestChange(slider_->quadValues(), handle, value, modifiers & Qt::ShiftModifier);
    emit updateValues(next);
    if (addUndoStep)
        recordChange(handle, tr("Changed"), true);
}

void QuadRangeParameterControl::onDragFinished(QuadValues::Handle handle)
{
    // Feathers of an inverted range may cross while a handle moves; they are joined here, starting
    // from the values the owner pushed back last.
    emit updateValues(QuadRangeRules::joinCrossedFeathers(slider_->quadValues()));
    recordChange(handle, tr("Changed"), true);
}

void QuadRangeParameterControl::onDoubleClicked(QuadValues::Handle)
{
    emit updateValues(rules_.defaults());
    recordChange(QuadValues::NoHandle, tr("Reset"), false);
}

void QuadRangeParameterControl::applyRange(double leftFeather, double left, double right, double rightFeather)
{
    // The four values go out as given, without passing through the rules, so the caller has to
    // keep them ordered and within bounds.
    emit updateValues({ leftFeather, left, right, rightFeather });
    recordChange(QuadValues::NoHandle, tr("Changed"), true);
}

void QuadRangeParameterControl::invertRange()
{
    emit updateValues(rules_.inverted(slider_->quadValues()));
    recordChange(QuadValues::NoHandle, tr("Inverted"), true);
}

QLineEdit* QuadRangeParameterControl::field(QuadValues::Handle handle) const
{
    return fields_->field(handle);
}
