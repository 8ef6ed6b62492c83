// Operations on one layer's mask and adjustments, and the layer clipboard.
#include "LayersTableModel.h"

#include "EditParameterKeys.h"
#include "LayerClipboard.h"
#include "ParameterRegistry.h"
#include "StrokeList.h"

// Shared path of the mask and adjustment operations. It runs change(edit, index) on the matching
// layer of each other selected edit, then on the current item. Callers check the current item and
// the lower and upper bounds of the row first. The callable can run several times, each time with
// another edit and possibly another index, so it must use the arguments it is given and not the
// caller's row.
template <typename Change>
void LayersTableModel::applyToLayer(int row, int kind, const QVariant &description, Change change)
{
    MediaParams edit = currentEdit();
    if (row >= edit.layerCount())
        return;
    // Taken before any change runs, because the change made by pasteLayer gives the layer a new
    // uuid and the other items are still looked up by the old one.
    const QString uuid = edit.layer(row).uuid;
    for (OtherEdit &other : otherSelectedEdits()) {
        const int j = firstLayerWithUuid(other.edit, uuid);
        // An item that lacks this layer is neither changed nor written.
        if (j < 0)
            continue;
        change(other.edit, j);
        writeEdit(other.index, other.edit);
    }
    // The current item comes last and goes through finishOperation, not writeEdit, so the
    // operation is completed after the other items have been written.
    change(edit, row);
    finishOperation(kind, description, edit);
}

namespace {
// The two accessors take their arguments in opposite order: setValue wants the layer first, value
// wants the key first.
void toggleBool(MediaParams &edit, int layer, int key)
{
    edit.setValue(layer, key, !edit.value(key, layer).toBool());
}
} // namespace

bool LayersTableModel::invertLayerMask(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return false;
    applyToLayer(row, PendingChange::MaskInverted, tr("Mask Inverted"),
                 [](MediaParams &edit, int layer) {
                     StrokeList strokes = edit.value(EditKey::BrushStrokes, layer).value<StrokeList>();
                     strokes.invert();
                     // With a linked mask, the strokes and the linked part are both turned over.
                     // Without one the flag stays untouched, so a link made later does not start
                     // out inverted by this operation.
                     if (!edit.value(EditKey::LinkedMask, layer).toString().isEmpty())
                         toggleBool(edit, layer, EditKey::LinkedMaskInverted);
                     edit.setValue(layer, EditKey::BrushStrokes, QVariant::fromValue(strokes));
                 });
    return true;
}

void LayersTableModel::setLinkedMask(int row, const QString &layerUuid)
{
    // Linking and unlinking change the current item alone; they do not go through applyToLayer. An
    // empty layerUuid removes the link.
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return;
    MediaParams edit = currentEdit();
    if (row >= edit.layerCount())
        return;
    if (!layerUuid.isEmpty()) {
        if (row == 0)
            return;
        int linked = -1;
        // The search stops below row, so row 3 can link to rows 0 to 2 but not to itself or to a
        // higher row. Row 0 has nothing below it and is turned away earlier.
        for (int i = 0; i < row; ++i) {
            // A row without a uuid is compared by the text of a null QUuid. Callers can name such
            // a row that way, since an empty argument already means unlink.
            QString uuid = m_rows.at(i).value(UuidRole).toString();
            if (uuid.isEmpty())
                uuid = QUuid().toString();
            if (uuid == layerUuid) {
                linked = i;
                break;
            }
        }
        if (linked < 0)
            return;
        edit.setValue(row, EditKey::LinkedMask, layerUuid);
        // The description carries two parts separated by ";;", the message and the name of the
        // linked layer, as in "Mask Linked;;Sky".
        finishOperation(PendingChange::MaskLinked,
                        tr("Mask Linked") + QStringLiteral(";;")
                            + m_rows.at(linked).value(NameRole).toString(),
                        edit);
        return;
    }
    edit.setValue(row, EditKey::LinkedMask, QString());
    finishOperation(PendingChange::MaskUnlinked, tr("Mask Unlinked"), edit);
}

void LayersTableModel::invertLinkedMask(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return;
    MediaParams edit = currentEdit();
    if (row >= edit.layerCount())
        return;
    // Flips the linked part alone and leaves the strokes as they are, unlike invertLayerMask.
    // Other selected items are not changed.
    toggleBool(edit, row, EditKey::LinkedMaskInverted);
    finishOperation(PendingChange::LinkedMaskInverted, tr("Linked Mask Inverted"), edit);
}

void LayersTableModel::resetLayerMask(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return;
    // The defaults are looked up once and shared by the edits. Capturing them by reference works
    // because applyToLayer finishes with the callable before it returns.
    const ParameterRegistry &registry = ParameterRegistry::instance();
    const QVariant linked = registry.defaultValue(EditKey::LinkedMask);
    const QVariant linkedInverted = registry.defaultValue(EditKey::LinkedMaskInverted);
    applyToLayer(row, PendingChange::MaskReset, tr("Mask Reset"),
                 [&](MediaParams &edit, int layer) {
                     // An inverted empty list covers the whole image.
                     edit.setValue(layer, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(true)));
                     edit.setValue(layer, EditKey::LinkedMask, linked);
                     edit.setValue(layer, EditKey::LinkedMaskInverted, linkedInverted);
                 });
}

void LayersTableModel::copyLayerMask(int row)
{
    if (hasCurrentItem() && row >= 0 && row < m_rows.size())
        m_clipboard->copyMask(currentEdit().layer(row));
}

void LayersTableModel::pasteLayerMask(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size() || !m_clipboard->hasMask())
        return;
    // The clipboard's mask replaces the strokes as it stands, without the remapping that
    // insertLayer does, and the target's linked mask values are kept.
    const QVariant mask = m_clipboard->mask();
    applyToLayer(row, PendingChange::MaskPasted, tr("Mask Pasted"),
                 [&](MediaParams &edit, int layer) {
                     edit.setValue(layer, EditKey::BrushStrokes, mask);
                 });
}

void LayersTableModel::copyLayerAdjustments(int row)
{
    if (hasCurrentItem() && row >= 0 && row < m_rows.size())
        m_clipboard->copySettings(currentEdit().layer(row));
}

void LayersTableModel::clearLayerAdjustments(MediaParams::Layer &layer)
{
    // Works as a list of exceptions: a key not named here counts as an adjustment and is erased. A
    // new key for mask or identity data has to be added, or pasting and resetting adjustments
    // would wipe it.
    static const QSet<int> kept = {EditKey::BrushStrokes, EditKey::LassoSensitivity,
                                   EditKey::LinkedMask,   EditKey::LinkedMaskInverted,
                                   EditKey::LayerName,    EditKey::LayerAutoName,
                                   EditKey::LayerUuid};
    // erase invalidates the iterator and returns the next one, so the loop advances by hand only
    // for the keys it keeps.
    for (auto it = layer.values.begin(); it != layer.values.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = layer.values.erase(it);
    }
}

void LayersTableModel::pasteLayerAdjustments(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size() || !m_clipboard->hasSettings())
        return;
    const MediaParams::Layer settings = m_clipboard->settings();
    applyToLayer(row, PendingChange::AdjustmentsPasted, tr("Adjustments Pasted"),
                 [&](MediaParams &edit, int layer) {
                     MediaParams::Layer record = edit.layer(layer);
                     // Clearing first keeps old adjustments from mixing with the pasted ones. If
                     // the layer has exposure and contrast and the clipboard holds exposure alone,
                     // contrast is gone afterwards.
                     clearLayerAdjustments(record);
                     for (auto it = settings.values.constBegin(); it != settings.values.constEnd(); ++it)
                         record.values.insert(it.key(), it.value());
                     edit.setLayer(layer, record);
                 });
}

void LayersTableModel::resetLayerAdjustments(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return;
    applyToLayer(row, PendingChange::AdjustmentsReset, tr("Adjustments Reset"),
                 [](MediaParams &edit, int layer) {
                     // The record is a copy, so the cleared values take effect only through
                     // setLayer.
                     MediaParams::Layer record = edit.layer(layer);
                     clearLayerAdjustments(record);
                     edit.setLayer(layer, record);
                 });
}

void LayersTableModel::copyLayer(int row)
{
    // The row goes to the clipboard together with the layer, as the position it was copied from.
    if (hasCurrentItem() && row >= 0 && row < m_rows.size())
        m_clipboard->copyLayer(currentEdit().layer(row), row);
}

void LayersTableModel::pasteLayer(int row)
{
    if (!hasCurrentItem() || row < 0 || row >= m_rows.size())
        return;
    // The clipboard may hold a mask, settings or both. One part alone is pasted by its own method
    // and leaves the rest of the layer in place; both together replace the whole layer.
    const bool mask = m_clipboard->hasMask();
    const bool settings = m_clipboard->hasSettings();
    if (mask && !settings) {
        pasteLayerMask(row);
        return;
    }
    if (settings && !mask) {
        pasteLayerAdjustments(row);
        return;
    }
    // At this point the two flags are equal, so a missing mask means that the clipboard is empty.
    if (!mask)
        return;
    MediaParams::Layer pasted = m_clipboard->settings();
    pasted.values.insert(EditKey::BrushStrokes, m_clipboard->mask());
    // Created once, outside the callable, so the pasted layer has the same uuid in the selected
    // items and later operations still match them. Keeping the clipboard's uuid could put two
    // layers with one identifier into an edit.
    pasted.uuid = QUuid::createUuid().toString();
    applyToLayer(row, PendingChange::LayerPasted, tr("Layer Pasted"),
                 [&](MediaParams &edit, int layer) { edit.setLayer(layer, pasted); });
}

void LayersTableModel::copyCurrentLayer()
{
    copyLayer(m_currentLayer);
}

void LayersTableModel::pasteCurrentLayer()
{
    if (m_clipboard->hasMask() || m_clipboard->hasSettings())
        pasteLayer(m_currentLayer);
}
