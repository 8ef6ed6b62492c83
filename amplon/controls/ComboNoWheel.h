#pragma once

#include "ComboBox.h"

namespace amplon {

// A combo box the wheel leaves alone, so that scrolling a pane over it
// keeps its choice.
class ComboNoWheel : public ComboBox
{
    Q_OBJECT

public:
    using ComboBox::ComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace amplon
