#pragma once

#include <QVector>

class SliderControl;

// Gives the labels of a group of sliders one width, the widest label's in
// the style's own font, so their sliders line up.
void shareSliderLabelWidth(const QVector<SliderControl*>& sliders);
