// The folder view's mouse, keys, drags out of the tree and drops onto it.
#include "FolderView.h"

#include "AutoScrollDetector.h"
#include "CollectionManager.h"
#include "ContextGrabber.h"
#include "FileBatchController.h"
#include "FileTypes.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderMonitor.h"
#include "LogToConsole.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "ThumbnailDragPayload.h"
#include "VolumeManager.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

// Turns mouse, key and drag events into selection changes, expansion, drags and drops. A press
// only records its position: the next moves may turn it into a drag, and the release decides
// between selecting, expanding and opening a menu or editor. An outgoing folder or collection drag
// always concerns the current item, and the drop side relies on that by acting on the current item
// rather than on the payload's path. Enter, move and drop each read the payload afresh, and move
// and drop share one test of the row, so the cursor feedback and the final decision agree.
// User-made selections set selectionReason_ before the current item changes.
void FolderView::wheelEvent(QWheelEvent* event)
{
    // The panel around the tree scrolls.
    event->ignore();
}

// The base class is not called, so pressing a row selects nothing yet. This leaves room for the
// press to become a drag.
void FolderView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPosition_ = event->pos();
}

// Qt sends press, release, double click, release. The first release has therefore already acted as
// a single click, and this flag lets the second one act differently. The position is stored again
// because the first release cleared it.
void FolderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        doubleClicked_ = true;
        pressPosition_ = event->pos();
    }
}

void FolderView::mouseMoveEvent(QMouseEvent* event)
{
    // A null position means that no press is pending: it was consumed by a release or by a drag
    // already begun.
    if (!(event->buttons() & Qt::LeftButton) || pressPosition_.isNull())
        return;
    // The distance is horizontal plus vertical travel: 6 pixels across and 5 down count as 11. A
    // running file operation blocks new drags.
    if ((event->pos() - pressPosition_).manhattanLength() < QApplication::startDragDistance() || fileOperationInProgress_)
        return;
    const QModelIndex index = indexAt(pressPosition_);
    // Alt is the one modifier that may be held when a drag starts. The row is the one under the
    // press, not the one the pointer has reached since.
    if (!index.isValid() || (event->modifiers() & ~Qt::AltModifier) || !(index.flags() & Qt::ItemIsSelectable))
        return;
    // The pressed row has to be current before the drag starts, because both startDragOfCurrent
    // and the drop handling take the dragged item from currentIndex().
    if (index != currentIndex()) {
        selectionReason_ = User;
        selectFolder(index);
    }
    // Cleared before the drag runs, so that later moves of the same press cannot start a second
    // one.
    pressPosition_ = QPoint();
    startDragOfCurrent();
}

// Builds the payload from the current item's kind, runs the drag and returns once it has ended.
void FolderView::startDragOfCurrent()
{
    const QModelIndex current = currentIndex();
    const int kind = kindOf(current);
    FolderDragPayload payload;
    QPixmap picture;
    // A collection path without fragments is the collections header. It fails this test and the
    // next one, so it cannot be dragged.
    if ((kind == 4 || kind == 5) && !VirtualPath(pathOf(current)).fragments().isEmpty()) {
        payload.kind = FolderDragPayload::SelectedCollections;
        payload.collections << pathOf(current);
        picture = QPixmap(QStringLiteral("res:collection.png"));
    } else if (kind == 2 || kind == 3) {
        payload.kind = FolderDragPayload::SelectedFolders;
        payload.paths << pathOf(current);
        picture = QPixmap(QStringLiteral("res:folder.png"))
                      .scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        return;
    }
    // The drag takes ownership of the mime data, and Qt disposes of the drag object itself, so
    // neither is deleted here.
    auto* mime = new QMimeData;
    payload.writeTo(*mime);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!picture.isNull())
        drag->setPixmap(picture);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // services_.runDrag, when set, replaces the real drag loop and has to return the resulting
    // action in the same way.
    const Qt::DropAction done = services_.runDrag ? services_.runDrag(drag, actions) : drag->exec(actions);
    // A drag that ended in an action also clears the image selection; a cancelled or refused one
    // leaves it as it was.
    if (done != Qt::IgnoreAction && mediaModel_ && mediaModel_->selectionModel())
        mediaModel_->selectionModel()->clearSelection();
}

// Acts only if press and release hit the same row. The order of the tests matters: the header's
// add zone, then the base class's own expansion handling, then editing, selecting and finally
// toggling.
void FolderView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read and cleared before any early return, so the flag never outlives one release, whichever
    // button it was.
    const bool doubleClick = doubleClicked_;
    doubleClicked_ = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex pressed = indexAt(pressPosition_);
    const QModelIndex released = indexAt(event->pos());
    pressPosition_ = QPoint();
    if (!pressed.isValid() || pressed != released)
        return;
    if (released == proxyIndex(folderModel_->collectionsRootIndex())) {
        // The collections header's add zone near its right edge.
        const QRect row = visualRect(released);
        // Both corners belong to the rectangle: with row.right() at 199 the zone covers x from 172
        // to 191, 20 pixels wide.
        const QRect zone(QPoint(row.right() - 27, row.top()), QPoint(row.right() - 8, row.bottom()));
        if (zone.contains(event->pos())) {
            // popup() returns at once, so the menu lives on the heap and deletes itself after
            // hiding. deleteLater keeps it alive until control is back in the event loop. The
            // actions belong to the view and survive the menu.
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("addCollectionMenu"));
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
            menu->addActions({ newCollectionAction_, newSmartCollectionAction_, newSmartCollectionFromFileListAction_ });
            menu->popup(event->globalPos());
            return;
        }
    }
    // Comparing the state before and after the base call shows whether that call toggled the row.
    // If so, the click is used up and must not also select the row or toggle it back.
    const bool wasExpanded = isExpanded(released);
    QTreeView::mouseReleaseEvent(event);
    if (isExpanded(released) != wasExpanded) {
        if (kindOf(released) != 1)
            emit folderExpansionChanged(pathOf(released), isExpanded(released));
        return;
    }
    if (event->modifiers() != Qt::NoModifier)
        return;
    const QRect rect = visualRect(released);
    if (doubleClick && kindOf(released) == 5) {
        // The context index is set only for the duration of the edit call.
        contextIndex_ = released;
        editSmartCollection(released);
        contextIndex_ = QModelIndex();
        return;
    }
    // A row with children is selected only by a click at or right of its item rectangle; a click
    // in the indentation left of it falls through to the toggle below. A row without children is
    // selected from either side. Double clicks and unselectable rows also fall through.
    if (!doubleClick && (released.flags() & Qt::ItemIsSelectable) &&
        (!proxyModel_->hasChildren(released) || event->pos().x() >= rect.left())) {
        // Clicking the current row again does not reselect it; it only raises the monitor's dialog
        // while monitoring is on.
        if (released == currentIndex()) {
            if (folderMonitor_ && folderMonitor_->isMonitoring())
                folderMonitor_->raiseDialog();
            return;
        }
        selectionReason_ = User;
        selectFolder(released);
        return;
    }
    setExpanded(released, !isExpanded(released));
}

void FolderView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Left on a collapsed node goes to its parent. For kind 4 this needs at least two fragments: a
    // path with two moves up, while one with a single fragment goes on to the ordinary handling,
    // so this shortcut never selects the collections header.
    if (event->key() == Qt::Key_Left && current.isValid() && !isExpanded(current) && current.parent().isValid()) {
        const int kind = kindOf(current);
        if (kind == 3 || (kind == 4 && VirtualPath(pathOf(current)).fragments().size() > 1)) {
            // Asked before the selection changes; a refusal leaves the current item alone.
            if (!mayEndAuditioning())
                return;
            selectionReason_ = User;
            selectFolder(current.parent());
            return;
        }
    }
    CursorAction move;
    switch (event->key()) {
    case Qt::Key_Up:
        move = MoveUp;
        break;
    case Qt::Key_Down:
        move = MoveDown;
        break;
    case Qt::Key_Left:
        move = MoveLeft;
        break;
    case Qt::Key_Right:
        move = MoveRight;
        break;
    default:
        // Only the arrows move through the tree; other keys do nothing here.
        event->accept();
        return;
    }
    // moveCursor tells where the key would lead, so the question is put only when the current item
    // would really change.
    if (services_.isAuditioning && services_.isAuditioning()) {
        const QModelIndex reached = moveCursor(move, event->modifiers());
        if (reached.isValid() && reached != current && !mayEndAuditioning())
            return;
    }
    // Set before the base call, since the current item changes inside it.
    selectionReason_ = User;
    QTreeView::keyPressEvent(event);
    if (currentIndex() != current)
        followCurrentFolderInUndo();
}

void FolderView::focusInEvent(QFocusEvent* event)
{
    // Paired with the release in focusOutEvent, so the grab lasts as long as the focus.
    deleteGrabber_->grab();
    // The item view would make the first row current on focus, which would
    // change the paths filter without the user choosing a node.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void FolderView::focusOutEvent(QFocusEvent* event)
{
    deleteGrabber_->release();
    QTreeView::focusOutEvent(event);
}

// ---- drops ----

QObject* FolderView::dropSourceOf(const QDropEvent* event) const
{
    // Qt's source() is null for a drag that comes from another application.
    return services_.dropSource ? services_.dropSource(event) : event->source();
}

// Gathers what the drop rules need to know about one row. For image and foreign payloads only the
// kind and the read-only state are filled in; the relations to the dragged item apply to folders
// and collections.
FolderDropRules::Target FolderView::dropTarget(const QModelIndex& index, const FolderDragPayload& payload) const
{
    FolderDropRules::Target target;
    target.kind = kindOf(index);
    target.isOnReadOnlyVolume = index.data(FolderItemsModel::FolderOnReadOnlyVolumeRole).toBool();
    const QModelIndex dragged = currentIndex();
    if (payload.kind == FolderDragPayload::SelectedFolders || payload.kind == FolderDragPayload::SelectedCollections) {
        // Folders and collections drag the current item; the payload must
        // name it.
        const QString draggedPath = payload.kind == FolderDragPayload::SelectedFolders ? payload.paths.value(0)
                                                                                      : payload.collections.value(0);
        target.isDragged = index == dragged || pathOf(index) == draggedPath;
        target.isParentOfDragged = dragged.isValid() && index == dragged.parent();
        // Walks up from the target to find the dragged item among its ancestors. When B inside A
        // is dragged, A is the parent of the dragged item, and C inside B is below it.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
            if (up == dragged)
                target.isBelowDragged = true;
        }
        // handleDrop moves or copies currentIndex(), so if the current item changed during the
        // drag the wrong node would be moved. Marking every row as the dragged one prevents that.
        if (draggedPath != pathOf(dragged))
            target.isDragged = true; // a stale payload lands nowhere
    }
    return target;
}

// An invalid index, such as empty space below the rows, takes no drop.
bool FolderView::dropAllowed(const QModelIndex& index, const FolderDragPayload& payload) const
{
    if (!index.isValid())
        return false;
    return FolderDropRules::allows(payload.kind, dropTarget(index, payload), !payload.paths.isEmpty());
}

void FolderView::dragEnterEvent(QDragEnterEvent* event)
{
    const FolderDragPayload payload = FolderDragPayload::readFrom(*event->mimeData(), dropSourceOf(event));
    // Judges the payload alone, since no row is chosen yet. Refusing here means that Qt sends no
    // move events for this drag.
    if (payload.kind != FolderDragPayload::Foreign || !payload.paths.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderView::dragMoveEvent(QDragMoveEvent* event)
{
    // Refusal is the default for each move; only the row test at the end turns it into acceptance.
    event->ignore();
    // The tree has no scroll bars of its own: the part of it the panel shows
    // is what a drag near the edge scrolls.
    autoScrollDetector_->onDragMove(viewport()->visibleRegion().boundingRect(), event->pos());
    const QModelIndex index = indexAt(event->pos());
    contextIndex_ = index;
    // The timer restarts only when the pointer reaches another row, so small movements within one
    // row do not keep delaying it.
    if (index.isValid() && index != dragHoverIndex_)
        dragHoverTimer_->start();
    else if (!index.isValid())
        dragHoverTimer_->stop();
    dragHoverIndex_ = index;
    viewport()->update();
    const FolderDragPayload payload = FolderDragPayload::readFrom(*event->mimeData(), dropSourceOf(event));
    if (dropAllowed(index, payload))
        event->acceptProposedAction();
}

void FolderView::dragLeaveEvent(QDragLeaveEvent*)
{
    autoScrollDetector_->stop();
    contextIndex_ = QModelIndex();
    dragHoverTimer_->stop();
    dragHoverIndex_ = QModelIndex();
    viewport()->update();
}

void FolderView::dropEvent(QDropEvent* event)
{
    autoScrollDetector_->stop();
    const QModelIndex index = indexAt(event->pos());
    contextIndex_ = index;
    const FolderDragPayload payload = FolderDragPayload::readFrom(*event->mimeData(), dropSourceOf(event));
    bool accepted = false;
    if (dropAllowed(index, payload)) {
        Qt::DropAction action = event->proposedAction();
        if (payload.kind == FolderDragPayload::Foreign) {
            const QStringList files = FolderDropRules::importableFiles(payload.paths, supportedFileExtensions());
            // The rules may change the proposed action for foreign files, depending on the files
            // and the root folders.
            action = FolderDropRules::foreignFileAction(action, files, volumeManager_->rootFolders());
            // Told "move", the other program deletes its files: a copy it
            // does not offer is refused instead.
            if (!(event->possibleActions() & action))
                action = Qt::IgnoreAction;
        }
        // Images drags carry ids; they count only from this process as well.
        FolderDragPayload imagePayload = payload;
        // The collections list is reused here to carry image ids as text; handleDrop turns them
        // back into ids.
        if (payload.kind == FolderDragPayload::SpecifiedImages) {
            const ThumbnailDragPayload images = ThumbnailDragPayload::readFrom(*event->mimeData(), dropSourceOf(event));
            imagePayload.collections.clear();
            for (const QUuid& uuid : images.ids)
                imagePayload.collections << uuid.toString();
        }
        // The event is accepted only after the work has succeeded. The action set on it is what
        // the drag's source gets as its result, so it has to be the one really carried out.
        accepted = action != Qt::IgnoreAction && handleDrop(index, imagePayload, action);
        if (accepted) {
            event->setDropAction(action);
            event->accept();
        }
    }
    if (!accepted)
        event->ignore();
    // A drop is not followed by a leave event, so the hover state is reset here as well, whether
    // or not the drop was accepted.
    contextIndex_ = QModelIndex();
    dragHoverTimer_->stop();
    dragHoverIndex_ = QModelIndex();
    viewport()->update();
}

// Carries out a drop that dropAllowed has already let through. A false return makes dropEvent
// ignore the event.
bool FolderView::handleDrop(const QModelIndex& index, const FolderDragPayload& payload, Qt::DropAction action)
{
    const int kind = kindOf(index);
    const QString targetPath = pathOf(index);
    switch (payload.kind) {
    case FolderDragPayload::SelectedImages:
    case FolderDragPayload::SpecifiedImages: {
        if (!mediaModel_)
            return false;
        QModelIndexList rows;
        if (payload.kind == FolderDragPayload::SelectedImages) {
            if (mediaModel_->selectionModel())
                rows = mediaModel_->selectionModel()->selectedIndexes();
        } else {
            // Ids that the media model does not know are skipped; if none is left, the drop is
            // refused.
            for (const QString& text : payload.collections) {
                const QModelIndex row = mediaModel_->indexForUuid(QUuid(text));
                if (row.isValid())
                    rows << row;
            }
        }
        if (rows.isEmpty())
            return false;
        // On a collection the action is not looked at: a move and a copy both just add the images
        // to it.
        if (kind == 4) {
            if (!collectionManager_)
                return false;
            // On the collections header the images make a new collection;
            // its name is asked once the drag has ended.
            if (VirtualPath(targetPath).fragments().isEmpty()) {
                // The call runs later from the event loop, when plain indexes could have become
                // stale, so persistent ones are captured. The drop already counts as accepted,
                // before the collection exists.
                const QPersistentModelIndex parent(sourceIndex(index));
                QList<QPersistentModelIndex> images;
                for (const QModelIndex& row : rows)
                    images << row;
                QTimer::singleShot(0, this, [this, parent, images] { createCollectionWith(parent, images); });
                return true;
            }
            const bool added = collectionManager_->addCollectionToImages(VirtualPath(targetPath), rows);
            // The result is passed on to the notification, while the drop counts as handled either
            // way.
            collectionManager_->notifyCollectionAdded(VirtualPath(targetPath), added);
            return true;
        }
        if (action != Qt::MoveAction && action != Qt::CopyAction)
            return false;
        if (!modelCopiesFiles())
            return false;
        // A virtual copy shares its master's file: the model hands on the
        // masters only.
        return action == Qt::MoveAction ? mediaModel_->moveIndexesToDir(rows, targetPath)
                                        : mediaModel_->copyIndexesToDir(rows, targetPath);
    }
    case FolderDragPayload::SelectedFolders:
    case FolderDragPayload::SelectedCollections: {
        // The dragged node comes from the current item, not from the payload; dropTarget has
        // checked that the two agree.
        const QModelIndex dragged = currentIndex();
        if (payload.kind == FolderDragPayload::SelectedCollections && !isExpanded(index))
            expand(index);
        if (action == Qt::CopyAction)
            return folderModel_->copyItem(sourceIndex(dragged), sourceIndex(index));
        if (action != Qt::MoveAction)
            return false;
        return moveFolderNode(sourceIndex(dragged), sourceIndex(index));
    }
    case FolderDragPayload::Foreign: {
        if (kind != 2 && kind != 3)
            return false;
        // Filtered again from the payload, because dropEvent used its own list only to choose the
        // action.
        const QStringList files = FolderDropRules::importableFiles(payload.paths, supportedFileExtensions());
        if (files.isEmpty())
            return false;
        // The target folder becomes current before the files are copied. The path was read at the
        // top, so it does not depend on the index afterwards.
        if (index != currentIndex()) {
            selectionReason_ = User;
            selectFolder(index);
        }
        const bool move = action == Qt::MoveAction;
        // services_.copyFilesToFolder, when set, takes over the whole copy and its result decides
        // the drop.
        if (services_.copyFilesToFolder)
            return services_.copyFilesToFolder(files, targetPath, move);
        QFileInfoList infos;
        for (const QString& file : files)
            infos << QFileInfo(file);
        return FileBatchController::copyFilesToFolder(infos, QDir(targetPath), move);
    }
    }
    return false;
}
