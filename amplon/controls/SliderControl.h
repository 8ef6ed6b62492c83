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
    int parameterKey;
    QHBoxLayout* row;
};

} // namespace amplon
