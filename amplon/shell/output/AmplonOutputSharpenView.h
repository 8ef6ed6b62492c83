#pragma once

#include "ParameterControl.h"

namespace amplon {

class ComboBox;
class DoubleSliderControl;

// "Sharpening For Output Medium": the output device type ("SSom"), the
// amount ("SSoa") and, for the type "Custom" only, a radius slider ("SSso");
// the other types set their own radius.
class AmplonOutputSharpenView : public ParameterControl
{
    Q_OBJECT

public:
    AmplonOutputSharpenView();

    QVector<int> GetParameterKeys() const override { return keyList; }

    DoubleSliderControl* radiusSlider;
    ComboBox* amountBox;
    ComboBox* typeBox;

signals:
    void AddUndoStep();
    void EnableSlider(bool enable);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void SetAmountFromUI(int index);
    void SetTypeFromUI(int index);
    void SetCustomRadiusFromUI(int key, QVariant value);

private:
    void showRadius(double radius);

    QVector<int> keyList;
};

} // namespace amplon
