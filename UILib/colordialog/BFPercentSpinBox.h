#pragma once

#include <QSpinBox>

// A spin box that shows a quantity of a given full scale as a percentage,
// 0..100. Writing a value never reports it as an edit.
class BFPercentSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    BFPercentSpinBox(float fullScale, QWidget* parent = nullptr);

    // Shows floor(x × 100 / full scale + 0.5).
    void setScaledValue(double x);
    // Shows trunc(f × 100).
    void setFraction(float f);
    // trunc(percentage × full scale / 100).
    int scaledValue() const;
    float percentValue() const { return float(value()); }

private:
    void showQuietly(int percent);

    float m_fullScale;
};
