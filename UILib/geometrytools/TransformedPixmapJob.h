#pragma once

#include "BFImageBuffer.h"
#include "TransformParameters.h"

#include <QImage>
#include <QSize>

#include <atomic>

// The record one background computation of the transform overlay's picture
// works on. The overlay keeps it between computations so that the perspective
// stage, the slow part, is redone only when the perspective changed. While a
// computation runs only its pool thread touches the record, except for
// cancelled.
class TransformedPixmapJob
{
public:
    TransformedPixmapJob(const QSize& sourceSize, int orientation, const QSize& imageSize);

    // On the pool thread: source warped by parameters into image, on a canvas
    // three times its size each way with the picture in the middle cell.
    void compute();

    QSize sourceSize{0, 0};
    BFImageBufferPtr source;
    TransformParameters parameters;
    int orientation = 1;
    QSize imageSize{-1, -1};
    TransformParameters intermediateParameters;
    BFImageBufferPtr intermediate;
    // The finished picture. The window's thread makes the pixmap of it: a
    // pixmap belongs to the application, which may be gone when a warp ends
    // at quitting.
    QImage image;
    // Set by the overlay when it gave the computation up: the clean-up
    // function then deletes the record.
    std::atomic<bool> cancelled{false};

private:
    void computeStages();

    BFImageBufferPtr canvas;
    BFImageBufferPtr warped;
};
