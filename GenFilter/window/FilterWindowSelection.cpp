// The window follows the browser: a new current item fills the controls,
// the current item's changes come back into them, and the previous item's
// edit is kept for "Paste Settings from Previous".
#include "FilterWindow.h"

#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FileTypes.h"
#include "LensCorrectionPipeline.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "SettingsManager.h"
#include "SettingsWidget.h"
#include "SidecarUpdater.h"
#include "StrokeList.h"
#include "ThumbnailGroupView.h"
#include "TipManager.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSettings>
#include <QTimer>

namespace {

MediaParams editAt(const MediaItemsModel* model, const QModelIndex& index)
{
    return model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
}

} // namespace

void FilterWindow::reloadCurrentParametersIntoControls()
{
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!selection || !selection->currentIndex().isValid())
        return;
    m_currentParams = editAt(m_model, selection->currentIndex());
    CopyCurrentParametersToControls(true);
}

void FilterWindow::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    ++m_currentChanges;
    currentImageChanged(currentMediaItem());
    if (m_model && current.isValid()) {
        m_currentParams = editAt(m_model, current);
        m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
        CopyCurrentParametersToControls(true);
        // The preset browser marks the preset this image's edit carries.
        if (SettingsManager* library = SettingsManager::instance())
            library->onNewParameters(std::make_shared<MediaParams>(m_currentParams), true);
        clearPresetHighlightUnlessCarried();
    } else {
        clearPresetHighlight();
    }
    if (m_model && previous.isValid()) {
        // Its white point waits for the paste: finding it may wait for the
        // camera profiles, and arrowing through the grid must not.
        m_previousItemParams = editAt(m_model, previous);
        m_previousItem = m_model->mediaItem(previous);
        if (m_previousItem)
            applyLensCorrectionDefaults(fileTypeForPath(m_previousItem->filePath().toString()), m_previousItemParams);
    }
    m_emptyMaskTipShown = false;
    m_blendBaseTipShown = false;
    updateWindowTitle();
}

void FilterWindow::onSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    // What the user leaves is written to its sidecar now, not at the
    // updater's next round.
    if (!m_sidecarUpdater || !m_model || deselected.isEmpty())
        return;
    MediaList items;
    for (const QModelIndex& index : deselected.indexes())
        if (const MediaItemPtr item = m_model->mediaItem(index))
            items << item;
    if (!items.isEmpty())
        m_sidecarUpdater->flushMediaItems(items);
}

void FilterWindow::clearPresetHighlight()
{
    for (SettingsWidget* presets : findChildren<SettingsWidget*>())
        presets->clearSelection();
}

void FilterWindow::clearPresetHighlightUnlessCarried()
{
    // A changed edit, or one naming no preset of the library, is no preset's.
    const SettingsManager* library = SettingsManager::instance();
    if (m_settingModified || !library || !library->isLibrarySetting(m_currentParams))
        clearPresetHighlight();
}

void FilterWindow::onSelectAllFailed(int numUnselectable)
{
    showUIActionNotification(numUnselectable == 1
                                 ? tr("1 image could not be selected because it is still being processed")
                                 : tr("%1 images could not be selected because they are still being processed")
                                       .arg(numUnselectable),
                             2000);
}

void FilterWindow::onModelAboutToBeReset()
{
    if (m_model && m_model->selectionModel())
        onCurrentChanged(m_model->selectionModel()->currentIndex(), QModelIndex());
}

void FilterWindow::onModelReset()
{
    if (!m_model)
        return;
    // The rows the preview showed are gone: back to the grid.
    if (centralPage() == PreviewPage && m_gridAction && switchToGrid())
        m_gridAction->setChecked(true);
    if (m_pendingRowParams) {
        QModelIndexList rows;
        for (int position = 0; position < m_model->mediaItemCount(); ++position)
            rows << m_model->indexForFlatRow(position);
        applyPendingRowParams(rows);
    }
    selectFirstWhenPending();
    // A grouped model's reset brings its rows anew, each group checked on
    // its own; a plain model's rows had their look as they arrived or filled.
    if (m_resetting || !m_model->isGrouped() || !hasCameraPresets())
        return;
    for (int group = 0; group < m_model->rowCount(); ++group) {
        const QModelIndex parent = m_model->index(group, 0);
        QModelIndexList rows;
        for (int row = 0; row < m_model->rowCount(parent); ++row)
            rows << m_model->index(row, 0, parent);
        if (!rows.isEmpty())
            applyCameraPresets(rows);
    }
}

void FilterWindow::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!m_model)
        return;
    QModelIndexList rows;
    for (int row = first; row <= last; ++row)
        rows << m_model->index(row, 0, parent);
    rowsArrived(rows);
    selectFirstWhenPending();
}

void FilterWindow::selectFirstWhenPending()
{
    if (!m_selectFirstPending || !m_model || m_model->mediaItemCount() < 1)
        return;
    const QModelIndex first = MediaItemsModel::firstItemIndex(m_model);
    // An item still being read cannot be selected; its arrival as filled
    // comes back here.
    if (!first.isValid() || !(m_model->flags(first) & Qt::ItemIsSelectable))
        return;
    m_selectFirstPending = false;
    // The model finishes its insertion or reset first.
    QTimer::singleShot(0, this, [this, row = QPersistentModelIndex(first)] {
        QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
        if (!selection || !row.isValid()) {
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the first item went before it could be selected"));
            return;
        }
        selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        if (m_gridView && m_gridView->isHidden())
            m_gridView->show();
        ZoomFit(false);
        LogToConsole(QStringLiteral("FilterWindow: the first item '%1' is selected and shown")
                         .arg(row.data(MediaItemsModel::FileNameRole).toString()));
    });
}

void FilterWindow::rowsArrived(const QModelIndexList& rows)
{
    if (m_pendingRowParams)
        applyPendingRowParams(rows);
    if (!m_resetting)
        applyCameraPresets(rows);
}

void FilterWindow::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (roles.contains(MediaItemsModel::ItemFilledRole))
        selectFirstWhenPending();
    // An image that fills in or whose edit changes may now meet its camera's
    // rule (its edit emptied, or a setting asking for the preset again).
    if ((roles.contains(MediaItemsModel::ItemFilledRole) || roles.contains(MediaItemsModel::RenderParamsRole))
        && !m_resetting && m_model && hasCameraPresets()) {
        QModelIndexList rows;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            rows << m_model->index(row, 0, topLeft.parent());
        applyCameraPresets(rows);
    }
    if (!m_model || !m_model->selectionModel())
        return;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    if (!current.isValid() || current.parent() != topLeft.parent() || current.row() < topLeft.row()
        || current.row() > bottomRight.row())
        return;
    if (!MediaItemsModel::rolesAffectImage(roles) && !roles.contains(MediaItemsModel::CurrentLayerRole)) {
        if (roles.contains(MediaItemsModel::FileNameRole) || roles.contains(MediaItemsModel::CopyNameRole))
            updateWindowTitle();
        return;
    }
    const int layerBefore = m_currentParams.currentLayerIndex();
    const MediaParams edit = editAt(m_model, current);
    if (isBrushStrokeRunning()) {
        // The stroke being painted reaches the brush itself; the window takes
        // only the strokes, and the controls wait for the stroke's end.
        const int layer = edit.currentLayerIndex();
        if (layer < m_currentParams.layerCount())
            m_currentParams.setValue(layer, EditKey::BrushStrokes, edit.value(EditKey::BrushStrokes, layer));
    } else {
        m_currentParams = edit;
        // The window's own write needs only the changed values pushed.
        CopyCurrentParametersToControls(!m_applying);
    }
    m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
    // Another layer made current: the browser marks that layer's preset.
    if (roles == QVector<int> { MediaItemsModel::CurrentLayerRole }
        && m_currentParams.currentLayerIndex() != layerBefore)
        if (SettingsManager* library = SettingsManager::instance())
            library->onNewParameters(std::make_shared<MediaParams>(m_currentParams), true);
    clearPresetHighlightUnlessCarried();
    // The mask was painted or inverted meanwhile: the empty-mask tip has
    // said its piece. A layer without strokes counts as inverted.
    if (m_tips && m_tips->isTipOpen(QStringLiteral("EmptyMask"))) {
        const QVariant value = m_currentParams.currentLayer().values.value(EditKey::BrushStrokes);
        const StrokeList strokes = value.canConvert<StrokeList>() ? value.value<StrokeList>() : StrokeList(true);
        if (strokes.isInverted() || !strokes.isEmpty())
            m_tips->hideTip(QStringLiteral("EmptyMask"));
    }
    updateWindowTitle();
}

void FilterWindow::refreshFromCurrentItem()
{
    if (!m_model || !m_model->selectionModel())
        return;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    m_currentParams = editAt(m_model, current);
    m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
    CopyCurrentParametersToControls(true);
}

void FilterWindow::onCurrentRestored()
{
    if (!isSecondaryDisplayOn() && !(m_gridAction && m_gridAction->isChecked()))
        return;
    if (m_gridView)
        m_gridView->ensureCurrentVisible();
    if (QSettings().value(objectName() + QStringLiteral("/PreviewMode"), false).toBool())
        activatePreview();
}

void FilterWindow::onCountChanged(int numSelected, int, int, bool)
{
    const bool some = numSelected > 0;
    for (QAction* zoom : { m_fitAction, m_oneToOneAction })
        if (zoom)
            zoom->setEnabled(some);
    // With nothing selected there is nothing to preview: back to the grid,
    // once the change that emptied the selection is over.
    if (!some && m_gridAction && !m_gridAction->isChecked() && m_gridAction->isEnabled())
        QTimer::singleShot(0, this, [this] {
            if (m_gridAction && !m_gridAction->isChecked() && m_gridAction->isEnabled())
                m_gridAction->trigger();
        });
}
