// The grid's following of its model and selection: folder counts, data
// changes, the current file, selection, navigation and the to-copy marks.
#include "FileGraphicsWidget.h"

#include "DirControlFrame.h"
#include "FileControlFrame.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QTimer>

namespace {

// The path is the key under which cells, folder headers and pending parse requests are looked up,
// so file rows and folder rows both have to answer PathRole.
QString pathOf(const QModelIndex& index)
{
    return index.data(FileGraphicsWidget::PathRole).toString();
}

// Two invalid indexes compare equal here, so top-level rows, whose parent is invalid, count as
// having the same parent.
bool sameIndex(const QModelIndex& a, const QModelIndex& b)
{
    return a.row() == b.row() && a.column() == b.column() && a.internalPointer() == b.internalPointer()
        && a.model() == b.model();
}

} // namespace

void FileGraphicsWidget::onModelAboutToBeReset()
{
    folderFileCounts_.clear();
    // With the requests dropped, a parse that finishes later finds no size in onDataChanged and
    // starts no render for a row of the old contents.
    parseRequests_.clear();
    updateContentSize(false);
    restartReveal();
}

void FileGraphicsWidget::onModelReset()
{
    folderFileCounts_.clear();
    if (model_) {
        const int folders = model_->rowCount();
        // The counts are read afresh, folded folders included, so entry i matches model row i.
        // Later row signals adjust these numbers by difference instead of counting again.
        for (int i = 0; i < folders; ++i)
            folderFileCounts_.append(model_->rowCount(model_->index(i, 0)));
    }
    updateContentSize(false);
    restartReveal();
}

void FileGraphicsWidget::onRowsAboutToBeInserted(const QModelIndex&, int, int)
{
}

void FileGraphicsWidget::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A valid parent means files were added to a folder; an invalid one means whole folders were
    // added at the top level.
    if (parent.isValid()) {
        const int row = parent.row();
        if (row < folderFileCounts_.size()) {
            // Both ends are inclusive: rows 3 to 5 add 5 - 3 + 1 = 3 files.
            folderFileCounts_[row] += last - first + 1;
            if (DirControlFrame* header = dirFrames_.value(pathOf(model_->index(row, 0))))
                header->setFileCount(folderFileCounts_[row]);
        }
    } else {
        // Going upwards puts each new count at its final row and pushes the older ones down. The
        // clamp to the list's size keeps the insert position in range.
        for (int r = first; r <= last; ++r)
            folderFileCounts_.insert(std::min(r, int(folderFileCounts_.size())),
                                     model_->rowCount(model_->index(r, 0)));
    }
    updateContentSize(false);
    // Files inserted ahead of the current one shift its position in the grid, so the index is sent
    // again along with the total.
    emitCurrentIndexTotal();
    restartReveal();
}

// The rows are still in the model at this point, so their number is subtracted and rowCount is not
// asked. Removing rows 2 to 4 from a folder of 10 leaves 10 - 3 = 7.
void FileGraphicsWidget::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) {
        const int row = parent.row();
        if (row < folderFileCounts_.size()) {
            folderFileCounts_[row] = std::max(0, folderFileCounts_[row] - (last - first + 1));
            if (DirControlFrame* header = dirFrames_.value(pathOf(parent)))
                header->setFileCount(folderFileCounts_[row]);
        }
        // The loss of the current file is noted while its row can still be compared with the
        // range; onRowsRemoved acts on the flag once the rows are gone.
        const QModelIndex current = selectionModel_->currentIndex();
        if (current.isValid() && sameIndex(current.parent(), parent) && first <= current.row()
            && current.row() <= last)
            currentRowsRemoved_ = true;
    } else {
        // Removing from the highest row down keeps the lower row numbers valid for the steps that
        // follow.
        for (int r = last; r >= first; --r)
            if (r >= 0 && r < folderFileCounts_.size())
                folderFileCounts_.removeAt(r);
    }
    // The removed rows' cells must not outlive their indexes: give them
    // back once the rows are gone.
    for (FileControlFrame* cell : qAsConst(fileFrames_)) {
        const QModelIndex index = cell->modelIndex();
        // When files go, a cell is affected if its folder is the parent and its own row is in the
        // range. When folders go, the row of its folder decides.
        const bool removed = parent.isValid()
            ? sameIndex(index.parent(), parent) && index.row() >= first && index.row() <= last
            : index.parent().row() >= first && index.parent().row() <= last;
        if (removed)
            cancelThumbnail(cell);
    }
    updateContentSize(false);
    restartReveal();
}

void FileGraphicsWidget::onRowsRemoved(const QModelIndex&, int, int)
{
    // The first file of what is left of the selection takes over as current. This waits until the
    // removal is over so that the new current index is not one of the leaving rows.
    if (currentRowsRemoved_ && !selectionModel_->selection().isEmpty())
        makeCurrent(selectionModel_->selection().first().topLeft());
    currentRowsRemoved_ = false;
    emitCurrentIndexTotal();
    // Cells of removed rows hold invalid indexes now; the pass drops them.
    revealTimer_->stop();
    // The pass runs at once instead of through the timer, so no cell is left on screen for a
    // removed row until the next reveal.
    updateRevealedItems();
}

void FileGraphicsWidget::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QVector<int>& roles)
{
    // A change without a role list is ignored, so the model has to name the roles it changed for
    // the grid to follow. Ranges spanning two parents are ignored too.
    if (!model_ || !sameIndex(topLeft.parent(), bottomRight.parent()) || roles.isEmpty())
        return;
    const QModelIndex parent = topLeft.parent();
    const QModelIndex current = selectionModel_->currentIndex();
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex index = model_->index(r, 0, parent);
        const QString path = pathOf(index);
        for (int role : roles) {
            if (role == CheckedRole && index == current)
                emit currentToCopyChanged(index.data(CheckedRole).toBool());
            if (role == ParseStateRole && index.data(ParseStateRole).toInt() == Parsed) {
                if (parseRequests_.contains(path)) {
                    // Taking the size out of the table lets one request lead to one render at
                    // most. If the cell has gone in the meantime, the size is dropped and nothing
                    // is rendered.
                    const QSize size = parseRequests_.take(path);
                    if (fileFrames_.contains(path))
                        renderParsedItem(index, size);
                }
                // This completes the load for a current file that was not yet parsed when it
                // became current. No starter pixmap is sent here, whereas onCurrentChanged passes
                // the stored thumbnail.
                if (index == current)
                    emit currentMediaItemLoaded(index.data(MediaItemRole).value<MediaItemPtr>(), QPixmap());
            }
        }
        if (FileControlFrame* cell = fileFrames_.value(path)) {
            for (int role : roles) {
                if (role == ParseStateRole && index.data(ParseStateRole).toInt() == Parsed)
                    cell->setToolTip(index.data(ToolTipRole).toString());
                else if (role == ThumbnailRole)
                    cell->setPixmap(index.data(ThumbnailRole).value<QPixmap>(),
                                    index.data(ThumbnailSizeRole).toSize());
                else if (role == CheckedRole)
                    cell->setChecked(index.data(CheckedRole).toBool());
            }
        } else if (DirControlFrame* header = dirFrames_.value(path)) {
            if (roles.contains(RevealedRole))
                header->setRevealed(index.data(RevealedRole).toBool());
        }
    }
    // A folder's mark depends on all its files, so it is worked out once after the loop and not
    // for each changed row.
    if (roles.contains(CheckedRole) && parent.isValid())
        if (DirControlFrame* header = dirFrames_.value(pathOf(parent)))
            header->setChecked(allFilesChecked(header->modelIndex()));
    // Folding or unfolding a folder changes the height of the grid and which cells are in view.
    if (roles.contains(RevealedRole)) {
        updateContentSize(false);
        restartReveal();
    }
}

// The index is zero-based and runs across folders, folded ones included. With counts 4, 0 and 3
// and the current file at row 1 of the third folder, it is 1 + 4 + 0 = 5 of a total of 7. Without
// a current file the index sent is 0.
void FileGraphicsWidget::emitCurrentIndexTotal()
{
    int total = 0;
    for (int n : qAsConst(folderFileCounts_))
        total += n;
    int index = 0;
    const QModelIndex current = selectionModel_->currentIndex();
    if (current.isValid()) {
        index = current.row();
        const int folder = current.parent().row();
        for (int r = 0; r < folder && r < folderFileCounts_.size(); ++r)
            index += folderFileCounts_[r];
    }
    emit currentIndexTotalChanged(index, total);
}

void FileGraphicsWidget::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (previous.isValid()) {
        const QString path = pathOf(previous);
        // A file with a cell still needs its parse for the thumbnail. Without a cell, being
        // current was its remaining use here, so the parse is cancelled.
        if (FileControlFrame* cell = fileFrames_.value(path))
            cell->setCurrent(false);
        else
            cancelParse(path, previous);
        if (!current.isValid())
            emit currentMediaItemCleared();
    }
    if (current.isValid()) {
        emit currentMediaItemChanged(current.data(Qt::DisplayRole).toString(), current.data(CheckedRole).toBool());
        emitCurrentIndexTotal();
        if (FileControlFrame* cell = fileFrames_.value(pathOf(current)))
            cell->setCurrent(true);
        // A file in the Parsing state needs no action: onDataChanged sends the loaded signal when
        // the state turns to Parsed. The same path serves the parse started here.
        switch (current.data(ParseStateRole).toInt()) {
        case Parsed:
            emit currentMediaItemLoaded(current.data(MediaItemRole).value<MediaItemPtr>(),
                                        current.data(ThumbnailRole).value<QPixmap>());
            break;
        case NotParsed:
            startParse(current, QSize(5, 5));
            break;
        default:
            break;
        }
    }
    // A new current file is a new anchor, so the next extension starts from it and not from the
    // end of the earlier one.
    extendedIndex_ = QPersistentModelIndex();
}

// The selection model reports just the differences, so cells whose state did not change are left
// alone. Files without a cell are skipped.
void FileGraphicsWidget::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QModelIndex& index : deselected.indexes())
        if (FileControlFrame* cell = fileFrames_.value(pathOf(index)))
            cell->setSelected(false);
    for (const QModelIndex& index : selected.indexes())
        if (FileControlFrame* cell = fileFrames_.value(pathOf(index)))
            cell->setSelected(true);
}

bool FileGraphicsWidget::isSelectable(const QModelIndex& index) const
{
    return index.isValid() && model_ && (model_->flags(index) & Qt::ItemIsSelectable);
}

void FileGraphicsWidget::makeCurrent(const QModelIndex& index)
{
    // Select adds the file and leaves the rest of the selection as it is. Callers that want it to
    // be the sole selected file select it with ClearAndSelect first.
    selectionModel_->setCurrentIndex(index, QItemSelectionModel::Select);
}

bool FileGraphicsWidget::ensureSomethingCurrent()
{
    if (selectionModel_->currentIndex().isValid())
        return true;
    if (!model_)
        return false;
    // The first folder that has files is used, and it is unfolded if needed so that its first file
    // can be shown. The result is false when there is no file at all.
    for (int r = 0; r < folderFileCounts_.size(); ++r) {
        if (folderFileCounts_[r] <= 0)
            continue;
        const QModelIndex folder = model_->index(r, 0);
        if (!folder.data(RevealedRole).toBool())
            model_->setData(folder, true, RevealedRole);
        const QModelIndex first = model_->index(0, 0, folder);
        selectionModel_->select(first, QItemSelectionModel::ClearAndSelect);
        makeCurrent(first);
        return true;
    }
    return false;
}

void FileGraphicsWidget::moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection)
{
    const QModelIndex current = selectionModel_->currentIndex();
    if (!current.isValid()) {
        ensureSomethingCurrent();
        return;
    }
    QModelIndexList list;
    // Extending walks over every file. A plain move stays within the selection when two or more
    // files are selected, and otherwise also covers every file.
    orderedIndexes(list, direction, extendSelection);
    if (list.size() < 2)
        return;
    QModelIndex reference = current;
    // While extending, the current file stays put as the anchor and the moving end is held in
    // extendedIndex_. The step is therefore taken from that end, or from the current file on the
    // first extension.
    if (extendSelection) {
        if (!extendedIndex_.isValid())
            extendedIndex_ = current;
        reference = extendedIndex_;
    }
    int position = -1;
    for (int i = 0; i < list.size(); ++i)
        if (sameIndex(list[i], reference)) {
            position = i;
            break;
        }
    if (position < 0)
        return;
    const int n = list.size();
    // The move wraps round at both ends. With n = 5, forward from 4 gives 5 % 5 = 0, and back from
    // 0 gives 4 % 5 = 4; adding n first keeps the remainder from being negative.
    const QModelIndex target = list[forward ? (position + 1) % n : (position + n - 1) % n];
    // The target may lie in a folded folder, which has to be unfolded before makeVisible can bring
    // the file into view.
    if (!target.parent().data(RevealedRole).toBool())
        model_->setData(target.parent(), true, RevealedRole);
    if (extendSelection) {
        extendTo(target);
    } else {
        // A single selected file follows the move. With several selected, the selection is kept
        // and just the current file travels through it.
        if (selectionModel_->selectedIndexes().size() == 1)
            selectionModel_->select(target, QItemSelectionModel::ClearAndSelect);
        makeCurrent(target);
    }
    makeVisible(target);
}

// Replaces the selection with the run of files between the current file and the target. The
// current file does not change, so repeated calls grow or shrink the run from the same anchor.
void FileGraphicsWidget::extendTo(const QModelIndex& target)
{
    const QModelIndex current = selectionModel_->currentIndex();
    if (!target.isValid() || !current.isValid() || !isSelectable(target))
        return;
    const int a = current.parent().row();
    const int b = target.parent().row();
    // A selection range has to stay under one parent, so a run across folders is built from one
    // range per folder. For an empty folder the row would be -1, which gives an invalid index that
    // add skips.
    auto lastOf = [this](const QModelIndex& folder) {
        return model_->index(model_->rowCount(folder) - 1, 0, folder);
    };
    auto firstOf = [this](const QModelIndex& folder) { return model_->index(0, 0, folder); };
    QItemSelection selection;
    auto add = [&selection](const QModelIndex& from, const QModelIndex& to) {
        // The ends are swapped when needed, because a range must run from its upper row to its
        // lower one.
        if (from.isValid() && to.isValid())
            selection.select(from.row() <= to.row() ? from : to, from.row() <= to.row() ? to : from);
    };
    if (a == b) {
        add(current, target);
    } else {
        // From row 3 of folder 1 to row 2 of folder 4, this takes folder 1 from row 3 to its end,
        // folder 4 from row 0 to 2, and the loop adds folders 2 and 3 whole.
        const bool earlier = b < a;
        const QModelIndex& early = earlier ? target : current;
        const QModelIndex& late = earlier ? current : target;
        add(early, lastOf(early.parent()));
        add(firstOf(late.parent()), late);
        for (int r = std::min(a, b) + 1; r < std::max(a, b); ++r) {
            const QModelIndex folder = model_->index(r, 0);
            if (model_->rowCount(folder) > 0)
                add(firstOf(folder), lastOf(folder));
        }
    }
    if (selection.isEmpty())
        return;
    selectionModel_->select(selection, QItemSelectionModel::ClearAndSelect);
    // Selecting resets nothing else; the extension's end is kept after it.
    extendedIndex_ = target;
    makeVisible(target);
}

void FileGraphicsWidget::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (!selectionModel_->isSelected(index)) {
        if (!isSelectable(index))
            return;
        selectionModel_->select(index, QItemSelectionModel::Select);
        if (!selectionModel_->currentIndex().isValid())
            makeCurrent(index);
        makeVisible(index);
        return;
    }
    // The current file hands over before it is deselected: moveCurrent looks for it among the
    // selected files and would not find it afterwards. If it is the last one selected, the grid is
    // left without a current file.
    if (index == selectionModel_->currentIndex()) {
        if (selectionModel_->selectedIndexes().size() >= 2)
            moveCurrent(Qt::Horizontal, true, false);
        else
            selectionModel_->clearCurrentIndex();
    }
    selectionModel_->select(index, QItemSelectionModel::Deselect);
}

void FileGraphicsWidget::selectAll()
{
    if (!model_)
        return;
    QItemSelection selection;
    for (int r = 0; r < folderFileCounts_.size(); ++r) {
        const int n = folderFileCounts_[r];
        if (n <= 0)
            continue;
        const QModelIndex folder = model_->index(r, 0);
        // One range covers each non-empty folder, folded or not; 3 files give rows 0 to 2. An
        // empty folder is passed over above because it has no first or last row.
        selection.merge(QItemSelection(model_->index(0, 0, folder), model_->index(n - 1, 0, folder)),
                        QItemSelectionModel::Select);
    }
    selectionModel_->select(selection, QItemSelectionModel::Select);
    if (!selectionModel_->currentIndex().isValid() && !selection.isEmpty())
        makeCurrent(selection.first().topLeft());
}

void FileGraphicsWidget::deselectAll()
{
    selectionModel_->clearCurrentIndex();
    selectionModel_->clearSelection();
}

void FileGraphicsWidget::checkAll()
{
    // The invalid index names no row; this relies on the model taking it as a request for all its
    // files.
    if (model_)
        model_->setData(QModelIndex(), true, CheckedRole);
}

void FileGraphicsWidget::uncheckAll()
{
    if (model_)
        model_->setData(QModelIndex(), false, CheckedRole);
}

void FileGraphicsWidget::toggleCheckOnSelected()
{
    const QModelIndex current = selectionModel_->currentIndex();
    if (!current.isValid() || !model_)
        return;
    // The current file decides the mark for the whole selection; files are not flipped one by one.
    // If it is checked and two other selected files are not, all three are set to unchecked.
    const bool mark = !current.data(CheckedRole).toBool();
    const QModelIndexList selected = selectionModel_->selectedIndexes();
    for (const QModelIndex& index : selected)
        model_->setData(index, mark, CheckedRole);
}

FileControlFrame* FileGraphicsWidget::senderFileFrame() const
{
    // Qt knows the sender only while a slot runs in answer to a signal, so a direct call yields
    // null, as does a sender of another type. The slots below return early on null.
    return qobject_cast<FileControlFrame*>(sender());
}

DirControlFrame* FileGraphicsWidget::senderDirFrame() const
{
    return qobject_cast<DirControlFrame*>(sender());
}

void FileGraphicsWidget::onFileControlFrameCheckboxClicked()
{
    FileControlFrame* cell = senderFileFrame();
    if (!cell || !model_ || !cell->modelIndex().isValid())
        return;
    const bool mark = !cell->isChecked();
    const QModelIndex index = cell->modelIndex();
    // A click on a selected file's checkbox applies to the whole selection, with the mark taken
    // from the clicked cell. On an unselected file it changes that file and leaves the selection
    // alone.
    if (selectionModel_->isSelected(index)) {
        const QModelIndexList selected = selectionModel_->selectedIndexes();
        for (const QModelIndex& each : selected)
            model_->setData(each, mark, CheckedRole);
    } else {
        model_->setData(index, mark, CheckedRole);
    }
}

void FileGraphicsWidget::onFileControlFramePixmapClicked()
{
    FileControlFrame* cell = senderFileFrame();
    if (!cell)
        return;
    const QModelIndex index = cell->modelIndex();
    if (!isSelectable(index))
        return;
    // Clicking inside an existing selection keeps it and just moves the current file; clicking
    // outside replaces it.
    if (!selectionModel_->isSelected(index))
        selectionModel_->select(index, QItemSelectionModel::ClearAndSelect);
    makeCurrent(index);
    makeVisible(index);
}

void FileGraphicsWidget::onFileControlFramePixmapToggleClicked()
{
    if (FileControlFrame* cell = senderFileFrame())
        toggle(cell->modelIndex());
}

void FileGraphicsWidget::onFileControlFramePixmapExtendClicked()
{
    if (FileControlFrame* cell = senderFileFrame())
        extendTo(cell->modelIndex());
}

void FileGraphicsWidget::onFileControlFramePixmapActivated()
{
    if (senderFileFrame())
        emit thumbnailActivated();
}

void FileGraphicsWidget::onDirControlFrameCheckboxClicked()
{
    DirControlFrame* header = senderDirFrame();
    if (!header || !model_ || !header->modelIndex().isValid())
        return;
    model_->setData(header->modelIndex(), !header->isChecked(), CheckedRole);
}

void FileGraphicsWidget::onDirControlFrameRevealedClicked()
{
    DirControlFrame* header = senderDirFrame();
    if (!header || !model_ || !header->modelIndex().isValid())
        return;
    // Only the model is written here. The header and the layout follow when onDataChanged receives
    // RevealedRole.
    model_->setData(header->modelIndex(), !header->isRevealed(), RevealedRole);
}
