#pragma once

#include <QList>
#include <QPointF>
#include <QPrintPreviewWidget>
#include <QTimer>

class ListenerGraphicsItem;
class QGraphicsItem;
class QGraphicsScene;
class QGraphicsView;

// Qt's print preview that also reports, per page, where the pointer hovers,
// press-and-hold drags (200 ms) and double-clicks, in page coordinates. It
// floats a drag image above a page, and holds preview updates back while a
// drag runs, so that the pages a drag refers to stay in place.
class AdjustablePrintPreviewWidget : public QPrintPreviewWidget
{
    Q_OBJECT

public:
    static constexpr int TrackerDelayMs = 50;
    static constexpr int DragHoldMs = 200;

    AdjustablePrintPreviewWidget(QPrinter* printer, QWidget* parent = nullptr);
    ~AdjustablePrintPreviewWidget() override;

    // The graphics view Qt's preview paints its pages in; null when this Qt
    // has none (the widget then reports nothing).
    QGraphicsView* pageView() const { return view_; }
    const QList<QGraphicsItem*>& pages() const { return pages_; }
    int pageNumberOf(QGraphicsItem* item) const { return pages_.indexOf(item) + 1; }
    bool isDragging() const { return dragging_; }

    void showDragPixmap(const QPixmap& pixmap, int pageNumber, const QPointF& offset);
    void hideDragPixmap();

    void handlePageHoverMoved(int pageNumber, const QPointF& pos);
    void handlePageHoverLeft();
    void handlePageMousePressed(int pageNumber, const QPointF& pos);
    void handlePageMouseMoved(const QPointF& pos);
    void handlePageMouseReleased();
    void handlePageDoubleClicked(int pageNumber, const QPointF& pos);

public slots:
    // Updates the preview now, or right after a running drag ends.
    void updatePreviewRequested();

signals:
    void hoverMoved(int pageNumber, QPointF pos);
    void hoverLeft();
    void dragStarted(int pageNumber, QPointF pos);
    void dragMoved(QPointF pos);
    void dragEnded();
    void doubleClicked(int pageNumber, QPointF pos);

private slots:
    void onChanged();
    void updateTracker();
    void onDragStartTimeout();

private:
    // dragEnded, then the update held back during the drag.
    void endDrag();

    QGraphicsView* view_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    ListenerGraphicsItem* listener_;
    QList<QGraphicsItem*> pages_;
    QTimer tracker_;
    QTimer dragStart_;
    int pressPage_ = -1;
    QPointF pressPos_;
    bool dragging_ = false;
    bool updatePending_ = false;
};
