// The brush follows the layers model: the current layer is the one painted,
// and switching it reloads the mask with the window's updates held back so
// the old layer's pins and regions never flash over the new one.
#include "InPreviewBrushControl.h"

#include <QToolButton>

#include "BrushPin.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "SegmentationPanel.h"

#include <QWidget>

void InPreviewBrushControl::setLayersModel(LayersTableModel* model)
{
    if (!model || layers) {
        if (!model)
            LogToConsole(QStringLiteral("[Warning] - InPreviewBrushControl: no layers model was handed over"));
        return;
    }
    layers = model;
    const QSize thumbnail = layers->thumbnailSize();
    if (layerThumbnailButton && thumbnail.isValid()) {
        layerThumbnailButton->setIconSize(thumbnail);
        layerThumbnailButton->setFixedSize(thumbnail + QSize(4, 4));
        linkPaletteMaskActions(thumbnail);
    }
    if (isActive())
        connectLayers(true);
    rebuildPins();
    updateOverlayVisibility();
}

void InPreviewBrushControl::connectLayers(bool on)
{
    if (!layers)
        return;
    if (on) {
        connect(layers, &LayersTableModel::currentLayerChanged, this, &InPreviewBrushControl::onCurrentLayerChanged,
                Qt::UniqueConnection);
        // Queued to the same signal: the layers model finishes its own work
        // on the switch before the new layer is read.
        connect(layers, &LayersTableModel::currentLayerChanged, this,
                &InPreviewBrushControl::onQueuedCurrentLayerChanged,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(layers, &LayersTableModel::layersReset, this, &InPreviewBrushControl::onLayersReset,
                Qt::UniqueConnection);
        layerThumbnailWatch = connect(layers, &QAbstractItemModel::dataChanged, this,
                                      [this](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles) {
                                          // Renamed or moved layers show in the "to Layer" list.
                                          refreshLinkedMask();
                                          const int current = layers ? layers->currentLayer() : -1;
                                          if (current >= from.row() && current <= to.row()
                                              && (roles.isEmpty()
                                                  || roles.contains(LayersTableModel::MaskThumbnailRole)))
                                              refreshLayerThumbnail();
                                      });
        // The new layer starts from a committed selection.
        connect(layers, &LayersTableModel::aboutToInsertLayer, selection, &SegmentationPanel::commitPendingLasso,
                Qt::UniqueConnection);
    } else {
        disconnect(layers, &LayersTableModel::currentLayerChanged, this, &InPreviewBrushControl::onCurrentLayerChanged);
        disconnect(layers, &LayersTableModel::currentLayerChanged, this,
                   &InPreviewBrushControl::onQueuedCurrentLayerChanged);
        disconnect(layers, &LayersTableModel::layersReset, this, &InPreviewBrushControl::onLayersReset);
        disconnect(layerThumbnailWatch);
        disconnect(layers, &LayersTableModel::aboutToInsertLayer, selection, &SegmentationPanel::commitPendingLasso);
        // Cut off between the two halves, the window must not stay frozen.
        resumeWindowUpdates();
    }
}

void InPreviewBrushControl::resumeWindowUpdates()
{
    if (!layerSwitchPending)
        return;
    layerSwitchPending = false;
    if (hooks.window) {
        hooks.window->setUpdatesEnabled(true);
        hooks.window->update();
    }
}

void InPreviewBrushControl::onCurrentLayerChanged(int, int)
{
    if (!isActive())
        return;
    endStrokeWithoutStep();
    cancelConversion();
    layerSwitchPending = true;
    if (hooks.window)
        hooks.window->setUpdatesEnabled(false);
    updateOverlayVisibility();
    refreshLayerThumbnail();
    refreshLinkedMask();
    // A colour preset picked for the old layer is not the new layer's.
    if (colorPresets)
        colorPresets->clearSelection();
}

void InPreviewBrushControl::onQueuedCurrentLayerChanged(int currentLayer, int)
{
    if (currentLayer != -1 && isActive())
        reloadFromItem();
    resumeWindowUpdates();
}

void InPreviewBrushControl::onLayersReset(int row, int count)
{
    if (!layers || !isActive())
        return;
    const int current = layers->currentLayer();
    if (current < row || current >= row + count)
        return;
    if (colorPresets)
        colorPresets->clearSelection();
    reloadFromItem();
}
