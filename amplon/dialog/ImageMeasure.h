#pragma once

#include <QSize>
#include <QString>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "Vector2.h"

namespace amplon {

// What the dialog needs of an image it has not shown yet, read from its
// file off the GUI thread: its upright size in pixels and, when asked, its
// centre of interest measured on a copy at most 1024 pixels a side.
struct ImageMeasure
{
    // Empty when the file does not read.
    QSize size;
    // (-1, -1) when not measured.
    Vector2<double> centre{-1.0, -1.0};

    // Upright as the image's own load turns it: the pure quarter turns
    // exchange the sides, the mirrored orientations are not applied.
    static ImageMeasure Of(QString const& path, bool withCentre, AbortTester& abort);
    // The same of an image already read whole (a TIFF, read once for its
    // thumbnail too).
    static ImageMeasure OfImage(BFImageBuffer const& image, bool withCentre, AbortTester& abort);
};

} // namespace amplon
