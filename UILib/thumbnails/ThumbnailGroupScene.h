#pragma once

#include "ThumbnailGroupView.h"

#include <QGraphicsScene>

// The view's scene: tool tips of the thumbnails, the current item's menu on
// a right click into empty space, and a click into empty space of the grid
// that clears the selection.
class ThumbnailGroupView::ThumbnailGroupScene : public QGraphicsScene
{
public:
    explicit ThumbnailGroupScene(ThumbnailGroupView* view);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void helpEvent(QGraphicsSceneHelpEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    ThumbnailGroupView* m_view;
};
