#pragma once

#include <QVariant>

class MediaParams;

// Whether two edits render an item differently in what the cached renders
// depend on: the geometry (crop rectangle or crop transform), the lens
// correction and the noise reduction.
bool renderParamsDiffer(const MediaParams& a, const MediaParams& b);
// Whether a change of the key can make cached renders obsolete.
bool isRenderCacheKey(int key);
