#pragma once

#include "ParameterControl.h"

class RotationCanvas;
class SliderEditBox;

// The control of one angle in degrees: a dial the user turns by dragging,
// a label and a number box. The inclination form's dial is a quarter
// circle from 0 to 90.
class RotationControl : public ParameterControl
{
    Q_OBJECT

public:
    RotationControl(int key, const QString& label, const QString& toolTip, bool inclination);

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    int value() const { return value_; }
    RotationCanvas* canvas() const { return canvas_; }
    SliderEditBox* editBox() const { return editBox_; }
    // Full circle: modulo 360 with the value's sign. Otherwise a value past
    // the maximum goes to the nearer end across the missing part.
    static int normalizeAngle(int value, int maximum);

signals:
    void AddUndoStep(const QVariant& description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void onSpinBoxChanged(int value);
    void updateSpinBox(int angle);
    virtual void EmitUndoStep();

private:
    void showOnCanvas(int value);

    int key_;
    int maximum_;
    int value_ = 0;
    SliderEditBox* editBox_;
    RotationCanvas* canvas_;
};
