#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <QMap>
#include <QVariant>

#include <memory>

class MediaParams;
class ProgressAbortDelegate;

// Draws the watermark items of the edit's display parameters onto a
// finished render. No items: the very input. Otherwise a new 16-bit ProPhoto
// buffer over the input's area with the input's channel layout, or null when
// the run was aborted or failed (the caller fails the render). Sizes and
// anchors refer to the rectangle from area's top-left corner to the input's
// bottom-right one. metadata maps the watermark metadata fields (0..17) to
// the image's values. interactive renders (editor, previews) draw a
// placeholder for an image item without an image; others leave it out.
BFImageBufferPtr ApplyWatermarks(const BFImageBufferPtr& input, const IntRect& area, int taskCount,
                                 const MediaParams& params, const QMap<int, QVariant>* metadata,
                                 const std::shared_ptr<ProgressAbortDelegate>& abort, bool interactive = false);
