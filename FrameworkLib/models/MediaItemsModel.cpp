/*
 * Serves media items to Qt views by role and carries edits back into them. setData sends the
 * display roles to one set of display parameters shared by the whole model, and the other roles
 * through writeRole into the items; an accepted write can then stamp the edit time and emit an
 * undo step. Pool signals and handler batches bring in changes made elsewhere, which add, remove
 * or refresh rows. Around an undo the display parameters are put on a stack, so that the layer
 * shown before can be shown again afterwards.
 */
#include "MediaItemsModel.h"

#include "FileNameCodec.h"
#include "FilterSortSettings.h"
#include "ImageMediaItem.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsPool.h"
#include "MediaItemsSelectionModel.h"
#include "MediaItemsUndoable.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaParamsHistory.h"
#include "OrientationEdits.h"
#include "SearchTextParser.h"
#include "StatefulDoubleVector2.h"
#include "StringUtils.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QThread>

namespace {

const int kFourCC_PDls = 0x50446C73; // layer to show
const int kFourCC_PDli = 0x50446C69; // item to show

std::shared_ptr<ImageMediaItem> imageOf(const MediaItemPtr& item)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(item);
}

// A megabyte counts as 1048576 bytes here, so 5242880 bytes give "5.00 MB".
QString megabytesText(qint64 bytes)
{
    // A size not known yet (-1) shows nothing rather than "-0.00 MB".
    if (bytes < 0)
        return QString();
    return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

// The display, edit and tool tip roles are not in this list, so data passes them on to the
// property lookup.
bool isTypedQtRole(int role)
{
    switch (role) {
    case Qt::DecorationRole:
    case Qt::FontRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::CheckStateRole:
    case Qt::SizeHintRole:
    case Qt::InitialSortOrderRole:
    case Qt::DisplayPropertyRole:
    case Qt::DecorationPropertyRole:
    case Qt::ToolTipPropertyRole:
    case Qt::StatusTipPropertyRole:
    case Qt::WhatsThisPropertyRole:
        return true;
    default:
        return false;
    }
}

} // namespace

MediaItemsModel::MediaItemsModel(QObject* parent)
    : MediaItemsModel(0, parent)
{
}

// Any nonzero argument is stored as 1. With 1 the model takes additions and removals from the
// batches of other handlers, with 0 it takes additions from the pool's mediaItemAdded signal, so
// one addition does not come in by both ways. The count tracker asks this model for its selection
// model and filter settings while it is constructed, so those members have to be initialised
// before it.
MediaItemsModel::MediaItemsModel(int trackAllMediaItems, QObject* parent)
    : QAbstractItemModel(parent)
    , m_trackAllMediaItems(trackAllMediaItems ? 1 : 0)
    , m_filterSortSettings(new FilterSortSettings(this))
    , m_pool(new MediaItemsPool(QStringLiteral("MediaItems_Pool"), 1, this))
    , m_locale(QLocale())
    , m_selectionModel(new MediaItemsSelectionModel(this))
    , m_countTracker(new MediaItemsCountTracker(this))
    , m_undoable(new MediaItemsUndoable(this))
{
    qRegisterMetaType<DisplayParams>("DisplayParams");
    m_toolTipRoles = { FileNameRole, PathRole, FileSizeRole, CaptureTimeRole, DimensionsRole, ExposureTimeRole,
                       FStopRole, ISORole, FocalLengthRole, CameraMakeRole, CameraModelRole, CameraSerialRole,
                       LensNameRole, EditTimeRole };
    m_compactInfoRoles = { FileNameRole, CaptureTimeRole, DimensionsRole, ExposureTimeRole, FStopRole, ISORole };
    m_sameLineRoles = { ExposureTimeRole, FStopRole, ISORole, FocalLengthRole };
    m_defaultSummaryFieldRoles = m_compactInfoRoles;
    m_summaryFieldRoles = m_compactInfoRoles;

    connect(m_pool, &MediaItemsPool::moreMediaItems, this, &MediaItemsModel::onMoreMediaItems);
    // A catalog opened since the last one closed lists the source anew.
    connect(m_pool, &MediaItemsPool::poolReplaced, this, &MediaItemsModel::resetModel);
    connect(m_pool, &MediaItemsPool::mediaItemsFound, this, &MediaItemsModel::onMediaItemsFound);
    connect(m_pool, &MediaItemsPool::mediaItemsFilteredIn, this, &MediaItemsModel::onMediaItemsFilteredIn);
    connect(m_pool, &MediaItemsPool::mediaItemsFilteredOut, this, &MediaItemsModel::onMediaItemsFilteredOut);
    if (m_trackAllMediaItems == 0)
        connect(m_pool, &MediaItemsPool::mediaItemAdded, this, &MediaItemsModel::onMediaItemAdded);
    connect(m_selectionModel, &QItemSelectionModel::currentChanged, this, &MediaItemsModel::onCurrentChanged);
    connect(m_undoable, &MediaItemsUndoable::undoableStateAboutToChange, this,
            &MediaItemsModel::onUndoableStateAboutToChange);
    connect(m_undoable, &MediaItemsUndoable::undoableStateChanged, this, &MediaItemsModel::onUndoableStateChanged);

    // The roles of the properties the catalog undo records.
    m_undoableRoles = { OrientationRole,    CopyrightStringRole, ContactNameRole, ContactAddressRole,
                        ContactEMailRole,   ColorLabelRole,      PickFlagRole,    StarRatingRole,
                        EditHistoryRole,    VirtualPathsRole,    KeywordsRole,    CollectionsRole,
                        HistoryStepRole,    CurrentLayerRole };
}

MediaItemsModel::~MediaItemsModel()
{
    stopHandling();
}

QItemSelectionModel* MediaItemsModel::selectionModel() const
{
    return m_selectionModel;
}

Undoable* MediaItemsModel::undoable() const
{
    return m_undoable;
}

QUuid MediaItemsModel::undoableId() const
{
    return m_undoable->id();
}

bool MediaItemsModel::onModelThread() const
{
    return QThread::currentThread() == thread();
}

// ---------------------------------------------------------------- reading

QVariant MediaItemsModel::data(const QModelIndex& index, int role) const
{
    // An index passed on from a proxy without being mapped belongs to another model and gets no
    // data.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return QVariant();
    // Qt's views read these roles as values of their own types (an icon, a
    // font, a check state, a size): the file name would be taken for one.
    if (isTypedQtRole(role))
        return QVariant();
    const auto image = imageOf(item);
    switch (role) {
    case MediaItemRole:
        return QVariant::fromValue(item);
    case IsVirtualCopyRole:
        return item->isVirtualCopy();
    case HasEditsRole:
        return image ? image->params().hasEdits() : false;
    case SupportsReferencePairRole:
        return item->supportsProperty(MPR_WhitePoint);
    case ReferencePairKindRole:
        // The state of the pair the image reports, derived for newer edits.
        return image && item->supportsProperty(MPR_WhitePoint) && image->hasWhitePoint();
    case FlashFiredRole:
        // The flash value is the EXIF bit field, taken apart by this and the next four roles. For
        // 0x5D bit 0 says fired, bits 1 and 2 give return 2, bits 3 and 4 give mode 3, bit 5 is
        // clear and bit 6 reports red-eye reduction.
        return bool(item->property(MPR_Flash).toInt() & 1);
    case FlashReturnRole:
        return (item->property(MPR_Flash).toInt() >> 1) & 3;
    case FlashModeRole:
        return (item->property(MPR_Flash).toInt() >> 3) & 3;
    case FlashFunctionRole:
        return bool(item->property(MPR_Flash).toInt() & 0x20);
    case FlashRedEyeRole:
        return bool(item->property(MPR_Flash).toInt() & 0x40);
    case RenderParamsRole:
        return image ? QVariant::fromValue(image->params()) : QVariant();
    case EditHistoryRole:
        return image ? QVariant::fromValue(image->history()) : QVariant();
    case HistoryStepRole:
        return image ? QVariant(image->history().index()) : QVariant();
    case FilePathTextRole: {
        const FilePathString& path = item->filePath();
        return toNfc(FileNameCodec::displayForm(
            QDir::toNativeSeparators(folderDisplayPath(path.folder() + path.fileName(), true))));
    }
    case FileNameTextRole:
        return toNfc(FileNameCodec::displayForm(item->filePath().fileName()));
    case PathTextRole:
        return toNfc(FileNameCodec::displayForm(item->filePath().folder()));
    case FileSizeTextRole:
        return megabytesText(item->property(MPR_FileSize).toLongLong());
    // These values belong to the model's display parameters and not to an item, so an item lookup
    // has no answer; displayParamValue gives it.
    case DisplayParamsRole:
    case DisplayModeRole:
    case LayerToShowRole:
    case ItemToShowRole:
    case ShowsLayerMaskRole:
    case ShowsMode8000Role:
        return QVariant();
    case CurrentLayerRole:
        return image ? QVariant(image->params().currentLayerIndex()) : QVariant();
    default:
        // A role without a case above is answered from the item property that propertyForRole maps
        // it to.
        return item->property(propertyForRole(role));
    }
}

Qt::ItemFlags MediaItemsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() && !isMediaItemIndex(index))
        return Qt::NoItemFlags;
    const MediaItemPtr item = mediaItem(index);
    // An item that is not filled yet gets no flags. That also keeps it from being written, because
    // setData asks for ItemIsEditable first.
    if (!item || item->isNull() || !item->isFilled())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// ---------------------------------------------------------------- writing

QVariant MediaItemsModel::changeItemProperty(const MediaItemPtr& item, int property, const QVariant& value)
{
    if (!item)
        return QVariant();
    const QVariant before = item->property(property);
    // Writing an equal value ends here, without a call to the updater and so without a notice from
    // it.
    if (before == value)
        return before;
    // An edit the caller already wrote into the item is no change to the
    // updater, which then tells only of the new history; the rows of this
    // model still show the edit. Every other notice reaches this model
    // through the handler list.
    if (property == MPR_EditHistory) {
        const auto image = imageOf(item);
        const MediaParams edit = value.value<MediaParamsHistory>().params();
        if (image && image->params().isIdentical(edit))
            mediaItemPropertyChanged(originId(), item, MPR_RenderParams, QVariant::fromValue(edit));
    }
    const QVariant previous = MediaItemsUpdaterPrivate::updateMediaItemProperty(this, item, property, value);
    return previous.isValid() ? previous : before;
}

void MediaItemsModel::changeItemProperties(const MediaItemPtr& item, const QVector<int>& properties,
                                           const QVector<QVariant>& values)
{
    // The two lists are read in parallel. If their lengths differ, the whole change is dropped
    // instead of being written in part.
    if (!item || properties.isEmpty() || properties.size() != values.size())
        return;
    MediaItemsUpdaterPrivate::updateMediaItemProperties(this, item, properties, values);
}

// Returns false when the row is not editable, the role cannot be written or a display parameter
// already has the value. In these cases neither the edit time nor an undo step follows.
bool MediaItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const MediaItemPtr item = mediaItem(index);
    if (!item || item->isNull())
        return false;
    if (role == DisplayModeRole || role == LayerToShowRole || role == ItemToShowRole) {
        if (!setDisplayParam(index, value, role))
            return false;
    } else {
        // The quiet role writes the same layer as CurrentLayerRole, but the edit-time test below
        // still gets the role the caller used.
        if (!writeRole(item, value, role == CurrentLayerQuietRole ? CurrentLayerRole : role))
            return false;
        if (roleStampsEditTime(role))
            changeItemProperty(item, MPR_EditTime, QDateTime::currentDateTimeUtc());
    }
    // The undo step comes last, so whoever records the state on that signal finds the new edit
    // time in it too.
    if (!m_undoableChangeSuppressed)
        emitUndoable(role);
    return true;
}

// The quiet layer role counts as CurrentLayerRole, which is the one listed in m_undoableRoles. A
// role missing from that list makes no step.
void MediaItemsModel::emitUndoable(int role)
{
    if (m_undoableRoles.contains(role == CurrentLayerQuietRole ? int(CurrentLayerRole) : role))
        emitEditStep();
}

void MediaItemsModel::emitEditStep()
{
    // The step changes the items, not what is selected: a selection that no
    // user step made is where the step starts, so that undoing it leaves
    // the selection (and the view that shows it) as it is.
    if (m_selectionModel)
        m_selectionModel->takeSelectionAsUndoStart();
    emit undoableChanged(m_undoable->id());
}

// The result tells whether the role can be written to this item, not whether anything changed.
// Choosing the history step that is already current gives true, while an orientation for an item
// that is no image gives false.
bool MediaItemsModel::writeRole(const MediaItemPtr& item, const QVariant& value, int role)
{
    const auto image = imageOf(item);
    switch (role) {
    case CopyNameRole:
    case TitleRole:
    case DescriptionRole:
    case CopyrightStringRole:
    case ContactNameRole:
    case ContactAddressRole:
    case ContactEMailRole:
    case StarRatingRole:
    case ColorLabelRole:
    case PickFlagRole:
    case CaptureTimeRole:
    case OverallValidityRole:
    case KeywordsRole:
    case CollectionsRole:
    case EditHistoryRole: {
        // The item keeps a rating in 0..5 itself.
        changeItemProperty(item, propertyForRole(role), value);
        return true;
    }
    case OrientationRole: {
        if (!image)
            return false;
        const int before = image->orientation();
        const int after = value.toInt();
        // Orientations 5 to 8 include a quarter turn, so width and height trade places only when
        // the change crosses between the two groups: 1 to 6 makes 6000 x 4000 into 4000 x 6000,
        // while 6 to 8 keeps the size.
        auto swaps = [](int o) { return o >= 5 && o <= 8; };
        QSize size = image->imageSize();
        if (swaps(before) != swaps(after))
            size.transpose();
        // The history is worked out from the sizes the image still has under the old orientation,
        // so this must come before the write. Orientation, size and history then go out in one
        // call, because each of them is only right together with the other two.
        const MediaParamsHistory history
            = historyForOrientation(image->history(), before, after, image->croppedSize(), image->imageSize());
        changeItemProperties(item, { MPR_Orientation, MPR_UncroppedSize, MPR_EditHistory },
                             { after, size, QVariant::fromValue(history) });
        return true;
    }
    case RenderParamsMode1Role:
    case RenderParamsMode2Role:
    case RenderParamsRole:
    case RenderParamsMode3Role:
    case RenderParamsMode4Role: {
        if (!image)
            return false;
        // The role alone decides how the new parameters combine with the ones in place. Each case
        // label above needs an entry here, since a missing key would quietly yield 0 as the mode.
        static const QHash<int, int> modes = { { RenderParamsMode1Role, MediaParamsHistory::Replace },
                                               { RenderParamsMode2Role, MediaParamsHistory::ReplaceKeepingCrop },
                                               { RenderParamsRole, MediaParamsHistory::MergeFromFirstLayer },
                                               { RenderParamsMode3Role, MediaParamsHistory::MergeFromCurrentLayer },
                                               { RenderParamsMode4Role, MediaParamsHistory::MergeAsNewLayers } };
        writeItemsParams({ item }, value.value<MediaParams>(), modes.value(role));
        return true;
    }
    case CropAspectRole:
    case CropRotationRole:
    case CropTransformRole: {
        // Each key packs four ASCII characters with the first in the highest byte. As with the
        // modes above, a case label without an entry would write under key 0.
        static const QHash<int, int> keys = { { CropAspectRole, 0x43724172 },     // "CrAr"
                                              { CropRotationRole, 0x43725274 },   // "CrRt"
                                              { CropTransformRole, 0x43725478 } }; // "CrTx"
        writeItemsParamValue({ item }, keys.value(role), value);
        return true;
    }
    case HistoryStepRole: {
        if (!image)
            return false;
        MediaParamsHistory history = image->history();
        const int step = value.toInt();
        // A step outside the history, or the one already current, is accepted without a write.
        // With 4 steps the valid ones are 0 to 3.
        if (step < 0 || step >= history.stepCount() || step == history.index())
            return true;
        history.setIndex(step);
        changeItemProperty(item, MPR_EditHistory, QVariant::fromValue(history));
        return true;
    }
    case CurrentLayerRole:
        writeItemsAttribute({ item }, 1, value);
        return true;
    default:
        return false;
    }
}

// The clock is read once, so all items of the list get the same edit time.
void MediaItemsModel::stampEditTime(const MediaList& items)
{
    if (!items.isEmpty())
        writeItemsProperty(items, MPR_EditTime, QDateTime::currentDateTimeUtc());
}

// ---------------------------------------------------------------- display parameters

QVariant MediaItemsModel::displayParamValue(const DisplayParams& params, int role)
{
    switch (role) {
    case DisplayParamsRole:
        return QVariant::fromValue(params);
    case DisplayModeRole:
        return params.displayMode();
    case LayerToShowRole:
        return params.layerToShow();
    case ItemToShowRole:
        return params.itemToShow();
    case ShowsLayerMaskRole:
        return params.displayMode() == LayerMaskDisplayMode;
    case ShowsMode8000Role:
        return params.displayMode() == 0x8000;
    default:
        return QVariant();
    }
}

QVariant MediaItemsModel::displayParamValue(int role) const
{
    return displayParamValue(m_displayParams, role);
}

// Sets the value for the model as a whole; the index only names the row to refresh and may be
// invalid. An unchanged value returns false, which setData hands on to its caller.
bool MediaItemsModel::setDisplayParam(const QModelIndex& index, const QVariant& value, int role)
{
    const int wanted = value.toInt();
    switch (role) {
    case DisplayModeRole:
        if (m_displayParams.displayMode() == wanted)
            return false;
        m_displayParams.setDisplayMode(wanted);
        break;
    case LayerToShowRole:
        if (m_displayParams.layerToShow() == wanted)
            return false;
        // The layer goes through storeLayerToShow because the undo object has to learn of it as
        // well. The mode and the item to show concern only m_displayParams.
        storeLayerToShow(wanted);
        break;
    case ItemToShowRole:
        if (m_displayParams.itemToShow() == wanted)
            return false;
        m_displayParams.setValues({ { kFourCC_PDli, wanted } });
        break;
    default:
        return false;
    }
    if (index.isValid())
        emit dataChanged(index, index, { role });
    return true;
}

// Only the current item is shown with the model's parameters; any other gets default ones. This
// goes by the item, while displayParamsAt goes by the exact index.
DisplayParams MediaItemsModel::displayParamsFor(const MediaItemPtr& item) const
{
    const QModelIndex current = m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
    if (item && current.isValid() && mediaItem(current) == item)
        return m_displayParams;
    return DisplayParams();
}

DisplayParams MediaItemsModel::displayParamsAt(const QModelIndex& index) const
{
    if (m_selectionModel && index.isValid() && index == m_selectionModel->currentIndex())
        return m_displayParams;
    return DisplayParams();
}

// The display parameters apply to the current row alone, so moving it changes how both the old and
// the new row look although no item changed. With display mode 0 neither row is refreshed, and the
// layer and item roles are named only when they are set.
void MediaItemsModel::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_displayParams.displayMode() == 0)
        return;
    QVector<int> roles { DisplayModeRole };
    if (m_displayParams.layerToShow() != 0)
        roles << LayerToShowRole;
    if (m_displayParams.itemToShow() != 0)
        roles << ItemToShowRole;
    if (previous.isValid())
        emit dataChanged(previous, previous, roles);
    if (current.isValid())
        emit dataChanged(current, current, roles);
}

void MediaItemsModel::onAboutToUndoRedo(int recordedLayerToShow)
{
    saveDisplayParamsFor(recordedLayerToShow);
}

// Opens the bracket that onUndoableStateChanged closes. While the flag is up, announceRowsChanged
// can restore the shown layer together with the item's change.
void MediaItemsModel::onUndoableStateAboutToChange(int layerToShow)
{
    m_applyingUndoState = true;
    saveDisplayParamsFor(layerToShow);
}

// Saves only when the step's layer differs from the one on show. With layer 2 on show and 0
// recorded, the parameters with layer 2 go on the stack; with equal layers nothing is saved and
// there is nothing to restore later.
void MediaItemsModel::saveDisplayParamsFor(int layerToShow)
{
    if (layerToShow != m_displayParams.layerToShow())
        m_displayParamsStack.append(m_displayParams);
}

// Keeps the layer inside the current image, which may have fewer layers after an undo. Layer 3 of
// an image with 2 layers becomes 1, and an image without layers gives 0. If the current item is no
// image, the value passes through unchanged.
int MediaItemsModel::limitedLayer(int layer) const
{
    const QModelIndex current = m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
    const auto image = imageOf(mediaItem(current));
    if (!image)
        return layer;
    const int count = image->params().layerCount();
    return layer >= count ? qMax(0, count - 1) : layer;
}

// Takes one saved entry off the stack. Without a current row the entry stays there. The row is
// refreshed even if the layer turns out to be the one already stored.
void MediaItemsModel::onUndoneRedone()
{
    const QModelIndex current = m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
    if (m_displayParamsStack.isEmpty() || !current.isValid())
        return;
    const int layer = limitedLayer(m_displayParamsStack.takeLast().layerToShow());
    if (layer != m_displayParams.layerToShow())
        storeLayerToShow(layer);
    emit dataChanged(current, current, { LayerToShowRole });
}

// Lowers the flag first, so later changes are announced the normal way. If a row change during the
// undo already used the saved entry, the call below finds no entry for this step; otherwise the
// layer is restored here.
void MediaItemsModel::onUndoableStateChanged()
{
    m_applyingUndoState = false;
    onUndoneRedone();
}

// Every change of the shown layer has to pass through here, or the undo object would keep an older
// layer than the one on show.
void MediaItemsModel::storeLayerToShow(int layer)
{
    m_displayParams.setValues({ { kFourCC_PDls, layer } });
    // Each undo step remembers the layer shown when it was made.
    m_undoable->setCurrentLayer(layer);
}

int MediaItemsModel::layerToShowForUndoStep() const
{
    return m_displayParams.layerToShow();
}

// The layer is stored before the signal goes out, so a view that reads it in response gets the
// restored one, and item and layer are refreshed in a single signal. Without a current row there
// is no image to limit the layer by, and the saved value is used as it is.
void MediaItemsModel::emitDataChangedRestoringLayer(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                                    QVector<int> roles)
{
    if (!m_displayParamsStack.isEmpty()) {
        int layer = m_displayParamsStack.takeLast().layerToShow();
        const QModelIndex current = m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
        if (current.isValid())
            layer = limitedLayer(layer);
        if (layer != m_displayParams.layerToShow())
            storeLayerToShow(layer);
        roles.append(LayerToShowRole);
    }
    emit dataChanged(topLeft, bottomRight, roles);
}

// Only a change of exactly the current row takes the restoring way. A wider range or another row
// is announced plainly, and the saved entry waits for onUndoableStateChanged.
void MediaItemsModel::announceRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                          const QVector<int>& roles)
{
    const QModelIndex current = m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
    if (m_applyingUndoState && current.isValid() && current == topLeft && current == bottomRight)
        emitDataChangedRestoringLayer(topLeft, bottomRight, roles);
    else
        emit dataChanged(topLeft, bottomRight, roles);
}

// ---------------------------------------------------------------- items and pool

MediaList MediaItemsModel::selectedMediaItems() const
{
    if (!m_selectionModel)
        return {};
    QModelIndexList indexes = m_selectionModel->selectedIndexes();
    // Qt returns the selected indexes in no fixed order. Rows inside groups come first, by group
    // and then by row, and top-level rows follow. Written as group and row, (1,0), (0,2), (0,1)
    // becomes (0,1), (0,2), (1,0).
    std::stable_sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) {
        const bool pa = a.parent().isValid();
        const bool pb = b.parent().isValid();
        if (pa != pb)
            return pa;
        if (pa && a.parent().row() != b.parent().row())
            return a.parent().row() < b.parent().row();
        return a.row() < b.row();
    });
    return mediaItemsForIndexes(indexes);
}

// Invalid indexes and null items are left out, so the result can be shorter than the input and
// must not be matched to it by position.
MediaList MediaItemsModel::mediaItemsForIndexes(const QModelIndexList& indexes) const
{
    MediaList result;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        const MediaItemPtr item = mediaItem(index);
        if (item && !item->isNull())
            result.append(item);
    }
    return result;
}

void MediaItemsModel::setTotalMediaItemsCount(int count)
{
    if (count == m_totalMediaItemsCount)
        return;
    m_totalMediaItemsCount = count;
    emit totalMediaItemsCountChanged();
}

// The reload has to stay between the two calls: views and the selection drop their old indexes
// around it, and the count tracker recounts on the modelReset signal that endResetModel emits.
void MediaItemsModel::resetModel()
{
    beginResetModel();
    reload();
    endResetModel();
}

// A folder scope is turned into a virtual path first, so the pool gets the same kind of scope
// either way. The matches come back through onMediaItemsFound, which also emits searchEnded.
void MediaItemsModel::startSearch(const UniPath& scope)
{
    const VirtualPath path
        = scope.kind() == UniPath::FolderPath ? VirtualPath::parseFolder(scope.folder()) : scope.virtualPath();
    SearchTextParser request(m_filterSortSettings->searchText());
    request.setKeywords(m_filterSortSettings->keywords());
    bool more = false;
    m_pool->searchMediaItems(request, path, scope.flag() != 0, &more);
    emit searchStarted();
}

// The end is announced right here and does not wait for onMediaItemsFound.
void MediaItemsModel::clearSearch()
{
    bool more = false;
    m_pool->searchMediaItems(SearchTextParser(QString()), VirtualPath(), true, &more);
    emit searchEnded();
}

void MediaItemsModel::setItemsWatcher(QObject* watcher)
{
    // A refused watcher is not passed to the pool, so it stays with the caller.
    if (!watcher || !acceptsItemsWatcher(watcher))
        return;
    // The pool client owns it from now on and shows it every list of
    // items a path load brings.
    m_pool->setItemsWatcher(watcher);
}

// Without a pool there is nothing pending, and the answer is false.
bool MediaItemsModel::hasUnsavedChanges() const
{
    const auto shared = m_pool->pool();
    return shared && shared->hasPendingChanges();
}

void MediaItemsModel::writeUnsavedChanges() const
{
    if (const auto shared = m_pool->pool())
        shared->requestFlush();
}

QString MediaItemsModel::fileOperationVerbText(int operation)
{
    switch (operation) {
    case 0: return tr("moved");
    case 1: return tr("copied");
    case 2: return tr("renamed");
    case 3: return tr("duplicated");
    default: return QString();
    }
}

void MediaItemsModel::onMediaItemAdded(MediaItemPtr mi)
{
    if (mi && !mi->isNull())
        addMediaItems({ mi });
}

void MediaItemsModel::onMoreMediaItems(VirtualPath vp, MediaList mis, bool more)
{
    addMoreMediaItems(vp, mis, more);
}

void MediaItemsModel::onMediaItemsFound(UniPath path, QSet<QUuid> mis)
{
    // The matches are applied before the end is announced, so listeners to searchEnded meet the
    // finished state.
    applySearchResults(path, mis);
    emit searchEnded();
}

void MediaItemsModel::onMediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data)
{
    if (!mis.isEmpty())
        addFilteredInMediaItems(path, folder, mis, data);
}

void MediaItemsModel::onMediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data)
{
    if (!mis.isEmpty())
        removeFilteredOutMediaItems(path, folder, mis, data);
}

void MediaItemsModel::applySearchResults(const UniPath&, const QSet<QUuid>&) {}
void MediaItemsModel::addFilteredInMediaItems(const UniPath&, const QString&, const MediaList&, const QVariant&) {}
void MediaItemsModel::removeFilteredOutMediaItems(const UniPath&, const QString&, const MediaList&, const QVariant&) {}

// Rows may change only on the model's own thread, where the views read them. A batch from another
// thread is posted there with its own copy of the list and passes this test on the second call.
// With the model as the context object, Qt drops the posted call if the model is destroyed first.
void MediaItemsModel::mediaItemsBatch(int origin, const MediaList& items, int batchKind)
{
    if (!onModelThread()) {
        QMetaObject::invokeMethod(this, [this, origin, items, batchKind] { mediaItemsBatch(origin, items, batchKind); },
                                  Qt::QueuedConnection);
        return;
    }
    // Another model's copies are shown here as they are in the model that
    // made them.
    if (origin == originId())
        onOwnItemsChanged(items, batchKind);
    else
        onOtherHandlerItemsChanged(origin, items, batchKind);
}

// The caller already knows the items as this model's own, so no origin is compared; otherwise the
// change of thread works as in mediaItemsBatch.
void MediaItemsModel::ownMediaItemsBatch(const MediaList& items, int batchKind)
{
    if (!onModelThread()) {
        QMetaObject::invokeMethod(this, [this, items, batchKind] { onOwnItemsChanged(items, batchKind); },
                                  Qt::QueuedConnection);
        return;
    }
    onOwnItemsChanged(items, batchKind);
}

// A model that does not track all items ignores the batches of others. Kinds other than the four
// tested here change no rows.
void MediaItemsModel::onOtherHandlerItemsChanged(int, const MediaList& items, int change)
{
    if (m_trackAllMediaItems != 1)
        return;
    if (change == ItemsAdded || change == CopiesAdded)
        addMediaItems(items);
    else if (change == ItemsRemoved || change == CopiesRemoved)
        removeMediaItems(items);
}

// Only copies change rows here. A batch under this model's own origin that reports plain items
// added or removed leaves the rows as they are.
void MediaItemsModel::onOwnItemsChanged(const MediaList& items, int change)
{
    if (change == CopiesAdded)
        addMediaItems(items);
    else if (change == CopiesRemoved)
        removeMediaItems(items);
}

// The signal names no roles, which tells views that all of them may have changed. Items without a
// row in this model are skipped.
void MediaItemsModel::itemsChangedElsewhere(const MediaList& items)
{
    for (const MediaItemPtr& item : items) {
        const QModelIndex index = indexOfMediaItem(item);
        if (index.isValid())
            emit dataChanged(index, index);
    }
}
