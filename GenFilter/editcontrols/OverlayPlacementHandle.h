#pragma once

#include <QPointF>

class QObject;

#include <functional>

// What the overlay panel needs of the on-image handle that places an overlay
// freely: the preview that owns the handle fills these in. A missing
// function means there is no preview to place on.
class OverlayPlacementHandle
{
public:
    // Puts the handle over the preview image at the offset (halves of the
    // image's size from its centre) with the angle shown; hides it.
    std::function<void(const QPointF& offset, double angle)> show;
    std::function<void()> hide;
    // Whether the preview area is active: a texture chosen from the grid
    // page waits to be placed until the preview shows.
    std::function<bool()> previewActive;
    // The handle's position in the scene, and a scene point as an offset,
    // each coordinate held to +-limit.
    std::function<QPointF()> scenePos;
    std::function<QPointF(const QPointF& scenePoint)> offsetOfScenePoint;
    // The preview's zoom (the handle's parent's scale); 1 without one.
    std::function<double()> previewScale;
    std::function<bool()> isDragging;
    std::function<void()> endDrag;
    // The preview's view: while a kind is placed, its losing the focus ends
    // a drag of the handle.
    std::function<QObject*()> view;
    // Whether the handle lies in the scene's visible rectangle; one zoom-out
    // step of the preview (factor 0.9); a pan that brings the handle to the
    // middle of the visible scene when it lies outside it.
    std::function<bool()> inSceneRect;
    std::function<void()> zoomOutStep;
    std::function<void()> bringIntoView;
    double limit = 3.0;
};
