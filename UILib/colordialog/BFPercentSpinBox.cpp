/*
 * Converts between a quantity on a given scale and the whole percentage the box holds.
 */
#include "BFPercentSpinBox.h"

#include <cmath>

BFPercentSpinBox::BFPercentSpinBox(float fullScale, QWidget* parent) : QSpinBox(parent), m_fullScale(fullScale)
{
    setRange(0, 100);
}

void BFPercentSpinBox::showQuietly(int percent)
{
    const bool wasBlocked = blockSignals(true);
    setValue(percent);
    blockSignals(wasBlocked);
}

void BFPercentSpinBox::setScaledValue(double x)
{
    // Rounds to nearest: on a full scale of 255, 127 is 49.8 and shows 50, which scaledValue turns
    // back into 127.
    showQuietly(int(std::floor(x * 100.0 / double(m_fullScale) + 0.5)));
}

void BFPercentSpinBox::setFraction(float f)
{
    showQuietly(int(std::trunc(double(f) * 100.0)));
}

int BFPercentSpinBox::scaledValue() const
{
    return int(std::trunc(double(float(value()) * m_fullScale) / 100.0));
}
