// What the browser's item commands do to the files behind the rows and to
// virtual copies: which items an operation takes (masters, or virtual
// copies), the questions asked before files are destroyed, the selection
// step off rows about to go, the usage events, and the signals the file
// manager follows. The model itself never touches a file.
#include "MediaItemsModel.h"
#include "MediaItemsUndoable.h"

#include "Analytics.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MediaItemsPool.h"
#include "MediaItemsSelectionModel.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMetaMethod>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Does nothing when there is no analytics instance, so the commands can report usage without
// checking first.
void track(const QString& category, const QString& name)
{
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(category, name);
}

const char kVirtualCopiesIgnored[] = "VirtualCopiesIgnored";

// What the main window installs for every model of the program (GUI thread).
struct ProgramServices
{
    // Empty until setProgramMessageAsker is called; ask() then falls back to a real message box.
    MediaItemsModel::MessageAsker asker;
    MediaItemsModel::TipShower tips;
    // Starts as the unavailable set, so fileOperations() has an object to refer to before anything
    // is installed. Callers still test the single function before they call it.
    MediaFileOperations fileOperations = MediaFileOperations::unavailable();
};

// Built on first use, so a caller need not care about the order in which static objects are set
// up. Every model shares this one instance.
ProgramServices& program()
{
    static ProgramServices services;
    return services;
}

} // namespace

// Shows the request as a modal box and returns the position of the clicked button in
// request.buttons, or -1 if none of them was clicked. Callers therefore compare with the number
// they expect instead of testing for non-zero.
int MediaItemsModel::runMessageBox(const MessageRequest& request, QWidget* parent)
{
    static const QMessageBox::Icon icons[] = { QMessageBox::Information, QMessageBox::Warning,
                                               QMessageBox::Question };
    // The kind picks the icon: 0 information, 1 warning, 2 question. It is clamped, so 7 shows a
    // question instead of reading past the table.
    LvMessageBox box(icons[qBound(0, request.kind, 2)], request.title, request.text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < request.buttons.size(); ++i) {
        // The list of roles may be shorter than the list of buttons; the rest become accept
        // buttons.
        const int role = i < request.roles.size() ? request.roles.at(i) : int(QMessageBox::AcceptRole);
        buttons << box.addButton(request.buttons.at(i), QMessageBox::ButtonRole(role));
    }
    if (request.defaultButton >= 0 && request.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(request.defaultButton)));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void MediaItemsModel::setMessageAsker(MessageAsker asker)
{
    m_messageAsker = std::move(asker);
}

void MediaItemsModel::setProgramMessageAsker(MessageAsker asker)
{
    program().asker = std::move(asker);
}

// The model's own asker wins over the program's, and the real box comes last. With an asker
// installed no window opens here, so the commands can run without a user.
int MediaItemsModel::ask(const MessageRequest& request) const
{
    if (m_messageAsker)
        return m_messageAsker(request);
    if (program().asker)
        return program().asker(request);
    return runMessageBox(request, nullptr);
}

void MediaItemsModel::setTipShower(TipShower shower)
{
    program().tips = std::move(shower);
}

MediaItemsModel::TipShower MediaItemsModel::tipShower()
{
    return program().tips;
}

// Tips have no setting per model. Without an installed shower the text goes to the log, so it is
// not lost silently.
void MediaItemsModel::showTip(const QString& tip) const
{
    if (program().tips) {
        program().tips(tip);
        return;
    }
    LogToConsole(QStringLiteral("[Warning] - MediaItemsModel: the tip \"%1\" cannot be shown: no main window "
                                "shows tips")
                     .arg(tip));
}

void MediaItemsModel::setFileOperations(const MediaFileOperations& operations)
{
    m_fileOperations = operations;
    // The flag, not the content, marks the override: a set with empty functions still hides the
    // program's operations for this model.
    m_hasFileOperations = true;
}

void MediaItemsModel::setProgramFileOperations(const MediaFileOperations& operations)
{
    program().fileOperations = operations;
}

const MediaFileOperations& MediaItemsModel::fileOperations() const
{
    return m_hasFileOperations ? m_fileOperations : program().fileOperations;
}

// Sorts from the bottom up: top-level rows first, then rows of later groups before earlier ones,
// and higher rows before lower. Group 0 row 4, group 2 row 1 and group 2 row 3 become (2,3),
// (2,1), (0,4). Taking rows out in this order leaves the numbers of those still to come unchanged.
// Equal indexes compare false, as std::sort demands.
bool MediaItemsModel::removalOrderLess(const QModelIndex& a, const QModelIndex& b)
{
    const bool pa = a.parent().isValid(), pb = b.parent().isValid();
    if (pa != pb)
        return !pa;
    if (a.parent().row() != b.parent().row())
        return a.parent().row() > b.parent().row();
    return a.row() > b.row();
}

MediaList MediaItemsModel::masterItems(const MediaList& items)
{
    MediaList masters;
    for (const MediaItemPtr& item : items)
        if (item && item->isMaster())
            masters.append(item);
    return masters;
}

// Judging by the callers, verb 0 is move, 1 copy, 2 rename and 3 duplicate; fileOperationVerbText
// turns it into the word in the message.
void MediaItemsModel::refuseVirtualCopies(int verb) const
{
    ask({ 0, QStringLiteral(" All the selected photos are virtual copies. "),
          QStringLiteral("Only master files can be %1.").arg(fileOperationVerbText(verb)), { tr("OK") }, 0 });
}

// Unlike mastersOf, this form shows no tip when some of the items are virtual copies; it speaks up
// just when no master is left. An empty list stays silent.
MediaList MediaItemsModel::mastersForIndexes(const QModelIndexList& indexes, int verb) const
{
    const MediaList items = mediaItemsForIndexes(indexes);
    const MediaList masters = masterItems(items);
    if (masters.isEmpty() && !items.isEmpty())
        refuseVirtualCopies(verb);
    return masters;
}

MediaList MediaItemsModel::selectedMasters(int verb) const
{
    return mastersOf(selectedMediaItems(), verb);
}

// Five selected items with two copies give three masters and a tip; five copies give a message box
// and an empty list; an empty selection gives an empty list and no message. Callers can therefore
// stop on an empty result without telling the user again.
MediaList MediaItemsModel::mastersOf(const MediaList& items, int verb) const
{
    const MediaList masters = masterItems(items);
    if (masters.isEmpty() && !items.isEmpty())
        refuseVirtualCopies(verb);
    else if (!masters.isEmpty() && masters.size() < items.size())
        showTip(QString::fromLatin1(kVirtualCopiesIgnored));
    return masters;
}

// Moves the selection off a row that is about to go, so it has to be called while the row still
// exists. It acts only if that row is the current one.
void MediaItemsModel::selectNextRow(const QModelIndex& index)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || index != selection->currentIndex())
        return;
    const QModelIndex parent = index.parent();
    // On the last row of its parent nothing moves; the step does not cross into the next group.
    // With 5 rows, row 3 moves on to row 4, and row 4 stays.
    if (index.row() >= rowCount(parent) - 1)
        return;
    const QModelIndex next = this->index(index.row() + 1, 0, parent);
    selection->select(next, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(next, QItemSelectionModel::Select);
}

// ---------------------------------------------------------------- rename, duplicate, copy, move

bool MediaItemsModel::renameItemFile(const QModelIndex& index, const QString& newName)
{
    // Renames at once through the file operations, where renameItem merely asks for it by signal.
    // False can mean a null item, no rename function, or a rename that the function reported as
    // failed.
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return false;
    track(QStringLiteral("Filesystem"), QStringLiteral("Rename File"));
    // Sent before the file operation, so listeners hear of it while the file still has its old
    // name.
    emit mediaFileAboutToChange(item);
    const MediaFileOperations& operations = fileOperations();
    return operations.renameItemFile && operations.renameItemFile(*item, newName);
}

void MediaItemsModel::renameItem(const QModelIndex& index)
{
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return;
    track(QStringLiteral("Filesystem"), QStringLiteral("Rename File"));
    // The announcement comes before the request, because a directly connected receiver does its
    // work inside the second emit.
    emit mediaFilesAboutToChange({ item });
    emit renameItems({ item }, m_fileNamingPresetManager, m_destinationPresetManager);
}

void MediaItemsModel::duplicateItem(const QModelIndex& index)
{
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return;
    track(QStringLiteral("Filesystem"), QStringLiteral("Duplicate File"));
    emit mediaFileAboutToChange(item);
    emit duplicateSingleItem(item);
}

void MediaItemsModel::renameSelectedItems()
{
    // An empty list ends the command here; if copies were selected, selectedMasters has already
    // told the user why.
    const MediaList masters = selectedMasters(2);
    if (masters.isEmpty())
        return;
    track(QStringLiteral("Filesystem"), QStringLiteral("Rename File"));
    emit mediaFilesAboutToChange(masters);
    emit renameItems(masters, m_fileNamingPresetManager, m_destinationPresetManager);
}

void MediaItemsModel::duplicateSelectedItems()
{
    const MediaList masters = selectedMasters(3);
    if (masters.isEmpty())
        return;
    track(QStringLiteral("Filesystem"), QStringLiteral("Duplicate File"));
    emit mediaFilesAboutToChange(masters);
    emit duplicateItems(masters);
}

// Common end of the copy and move commands. True means that the request was sent out, not that
// files have arrived: the signal brings back no result.
bool MediaItemsModel::copyOrMove(const MediaList& masters, const QString& destination, bool move)
{
    if (masters.isEmpty())
        return false;
    emit mediaFilesAboutToChange(masters);
    emit copyItemsToDir(masters, destination, move);
    return true;
}

// Tests the one signal that copyOrMove depends on. Without a receiver, the copy and move commands
// would return true and nothing would happen.
bool MediaItemsModel::hasFileManager() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&MediaItemsModel::copyItemsToDir));
}

// The commands on the selection go through mastersOf and so show the tip about ignored copies;
// those taking indexes go through mastersForIndexes and do not.
bool MediaItemsModel::moveSelectedToDir(const QString& destination)
{
    return copyOrMove(selectedMasters(0), destination, true);
}

bool MediaItemsModel::copySelectedToDir(const QString& destination)
{
    return copyOrMove(selectedMasters(1), destination, false);
}

bool MediaItemsModel::moveIndexesToDir(const QModelIndexList& indexes, const QString& destination)
{
    return copyOrMove(mastersForIndexes(indexes, 0), destination, true);
}

bool MediaItemsModel::copyIndexesToDir(const QModelIndexList& indexes, const QString& destination)
{
    return copyOrMove(mastersForIndexes(indexes, 1), destination, false);
}

bool MediaItemsModel::moveItemToDir(const QModelIndex& index, const QString& destination)
{
    return moveIndexesToDir({ index }, destination);
}

bool MediaItemsModel::copyItemToDir(const QModelIndex& index, const QString& destination)
{
    return copyIndexesToDir({ index }, destination);
}

// Takes paths from outside the model, so there are no items to announce and the file operations
// are called directly. Paths that do not exist are dropped, and false comes back if none remain.
bool MediaItemsModel::pasteFiles(const QStringList& paths, const QString& destination, bool move)
{
    QList<QFileInfo> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists())
            files << info;
    }
    if (files.isEmpty())
        return false;
    track(QStringLiteral("Filesystem"), QStringLiteral("Paste File"));
    const MediaFileOperations& operations = fileOperations();
    return operations.copyFiles && operations.copyFiles(files, destination, move);
}

// ---------------------------------------------------------------- Trash

bool MediaItemsModel::confirmTrash(const QString& text) const
{
    // Buttons: 0 "Cancel", 1 "Move to Trash" (the default).
    return ask({ 2, tr("Confirm Move to Trash"), text, { tr("Cancel"), tr("Move to Trash") }, 1,
                 { QMessageBox::NoRole, QMessageBox::YesRole } })
        == 1;
}

void MediaItemsModel::moveItemToTrash(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const MediaItemPtr item = mediaItem(index);
    // A virtual copy has no file of its own to throw away, so it is turned down here without a
    // message; deleteVirtualCopy handles it.
    if (!item || item->isNull() || !item->isMaster())
        return;
    if (!confirmTrash(tr("Are you sure you want to move '%1' to the Trash? Any associated virtual copies will be "
                         "deleted as well.")
                          .arg(item->filePath().fileName())))
        return;
    track(QStringLiteral("Filesystem"), QStringLiteral("Delete File"));
    // Done after the question, so that a refusal leaves the selection alone, and before the
    // signal, since the row may be gone once the receivers have run.
    selectNextRow(index);
    emit deleteItemFiles({ item });
}

// Trashes the masters of the selection and leaves selected copies out. The order is: collect, ask,
// move the selection, then call the file operations. False means there was no master, the user
// declined, or the operation was missing or failed.
bool MediaItemsModel::moveSelectedToTrash(bool confirm)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return false;
    QModelIndexList indexes = selection->selectedIndexes();
    // The check below for a fully selected parent depends on this order, which keeps rows of one
    // parent next to each other.
    std::sort(indexes.begin(), indexes.end(), removalOrderLess);
    MediaList masters;
    bool skipped = false;
    for (const QModelIndex& index : qAsConst(indexes)) {
        const MediaItemPtr item = mediaItem(index);
        if (!item || item->isNull())
            continue;
        if (item->isMaster())
            masters.append(item);
        else
            skipped = true;
    }
    if (masters.isEmpty())
        return false;
    const QString text = masters.size() == 1
        ? tr("Are you sure you want to move '%1' to the Trash? Any associated virtual copies will be deleted as "
             "well.")
              .arg(masters.first()->filePath().fileName())
        : tr("Are you sure you want to move %1 images to the Trash? Any associated virtual copies will be deleted "
             "as well.")
              .arg(masters.size());
    if (confirm && !confirmTrash(text))
        return false;
    track(QStringLiteral("Filesystem"), QStringLiteral("Delete File"));
    if (indexes.size() == 1) {
        selectNextRow(indexes.first());
    } else {
        const QModelIndex current = selection->currentIndex();
        const QModelIndex parent = current.parent();
        const int rows = rowCount(parent);
        // As the indexes are sorted, a first and last index under the same parent prove that those
        // between are there too. With a count equal to the number of rows, the whole parent is
        // selected.
        if (indexes.size() == rows && indexes.first().parent() == parent && indexes.last().parent() == parent) {
            // Nothing is left to select: the emptied selection is a step of
            // its own.
            m_selectionModel->deselectAll();
        } else {
            // Looks for the nearest row that stays, starting at the current one and wrapping
            // round. With 6 rows, current row 4 and rows 3, 4, 5 selected, it tries 4, 5 and then
            // takes 0. If every row of this parent is selected as part of a larger selection, the
            // selection is left as it is.
            for (int i = 0; i < rows; ++i) {
                const QModelIndex candidate = index((current.row() + i) % rows, 0, parent);
                if (!selection->isSelected(candidate)) {
                    selection->select(candidate, QItemSelectionModel::ClearAndSelect);
                    selection->setCurrentIndex(candidate, QItemSelectionModel::Select);
                    break;
                }
            }
        }
    }
    if (skipped)
        showTip(QString::fromLatin1(kVirtualCopiesIgnored));
    // The file operations move the files that still exist to the Trash.
    const MediaFileOperations& operations = fileOperations();
    return operations.moveItemsToTrash && operations.moveItemsToTrash(masters);
}

// Masters decide: with at least one in the selection, copies are skipped and the files go to the
// Trash. A selection of copies alone is deleted without a question, whatever confirm says, because
// no file is touched.
bool MediaItemsModel::deleteSelectedItems(bool confirm)
{
    if (masterItems(selectedMediaItems()).isEmpty())
        return deleteSelectedVirtualCopies();
    return moveSelectedToTrash(confirm);
}

// ---------------------------------------------------------------- virtual copies

QModelIndex MediaItemsModel::addVirtualCopyToPool(const MediaItemPtr& copy)
{
    // Adds the copy to the shared pool if there is one and returns its row, which callers need for
    // the selection. The row is looked up after the pool call, as that call may already have
    // inserted it.
    if (const auto shared = pool()->pool())
        shared->addVirtualCopy(this, copy);
    QModelIndex shown = indexOfMediaItem(copy);
    if (!shown.isValid()) {
        // A pool without a catalog announces no batch, and the model's own
        // notice is queued when it came on another thread: the model takes
        // its copy now.
        onOwnItemsChanged({ copy }, CopiesAdded);
        shown = indexOfMediaItem(copy);
    }
    return shown;
}

// Makes one copy, shows it and, on request, selects it. The copy is returned even if it has no row
// in this model; selecting is then left out. A null result means that nothing was created and no
// undo step was announced.
MediaItemPtr MediaItemsModel::createVirtualCopy(const QModelIndex& index, bool select)
{
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return item;
    track(QStringLiteral("Virtual Copies"), QStringLiteral("Create"));
    const MediaItemPtr copy = item->createVirtualCopy();
    if (!copy || copy->isNull())
        return MediaItemPtr();
    const QModelIndex shown = addVirtualCopyToPool(copy);
    if (select && shown.isValid() && selectionModel()) {
        selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
        selectionModel()->setCurrentIndex(shown, QItemSelectionModel::Current);
    }
    emit undoableChanged(m_undoable->id());
    return copy;
}

// The batch counts as one usage event and one undo step. Items that cannot be copied are passed
// over, and true is returned even if that leaves none; just an empty list gives false.
bool MediaItemsModel::createVirtualCopies(const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return false;
    track(QStringLiteral("Virtual Copies"), QStringLiteral("Create"));
    QModelIndexList noted;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        const MediaItemPtr item = mediaItem(index);
        // An index without an item copies nothing, as the single form.
        if (!item || item->isNull())
            continue;
        const MediaItemPtr copy = item->createVirtualCopy();
        if (!copy || copy->isNull())
            continue;
        const QModelIndex shown = addVirtualCopyToPool(copy);
        if (shown.isValid())
            noted << shown;
    }
    if (!noted.isEmpty() && selectionModel()) {
        // The new rows are gathered into one selection first. Selecting them one by one with
        // ClearAndSelect would leave the last copy alone selected.
        QItemSelection chosen;
        for (const QModelIndex& index : qAsConst(noted))
            chosen.select(index, index);
        selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
        // Moves the current index to the first new copy while the others stay selected.
        selectionModel()->setCurrentIndex(noted.first(), QItemSelectionModel::Current);
    }
    emit undoableChanged(m_undoable->id());
    return true;
}

// Masters and null items are filtered out before the pool sees the list. The result names what the
// pool really removed, so callers detect failures by comparing sizes; without a shared pool it is
// empty.
MediaList MediaItemsModel::removeVirtualCopiesFromPool(const MediaList& copies)
{
    const auto shared = pool()->pool();
    MediaList removed;
    for (const MediaItemPtr& item : copies)
        if (item && !item->isMaster())
            removed << item;
    if (removed.isEmpty() || !shared)
        return {};
    const MediaList gone = shared->removeVirtualCopies(this, removed);
    // The catalog pool's own batch has taken the rows out already; a pool
    // without a catalog announces nothing.
    MediaList stillShown;
    // Rows that are already gone must not be taken out a second time, so just the items that still
    // have a row are passed on.
    for (const MediaItemPtr& item : gone)
        if (indexOfMediaItem(item).isValid())
            stillShown << item;
    if (!stillShown.isEmpty())
        onOwnItemsChanged(stillShown, CopiesRemoved);
    return gone;
}

bool MediaItemsModel::deleteVirtualCopy(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull() || item->isMaster())
        return false;
    track(QStringLiteral("Virtual Copies"), QStringLiteral("Delete"));
    // Comes before the removal, while the index still points at the copy. If the removal then
    // fails, the selection has moved on all the same.
    selectNextRow(index);
    if (removeVirtualCopiesFromPool({ item }).size() != 1)
        return false;
    emit undoableChanged(m_undoable->id());
    return true;
}

// Asks no question before deleting. Masters in the selection are left alone, and the selection is
// stepped on just for a single index.
bool MediaItemsModel::deleteSelectedVirtualCopies()
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return false;
    QModelIndexList indexes = selection->selectedIndexes();
    std::sort(indexes.begin(), indexes.end(), removalOrderLess);
    if (indexes.size() == 1)
        selectNextRow(indexes.first());
    MediaList copies;
    for (const MediaItemPtr& item : mediaItemsForIndexes(indexes))
        if (!item->isMaster())
            copies << item;
    const MediaList gone = removeVirtualCopiesFromPool(copies);
    // With three copies of which two went, the two are announced as an undo step, then the warning
    // appears and false is returned.
    if (gone.size() < copies.size()) {
        // What was deleted is one undo step even when some copies stayed.
        if (!gone.isEmpty())
            emit undoableChanged(m_undoable->id());
        ask({ 1, tr("Delete virtual copies"), tr("Failed to delete some virtual copies!"), { tr("OK") }, 0 });
        return false;
    }
    // All of them went, none when the selection held no copy.
    emit undoableChanged(m_undoable->id());
    return true;
}
