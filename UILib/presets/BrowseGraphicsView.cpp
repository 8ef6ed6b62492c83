#include "BrowseGraphicsView.h"

#include "BrowseGraphicsWidget.h"

#include <QGraphicsScene>
#include <QKeyEvent>

BrowseGraphicsView::BrowseGraphicsView(BrowseGraphicsWidget* grid, QWidget* parent)
    : QGraphicsView(parent), grid_(grid)
{
    setObjectName(QStringLiteral("BrowseGraphicsView"));
    setScene(new QGraphicsScene(this));
    scene()->addItem(grid_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(QColor(40, 40, 40));
    connect(grid_, &BrowseGraphicsWidget::sizeChanged, this,
            [this](QSizeF size) { scene()->setSceneRect(QRectF(QPointF(0, 0), size)); });
}

QRectF BrowseGraphicsView::shownRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void BrowseGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    grid_->setViewportSize(viewport()->size());
    grid_->setRevealedRect(shownRect(), false);
}

void BrowseGraphicsView::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    if (grid_->currentPresetId().isEmpty())
        grid_->moveCurrent(Qt::Horizontal, true);
}

void BrowseGraphicsView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    grid_->setRevealedRect(shownRect(), true);
}

void BrowseGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        grid_->deleteOrHideSelectedPreset();
        event->accept();
        return;
    }
    // The arrows walk the presets: across in reading order, down by column.
    switch (event->key()) {
    case Qt::Key_Left:
        grid_->moveCurrent(Qt::Horizontal, false);
        break;
    case Qt::Key_Right:
        grid_->moveCurrent(Qt::Horizontal, true);
        break;
    case Qt::Key_Up:
        grid_->moveCurrent(Qt::Vertical, false);
        break;
    case Qt::Key_Down:
        grid_->moveCurrent(Qt::Vertical, true);
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}
