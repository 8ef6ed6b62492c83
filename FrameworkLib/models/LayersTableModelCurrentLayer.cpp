// The current layer, the following of the selection and the mask display.
#include "LayersTableModel.h"

#include "EditParameterKeys.h"
#include "MediaItemsModel.h"
#include "StrokeList.h"

#include <QAction>
#include <QItemSelectionModel>

// Counts the rows not flagged with TransformLayerRole, so the result can be smaller than
// m_rows.size(): three rows with one flagged give 2.
int LayersTableModel::layerCount() const
{
    int count = 0;
    for (const Row &row : m_rows) {
        if (!row.value(TransformLayerRole).toBool())
            ++count;
    }
    return count;
}

void LayersTableModel::setCurrentLayer(int layer)
{
    // Selecting the layer that is already current does nothing, so no data is written and the
    // selection is not synchronized again.
    if (!hasCurrentItem() || layer == m_currentLayer)
        return;
    // m_pending describes the change just while setData runs, and the old index has to be stored
    // in it before m_currentLayer is overwritten.
    m_pending.kind = PendingChange::CurrentLayerChange;
    m_pending.previousLayer = m_currentLayer;
    m_currentLayer = layer;
    m_itemsModel->setData(m_currentItem, QVariant(layer), MediaItemsModel::CurrentLayerRole);
    m_pending.reset();
    synchronizeLayers();
    // A value other than -1 means showLayerMask has stored a layer to go back to. That layer moves
    // along with the current one, so restoreMaskDisplay returns to the new layer and not to the
    // one left behind.
    if (m_layerShownBefore != -1)
        m_layerShownBefore = layer;
}

bool LayersTableModel::setCurrentLayerByUuid(const QString &layerUuid)
{
    if (!hasCurrentItem())
        return false;
    const int layer = firstLayerWithUuid(currentEdit(), layerUuid);
    if (layer < 0)
        return false;
    setCurrentLayer(layer);
    return true;
}

void LayersTableModel::nextLayer()
{
    if (!hasCurrentItem() || m_currentLayer >= m_rows.size() - 1)
        return;
    // A transform row is stepped over: from row 1 with a transform row at 2 the target becomes 3.
    // If that is past the last row, the current layer stays as it is.
    int target = m_currentLayer + 1;
    if (m_rows.at(target).value(TransformLayerRole).toBool())
        ++target;
    if (target < m_rows.size())
        setCurrentLayer(target);
}

void LayersTableModel::previousLayer()
{
    if (!hasCurrentItem() || m_currentLayer <= 0)
        return;
    int target = m_currentLayer - 1;
    // The size test protects at() when m_currentLayer lies beyond the rows. A transform row at 0
    // moves the target to -1, and then nothing changes.
    if (target < m_rows.size() && m_rows.at(target).value(TransformLayerRole).toBool())
        --target;
    if (target >= 0)
        setCurrentLayer(target);
}

void LayersTableModel::synchronizeLayers()
{
    if (QItemSelectionModel *selection = selectionModel())
        synchronizeLayers(selection->selection());
}

// Makes the other items in the selection switch to their counterpart of the current layer, matched
// by uuid. While the brush panel action is checked, an item without that layer is given one
// instead of falling back to another layer.
void LayersTableModel::synchronizeLayers(const QItemSelection &selection)
{
    if (!hasCurrentItem())
        return;
    const MediaParams current = currentEdit();
    const MediaParams::Layer currentLayer = current.currentLayer();
    const QString uuid = currentLayer.uuid;
    const bool brushing = m_brushPanelAction && m_brushPanelAction->isChecked();
    bool added = false;

    QModelIndexList indexes;
    // A selection yields one index per selected cell. Keeping column 0 handles each item once,
    // even in a view with several columns.
    for (const QModelIndex &index : selection.indexes()) {
        if (index.column() == 0)
            indexes.append(index);
    }
    for (const QModelIndex &index : qAsConst(indexes)) {
        if (index == QModelIndex(m_currentItem))
            continue;
        MediaParams edit = editAt(index);
        if (brushing) {
            const int i = firstLayerWithUuid(edit, uuid);
            if (i >= 0) {
                if (i != edit.currentLayerIndex())
                    m_itemsModel->setData(index, QVariant(i), MediaItemsModel::SynchronizedLayerRole);
                continue;
            }
            edit.appendLayer();
            MediaParams::Layer copy = currentLayer;
            // The new layer takes over the current layer's values and uuid but starts with an
            // empty stroke list. Because the uuid is shared, the next synchronization finds this
            // layer and does not add another.
            copy.values.insert(EditKey::BrushStrokes, QVariant::fromValue(StrokeList(false)));
            edit.setLayer(edit.currentLayerIndex(), copy);
            writeEdit(index, edit);
            added = true;
            continue;
        }
        // Three choices in falling order: the highest layer with the same uuid, the highest layer
        // without a uuid, then layer 0. With uuids "", A, "" and a search for B, the first loop
        // finds nothing and the second picks index 2.
        int target = -1;
        for (int i = edit.layerCount() - 1; i >= 0 && target < 0; --i) {
            if (edit.layers().at(i).uuid == uuid)
                target = i;
        }
        for (int i = edit.layerCount() - 1; i >= 0 && target < 0; --i) {
            if (edit.layers().at(i).uuid.isEmpty())
                target = i;
        }
        if (target < 0)
            target = 0;
        if (target != edit.currentLayerIndex())
            m_itemsModel->setData(index, QVariant(target), MediaItemsModel::SynchronizedLayerRole);
    }

    if (added) {
        // One call covers the column 0 indexes and the current item, which may be absent from a
        // selection that holds newly selected items alone.
        QModelIndexList step = indexes;
        if (!step.contains(QModelIndex(m_currentItem)))
            step.append(m_currentItem);
        m_itemsModel->setRenderParamsAt(step, tr("Layer Synchronized"), true);
    }
}

void LayersTableModel::onSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // Passes on just the items that were newly selected; those selected earlier are not visited
    // again.
    synchronizeLayers(selected);
}

void LayersTableModel::followLayerMaskDisplay(int layer)
{
    if (!hasCurrentItem())
        return;
    if (m_itemsModel->displayParamValue(MediaItemsModel::LayerMaskModeRole).toBool()
        && m_itemsModel->displayParamValue(MediaItemsModel::LayerToShowRole).toInt() != layer)
        m_itemsModel->setDisplayParam(m_currentItem, layer, MediaItemsModel::LayerToShowRole);
}

void LayersTableModel::showLayerMask(int layer)
{
    if (!hasCurrentItem())
        return;
    // Both old values are read before the matching display parameter is written. Read afterwards,
    // they would hold the new state and restoreMaskDisplay would have nothing to go back to.
    m_layerShownBefore = m_itemsModel->displayParamValue(MediaItemsModel::LayerToShowRole).toInt();
    if (m_layerShownBefore != layer)
        m_itemsModel->setDisplayParam(m_currentItem, layer, MediaItemsModel::LayerToShowRole);
    m_maskModeBefore = m_itemsModel->displayParamValue(MediaItemsModel::LayerMaskModeRole).toBool();
    if (!m_maskModeBefore)
        m_itemsModel->setDisplayParam(m_currentItem, MediaItemsModel::LayerMaskDisplayMode,
                                      MediaItemsModel::DisplayModeRole);
    m_maskDisplayActive = true;
}

void LayersTableModel::restoreMaskDisplay()
{
    // Without a preceding showLayerMask the stored layer is -1, which must not be written as the
    // layer to show.
    if (!m_maskDisplayActive)
        return;
    // Mask mode is left only if showLayerMask turned it on and it is still on; a mode that was on
    // beforehand stays.
    if (!m_maskModeBefore
        && m_itemsModel->displayParamValue(MediaItemsModel::LayerMaskModeRole).toBool())
        m_itemsModel->setDisplayParam(m_currentItem, 0, MediaItemsModel::DisplayModeRole);
    if (m_itemsModel->displayParamValue(MediaItemsModel::LayerToShowRole).toInt()
        != m_layerShownBefore)
        m_itemsModel->setDisplayParam(m_currentItem, m_layerShownBefore,
                                      MediaItemsModel::LayerToShowRole);
    // Back to -1, so that setCurrentLayer stops updating the stored layer.
    m_layerShownBefore = -1;
    m_maskModeBefore = false;
    m_maskDisplayActive = false;
}
