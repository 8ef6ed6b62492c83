#pragma once

#include "ResolutionComboBox.h"

namespace amplon {

// The wheel never changes the preset; it travels on to the pane around.
class AmplonComboNoWheel : public ResolutionComboBox
{
    Q_OBJECT

public:
    using ResolutionComboBox::ResolutionComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace amplon
