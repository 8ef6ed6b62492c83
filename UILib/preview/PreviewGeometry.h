#pragma once

#include "IntRect.h"

#include <QPointF>
#include <QSize>
#include <QSizeF>

// What a preview item must render for one placement of its image: a fitted
// render of the whole image no larger than the view, and, when only part of
// the scaled image is visible, a detail render of that part. Areas are in
// pixels of the scaled image (device pixels), or in image pixels once one
// image pixel covers more than one device pixel (the renderer never enlarges).
struct PreviewGeometry
{
    bool isPartial = false;
    IntRect fittedFullArea;
    IntRect fittedDesiredArea;
    QSize fittedSize{0, 0};
    IntRect fullImageScaled;
    IntRect desiredArea;
    QSize desiredSize{0, 0};
    // Where the detail goes, in item (image pixel) coordinates; meaningful only
    // when the detail is in image pixels.
    QPointF offset;
    QSizeF size;
    double scale = 0.0;
    bool isValid = false;

    // Equal for rendering: everything but offset, size and scale.
    bool sameRequests(const PreviewGeometry& other) const;
    // Back to "nothing computed", keeping offset, size and scale.
    void clearAreas();
};

// The geometry of a w x h image placed at (px, py) with the given item scale,
// on a screen of device pixel ratio d, in the preview rectangle (vx, vy, vw, vh).
PreviewGeometry computePreviewGeometry(int w, int h, double px, double py, double scale, double d, double vx,
                                       double vy, double vw, double vh);
