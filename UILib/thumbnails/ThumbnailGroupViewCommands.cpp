// What the cells' commands do (on the selection when the thumbnail is in
// it, else on that one alone), dragging thumbnails out, and the scene.
#include "ThumbnailGroupView.h"

#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "StyleManager.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailFramePool.h"
#include "ThumbnailDragPayload.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupScene.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <QDataStream>
#include <QDrag>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

namespace {

// An image of 60 in a picture of 64 leaves a margin of 2 pixels on each side.
constexpr int DragPixmapSize = 64;
constexpr int DragImageSize = 60;

// Falls back both when there is no style manager and when it has no valid colour for the name.
QColor styleColor(const QString& name, const QColor& fallback)
{
    StyleManager* style = StyleManager::instance();
    const QColor color = style ? style->color(name) : QColor();
    return color.isValid() ? color : fallback;
}

}  // namespace

ThumbnailGroupView::ThumbnailGroupScene::ThumbnailGroupScene(ThumbnailGroupView* view)
    : QGraphicsScene(view), m_view(view)
{
    // Without this, a click on the empty background would take the focus from the item that has
    // it.
    setStickyFocus(true);
}

void ThumbnailGroupView::ThumbnailGroupScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A thumbnail's control frame takes its own menu.
    QGraphicsScene::contextMenuEvent(event);
    if (event->isAccepted())
        return;
    // The guarded pointer turns null when the pool's object is destroyed, so the raw pool pointer
    // is used only while that object lives.
    ThumbnailFramePool* pool = m_view->m_framePoolObject ? m_view->m_framePool : nullptr;
    if (!pool || !m_view->model())
        return;
    if (pool->showBackgroundContextMenu(event->widget(), event->screenPos(),
                                        m_view->model()->selectionModel()->currentIndex()))
        event->accept();
}

// Shows the tip of the topmost cell under the pointer, with a rendering problem on a line of its
// own below the model's text. Other items are passed over, and a place without a cell gets the
// default handling.
void ThumbnailGroupView::ThumbnailGroupScene::helpEvent(QGraphicsSceneHelpEvent* event)
{
    for (QGraphicsItem* item : items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto* cell = dynamic_cast<ThumbnailGraphicsWidget*>(item);
        if (!cell || !cell->model() || !m_view->model())
            continue;
        QString text = m_view->model()->toolTip(cell->model()->persistentIndex());
        const QString problem = cell->model()->renderProblem();
        if (!problem.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + problem;
        QToolTip::showText(event->screenPos(), text);
        return;
    }
    QGraphicsScene::helpEvent(event);
}

void ThumbnailGroupView::ThumbnailGroupScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    // An item still holding the mouse means a press is still going on, so this release is no click
    // on the background.
    if (event->isAccepted() && mouseGrabberItem())
        return;
    // A release on a cell leaves the selection alone; only one on the empty background may clear
    // it.
    for (QGraphicsItem* item : items(event->scenePos()))
        if (dynamic_cast<ThumbnailGraphicsWidget*>(item))
            return;
    // A press that ends outside the viewport doesn't deselect, and the filmstrip never does.
    const QPoint inView = m_view->mapFromScene(event->scenePos());
    if (!m_view->isGrid() || !m_view->viewport()->rect().contains(inView) || !m_view->model())
        return;
    if (auto* selection = qobject_cast<MediaItemsSelectionModel*>(m_view->model()->selectionModel()))
        selection->deselectAll();
}

void ThumbnailGroupView::applyToSelectionOr(ThumbnailModel* thumbnail,
                                            const std::function<void(ThumbnailModel*)>& run)
{
    QItemSelectionModel* selection = selectionModel();
    if (!thumbnail || !selection)
        return;
    if (!selection->isSelected(thumbnail->persistentIndex())) {
        run(thumbnail);
        return;
    }
    // The list is complete before the first run, so a run that changes the selection doesn't
    // disturb the loop.
    QList<ThumbnailModel*> selected;
    selectedThumbnailModels(selected);
    for (ThumbnailModel* each : qAsConst(selected))
        run(each);
}

// Settles whom a tag is for and passes it to apply: a valid index means that item alone, an
// invalid one the whole selection. It relies on sender(), so a slot called directly, not by a
// signal, tags the selection.
void ThumbnailGroupView::tagFromSender(const std::function<bool(MediaItemsSelectionModel*, const QModelIndex&)>& apply)
{
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(selectionModel());
    if (!selection)
        return;
    // A thumbnail's own picker tags that item alone unless it is selected;
    // any other caller tags the selection.
    auto* frame = qobject_cast<ThumbnailControlFrame*>(sender());
    QModelIndex one;
    if (frame) {
        // A frame bound to no item is ignored here. Carrying on with an invalid index would tag
        // the whole selection instead.
        if (!frame->index().isValid())
            return;
        if (!selection->isSelected(frame->index()))
            one = frame->index();
    }
    // When apply reports false, the frame that sent the value is told to refresh, so it doesn't go
    // on showing a choice that wasn't taken. Other callers have no frame to refresh.
    if (!apply(selection, one) && frame)
        frame->refreshTagging();
}

// The lambda picks the overload by the index it gets. Rating and colour label below work the same
// way.
void ThumbnailGroupView::onSetFlag(int flagState)
{
    tagFromSender([flagState](MediaItemsSelectionModel* selection, const QModelIndex& one) {
        return one.isValid() ? selection->setFlagState(one, flagState) : selection->setFlagState(flagState, true);
    });
}

void ThumbnailGroupView::onSetRating(int rating)
{
    tagFromSender([rating](MediaItemsSelectionModel* selection, const QModelIndex& one) {
        return one.isValid() ? selection->setStarRating(one, rating) : selection->setStarRating(rating, true);
    });
}

void ThumbnailGroupView::onSetColorLabel(int colorLabel)
{
    tagFromSender([colorLabel](MediaItemsSelectionModel* selection, const QModelIndex& one) {
        return one.isValid() ? selection->setColorLabel(one, colorLabel) : selection->setColorLabel(colorLabel, true);
    });
}

// Takes the selection whoever the sender is, unlike onRotateLeft, which starts from the sending
// frame's item. The other three below follow the same pattern.
void ThumbnailGroupView::onRotateSelectedLeft()
{
    QList<ThumbnailModel*> selected;
    selectedThumbnailModels(selected);
    for (ThumbnailModel* thumbnail : qAsConst(selected))
        thumbnail->onRotateLeft();
}

void ThumbnailGroupView::onRotateSelectedRight()
{
    QList<ThumbnailModel*> selected;
    selectedThumbnailModels(selected);
    for (ThumbnailModel* thumbnail : qAsConst(selected))
        thumbnail->onRotateRight();
}

void ThumbnailGroupView::onFlipSelectedVertical()
{
    QList<ThumbnailModel*> selected;
    selectedThumbnailModels(selected);
    for (ThumbnailModel* thumbnail : qAsConst(selected))
        thumbnail->onFlipVertically();
}

void ThumbnailGroupView::onFlipSelectedHorizontal()
{
    QList<ThumbnailModel*> selected;
    selectedThumbnailModels(selected);
    for (ThumbnailModel* thumbnail : qAsConst(selected))
        thumbnail->onFlipHorizontally();
}

// Looks up the thumbnail of the index and turns it alone, or the whole selection if it is part of
// it. With no thumbnail for the index nothing happens.
void ThumbnailGroupView::onRotateModelIndexLeft(const QModelIndex& modelIndex)
{
    applyToSelectionOr(m_modelList->modelForIndex(modelIndex), [](ThumbnailModel* t) { t->onRotateLeft(); });
}

void ThumbnailGroupView::onRotateModelIndexRight(const QModelIndex& modelIndex)
{
    applyToSelectionOr(m_modelList->modelForIndex(modelIndex), [](ThumbnailModel* t) { t->onRotateRight(); });
}

void ThumbnailGroupView::onFlipModelIndexHorizontal(const QModelIndex& modelIndex)
{
    applyToSelectionOr(m_modelList->modelForIndex(modelIndex), [](ThumbnailModel* t) { t->onFlipHorizontally(); });
}

void ThumbnailGroupView::onFlipModelIndexVertical(const QModelIndex& modelIndex)
{
    applyToSelectionOr(m_modelList->modelForIndex(modelIndex), [](ThumbnailModel* t) { t->onFlipVertically(); });
}

// sender() is set only while a slot runs for a signal, so a direct call gives an invalid index
// here, as does a sender that isn't a control frame.
QModelIndex ThumbnailGroupView::senderFrameIndex() const
{
    auto* frame = qobject_cast<ThumbnailControlFrame*>(sender());
    return frame ? QModelIndex(frame->index()) : QModelIndex();
}

void ThumbnailGroupView::onRotateLeft()
{
    onRotateModelIndexLeft(senderFrameIndex());
}

void ThumbnailGroupView::onRotateRight()
{
    onRotateModelIndexRight(senderFrameIndex());
}

void ThumbnailGroupView::onFlipHorizontal()
{
    onFlipModelIndexHorizontal(senderFrameIndex());
}

void ThumbnailGroupView::onFlipVertical()
{
    onFlipModelIndexVertical(senderFrameIndex());
}

// Describes the dragged thumbnail, or the whole selection if it is part of it. The caller owns the
// result, which is null without a thumbnail or a selection model.
QMimeData* ThumbnailGroupView::dragMimeData(ThumbnailModel* thumbnail) const
{
    QItemSelectionModel* selection = selectionModel();
    if (!thumbnail || !selection)
        return nullptr;
    // Ids, never addresses: a drop resolves them through its own model.
    ThumbnailDragPayload payload;
    const bool selected = selection->isSelected(thumbnail->persistentIndex());
    // The tag tells the receiver which of the two cases it got, since a selection of one looks the
    // same by its ids.
    payload.tag = QLatin1String(selected ? "selectedImages" : "specifiedImages");
    const QModelIndexList indexes = selected ? selection->selectedIndexes()
                                             : QModelIndexList{ thumbnail->persistentIndex() };
    for (const QModelIndex& index : indexes) {
        const MediaItemPtr item = m_model->mediaItem(index);
        if (!item)
            continue;
        // An item without a file path adds an id but no URL, so the two lists can differ in length
        // and must not be paired by position.
        payload.ids << item->id();
        if (!item->filePath().isEmpty())
            payload.urls << QUrl::fromLocalFile(item->filePath().toString());
    }
    auto* mime = new QMimeData;
    payload.writeTo(*mime);
    // The preview reads the same ids as a plain stream under its own name.
    QByteArray plainIds;
    QDataStream stream(&plainIds, QIODevice::WriteOnly);
    // The ids follow one another without a count in front, so three of them make 48 bytes and a
    // reader goes on to the end of the data.
    for (const QUuid& id : qAsConst(payload.ids))
        stream << id;
    mime->setData(QStringLiteral("serializedThumbnailModelPointers"), plainIds);
    return mime;
}

// Draws the picture that follows the pointer: the image centred on a plain ground, with a count on
// top when several items are dragged.
QPixmap ThumbnailGroupView::dragPixmap(ThumbnailModel* thumbnail) const
{
    QPixmap pixmap(DragPixmapSize, DragPixmapSize);
    pixmap.fill(styleColor(QStringLiteral("BackgroundSelectedCurrent"), QColor(0x5a, 0x5a, 0x5a)));
    QItemSelectionModel* selection = selectionModel();
    const bool selected = thumbnail && selection && selection->isSelected(thumbnail->persistentIndex());
    // A dragged selection is shown by its current thumbnail, which need not be the one under the
    // pointer. If there is none, only the ground and the count are drawn.
    ThumbnailModel* source = selected ? m_modelList->current() : thumbnail;
    QPainter painter(&pixmap);
    const QRect box = pixmap.rect();
    if (source && source->hasRenderedImage() && !source->isShowingPlaceholder()) {
        QPixmap image = source->renderedPixmap();
        // With a ratio of 2 left on it, the scaled image would be drawn at half its size, while
        // the centring below counts in plain pixels.
        image.setDevicePixelRatio(1.0);
        image = image.scaled(DragImageSize, DragImageSize, Qt::KeepAspectRatio, Qt::FastTransformation);
        // Works on the last pixel, not the width: for an image 60 wide, 63 / 2 - 59 / 2 = 31 - 29
        // = 2, so it covers 2 to 61.
        const int left = (box.left() + box.right()) / 2 - (image.width() - 1) / 2;
        const int top = (box.top() + box.bottom()) / 2 - (image.height() - 1) / 2;
        painter.drawPixmap(left, top, image);
    }
    const int count = selected ? selection->selectedIndexes().size() : 0;
    if (count > 1) {
        painter.setRenderHint(QPainter::Antialiasing);
        const int cx = (box.left() + box.right()) / 2;
        const int cy = (box.top() + box.bottom()) / 2;
        // With cx and cy at 31 this box runs from (21, 31) to (60, 70), so the count sits right of
        // the centre in the lower half. The box reaches past the picture's edge, but the text is
        // centred in it around (40, 50).
        const QRect textBox(QPoint(cx - 10, cy), QPoint(cx + 29, cy + 39));
        const QString text = QString::number(count);
        QRect badge = painter.boundingRect(textBox, Qt::AlignCenter, text);
        // A narrow number is widened to a square so that the ellipse becomes a circle: 7 x 15
        // turns into 15 x 15, then 19 x 19 with the margin. setWidth grows to the right only,
        // hence the saved centre.
        if (badge.height() > badge.width()) {
            const QPoint centre = badge.center();
            badge.setWidth(badge.height());
            badge.moveCenter(centre);
        }
        badge.adjust(-2, -2, 2, 2);
        painter.setBrush(styleColor(QStringLiteral("Action"), QColor(0x2f, 0x7c, 0xd8)));
        painter.drawEllipse(badge);
        painter.drawText(textBox, Qt::AlignCenter, text);
    }
    return pixmap;
}

void ThumbnailGroupView::onStartDrag(ThumbnailModel* thumbnailModel)
{
    if (!thumbnailModel)
        return;
    QMimeData* mime = dragMimeData(thumbnailModel);
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the MIME data, so it isn't deleted here.
    drag->setMimeData(mime);
    drag->setPixmap(dragPixmap(thumbnailModel));
    // Drop targets act on their own; the result is not needed here.
    if (m_dragRunner)
        m_dragRunner(drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    // Runs once the runner or exec has returned. A runner must therefore leave the drag alive and
    // not keep it for later use.
    drag->deleteLater();
}

QPair<double, double> ThumbnailGroupView::imagePointAt(bool currentOnly, double x, double y) const
{
    // Only a selected thumbnail, and with currentOnly the current one, is
    // a place to zoom into.
    const QItemSelectionModel* selection = selectionModel();
    // The global point goes through the viewport into scene coordinates, so the current scroll
    // position is taken into account.
    const QPoint local = viewport()->mapFromGlobal(QPoint(qRound(x), qRound(y)));
    const QPointF scenePoint = mapToScene(local);
    for (QGraphicsItem* item : scene()->items(scenePoint)) {
        auto* cell = dynamic_cast<ThumbnailGraphicsWidget*>(item);
        // Items that aren't attached cells are skipped, so one lying on top doesn't hide the cell
        // beneath it.
        if (!cell || !cell->isAttached() || !cell->model() || !selection)
            continue;
        const QModelIndex index(cell->model()->persistentIndex());
        if (!index.isValid() || !selection->isSelected(index)
            || (currentOnly && index != selection->currentIndex()))
            continue;
        const QPointF relative = cell->relativeImagePosition(scenePoint);
        // The point is relative to the image, from 0 to 1 on each axis with both edges counted as
        // inside.
        const bool inside = relative.x() >= 0 && relative.x() <= 1 && relative.y() >= 0 && relative.y() <= 1;
        if (currentOnly && !inside)
            return { -1.0, -1.0 };
        // Without currentOnly a point beside the image is returned as it is, so a value such as
        // 1.1 is possible and the caller has to expect it.
        return { relative.x(), relative.y() };
    }
    return { -1.0, -1.0 };
}
