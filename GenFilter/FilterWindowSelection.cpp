// The window follows the browser: a new current item fills the controls,
// the current item's changes come back into them, and the previous item's
// edit is kept for "Paste Settings from Previous".
#include "FilterWindow.h"

#include "EditParameterKeys.h"
#include "EditValue.h"
#include "MediaItemsModel.h"

#include <QItemSelectionModel>

namespace {

// Edits flow one way here: the model holds them, editAt reads one item's edit, m_currentParams
// keeps the copy and CopyCurrentParametersToControls pushes it into the controls. A new current
// item, a change to its data and an explicit refresh all take that path. Resets and insertions
// instead collect the rows concerned and pass them to rowsArrived, which applies pending
// parameters and camera presets.
MediaParams editAt(const MediaItemsModel* model, const QModelIndex& index)
{
    return model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
}

} // namespace

// With no valid current item, m_currentParams and the controls keep their last values, while the
// image, the tip flags and the title are still updated.
void FilterWindow::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    currentImageChanged(currentMediaItem());
    if (m_model && current.isValid()) {
        m_currentParams = editAt(m_model, current);
        m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
        CopyCurrentParametersToControls(true);
    }
    // Read from the model because m_currentParams may already hold the new item's edit. An invalid
    // previous index keeps the edit remembered earlier.
    if (m_model && previous.isValid())
        m_previousItemParams = editAt(m_model, previous);
    m_emptyMaskTipShown = false;
    m_blendBaseTipShown = false;
    updateWindowTitle();
}

void FilterWindow::onSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The sidecar writer that flushes deselected items comes with the
    // catalog library; the pool writes them on its own timer until then.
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
    // Pending parameters go on even during a reset. Without them the row list is built only when
    // camera presets exist and no reset is running.
    if (!m_model || (!m_pendingRowParams && (m_resetting || !hasCameraPresets())))
        return;
    QModelIndexList rows;
    for (int position = 0; position < m_model->mediaItemCount(); ++position)
        rows << m_model->indexForFlatRow(position);
    rowsArrived(rows);
}

void FilterWindow::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!m_model)
        return;
    QModelIndexList rows;
    // The range includes last: first 3 and last 5 give three rows.
    for (int row = first; row <= last; ++row)
        rows << m_model->index(row, 0, parent);
    rowsArrived(rows);
}

void FilterWindow::rowsArrived(const QModelIndexList& rows)
{
    // Pending parameters go first, so the presets meet rows that already carry them. During a
    // reset the presets are left out.
    if (m_pendingRowParams)
        applyPendingRowParams(rows);
    if (!m_resetting)
        applyCameraPresets(rows);
}

void FilterWindow::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (!m_model || !m_model->selectionModel())
        return;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    // Row numbers compare only under the same parent. With the current row at 4, a change of rows
    // 2 to 6 passes and one of rows 5 to 6 is ignored.
    if (!current.isValid() || current.parent() != topLeft.parent() || current.row() < topLeft.row()
        || current.row() > bottomRight.row())
        return;
    // A change that touches neither the image nor the current layer leaves the controls alone; at
    // most a new name reaches the title.
    if (!MediaItemsModel::rolesAffectImage(roles) && !roles.contains(MediaItemsModel::CurrentLayerRole)) {
        if (roles.contains(MediaItemsModel::FileNameRole) || roles.contains(MediaItemsModel::CopyNameRole))
            updateWindowTitle();
        return;
    }
    m_currentParams = editAt(m_model, current);
    // The window's own write needs only the changed values pushed.
    CopyCurrentParametersToControls(!m_applying);
    m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
    updateWindowTitle();
}

// Copies in full whatever m_applying says, and leaves the title as it is.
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
