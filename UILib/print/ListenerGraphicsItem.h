#pragma once

#include <QGraphicsPixmapItem>

class AdjustablePrintPreviewWidget;

// Watches the preview's page items for its widget (hover, press, move,
// release, double-click), and floats the drag image above them.
class ListenerGraphicsItem : public QGraphicsPixmapItem
{
public:
    explicit ListenerGraphicsItem(AdjustablePrintPreviewWidget* widget, QGraphicsItem* parent = nullptr);

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private:
    AdjustablePrintPreviewWidget* widget_;
};
