#pragma once

#include <QDoubleSpinBox>

#include "SteppingSpinBox.h"

namespace amplon {

// The decimal slider row's field.
class DoubleSpinBox : public SteppingSpinBox<QDoubleSpinBox>
{
public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace amplon
