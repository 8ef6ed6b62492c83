#pragma once

#include "IntRect.h"

class MediaParams;

// The input area of the pipelines that make a stored image upright: the
// output area mapped by the edit's orientation ("InOr", 0 when it is no
// number) inside the area hint brought to output scale (inverseScale is the
// run's source-to-output ratio).
void OrientedInputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                       IntRect& inputArea, double inverseScale);
