#pragma once

#include <QList>

class ThumbnailModel;

// What the pre-cache speculator reads from the thumbnail view it follows;
// the view also tells it when it is ready and which thumbnails come into
// and leave view (PreCacheSpeculator::onReadyForSpeculation and
// onThumbnailRevealChanged).
class SpeculationView
{
public:
    virtual ~SpeculationView() = default;
    // In the view's order.
    virtual QList<ThumbnailModel*> selectedThumbnails() const = 0;
    virtual QList<ThumbnailModel*> revealedThumbnails() const = 0;
    virtual QList<ThumbnailModel*> sortByViewOrder(const QList<ThumbnailModel*>& thumbnails) const = 0;
    // Up to `count` thumbnails after `last`, wrapping round to the start.
    virtual QList<ThumbnailModel*> thumbnailsFrom(ThumbnailModel* last, int count) const = 0;
};
