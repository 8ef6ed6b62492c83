#pragma once

#include "FilterWindow.h"
#include "MediaItemsSelectionModel.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"

// Every change of the model's items or selection is one step of the undo.
inline void recordChanges(SimpleMediaItemsModel& model, Undoer& undoer)
{
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
    undoer.registerUndoable(model.undoable());
    undoer.registerUndoable(selection->undoable());
    QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
    QObject::connect(selection, &MediaItemsSelectionModel::undoableChanged, &undoer, &Undoer::commit);
}

// The editing window over an item model with the catalog-wide undo, wired
// as the program wires them.
inline void attachWindow(FilterWindow& window, SimpleMediaItemsModel& model, Undoer& undoer)
{
    recordChanges(model, undoer);
    window.setMediaItemsModel(&model);
    window.setUndoer(&undoer);
}
