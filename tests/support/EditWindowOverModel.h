#pragma once

#include "FilterWindow.h"
#include "MediaItemsSelectionModel.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"

// The editing window over an item model with the catalog-wide undo, wired
// as the program wires them: every change of the items or the selection is
// one undo step.
inline void attachWindow(FilterWindow& window, SimpleMediaItemsModel& model, Undoer& undoer)
{
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    undoer.registerUndoable(model.undoable());
    undoer.registerUndoable(selection->undoable());
    QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
    QObject::connect(selection, &MediaItemsSelectionModel::undoableChanged, &undoer, &Undoer::commit);
    window.setMediaItemsModel(&model);
    window.setUndoer(&undoer);
}
