/*
 * Lets the user shift an image's crop by dragging it in its cell, recentre it with a double-click,
 * or set one crop for all cells. A drag start records the cell and its image, each move works out
 * a live crop and shows that cut of the whole-image preview, and the end stores the crop and
 * renders just that cell again. Until then the stored crop stays as it was, and moves and ends do
 * nothing while dragCell_ is -1.
 */
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"
#include "PicklistWidget.h"

#include <QCheckBox>
#include <QProgressBar>

#include <cmath>

// Just the axis with the larger excess moves, and a tie goes to the vertical one. With an excess
// of 200 by 0, a pull of 50 to the right from 0 gives 50 / -100 = -0.5; the sign turns because
// pulling the image right uncovers its left part.
double PrintDialog::liveAdjustment(double start, const QPointF& startPos, const QPointF& pos, const QSizeF& excess,
                                   bool rotated)
{
    const double dx = excess.width();
    const double dy = excess.height();
    double live = start;
    if (dx > dy) {
        live = start + (pos.x() - startPos.x()) / (-0.5 * dx);
    } else if (dy > 0) {
        const double e = (pos.y() - startPos.y()) / (-0.5 * dy);
        live = rotated ? start - e : start + e;
    }
    return qBound(-1.0, live, 1.0);
}

QSizeF PrintDialog::dragExcess(const QPixmap& whole) const
{
    // The whole-image preview covers a cell of twice the screen size; its
    // excess is taken to printer pixels, where the pointer moves.
    const QSize cell = geometry_->screenCellSize() * 2;
    // The default QSizeF has negative sides, so liveAdjustment takes neither branch and keeps the
    // start value.
    if (cell.isEmpty())
        return QSizeF();
    const double sx = double(geometry_->cellSize().width()) / cell.width();
    const double sy = double(geometry_->cellSize().height()) / cell.height();
    return QSizeF(std::abs(whole.width() - cell.width()) * sx, std::abs(whole.height() - cell.height()) * sy);
}

void PrintDialog::onHoverMoved(int page, const QPointF& pos)
{
    // The hand shows in Fit too: a double-click recentres there as well.
    const int cell = geometry_->cellAt(page, pos, items_.size(), repeatPerPage_->isChecked());
    if (cell >= 0)
        preview_->setCursor(dragCell_ >= 0 ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        preview_->unsetCursor();
}

void PrintDialog::onDragStarted(int page, const QPointF& pos)
{
    if (zoomPicklist_->currentData().toInt() != Fill)
        return;
    const int cell = geometry_->cellAt(page, pos, items_.size(), repeatPerPage_->isChecked());
    if (cell < 0)
        return;
    // With repeat on, the page picks the image and pages count from 1, so page 3 shows image 2.
    // Otherwise the cell index is the image index.
    const int image = repeatPerPage_->isChecked() ? page - 1 : cell;
    if (image < 0 || image >= items_.size() || !items_.at(image).previewPixmaps.contains(WholeImage))
        return;
    dragCell_ = cell;
    dragPage_ = page;
    dragImage_ = image;
    dragStart_ = pos;
    dragLive_ = crops_.value(cell);
    preview_->setCursor(Qt::ClosedHandCursor);
}

void PrintDialog::onDragMoved(const QPointF& pos)
{
    if (dragCell_ < 0)
        return;
    const PrintItem& item = items_.at(dragImage_);
    const QPixmap whole = item.previewPixmaps.value(WholeImage);
    const QSizeF excess = dragExcess(whole);
    // Worked out from the stored crop and the whole way since the start, so clamped moves do not
    // add up.
    dragLive_ = liveAdjustment(crops_.value(dragCell_), dragStart_, pos, excess, item.rotated);
    // The part of the whole image the cell would show, at the pointer.
    const QRectF cellRect = geometry_->cellRect(dragCell_);
    const QSize cell = geometry_->screenCellSize() * 2;
    // The cut starts centred: a preview 300 wide and a cell of 200 give 149 - 99 = 50. A live crop
    // of -0.5 then shifts it by 100 * 0.5 * -0.5 = -25, to 25.
    QRect part((whole.width() - 1) / 2 - (cell.width() - 1) / 2, (whole.height() - 1) / 2 - (cell.height() - 1) / 2,
               cell.width(), cell.height());
    const double dx = std::abs(whole.width() - cell.width());
    const double dy = std::abs(whole.height() - cell.height());
    if (dx > dy)
        part.moveLeft(int(part.left() + dx * 0.5 * dragLive_));
    else
        part.moveTop(int(part.top() + dy * 0.5 * (item.rotated ? -dragLive_ : dragLive_)));
    const QPixmap shown = whole.copy(part).scaled(cellRect.size().toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    preview_->showDragPixmap(shown, dragPage_, cellRect.topLeft());
}

void PrintDialog::onDragEnded()
{
    if (dragCell_ < 0)
        return;
    const int cell = dragCell_;
    // Stored before rerenderCell, which renders with the cell's stored crop.
    crops_.set(cell, dragLive_);
    // Only the moved cell renders again; the rest of the page stays.
    cancelCellRenders(cell);
    rerenderCell(cell, 2);
    updateProgress();
    progressBar_->show();
    dragCell_ = -1;
    dragPage_ = -1;
    dragImage_ = -1;
    dragStart_ = QPointF();
    dragLive_ = 0;
    preview_->setCursor(Qt::OpenHandCursor);
    preview_->hideDragPixmap();
}

void PrintDialog::onDoubleClicked(int page, const QPointF& pos)
{
    const int cell = geometry_->cellAt(page, pos, items_.size(), repeatPerPage_->isChecked());
    if (cell < 0)
        return;
    crops_.set(cell, 0.0);
    invalidateLayout(false);
}

void PrintDialog::onZoomCurrentIndexChanged(int index)
{
    const int zoom = zoomPicklist_->itemData(index).toInt();
    if (zoom == Fill) {
        fillAdjusterFiller_->hide();
        fillAdjusterControls_->show();
    } else if (zoom == Fit) {
        fillAdjusterControls_->hide();
        fillAdjusterFiller_->show();
    }
}

void PrintDialog::onFillAdjusterSliderChanged(double value)
{
    // This replaces the crops set by dragging single cells, too.
    crops_.setAll(qBound(-1.0, value, 1.0));
    invalidateLayout(true);
}
