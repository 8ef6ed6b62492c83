#pragma once

#include "ParameterControl.h"

class QDoubleSpinBox;
class QLabel;
class QSlider;

namespace amplon {

// A labelled slider of one double parameter between a minimum and a
// maximum in 1000 steps, with a field for the value (C-locale digits).
class DoubleSliderControl : public ParameterControl
{
    Q_OBJECT

public:
    DoubleSliderControl(int key, QString const& label, QString const& toolTip, double minimum, double maximum);
    ~DoubleSliderControl() override;

    QVector<int> GetParameterKeys() const override { return {parameterKey}; }
    double value() const;
    // The value at a slider position of 0 .. 1000.
    double valueAt(int position) const;

    QLabel* caption;
    QSlider* slider;
    QDoubleSpinBox* field;

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    void sliderMoved(int position);
    void fieldEdited();

    int parameterKey;
    double minimum;
    double maximum;
    bool showing = false;
};

} // namespace amplon
