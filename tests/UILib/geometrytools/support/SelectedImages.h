#pragma once

#include "ImageMediaItem.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"

#include <QItemSelectionModel>

#include <memory>

// The images in the model with the catalog-wide undo, each edit its
// history's last step (as the catalog holds them), all selected and the
// first current.
inline void selectImages(SimpleMediaItemsModel& model, Undoer& undoer,
                         const QList<std::shared_ptr<ImageMediaItem>>& items)
{
    MediaList all;
    for (const auto& item : items) {
        model.appendMediaItem(item);
        all.append(item);
    }
    undoer.registerUndoable(model.undoable());
    QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
    model.setItemsRenderParams(all, QStringLiteral("Start"), true);
    model.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(items.size() - 1, 0)),
                                   QItemSelectionModel::Select);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
}
