#pragma once

#include "MediaList.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"

#include <QObject>

class QItemSelectionModel;

// The undo participant of the browser's selection: each step also records
// the current item and the selected items, so that undo and redo restore
// what was selected. It reads the items (role 257) of its selection model,
// which is also its parent.
class MediaItemsSelectionUndoable : public QObject, public Undoable
{
    Q_OBJECT
public:
    class MediaItemsSelectionUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        MediaItemsSelectionUndoStateFragmentData();
        MediaItemsSelectionUndoStateFragmentData(const MediaItemsSelectionUndoStateFragmentData& other);

        QString debugText() const override;
        UndoStateFragmentData* clone() const override;

        // A private copy of the current item; an empty item when none.
        MediaItemPtr currentItem;
        MediaList selection;
    };

    explicit MediaItemsSelectionUndoable(QItemSelectionModel* selectionModel);

    // After the selection model was reset or restored: the committed state
    // takes these, without recording a step.
    void resetUndoState(const MediaItemPtr& current, const MediaList& selection);
    // Whether a starting state was set since construction.
    bool isInitialized() const { return m_initialized; }

    void applyUndoState() override;
    void captureUndoState() override;
    UndoStateFragment invalidateUndoState(const UndoStateFragment& fragment,
                                          const UndoableInvalidateReason* reason) override;

signals:
    void undoableStateChanged(MediaItemPtr current, MediaList selection);

private:
    QItemSelectionModel* m_selectionModel;
    bool m_initialized = false;
};
