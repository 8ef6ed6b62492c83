#pragma once

#include <QGraphicsView>

class BrowseGraphicsWidget;

// The view of a preset grid: its scene is as large as the grid's content,
// and resizing or scrolling tells the grid which part it shows. Delete and
// Backspace delete or hide the current preset only while this view has the
// focus, never from elsewhere in the window.
class BrowseGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // Takes the grid into its own scene.
    explicit BrowseGraphicsView(BrowseGraphicsWidget* grid, QWidget* parent = nullptr);

    BrowseGraphicsWidget* grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRectF shownRect() const;

    BrowseGraphicsWidget* grid_;
};
