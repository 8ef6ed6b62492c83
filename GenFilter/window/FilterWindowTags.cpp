// Flags, ratings and colour labels of the selection, each confirmed with a
// short notice, and selecting by them.
#include "FilterWindow.h"

#include "ColorLabelPicker.h"
#include "FlagPicker.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"

namespace {

// The pickers' own names; empty for a value they do not have.
QString flagName(int flag)
{
    if (flag < FlagPicker::FlagUnset || flag > FlagPicker::FlagReject)
        return QString();
    return FlagPicker::flagStateDisplayName(static_cast<FlagPicker::FlagState>(flag));
}

} // namespace

MediaItemsSelectionModel* FilterWindow::taggableSelection() const
{
    auto* selection = m_model ? qobject_cast<MediaItemsSelectionModel*>(m_model->selectionModel()) : nullptr;
    return selection && selection->hasSelection() ? selection : nullptr;
}

void FilterWindow::setFlag(int flag)
{
    MediaItemsSelectionModel* selection = taggableSelection();
    if (!selection)
        return;
    if (flag == 0 || selection->allSelectedHaveFlagState(flag)) {
        selection->setFlagState(0, true);
        showUIActionNotification(tr("Remove Flag"), 2000);
    } else {
        selection->setFlagState(flag, true);
        showUIActionNotification(tr("Set Flag to %1").arg(flagName(flag)), 2000);
    }
}

void FilterWindow::setRating(int rating)
{
    MediaItemsSelectionModel* selection = taggableSelection();
    if (!selection)
        return;
    selection->setStarRating(rating, true);
    showUIActionNotification(tr("Set Rating to %1").arg(rating), 2000);
}

void FilterWindow::setColorLabel(int label)
{
    MediaItemsSelectionModel* selection = taggableSelection();
    if (!selection)
        return;
    if (selection->allSelectedHaveColorLabel(label)) {
        selection->setColorLabel(0, true);
        showUIActionNotification(tr("Remove Label"), 2000);
    } else {
        selection->setColorLabel(label, true);
        showUIActionNotification(tr("Set Label to %1").arg(ColorLabelPicker::colorLabelDisplayName(label)), 2000);
    }
}

void FilterWindow::selectByRole(int role, int value)
{
    if (!m_model || !m_model->selectionModel())
        return;
    auto* selection = qobject_cast<MediaItemsSelectionModel*>(m_model->selectionModel());
    if (!selection) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: selecting by a tag needs the items' selection model"));
        return;
    }
    // A hover preview ends before the selection it belongs to changes.
    endParameterPreview();
    // The selection model keeps the current item among the selected ones
    // and leaves out items that cannot be selected yet. An item never tagged
    // holds no value: it counts as 0.
    if (value == 0)
        selection->selectIf(role, QVariantList { QVariant(0), QVariant(QString(QLatin1String(""))) });
    else
        selection->selectIf(role, QVariant(value));
}

void FilterWindow::selectByFlag(int flag)
{
    selectByRole(MediaItemsModel::PickFlagRole, flag);
}

void FilterWindow::selectByRating(int rating)
{
    selectByRole(MediaItemsModel::StarRatingRole, rating);
}

void FilterWindow::selectByColorLabel(int label)
{
    selectByRole(MediaItemsModel::ColorLabelRole, label);
}
