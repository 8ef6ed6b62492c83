#pragma once

#include "MediaItem.h"
#include "MediaList.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <QItemSelectionModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QUuid>
#include <QVariant>

class MediaItemsModel;
class MediaItemsSelectionUndoable;
class QAction;
class QActionGroup;
class Undoable;

// The selection of the library browser: which items are selected and which
// one is current, for every view over one MediaItemsModel (the model makes
// exactly one, over itself). Beyond Qt's selection it turns committed user
// steps into catalog undo steps, saves and restores the selection across
// launches, makes the first item current when nothing is, offers rule-based
// selection commands, tags the current or selected items, and registers the
// item commands "Show in File Manager", "Bulk Rename...", "Duplicate" and
// "Convert to DNG".
class MediaItemsSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    // The unit to which capture times are cut when matching times.
    enum SelectByUnit { SelectByDay = 0, SelectByHour = 1, SelectByMinute = 2, SelectBySecond = 3 };

    // `model` is a MediaItemsModel; it becomes the parent.
    explicit MediaItemsSelectionModel(QAbstractItemModel* model);

    QAction* showInShellAction() const { return m_showInShellAction; }
    QAction* renameAction() const { return m_renameAction; }
    QAction* duplicateAction() const { return m_duplicateAction; }
    QAction* convertToDNGAction() const { return m_convertToDNGAction; }
    QList<QAction*> selectMatchingActions() const { return m_selectMatchingActions; }
    QList<QAction*> selectByActions() const;
    Undoable* undoable() const;
    int selectByUnit() const { return m_selectByUnit; }

    // Writes the selection, the current item and the time unit (standalone
    // launches only).
    void saveSettings();

    bool allSelectedHaveFlagState(int flagState) const;
    bool allSelectedHaveColorLabel(int colorLabel) const;
    void ensureCurrentIndex();
    QDateTime truncateToSelectByUnit(const QDateTime& time) const;
    static QDateTime truncateDateTime(const QDateTime& time, int unit);
    static QString selectByUnitName(int unit);

    // The current item; a new empty item (null id) without a current index.
    MediaItemPtr currentMediaItem() const;
    // The items of the selected indexes, in selectedIndexes() order.
    MediaList selectionMediaItems() const;

signals:
    void currentRestored();
    void selectAllFailed(int numUnselectable);
    void convertToDNG(QStringList filePaths);
    // A user step of selection changes ended; `id` is the undoable's id.
    void undoableChanged(QUuid id);

public slots:
    // Tagging: the pick flag (0 unset, 1 pick, 2 reject), the star rating and
    // the colour label (1 "Red" … 5 "Purple"). `multi` tags every selected
    // item instead of the current one. False when the items are not editable.
    bool setFlagState(int flagState, bool multi);
    bool setFlagState(const QModelIndex& index, int flagState);
    bool setFlagState(const QModelIndexList& indexes, int flagState);
    bool setStarRating(int rating, bool multi);
    bool setStarRating(const QModelIndex& index, int rating);
    bool setStarRating(const QModelIndexList& indexes, int rating);
    bool setColorLabel(int colorLabel, bool multi);
    bool setColorLabel(const QModelIndex& index, int colorLabel);
    bool setColorLabel(const QModelIndexList& indexes, int colorLabel);

    void selectAll();
    void deselectAll();
    void deselectAllOthers();
    void invertSelection();

    void userSetCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command,
                             bool commit = false);
    void userSelect(const QModelIndex& index, QItemSelectionModel::SelectionFlags command, bool commit = false);
    void userSelect(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command,
                    bool commit = false);
    void userClear(bool commit = false);
    void userReset(bool commit = false);
    void commitUndoableChanges();
    // The selection as it is becomes the undo's starting point, without a
    // step: changes that no user step committed are no part of the next one.
    void takeSelectionAsUndoStart();

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    void reset() override;
    void clearCurrentIndex() override;

    void selectIf(int role, const QVariant& match);
    void selectIf(int role, const QVariantList& matches);
    void deselectIf(int role, const QVariant& match);
    void deselectIf(int role, const QVariantList& matches);
    void selectMatching(int role);

    void showInShellSelected();
    void renameSelected();
    void duplicateSelected();
    void convertToDNGSelected();
    void setFileOperationInProgress(bool inProgress);

private slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void checkRestoreOnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void restoreFallback();
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeMoved(const QModelIndex& source, int first, int last, const QModelIndex& destination,
                              int row);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onLayoutAboutToBeChanged();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onUndoableStateChanged(MediaItemPtr current, MediaList selection);

private:
    void createItemCommands();
    void createSelectByActions();
    void loadSettings();
    bool isSelectable(const QModelIndex& index) const;
    QUuid idOf(const QModelIndex& index) const;
    void appendSelectableRows(const QModelIndex& parent, QItemSelection& selection, int& unselectable) const;
    // Every item index, group by group in a grouped model.
    QModelIndexList itemIndexes() const;
    bool tagIndexes(const QModelIndexList& indexes, const QVariant& value, int role, const QString& eventName);
    QModelIndexList taggedIndexes(bool multi, bool& none) const;
    void applySelectIf(const std::function<bool(const QModelIndex&)>& test);
    void applyDeselectIf(const std::function<bool(const QModelIndex&)>& test);
    bool matchesValue(const QModelIndex& index, int role, const QVariant& match) const;
    bool matchesList(const QModelIndex& index, int role, const QVariantList& matches) const;
    QVariantList selectedValues(int role) const;
    void restoreAllRows();
    // Cuts the ranges of the restore steps still to run under `parent`
    // before `row`, so that rows arriving there stay outside them.
    void splitRestoreSteps(const QModelIndex& parent, int row);
    void restoreRows(const QModelIndex& parent, int first, int last);
    void applyRestoreSteps();
    void endRestore();
    void scheduleDefaultCurrent();

    MediaItemsModel* m_model;
    MediaItemsSelectionUndoable* m_undoable;
    bool m_restorePending = true;
    QPersistentModelIndex m_pendingCurrent;
    // The restore runs until every saved item is selected and the saved
    // current one current, the model resets, or a change it did not make.
    bool m_restoring = false;
    // While a view taking the focus, or the restore's one-second fallback,
    // makes a row current: no change that ends the restore.
    bool m_focusCurrent = false;
    bool m_givingCurrent = false;
    // Saved items not selected again yet, and the current one until it is
    // current again.
    QSet<QUuid> m_savedSelection;
    QUuid m_savedCurrent;
    // Rows found by the restore, selected together on the event loop's next
    // turn.
    struct RestoreStep
    {
        QItemSelection selection;
        QPersistentModelIndex current;
    };
    QList<RestoreStep> m_restoreSteps;
    QSet<QUuid> m_pendingIds;
    QMetaObject::Connection m_restoreCheck;
    QAction* m_showInShellAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_duplicateAction = nullptr;
    QAction* m_convertToDNGAction = nullptr;
    int m_selectByUnit = SelectByDay;
    QList<QAction*> m_selectMatchingActions;
    QActionGroup* m_selectByGroup = nullptr;
};
