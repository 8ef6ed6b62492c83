#pragma once

#include <QSpinBox>

#include "SteppingSpinBox.h"

namespace amplon {

// The integer slider row's field; leaving it with a number out of range
// sets the nearest end of the range.
class IntSpinBox : public SteppingSpinBox<QSpinBox>
{
public:
    explicit IntSpinBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace amplon
