#pragma once

class MediaParams;

// True when the layer's own values hold a "BRst" stroke list that has no
// strokes and is not inverted: its mask selects no pixel. A layer without
// "BRst" counts as an inverted empty list, which selects every pixel.
bool layerMaskSelectsNothing(int layer, const MediaParams &params);
