#pragma once

#include "Popover.h"

class IntSliderControl;

// The popup in which the user sets one layer's opacity, in whole percent.
// It shows the starting value without telling anyone; the row that opens it
// listens to the slider.
class OpacityPopover : public Popover
{
    Q_OBJECT

public:
    OpacityPopover(int minimumWidth, int opacity, QWidget* parent = nullptr);

    IntSliderControl* slider() const { return m_slider; }

private:
    IntSliderControl* m_slider;
};
