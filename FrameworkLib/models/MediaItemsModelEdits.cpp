// Writes of one value into many items, history steps, and the roles that a
// reported change of an item touches.
#include "MediaItemsModel.h"
#include "MediaItemsUndoable.h"

#include "HistoryStepDescriber.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "ParameterRegistry.h"
#include "EditParameterKeys.h"
#include "PartialPreset.h"
#include "StatefulDoubleVector2.h"

#include <QItemSelectionModel>

namespace {

// Both the write in writeItemsData and the lookup in rolesForParamKeys go through this constant,
// so the key that is stored is also the one reported back as CropAspectRole. kCropRotation is
// paired with CropRotationRole in the same way.
const int kCropAspect = 0x43724172;   // "CrAr"
const int kCropRotation = 0x43725274; // "CrRt"

// Gives a null pointer for a null item and for an item that is not an image. The writers below
// rely on that to pass over such items instead of failing the whole batch.
std::shared_ptr<ImageMediaItem> imageOf(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item);
}

// Orientations 5 to 8 of the EXIF numbering contain a quarter turn, so width and height trade
// places; 1 to 4 keep them. An invalid variant turns into 0 and so counts as not swapped.
bool swapsAxes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The conversion is tested first, so an invalid variant or one of another type reads as "not set".
bool pairIsSet(const QVariant& value)
{
    return value.canConvert<StatefulDoubleVector2>() && StatefulDoubleVector2::fromVariant(value).isSet();
}

// The edit an item gets when params are applied to its current edit with a
// mode of MediaParamsHistory.
MediaParams appliedEdit(const MediaParams& current, const MediaParams& params, int mode)
{
    // The mode is played through on a throwaway history that starts from the current edit. The
    // merge modes thus see the layers the item already has, while the item's own history stays
    // untouched.
    MediaParamsHistory scratch(current, QString());
    scratch.applySettings(params, mode);
    return scratch.params();
}

} // namespace

// Finds the first row that stands for an item, not for a group. With groups of 0, 0 and 3 rows the
// result is row 0 of the third group; a null model, or one without items, gives an invalid index.
QModelIndex MediaItemsModel::firstItemIndex(const QAbstractItemModel* model)
{
    if (!model)
        return QModelIndex();
    const auto* items = qobject_cast<const MediaItemsModel*>(model);
    // A model of another class fails the cast and is treated as flat, so its first top-level row
    // is taken as it is.
    if (items && items->isGrouped()) {
        for (int g = 0; g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            if (model->rowCount(group) > 0)
                return model->index(0, 0, group);
        }
        return QModelIndex();
    }
    return model->rowCount() > 0 ? model->index(0, 0) : QModelIndex();
}

// Translates the item into its row and hands over to setData. An item without a row in this model
// writes nothing and returns false.
bool MediaItemsModel::setItemData(const MediaItemPtr& item, const QVariant& value, int role)
{
    const QModelIndex index = indexOfMediaItem(item);
    return index.isValid() && setData(index, value, role);
}

bool MediaItemsModel::setSelectedData(const QVariant& value, int role)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return false;
    const QModelIndexList indexes = selection->selectedIndexes();
    // A single index takes the setData path, several take the batch path of setIndexesData, which
    // sends one notice for many items where the role allows it.
    if (indexes.size() == 1)
        return setData(indexes.first(), value, role);
    return setIndexesData(indexes, value, role);
}

// One index that is not editable fails the whole list, which lets callers refuse before the first
// write rather than stop halfway. An empty list passes.
bool MediaItemsModel::areIndexesEditable(const QModelIndexList& indexes) const
{
    for (const QModelIndex& index : indexes)
        if (!(flags(index) & Qt::ItemIsEditable))
            return false;
    return true;
}

// Writes one value to many rows, or to none if a row is not editable. True means that the request
// was accepted, not that a value differed: emitUndoable also runs when the items already held the
// value. An empty list returns true without reaching it.
bool MediaItemsModel::setIndexesData(const QModelIndexList& indexes, const QVariant& value, int role)
{
    if (indexes.isEmpty())
        return true;
    if (!areIndexesEditable(indexes))
        return false;
    // These three roles are set per index and not written into the items, so this branch has no
    // changed items and stamps no edit time.
    if (role == DisplayModeRole || role == LayerToShowRole || role == ItemToShowRole) {
        for (const QModelIndex& index : indexes)
            setDisplayParam(index, value, role);
    } else {
        // The quiet role stores the same thing as CurrentLayerRole, so it is swapped for the write
        // alone. roleStampsEditTime and emitUndoable still receive the role the caller passed and
        // can tell the two apart.
        const int written = role == CurrentLayerQuietRole ? int(CurrentLayerRole) : role;
        const MediaList changed = writeItemsData(mediaItemsForIndexes(indexes), value, written);
        if (roleStampsEditTime(role))
            stampEditTime(changed);
    }
    emitUndoable(role);
    return true;
}

// Sends a role to the writer for its kind of data. Only the property roles at the top return the
// items they changed; the edit parameter, crop and layer roles write and then return an empty
// list, as does an unknown role, so setIndexesData has no items to stamp for them.
MediaList MediaItemsModel::writeItemsData(const MediaList& items, const QVariant& value, int role)
{
    switch (role) {
    case CopyNameRole:
    case TitleRole:
    case DescriptionRole:
    case OrientationRole:
    case CopyrightStringRole:
    case ContactNameRole:
    case ContactAddressRole:
    case ContactEMailRole:
    case StarRatingRole:
    case ColorLabelRole:
    case PickFlagRole:
    case CaptureTimeRole:
    case OverallValidityRole:
    case EditHistoryRole:
        // Keywords and collections of many items go through setItemsProperty,
        // one value per item; the item keeps a rating in 0..5 itself.
        return writeItemsProperty(items, propertyForRole(role), value);
    case RenderParamsMode1Role:
        // The four merge and replace cases below differ from this one just in the history mode.
        // The mode decides how the given params combine with the edit each item has, so one value
        // can lead to a different result per item.
        writeItemsParams(items, value.value<MediaParams>(), MediaParamsHistory::Replace);
        break;
    case RenderParamsMode2Role:
        writeItemsParams(items, value.value<MediaParams>(), MediaParamsHistory::ReplaceKeepingCrop);
        break;
    case RenderParamsRole:
        writeItemsParams(items, value.value<MediaParams>(), MediaParamsHistory::MergeFromFirstLayer);
        break;
    case RenderParamsMode3Role:
        writeItemsParams(items, value.value<MediaParams>(), MediaParamsHistory::MergeFromCurrentLayer);
        break;
    case RenderParamsMode4Role:
        writeItemsParams(items, value.value<MediaParams>(), MediaParamsHistory::MergeAsNewLayers);
        break;
    case CropAspectRole:
        writeItemsParamValue(items, kCropAspect, value);
        break;
    case CropRotationRole:
        writeItemsParamValue(items, kCropRotation, value);
        break;
    case CurrentLayerRole:
        writeItemsAttribute(items, 1, value);
        break;
    default:
        break;
    }
    return {};
}

// Keeps the order of the input and drops null items before the test is called. An item listed
// twice is tested and returned twice. The test may have side effects: several callers use it to
// fill their table of new edits while filtering.
MediaList MediaItemsModel::changedItems(const MediaList& items,
                                        const std::function<bool(const MediaItemPtr&)>& differs) const
{
    MediaList result;
    for (const MediaItemPtr& item : items)
        if (item && differs(item))
            result.append(item);
    return result;
}

// Filters out items that already hold the value, announces, writes, then reports the update. The
// first notice has to precede the writes: role functions such as rolesForPropertyChange compare
// the item's present state with the incoming value, and after the write they would find no
// difference.
MediaList MediaItemsModel::writeItemsProperty(const MediaList& items, int property, const QVariant& value)
{
    const MediaList changed
        = changedItems(items, [&](const MediaItemPtr& item) { return item->property(property) != value; });
    if (changed.isEmpty())
        return changed;
    AbstractMediaItemHandler::notifyItemsPropertyChanged(originId(), changed, property, value);
    for (const MediaItemPtr& item : changed) {
        const QVariant before = MediaItemsUpdaterPrivate::setMediaItemProperty(item, property, value);
        if (property == MPR_Orientation) {
            const auto image = imageOf(item);
            // The write hands back the previous value, which tells whether the stored size must
            // turn too. From 1 to 6 a size of 6000x4000 becomes 4000x6000; from 6 to 8 both sides
            // are already swapped and the size stays.
            if (image && swapsAxes(before.toInt()) != swapsAxes(value.toInt())) {
                QSize size = image->imageSize();
                size.transpose();
                image->setImageSize(size);
            }
        }
    }
    AbstractMediaItemHandler::notifyItemsUpdated(originId(), changed);
    return changed;
}

// Needs an entry in edits for every item in changed, because a missing one would read as default
// MediaParams and overwrite the item's edit with that. The raw pointers used as keys stay valid as
// long as the list holds the items.
void MediaItemsModel::storeEdits(const MediaList& changed, const QHash<const MediaItem*, MediaParams>& edits)
{
    for (const MediaItemPtr& item : changed)
        MediaItemsUpdaterPrivate::setMediaItemProperty(item, MPR_RenderParams,
                                                       QVariant::fromValue(edits.value(item.get())));
}

// Works out every new edit before anything is announced or stored, so the list in the notice holds
// exactly the items that will be written. Items whose result is identical to their current edit
// are left out, and if none remain no notice is sent.
MediaList MediaItemsModel::writeItemsParams(const MediaList& items, const MediaParams& params, int mode)
{
    QHash<const MediaItem*, MediaParams> edits;
    const MediaList changed = changedItems(items, [&](const MediaItemPtr& item) {
        const auto image = imageOf(item);
        if (!image)
            return false;
        // Computed per item, since a merge depends on the layers and values already in that item's
        // edit.
        const MediaParams edit = appliedEdit(image->params(), params, mode);
        if (edit.isIdentical(image->params()))
            return false;
        edits.insert(item.get(), edit);
        return true;
    });
    if (changed.isEmpty())
        return changed;
    // The notice carries the params and mode as requested, not the results, which can differ from
    // item to item.
    AbstractMediaItemHandler::notifyItemsRenderParamsChanged(originId(), changed, params, mode);
    storeEdits(changed, edits);
    AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(originId(), changed);
    return changed;
}

// Writes one crop key into many items. A valid value takes the same path as any other parameter;
// an invalid one means removal. The notice carries the value as given, so a clearing is announced
// with an invalid variant.
MediaList MediaItemsModel::writeItemsParamValue(const MediaList& items, int key, const QVariant& value)
{
    QHash<const MediaItem*, MediaParams> edits;
    MediaList changed;
    if (value.isValid()) {
        changed = paramValueEdits(items, { key }, { value }, edits);
    } else {
        // An invalid crop value clears the key (a crop set back to none) in
        // whichever layer holds it; it is never stored.
        changed = changedItems(items, [&](const MediaItemPtr& item) {
            const auto image = imageOf(item);
            // A negative result means that no layer holds the key, so there is nothing to clear
            // and the item does not count as changed.
            if (!image || image->params().findLayerWithKey(key) < 0)
                return false;
            MediaParams edit = image->params();
            edit.removeValueFromAllLayers(key);
            edits.insert(item.get(), edit);
            return true;
        });
    }
    if (changed.isEmpty())
        return changed;
    AbstractMediaItemHandler::notifyItemsRenderParamChanged(originId(), changed, key, value);
    storeEdits(changed, edits);
    AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(originId(), changed);
    return changed;
}

// Fills edits with the new edit of each item that would change and returns those items; it stores
// and announces nothing itself. Keys and values pair up by position, so lists of different length
// give no edits.
MediaList MediaItemsModel::paramValueEdits(const MediaList& items, const QVector<int>& keys,
                                           const QVector<QVariant>& values,
                                           QHash<const MediaItem*, MediaParams>& edits) const
{
    if (keys.isEmpty() || keys.size() != values.size())
        return {};
    // One unregistered key rejects the whole request, so an item cannot end up with just part of
    // the values.
    for (int key : keys)
        if (!ParameterRegistry::instance().contains(key))
            return {};
    return changedItems(items, [&](const MediaItemPtr& item) {
        const auto image = imageOf(item);
        if (!image)
            return false;
        MediaParams edit = image->params();
        bool differs = false;
        for (int i = 0; i < keys.size(); ++i) {
            // The comparison runs against the copy being built, so a key given twice ends on its
            // later value. If every value matches, the copy is discarded.
            if (edit.value(keys.at(i)) != values.at(i)) {
                edit.setValue(keys.at(i), values.at(i));
                differs = true;
            }
        }
        if (differs)
            edits.insert(item.get(), edit);
        return differs;
    });
}

// Writes several parameters under one notice, so listeners are told once per call and not once per
// key. It records no history step; that is the job of setItemsRenderParams.
MediaList MediaItemsModel::setItemsParamValues(const MediaList& items, const QVector<int>& keys,
                                               const QVector<QVariant>& values)
{
    QHash<const MediaItem*, MediaParams> edits;
    const MediaList changed = paramValueEdits(items, keys, values, edits);
    if (changed.isEmpty())
        return changed;
    AbstractMediaItemHandler::notifyItemsRenderParamValuesChanged(originId(), changed, keys, values);
    storeEdits(changed, edits);
    AbstractMediaItemHandler::notifyItemsRenderParamsUpdated(originId(), changed);
    return changed;
}

// Lays the given values over the item's edit: keys missing from values keep what they have. The
// result is stored as one property write of the complete edit, and nothing is written when the
// edit comes out identical.
MediaList MediaItemsModel::writeItemLayerValues(const MediaItemPtr& item, const MediaParams& values)
{
    const auto image = imageOf(item);
    if (!image)
        return {};
    MediaParams edit = image->params();
    const QHash<int, QVariant>& global = values.global().values;
    for (auto it = global.cbegin(); it != global.cend(); ++it)
        edit.setValue(it.key(), it.value());
    // Bounded by both layer counts, so no layer is created here. Three layers of values over an
    // edit with two write layers 0 and 1 and leave out the third.
    for (int i = 0; i < values.layerCount() && i < edit.layerCount(); ++i) {
        const QHash<int, QVariant>& layer = values.layer(i).values;
        for (auto it = layer.cbegin(); it != layer.cend(); ++it)
            edit.setValue(i, it.key(), it.value());
    }
    if (edit.isIdentical(image->params()))
        return {};
    const QVariant stored = QVariant::fromValue(edit);
    // The whole new edit goes out as the value of MPR_RenderParams, which is the form
    // rolesForNotice reads to see whether the current layer moves.
    AbstractMediaItemHandler::notifyPropertyChanged(originId(), item, MPR_RenderParams, stored);
    MediaItemsUpdaterPrivate::setMediaItemProperty(item, MPR_RenderParams, stored);
    AbstractMediaItemHandler::notifyItemsUpdated(originId(), { item });
    return { item };
}

MediaList MediaItemsModel::writeItemsAttribute(const MediaList& items, int attribute, const QVariant& value)
{
    // Only attribute 1 (the current layer) is stored in an item; announcing
    // any other as a change would report a write that never happens.
    if (attribute != 1 || !value.isValid())
        return {};
    const int layer = value.toInt();
    QHash<const MediaItem*, MediaParams> edits;
    const MediaList changed = changedItems(items, [&](const MediaItemPtr& item) {
        const auto image = imageOf(item);
        if (!image || image->params().currentLayerIndex() == layer)
            return false;
        MediaParams edit = image->params();
        edit.setCurrentLayer(layer);
        // setCurrentLayer may leave the index where it was, so the outcome is checked again.
        // Without this the item would be announced as changed although its layer stayed the same.
        if (edit.currentLayerIndex() == image->params().currentLayerIndex())
            return false;
        edits.insert(item.get(), edit);
        return true;
    });
    if (changed.isEmpty())
        return changed;
    AbstractMediaItemHandler::notifyItemsEditValueChanged(originId(), changed, attribute, layer);
    storeEdits(changed, edits);
    AbstractMediaItemHandler::notifyItemsUpdated(originId(), changed);
    return changed;
}

void MediaItemsModel::setSelectedParamValue(int key, const QVariant& value)
{
    setSelectedParamValues({ qMakePair(key, value) });
}

// Splits the pairs into two parallel lists for setItemsParamValues. The pairs are written
// together, and an unregistered key among them stops them all.
void MediaItemsModel::setSelectedParamValues(const QList<QPair<int, QVariant>>& pairs)
{
    QItemSelectionModel* selection = selectionModel();
    if (pairs.isEmpty() || !selection)
        return;
    QVector<int> keys;
    QVector<QVariant> values;
    for (const auto& pair : pairs) {
        keys << pair.first;
        values << pair.second;
    }
    setItemsParamValues(mediaItemsForIndexes(selection->selectedIndexes()), keys, values);
}

// Gives each index its own value, unlike setIndexesData with one value for all. The two lists must
// have the same length, otherwise nothing is written and false is returned.
bool MediaItemsModel::setItemsProperty(const QModelIndexList& indexes, const QList<QVariant>& values, int role)
{
    if (indexes.isEmpty())
        return true;
    if (!areIndexesEditable(indexes) || values.size() != indexes.size())
        return false;
    const int property = propertyForRole(role);
    MediaList items;
    QList<QVariant> itemValues;
    // An index without a usable item is dropped together with its value, which keeps both lists
    // aligned. Three indexes with values 1, 2, 3, where the second has a null item, leave two
    // items with 1 and 3.
    for (int i = 0; i < indexes.size(); ++i) {
        if (!indexes.at(i).isValid())
            continue;
        const MediaItemPtr item = mediaItem(indexes.at(i));
        if (!item || item->isNull())
            continue;
        items << item;
        itemValues << values.at(i);
    }
    MediaList changed;
    if (property == MPR_Keywords || property == MPR_Collections) {
        // Keywords and collections of many items are one batch, so that views
        // and the catalog writer wake once.
        QVector<QVariant> changedValues;
        // All differences are collected before the first write, so the batch notice goes out while
        // the items still hold their old values.
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i)->property(property) != itemValues.at(i)) {
                changed << items.at(i);
                changedValues << itemValues.at(i);
            }
        }
        if (!changed.isEmpty())
            AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(originId(), changed, property, changedValues);
        for (int i = 0; i < changed.size(); ++i)
            MediaItemsUpdaterPrivate::setMediaItemProperty(changed.at(i), property, changedValues.at(i));
        if (!changed.isEmpty())
            AbstractMediaItemHandler::notifyItemsUpdated(originId(), changed);
    } else {
        for (int i = 0; i < items.size(); ++i) {
            // For other properties the updater is called item by item. It returns the previous
            // value, and a difference from the new one marks the item for the edit time stamp.
            const QVariant previous
                = MediaItemsUpdaterPrivate::updateMediaItemProperty(this, items.at(i), property, itemValues.at(i));
            if (previous != itemValues.at(i))
                changed << items.at(i);
        }
    }
    if (!changed.isEmpty() && roleStampsEditTime(role))
        stampEditTime(changed);
    emitUndoable(role);
    return true;
}

// Records the current edit of each item as a step in its history. Without force, an item that
// still matches its latest step gets no new one; an item with no steps gets its first in either
// case. Items that are not images are passed over.
void MediaItemsModel::setItemsRenderParams(const MediaList& items, const QVariant& description, bool force)
{
    MediaList changed;
    for (const MediaItemPtr& item : items) {
        const auto image = imageOf(item);
        if (!image)
            continue;
        // A copy: the item's own history changes when the copy is written back through
        // MPR_EditHistory.
        MediaParamsHistory history = image->history();
        // A key written at its default is no edit: the step still holds.
        const bool atStep = history.stepCount() > 0 && image->params().hasSameEdits(history.entryParams());
        if (!force && atStep) {
            // Only reset to the step, which drops what such a write left.
            history.revertToEntry();
            // Written only if the reset altered something. Such items do not join changed, so they
            // get no new edit time.
            if (!history.params().isIdentical(image->params()))
                changeItemProperty(item, MPR_EditHistory, QVariant::fromValue(history));
            continue;
        }
        // The order matters: the current edit is loaded first, then the text is made while the
        // latest step is still the previous one, and only then is the new step added.
        history.applySettings(image->params(), MediaParamsHistory::Replace);
        const QString text = HistoryStepDescriber().describeChange(description, history);
        history.addEntry(m_historyMaxLines, text);
        changeItemProperty(item, MPR_EditHistory, QVariant::fromValue(history));
        changed.append(item);
    }
    // One notice for the whole batch, so that views and writers wake once.
    AbstractMediaItemHandler::notifyItemsChanged(originId(), changed, 0);
    stampEditTime(changed);
    emitEditStep();
}

// Applies the preset in two passes: first the values go into every item, then one call records the
// history steps under the preset's name. Since force is false, an item whose edit still matches
// its latest step gets no second one.
void MediaItemsModel::applyPartialPreset(const QModelIndexList& indexes, const PartialPreset* preset)
{
    if (!preset)
        return;
    for (const QModelIndex& index : indexes) {
        // Each item starts from its own edit, so whatever the preset does not touch is kept.
        MediaParams edit = data(index, RenderParamsRole).value<MediaParams>();
        preset->applyValues(edit);
        edit.setValue(EditKey::SettingModified, true);
        // The edit is complete by now, so it goes through the role that writeItemsData maps to
        // Replace rather than to a merge.
        setData(index, QVariant::fromValue(edit), RenderParamsMode1Role);
    }
    setRenderParamsAt(indexes, preset->presetName(), false);
}

void MediaItemsModel::setRenderParamsAt(const QModelIndexList& indexes, const QVariant& description, bool force)
{
    setItemsRenderParams(mediaItemsForIndexes(indexes), description, force);
}

// ---------------------------------------------------------------- change roles

QVector<int> MediaItemsModel::rolesForPropertyChange(int property, const MediaItemPtr& item, const QVariant& value)
{
    // Must run before the value is stored, because several cases below compare the item with the
    // incoming value. A property without a role yields an empty list.
    const int role = roleForProperty(property);
    if (!role)
        return {};
    QVector<int> roles { role };
    switch (role) {
    case FileNameRole:
    case PathRole:
        roles << FilePathRole;
        break;
    // Only the parts that differ are reported: going from folder A to folder B with the same file
    // name adds PathRole but not FileNameRole.
    case FilePathRole: {
        const FilePathString next = value.value<FilePathString>();
        if (item && next.folder() != item->filePath().folder())
            roles << PathRole;
        if (item && next.fileName() != item->filePath().fileName())
            roles << FileNameRole;
        break;
    }
    case OrientedSizeRole:
        roles << DimensionsRole;
        break;
    case StoredCaptureTimeRole:
        roles << CaptureTimeRole;
        break;
    case FileValidityRole:
    case SidecarValidityRole:
        roles << OverallValidityRole;
        break;
    case VirtualPathsRole: {
        const VirtualPaths next = value.value<VirtualPaths>();
        // Without an item the comparison is against empty paths, so keywords or collections in the
        // new value count as changed.
        const VirtualPaths current = item ? item->virtualPaths() : VirtualPaths();
        if (next.keywords() != current.keywords())
            roles << KeywordsRole;
        if (next.collections() != current.collections())
            roles << CollectionsRole;
        break;
    }
    case ReferencePairRole:
        // Moving a pair that is already set keeps its kind; the extra role is added when the pair
        // passes between set and unset.
        if (item && pairIsSet(item->property(MPR_WhitePoint)) != pairIsSet(value))
            roles << ReferencePairKindRole;
        break;
    case EditHistoryRole: {
        const auto image = imageOf(item);
        const MediaParamsHistory next = value.value<MediaParamsHistory>();
        // Stepping through the history can bring back another current layer, which views learn of
        // through its own role.
        if (image && next.params().currentLayerIndex() != image->params().currentLayerIndex())
            roles << CurrentLayerRole;
        break;
    }
    default:
        break;
    }
    return roles;
}

QVector<int> MediaItemsModel::rolesForItemsPropertyChange(int property, const MediaList& items,
                                                          const QVariant& value)
{
    QList<QVariant> values;
    for (int i = 0; i < items.size(); ++i)
        values << value;
    return rolesForItemsPropertyValuesChange(property, items, values);
}

// Collects the roles of a batch in which every item has its own value. The result holds no
// duplicates and keeps the order in which the roles were first met.
QVector<int> MediaItemsModel::rolesForItemsPropertyValuesChange(int property, const MediaList& items,
                                                                const QList<QVariant>& values)
{
    static const QSet<int> itemDependent = { MPR_FileName,      MPR_FilePath,     MPR_Path,
                                             MPR_CaptureTime,   MPR_UncroppedSize, MPR_EditHistory,
                                             MPR_VirtualPaths,  MPR_FileValidity, MPR_SidecarValidity };
    // Properties outside the set get their one role without a look at the items. With no role the
    // answer is -1 and not an empty list, as Qt's dataChanged takes an empty list to mean that
    // every role may have changed.
    if (!itemDependent.contains(property)) {
        const int role = roleForProperty(property);
        return { role ? role : -1 };
    }
    QVector<int> roles;
    for (int i = 0; i < items.size() && i < values.size(); ++i)
        for (int role : rolesForPropertyChange(property, items.at(i), values.at(i)))
            if (!roles.contains(role))
                roles << role;
    return roles;
}

QSet<int> MediaItemsModel::rolesForParamsChange(const MediaParams& current, const MediaParams& next)
{
    QSet<int> roles { RenderParamsRole };
    if (current.currentLayerIndex() != next.currentLayerIndex())
        roles << CurrentLayerRole;
    return roles;
}

QVector<int> MediaItemsModel::rolesForItemsParamsChange(const MediaList& items, const MediaParams& params)
{
    QSet<int> roles { RenderParamsRole };
    for (const MediaItemPtr& item : items)
        if (const auto image = imageOf(item))
            roles.unite(rolesForParamsChange(image->params(), params));
    // RenderParamsRole is put first by hand and skipped in the loop, since a QSet has no fixed
    // order.
    QVector<int> result { RenderParamsRole };
    for (int role : roles)
        if (role != RenderParamsRole)
            result << role;
    return result;
}

// RenderParamsRole is reported for whatever keys come in, even none; the two crop keys add a role
// of their own because they can also be written through one.
QVector<int> MediaItemsModel::rolesForParamKeys(const QVector<int>& keys)
{
    QVector<int> roles { RenderParamsRole };
    for (int key : keys) {
        if (key == kCropRotation)
            roles << CropRotationRole;
        else if (key == kCropAspect)
            roles << CropAspectRole;
    }
    return roles;
}

// Picks the roles for a notice about one item. Edit parameters are handled here, with the layer
// role added if the current layer differs; every other property goes to rolesForPropertyChange. As
// there, the item must still hold its old edit.
QVector<int> MediaItemsModel::rolesForNotice(const MediaItemPtr& item, int property, const QVariant& value)
{
    if (property != MPR_RenderParams)
        return rolesForPropertyChange(property, item, value);
    const auto image = imageOf(item);
    QVector<int> roles { RenderParamsRole };
    if (image && image->params().currentLayerIndex() != value.value<MediaParams>().currentLayerIndex())
        roles << CurrentLayerRole;
    return roles;
}
