#pragma once

#include "ParameterControl.h"

class QAbstractSpinBox;
class QHBoxLayout;

namespace amplon {

class CustomSlider;

// One row: a slider carrying its caption, and a field for typing the
// value. Letting go of the slider or finishing the field asks the owner
// for one undo step.
class SliderControl : public ParameterControl
{
    Q_OBJECT

public:
    SliderControl(int key, QString const& label, QString const& toolTip);
    ~SliderControl() override;

    QVector<int> GetParameterKeys() const override { return {parameterKey}; }

    CustomSlider* slider;
    QAbstractSpinBox* field = nullptr;

signals:
    void AddUndoStep();

public slots:
    virtual void OnSliderValueChanged(int val) { emit ValueChanged(parameterKey, val); }
    virtual void EmitUndoStep() { emit AddUndoStep(); }

protected:
    // Puts the row's value field after the slider: it reports a value only
    // when its edit is done, and the slider spans sliderLow .. sliderHigh.
    void placeField(QAbstractSpinBox* box, int sliderLow, int sliderHigh);
    // Moves the slider without it reporting the move.
    void setSliderQuietly(int position);

    int parameterKey;
    QHBoxLayout* row;
};

} // namespace amplon
