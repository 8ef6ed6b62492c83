// The crop and rotate tool's writes into the items: each crop goes through
// the whole-edit filter like a crop from the controls, so that brush strokes,
// regions and other positioned values follow it, and reaches the item as one
// edit.
#include "FilterWindow.h"

#include "EditParameterKeys.h"
#include "Filter.h"
#include "IGeneralFilter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "ParameterRegistry.h"

namespace {

// The layer that holds the key, else the current one.
int layerFor(const MediaParams& edit, int key)
{
    const int layer = edit.findLayerWithKey(key);
    return layer >= 0 ? layer : edit.currentLayerIndex();
}

void putCrop(MediaParams& edit, const QVariant& crop)
{
    if (crop.isValid())
        edit.setValue(layerFor(edit, EditKey::CropAndRotation), EditKey::CropAndRotation, crop);
    else
        edit.removeValueFromAllLayers(EditKey::CropAndRotation);
}

} // namespace

void FilterWindow::writeMergedCrop(const QModelIndex& index, const QVariant& crop)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_model->mediaItem(index));
    if (!image)
        return;
    MediaParams changes;
    changes.setValue(EditKey::CropAndRotation,
                     crop.isValid() ? crop : ParameterRegistry::instance().defaultValue(EditKey::CropAndRotation));
    // Taken from the item's edit before the crop changes: what is drawn on
    // the picture moves from the old crop to the new one.
    const IGeneralFilter* general = IGeneralFilter::current();
    const std::shared_ptr<Filter> filter = general ? general->filter() : nullptr;
    MediaParams moved;
    if (filter)
        moved = filter->RemapForCrop(*image, changes);
    else
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no whole-edit filter: what is drawn on the picture "
                                    "does not follow the new crop"));
    MediaParams edit = image->params();
    const QHash<int, QVariant>& global = moved.global().values;
    for (auto it = global.cbegin(); it != global.cend(); ++it)
        edit.setValue(it.key(), it.value());
    for (int i = 0; i < moved.layerCount() && i < edit.layerCount(); ++i) {
        const QHash<int, QVariant>& values = moved.layer(i).values;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            edit.setValue(i, it.key(), it.value());
    }
    putCrop(edit, crop);
    if (edit.isIdentical(image->params()))
        return;
    m_applying = true;
    m_model->setData(index, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
    m_applying = false;
    if (image != currentMediaItem())
        return;
    takeMovedValues(moved);
    putCrop(m_currentParams, crop);
    CopyCurrentParametersToControls(true);
}

void FilterWindow::onCropAndRotateChanged(QUuid id, QString value, int displayMode)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->indexForUuid(id);
    if (!index.isValid())
        return;
    writeMergedCrop(index, value);
    m_model->setDisplayParam(index, displayMode, MediaItemsModel::DisplayModeRole);
    cropChanged();
}

void FilterWindow::onCropAndRotateChanged(QUuid id, QString value)
{
    onCropAndRotateChanged(id, value, 0);
}

void FilterWindow::onCropAndRotateAspectChanged(QUuid id, QString value)
{
    if (!m_model)
        return;
    const MediaItemPtr item = m_model->mediaItem(m_model->indexForUuid(id));
    if (item && !item->id().isNull())
        m_model->setItemData(item, value, MediaItemsModel::CropAspectRole);
}

void FilterWindow::onCropAndRotateSetToDefault(QUuid id)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->indexForUuid(id);
    if (index.isValid())
        writeMergedCrop(index, QVariant());
}

void FilterWindow::onTransformChanged()
{
    cropChanged();
}

void FilterWindow::onClearPrevievDisplayParamFlag(QUuid id)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->indexForUuid(id);
    if (index.isValid())
        m_model->setDisplayParam(index, 0, MediaItemsModel::DisplayModeRole);
}
