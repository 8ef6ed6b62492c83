// The per-item undo that stands in for the catalog-wide one when the
// "DeluxeUndoRedo" debug switch is off, and the settings library handed the
// window's model and whichever undo it has.
#include "LumivaneWindow.h"

#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "ProcessLifecycle.h"
#include "SettingsManager.h"
#include "UndoRedoModel.h"
#include "WindowPresets.h"

#include <QItemSelectionModel>

void LumivaneWindow::createUndoRedoModel()
{
    if (undoRedoModel())
        return;
    setUndoRedoModel(new UndoRedoModel(this));
}

void LumivaneWindow::connectUndoRedoModel()
{
    UndoRedoModel* undo = undoRedoModel();
    MediaItemsModel* model = mediaItemsModel();
    if (!undo || undoer())
        return;
    if (!model) {
        passOver(QStringLiteral("UndoRedoModel wiring"), QStringLiteral("the media-items model"));
        return;
    }
    // A step restores the layer shown when it was recorded, and records the
    // one shown now.
    auto aboutToStep = [model](const UndoRedoModel::State& state) { model->onAboutToUndoRedo(state.externalState); };
    connect(undo, &UndoRedoModel::aboutToUndo, model, aboutToStep);
    connect(undo, &UndoRedoModel::aboutToRedo, model, aboutToStep);
    connect(undo, &UndoRedoModel::undone, model, &MediaItemsModel::onUndoneRedone);
    connect(undo, &UndoRedoModel::redone, model, &MediaItemsModel::onUndoneRedone);
    // The state is filled in before the signal returns.
    connect(
        undo, &UndoRedoModel::aboutToPush, model,
        [model](UndoRedoModel::ExternalState& state) { state = model->layerToShowForUndoStep(); },
        Qt::DirectConnection);
    // The items the user is about to edit have their unedited copy first.
    if (QItemSelectionModel* selection = model->selectionModel()) {
        auto track = [undo, model] {
            MediaList items = model->selectedMediaItems();
            if (const MediaItemPtr current = model->mediaItem(model->selectionModel()->currentIndex()))
                items.append(current);
            undo->track(items);
        };
        connect(selection, &QItemSelectionModel::currentChanged, undo, track);
        connect(selection, &QItemSelectionModel::selectionChanged, undo, track);
        track();
    }
}

void LumivaneWindow::handSettingsLibraryTheModels()
{
    SettingsManager* library = m_presets ? m_presets->settingsLibrary() : nullptr;
    if (!library) {
        passOver(QStringLiteral("SettingsManager models"), QStringLiteral("the settings library"));
        return;
    }
    library->setMediaItemsModel(mediaItemsModel());
    if (Undoer* undo = undoer())
        library->setUndoer(undo);
    else
        library->setUndoRedoModel(undoRedoModel());
    resetCurrentParametersInControls();
    logStartupTiming("FilterWindow::InitControls After CopyCurrentParametersToControls");
}
