#pragma once

#include "BFImageBuffer.h"

#include <QImage>
#include <QMap>
#include <QVariant>

// The layer masks a render hands out (result entry 1, buffers by layer)
// made into the 8-bit grey images the preview draws over the render, each
// placed by its offset in the render's pixels.
class LayerMaskImageResult
{
public:
    static constexpr int kLayerMasksEntry = 1;

    // Replaces entry 1 of results, when it holds mask buffers, by their
    // LayerMaskImages, once the preview has registered that type. Without
    // it, or without masks, results stay as they are and false is returned.
    static bool convert(QMap<int, QVariant>& results);
    // A mask buffer of 8-bit, 16-bit (full at 32768) or float (full at 1)
    // samples as grey 0..255; a null image for any other buffer.
    static QImage greyImage(const BFImageBuffer& mask);
};
