/*
 * Presents the layers of the current image's edit as rows and keeps them in step with the items
 * model. Loading copies the edit's values into m_rows; a change goes into a copy of the edit,
 * which writeEdit hands back whole. The items model's dataChanged then arrives in onDataChanged
 * during that write, and m_pending, which must be set beforehand, tells it whether to refresh
 * rows, emit a signal or leave the rows alone. Thumbnails come later and separately from a delayed
 * render, and a stash of rows can bridge the gap when the same image is loaded again.
 */
#include "LayersTableModel.h"

#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "LayerClipboard.h"
#include "LayersRenderer.h"
#include "MediaItemsModel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTimer>

void LayersTableModel::PendingChange::reset()
{
    kind = None;
    previousLayer = -1;
    index = QModelIndex();
    role = -1;
}

// Serves both ways: rows are filled from these keys, and setData accepts only these roles. The
// thumbnail roles and TransformLayerRole are missing because they are not stored under a key of
// the edit.
const QHash<int, int> &LayersTableModel::roleKeys()
{
    static const QHash<int, int> keys = {
        {NameRole, EditKey::LayerName},
        {IntensityRole, EditKey::LayerIntensity},
        {VisibleRole, EditKey::LayerVisible},
        {UuidRole, EditKey::LayerUuid},
        {LinkedMaskRole, EditKey::LinkedMask},
        {LinkedMaskInvertedRole, EditKey::LinkedMaskInverted},
    };
    return keys;
}

// No connection to the items model is made here. The model starts suspended and stays empty until
// setSuspended(false).
LayersTableModel::LayersTableModel(MediaItemsModel *itemsModel, RenderManager *renderManager,
                                   QAction *brushPanelAction, QObject *parent)
    : QAbstractTableModel(parent)
    , m_itemsModel(itemsModel)
    , m_brushPanelAction(brushPanelAction)
{
    roleKeys();
    thumbnailSizes();
    m_renderer = new LayersRenderer(renderManager, this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Callers start the timer only when it is not running, so a burst of changes leads to one
    // call, 200 ms after the first change rather than after the last.
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &LayersTableModel::scheduleThumbnails);
    m_clipboard = new LayerClipboard(this);
    setObjectName(QStringLiteral("LayersTableModel"));
    readThumbnailSize();
    registerActions();
    connect(m_renderer, &LayersRenderer::layersRendered, this, &LayersTableModel::onLayersRendered);
}

LayersTableModel::~LayersTableModel()
{
    storeThumbnailSize();
}

// ---------------------------------------------------------------- Qt model

int LayersTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int LayersTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant LayersTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        role = NameRole;
    // A role the row does not hold, such as a thumbnail not yet rendered, gives an invalid
    // QVariant.
    return m_rows.at(index.row()).value(role);
}

// Records no undo step itself. On success the description stays in m_pending for a later
// addUndoStep.
bool LayersTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !roleKeys().contains(role) || !hasCurrentItem())
        return false;
    const int row = index.row();
    MediaParams edit = currentEdit();
    if (row >= edit.layerCount() || row >= m_rows.size() || m_rows.at(row).value(role) == value)
        return false;
    const int key = roleKeys().value(role);
    const QString uuid = edit.layer(row).uuid;

    // The same layer in the other selected images is found by its identifier, not its row, since
    // it may stand elsewhere there. Images without it are skipped. These writes do not touch the
    // rows, because onDataChanged returns early for items other than the current one.
    for (OtherEdit &other : otherSelectedEdits()) {
        const int i = firstLayerWithUuid(other.edit, uuid);
        if (i < 0)
            continue;
        if (role == VisibleRole && other.edit.layer(i).values.contains(EditKey::Transform)) {
            int orientation = 0;
            QSize size;
            imageGeometry(other.index, &orientation, &size);
            // The masks are remapped while the edit still holds the old visibility; the new value
            // is set after it.
            other.edit.remapMasksForTransformVisibility(orientation, size);
        }
        other.edit.setValue(i, key, value);
        writeEdit(other.index, other.edit);
    }

    // Must be in place before writeEdit, since onDataChanged runs inside that call and reads the
    // kind, index and role.
    m_pending.kind = PendingChange::SetData;
    m_pending.index = index;
    m_pending.role = role;
    m_pending.description = QVariant(key);

    // The row takes the value before the write, because for SetData onDataChanged only announces
    // the index and role and does not refresh the row.
    m_rows[row].insert(role, value);
    if (role == VisibleRole && m_rows.at(row).value(TransformLayerRole).toBool()) {
        int orientation = 0;
        QSize size;
        imageGeometry(m_currentItem, &orientation, &size);
        edit.remapMasksForTransformVisibility(orientation, size);
    }
    edit.setValue(row, key, value);
    writeEdit(m_currentItem, edit);

    if (role == NameRole)
        emit layerNameChanged();

    // onDataChanged resets the kind when it handles the change. A kind still set here means the
    // items model reported no change for the current item, so the call answers false and drops the
    // description.
    if (m_pending.kind != PendingChange::None) {
        m_pending.reset();
        m_pending.description = QVariant();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- suspension

void LayersTableModel::setSuspended(bool suspended)
{
    // Connecting twice would run each slot twice per signal, so a repeated call with the same
    // state must end here.
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    QItemSelectionModel *selection = selectionModel();
    if (suspended) {
        disconnect(m_itemsModel, &QAbstractItemModel::modelAboutToBeReset, this,
                   &LayersTableModel::unloadLayers);
        disconnect(m_itemsModel, &QAbstractItemModel::dataChanged, this,
                   &LayersTableModel::onDataChanged);
        if (selection) {
            disconnect(selection, &QItemSelectionModel::currentChanged, this,
                       &LayersTableModel::onCurrentChanged);
            disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                       &LayersTableModel::onSelectionChanged);
        }
        // Runs after the disconnects, so nothing from the items model can reload or refresh rows
        // while they are being emptied.
        unloadLayers();
        return;
    }
    // Changes made during suspension were not followed, so the rows are built anew from the item
    // that is current now.
    if (selection && selection->currentIndex().isValid())
        loadLayers(selection->currentIndex());
    // The rows and the current item have to be dropped before a reset, which makes the items
    // model's indexes invalid.
    connect(m_itemsModel, &QAbstractItemModel::modelAboutToBeReset, this,
            &LayersTableModel::unloadLayers);
    connect(m_itemsModel, &QAbstractItemModel::dataChanged, this, &LayersTableModel::onDataChanged);
    if (selection) {
        connect(selection, &QItemSelectionModel::currentChanged, this,
                &LayersTableModel::onCurrentChanged);
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &LayersTableModel::onSelectionChanged);
    }
}

// ---------------------------------------------------------------- loading

void LayersTableModel::loadLayers(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_currentItem = index;
    beginResetModel();
    const MediaParams edit = editAt(index);
    const bool stashMatches = stashBelongsTo(index);
    m_rows.clear();
    for (int i = 0; i < edit.layerCount(); ++i) {
        Row row = buildRow(edit, i);
        // Old thumbnails are matched by row number and fill the gap until new ones are rendered.
        // Rows beyond the stash start without any.
        if (stashMatches && i < m_stashRows.size()) {
            row.insert(LayerThumbnailRole, m_stashRows.at(i).value(LayerThumbnailRole));
            row.insert(MaskThumbnailRole, m_stashRows.at(i).value(MaskThumbnailRole));
        }
        m_rows.append(row);
    }
    // The stash serves one load only: it is cleared even when it belonged to another image.
    if (!m_stashId.isNull())
        clearStash();
    endResetModel();
    // Comes after endResetModel, so that listeners to currentLayerChanged already find the new
    // rows.
    followCurrentLayer(edit, false);
    if (!m_pendingRenders.isEmpty())
        cancelThumbnailRenders();
    if (!m_timer->isActive())
        m_timer->start();
}

void LayersTableModel::unloadLayers()
{
    if (!m_pendingRenders.isEmpty())
        cancelThumbnailRenders();
    restoreMaskDisplay();
    // The stash needs the rows and the item they belong to, so it is taken before both are cleared
    // below.
    stashRows();
    if (m_currentLayer != -1) {
        const int old = m_currentLayer;
        // Set before the signal, so a slot that asks currentLayer() gets -1 as well.
        m_currentLayer = -1;
        emit currentLayerChanged(-1, old);
    }
    beginResetModel();
    m_currentItem = QPersistentModelIndex();
    m_rows.clear();
    endResetModel();
}

void LayersTableModel::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (previous.isValid())
        unloadLayers();
    if (current.isValid()) {
        loadLayers(current);
        synchronizeLayers();
    }
}

void LayersTableModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QVector<int> &roles)
{
    // Only changes that cover the current item count: with the item in row 5, a change of rows 2
    // to 4 is ignored, one of rows 4 to 6 is not.
    if (!hasCurrentItem() || topLeft.parent() != m_currentItem.parent()
        || m_currentItem.row() < topLeft.row() || m_currentItem.row() > bottomRight.row())
        return;
    const bool editChanged = roles.contains(MediaItemsModel::MediaParamsRole)
        || roles.contains(MediaItemsModel::HistoryRole);
    if (!editChanged && !roles.contains(MediaItemsModel::CurrentLayerRole))
        return;

    // Both are copied because the branches below can alter them: SetData resets m_pending, and
    // slots called from here may start or cancel renders.
    const QSet<int> pendingRenders = m_pendingRenders;
    const int kind = m_pending.kind;
    switch (kind) {
    case PendingChange::None:
    case PendingChange::LayerReset:
    case PendingChange::AdjustmentsPasted:
    case PendingChange::AdjustmentsReset:
    case PendingChange::LayerPasted:
    // The mask operations change roles 263 and 264 of their row, which only
    // a refresh brings into the row.
    case PendingChange::MaskInverted:
    case PendingChange::MaskPasted:
    case PendingChange::MaskReset:
    case PendingChange::MaskLinked:
    case PendingChange::MaskUnlinked:
    case PendingChange::LinkedMaskInverted:
        refreshRows();
        break;
    case PendingChange::CurrentLayerChange:
        // The operation must have set m_currentLayer and previousLayer before its write, as both
        // are only passed on here.
        emit currentLayerChanged(m_currentLayer, m_pending.previousLayer);
        followLayerMaskDisplay(m_currentLayer);
        break;
    case PendingChange::SetData: {
        const QModelIndex index = m_pending.index;
        const int role = m_pending.role;
        // The index and role are copied first because reset clears them. Resetting before the
        // signal also tells setData that the change arrived.
        m_pending.reset();
        emit dataChanged(index, index, {role});
        break;
    }
    // Adding, deleting, duplicating and moving layers end here, so those operations have to keep
    // m_rows in step themselves.
    default:
        break;
    }

    // If the set of renders changed meanwhile, no further render is started. Otherwise an added or
    // duplicated layer is rendered at once and other edits wait for the timer. A change of the
    // current layer alone renders nothing.
    if (editChanged && pendingRenders == m_pendingRenders) {
        if (kind == PendingChange::LayerAdded || kind == PendingChange::LayerDuplicated)
            renderThumbnails(true);
        else if (!m_timer->isActive())
            m_timer->start();
    }
}

void LayersTableModel::refreshRows()
{
    if (!hasCurrentItem())
        return;
    const MediaParams edit = currentEdit();
    const int count = edit.layerCount();
    // Rows are added or removed only at the end: 3 rows and an edit of 5 layers insert rows 3 and
    // 4. A layer gone from the middle therefore shows as a lost last row plus changed values in
    // the rows above it.
    if (count > m_rows.size()) {
        const bool stashMatches = stashBelongsTo(m_currentItem);
        beginInsertRows(QModelIndex(), m_rows.size(), count - 1);
        for (int i = m_rows.size(); i < count; ++i) {
            Row row = buildRow(edit, i);
            if (stashMatches && i < m_stashRows.size()) {
                row.insert(LayerThumbnailRole, m_stashRows.at(i).value(LayerThumbnailRole));
                row.insert(MaskThumbnailRole, m_stashRows.at(i).value(MaskThumbnailRole));
            }
            m_rows.append(row);
        }
        if (!m_stashId.isNull())
            clearStash();
        endInsertRows();
    } else if (count < m_rows.size()) {
        // Taken before the rows go, so that their thumbnails can return if the same image grows
        // again, as the branch above does.
        stashRows();
        beginRemoveRows(QModelIndex(), count, m_rows.size() - 1);
        while (m_rows.size() > count)
            m_rows.removeLast();
        endRemoveRows();
    }

    // Only roles whose value differs are announced. Thumbnails are not compared, so they stay with
    // their row number until the next render.
    for (int i = 0; i < count; ++i) {
        Row &row = m_rows[i];
        QVector<int> changed;
        for (auto it = roleKeys().constBegin(); it != roleKeys().constEnd(); ++it) {
            const QVariant value = edit.value(it.value(), i);
            if (row.value(it.key()) != value) {
                row.insert(it.key(), value);
                changed.append(it.key());
            }
        }
        const bool transform = isTransformLayer(edit, i);
        if (row.value(TransformLayerRole) != QVariant(transform)) {
            row.insert(TransformLayerRole, transform);
            changed.append(TransformLayerRole);
        }
        if (!changed.isEmpty()) {
            // The iteration order of a QHash is not fixed; sorting gives listeners the roles in a
            // steady order.
            std::sort(changed.begin(), changed.end());
            emit dataChanged(index(i, 0), index(i, 0), changed);
        }
    }
    followCurrentLayer(edit, false);
}

// ---------------------------------------------------------------- undo

void LayersTableModel::addUndoStep()
{
    // The step covers the whole selection, which matches the writes made to the other selected
    // images.
    if (!m_undoStepsSuppressed && selectionModel())
        m_itemsModel->setRenderParamsAt(selectionModel()->selectedIndexes(), m_pending.description,
                                        false);
    // Cleared even when steps are suppressed, so that an old description cannot end up on a later
    // step.
    m_pending.description = QVariant();
}

// ---------------------------------------------------------------- helpers

QItemSelectionModel *LayersTableModel::selectionModel() const
{
    return m_itemsModel ? m_itemsModel->selectionModel() : nullptr;
}

MediaParams LayersTableModel::currentEdit() const
{
    return editAt(m_currentItem);
}

MediaParams LayersTableModel::editAt(const QModelIndex &index) const
{
    // An invalid index gives a default-constructed edit, so callers check for a current item first
    // where that matters.
    return index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
}

void LayersTableModel::writeEdit(const QModelIndex &index, const MediaParams &edit)
{
    // The edit is read under MediaParamsRole but written under ReplaceParamsRole. Set m_pending
    // before calling this for the current item.
    m_itemsModel->setData(index, QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
}

QUuid LayersTableModel::itemId(const QModelIndex &index) const
{
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    // Without an item the id is null, which stashBelongsTo never accepts as a match.
    return item ? item->id() : QUuid();
}

void LayersTableModel::imageGeometry(const QModelIndex &index, int *orientation, QSize *size) const
{
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    // An item that is not an image gives orientation 0 and an invalid size.
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    *orientation = image ? image->orientation() : 0;
    *size = image ? image->imageSize() : QSize();
}

QList<LayersTableModel::OtherEdit> LayersTableModel::otherSelectedEdits() const
{
    QList<OtherEdit> edits;
    QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return edits;
    for (const QModelIndex &index : selection->selectedIndexes()) {
        // Keeping column 0 alone takes each selected image once. The edits returned are copies, so
        // a change to one lasts only after writeEdit.
        if (index.column() != 0 || index == QModelIndex(m_currentItem))
            continue;
        edits.append({index, editAt(index)});
    }
    return edits;
}

int LayersTableModel::firstLayerWithUuid(const MediaParams &edit, const QString &uuid)
{
    for (int i = 0; i < edit.layerCount(); ++i) {
        if (edit.layers().at(i).uuid == uuid)
            return i;
    }
    return -1;
}

// Sets no thumbnail roles; callers add them from the stash where it fits.
LayersTableModel::Row LayersTableModel::buildRow(const MediaParams &edit, int layer) const
{
    Row row;
    for (auto it = roleKeys().constBegin(); it != roleKeys().constEnd(); ++it)
        row.insert(it.key(), edit.value(it.value(), layer));
    row.insert(TransformLayerRole, isTransformLayer(edit, layer));
    return row;
}

bool LayersTableModel::isTransformLayer(const MediaParams &edit, int layer)
{
    return edit.layer(layer).values.contains(EditKey::Transform)
        || edit.global().values.contains(EditKey::Transform);
}

bool LayersTableModel::stashBelongsTo(const QModelIndex &index) const
{
    return !m_stashId.isNull() && m_stashId == itemId(index);
}

void LayersTableModel::clearStash()
{
    m_stashId = QUuid();
    m_stashRows.clear();
}

// The order matters: the kind must be set during the write, reset keeps the description, and
// addUndoStep then uses it once the new edit is in the items model.
void LayersTableModel::finishOperation(int kind, const QVariant &description,
                                       const MediaParams &edit)
{
    m_pending.kind = kind;
    m_pending.description = description;
    writeEdit(m_currentItem, edit);
    m_pending.reset();
    addUndoStep();
}

void LayersTableModel::followCurrentLayer(const MediaParams &edit, bool synchronize)
{
    const int current = edit.currentLayerIndex();
    // Ends repeated calls without a signal, so rows can be refreshed often while
    // currentLayerChanged marks real changes only.
    if (current == m_currentLayer)
        return;
    const int old = m_currentLayer;
    // Updated before the signal, so that slots reading currentLayer() agree with its argument.
    m_currentLayer = current;
    emit currentLayerChanged(current, old);
    if (synchronize)
        synchronizeLayers();
    else
        followLayerMaskDisplay(current);
}
