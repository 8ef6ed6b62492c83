#pragma once

class MediaParams;

// True when the edit has the layer and its brushed mask ("BRst") holds no
// stroke and is not inverted, so that the mask covers nothing. A layer
// without a mask of its own has the default one, which covers everything.
bool IsLayerMaskEmpty(int layer, const MediaParams& edit);
