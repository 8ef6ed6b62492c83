/*
 * Polishes and measures the slider labels first, then fixes them at the widest hint, so sliders of
 * equal layout start together.
 */
#include "SliderLabelWidth.h"

#include "ClickableLabel.h"
#include "SliderControl.h"

#include <algorithm>

void shareSliderLabelWidth(const QVector<SliderControl*>& sliders)
{
    int width = 0;
    for (SliderControl* slider : sliders)
    {
        slider->label()->ensurePolished();
        width = std::max(width, slider->label()->sizeHint().width());
    }
    for (SliderControl* slider : sliders)
        slider->label()->setFixedWidth(width);
}
