#pragma once

#include "SliderControl.h"

namespace amplon {

class IntSpinBox;

// A slider row of one integer parameter; the slider's position is the
// value, and the slider follows the digits while they are typed.
class IntSliderControl : public SliderControl
{
    Q_OBJECT

public:
    IntSliderControl(int key, QString const& label, QString const& toolTip, int minimum, int maximum);

    IntSpinBox* spinBox;

public slots:
    void OnSliderValueChanged(int val) override;
    void onSpinBoxChanged(int value);
    void SetValueWithKey(int in_key, QVariant value) override;
    void partialChange(QString const& text);

private:
    int minimum, maximum;
};

} // namespace amplon
