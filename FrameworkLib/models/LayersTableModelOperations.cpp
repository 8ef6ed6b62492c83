// Operations on the list of layers: insert, duplicate, delete, move, reset,
// and the actions that reach them.
#include "LayersTableModel.h"

#include "Analytics.h"
#include "EditParameterKeys.h"
#include "LayerClipboard.h"
#include "MediaItemsModel.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QRegularExpression>
#include <QSet>

// Returns an action that callers can connect without a null check: the one from the shortcut
// manager or, if the manager returns none, one owned by this model.
QAction *LayersTableModel::registerAction(const QString &identifier, const QString &text,
                                          const QList<QKeySequence> &shortcuts,
                                          const QString &toolTip)
{
    ShortcutManager *manager = ShortcutManager::instance();
    QAction *action = manager->addWindowAction(identifier, text, shortcuts, new QAction(text, this));
    if (!action) {
        // The identifier belongs to another layers model: this one still needs
        // a working action of its own, only without a registered shortcut.
        action = new QAction(text, this);
        // The identifier is kept as a property and the tool tip is set on the action directly,
        // since this action is not the one the manager knows under that identifier.
        action->setProperty("identifier", identifier);
        if (!toolTip.isEmpty())
            action->setToolTip(toolTip);
        return action;
    }
    manager->setDefaultCategory(identifier, {tr("Tools")});
    if (!toolTip.isEmpty())
        manager->setToolTip(identifier, toolTip);
    return action;
}

void LayersTableModel::registerActions()
{
    m_addLayerAction = registerAction(QStringLiteral("addLayer"), tr("Add Layer"),
                                      {QKeySequence(Qt::CTRL + Qt::Key_L)},
                                      tr("Add an empty layer"));
    // Adding at rowCount() appends. This action stands apart from the table below because it has a
    // shortcut, reports to analytics and calls a method with arguments.
    connect(m_addLayerAction, &QAction::triggered, this, [this]() {
        Analytics::track(QStringLiteral("Layers"), QStringLiteral("Add Layer"));
        insertLayer(rowCount(), false, QString());
    });

    // One entry per action whose slot takes no arguments. QT_TR_NOOP only marks the texts for
    // extraction; the loop translates them with tr() when it runs.
    const struct
    {
        const char *identifier;
        const char *text;
        const char *toolTip;
        void (LayersTableModel::*slot)();
    } actions[] = {
        {"nextLayer", QT_TR_NOOP("Next Layer"), nullptr, &LayersTableModel::nextLayer},
        {"previousLayer", QT_TR_NOOP("Previous Layer"), nullptr, &LayersTableModel::previousLayer},
        {"resetCurrentLayer", QT_TR_NOOP("Reset Current Layer"),
         QT_TR_NOOP("Reset adjustments and mask on the current layer"),
         &LayersTableModel::resetCurrentLayer},
        {"deleteCurrentLayer", QT_TR_NOOP("Delete Layer"), nullptr,
         &LayersTableModel::deleteCurrentLayer},
        {"copyCurrentLayer", QT_TR_NOOP("Copy Layer"), nullptr, &LayersTableModel::copyCurrentLayer},
        {"pasteCurrentLayer", QT_TR_NOOP("Paste Layer"), nullptr,
         &LayersTableModel::pasteCurrentLayer},
        {"insertCurrentLayer", QT_TR_NOOP("Insert Layer"), nullptr,
         &LayersTableModel::insertCurrentLayer},
        {"insertCurrentLayerFromClipboard", QT_TR_NOOP("Insert Layer from Clipboard"), nullptr,
         &LayersTableModel::insertCurrentLayerFromClipboard},
    };
    for (const auto &entry : actions) {
        // A null tool tip becomes an empty string, which registerAction takes as no tool tip.
        QAction *action = registerAction(QLatin1String(entry.identifier), tr(entry.text), {},
                                         entry.toolTip ? tr(entry.toolTip) : QString());
        connect(action, &QAction::triggered, this, entry.slot);
    }
}

// ---------------------------------------------------------------- insert

void LayersTableModel::insertLayer(int layer, bool fromClipboard, const QString &layerName)
{
    // layer may equal the number of rows, which appends; anything larger is refused.
    if (!hasCurrentItem() || layer < 0 || layer > m_rows.size())
        return;
    // Sent after the checks have passed but before an edit is read or a row is added.
    emit aboutToInsertLayer(layer, fromClipboard);
    // One uuid serves all the selected items, so that later operations can match the new layers
    // with each other.
    const QString uuid = QUuid::createUuid().toString();

    // The new layer's content: from the clipboard when asked, with the mask
    // re-projected for its new position.
    auto prepare = [&](MediaParams::Layer &record, const MediaParams &edit, int position,
                       const QModelIndex &item) {
        if (fromClipboard) {
            // The settings replace the whole record, so the mask has to be inserted after them or
            // it would be lost.
            if (m_clipboard->hasSettings())
                record = m_clipboard->settings();
            if (m_clipboard->hasMask()) {
                QVariant mask = m_clipboard->mask();
                int orientation = 0;
                QSize size;
                imageGeometry(item, &orientation, &size);
                edit.remapMaskForLayerMove(orientation, size, m_clipboard->sourceLayer(), position,
                                           mask);
                record.values.insert(EditKey::BrushStrokes, mask);
            }
        }
        // Set after the clipboard content, since a record taken from the clipboard would otherwise
        // bring its own uuid along. The name follows for the same reason.
        record.uuid = uuid;
        if (!layerName.isEmpty()) {
            record.name = layerName;
            record.autoName = false;
        }
    };

    for (OtherEdit &other : otherSelectedEdits()) {
        // Items can have fewer layers than the current one: inserting at 4 in an item with two
        // layers places the new layer at 2, on top.
        const int position = qMin(other.edit.layerCount(), layer);
        other.edit.insertLayer(position, true);
        // Relies on insertLayer with true having made the new layer the current one; currentLayer
        // and replaceCurrentLayer both refer to it.
        MediaParams::Layer record = other.edit.currentLayer();
        prepare(record, other.edit, position, other.index);
        other.edit.replaceCurrentLayer(record);
        writeEdit(other.index, other.edit);
    }

    MediaParams edit = currentEdit();
    edit.insertLayer(layer, true);
    const int current = edit.currentLayerIndex();
    MediaParams::Layer record = edit.layer(current);
    prepare(record, edit, layer, m_currentItem);
    edit.setLayer(current, record);

    // Qt requires the rows to change between beginInsertRows and endInsertRows. m_pending is
    // filled before writeEdit so that it describes this write, and is reset once the rows are in
    // place. The undo step follows when the other items and the current one have been written.
    beginInsertRows(QModelIndex(), current, current);
    m_pending.kind = PendingChange::LayerAdded;
    m_pending.description = tr("Layer Added");
    m_rows.insert(layer, buildRow(edit, current));
    writeEdit(m_currentItem, edit);
    endInsertRows();
    m_pending.reset();
    addUndoStep();
    followCurrentLayer(edit, false);
}

void LayersTableModel::insertLayerFromClipboard(int layer)
{
    insertLayer(layer, true);
}

void LayersTableModel::appendLayer(bool fromClipboard, const QString &layerName)
{
    insertLayer(rowCount(), fromClipboard, layerName);
}

void LayersTableModel::appendLayerFromClipboard()
{
    insertLayer(rowCount(), true);
}

void LayersTableModel::insertCurrentLayer()
{
    // The new layer takes the current index, and the layer that was there moves up by one.
    insertLayer(m_currentLayer);
}

void LayersTableModel::insertCurrentLayerFromClipboard()
{
    if (m_clipboard->hasMask() || m_clipboard->hasSettings())
        insertLayer(m_currentLayer, true);
}

// ---------------------------------------------------------------- duplicate

QString LayersTableModel::copyLayerName(const MediaParams &edit, int layer) const
{
    // Collects displayName() and not the stored name, so a copy avoids the names of automatically
    // named layers too.
    QSet<QString> names;
    for (const MediaParams::Layer &record : edit.layers())
        names.insert(record.displayName());
    QString base = edit.layer(layer).displayName();

    // Splits a name that already ends in "copy" or "copy" and a number, so that copying a copy
    // counts on instead of adding the word again. "Sky copy 3" gives "Sky", " 3" and "3".
    static const QRegularExpression copied(
        QRegularExpression::anchoredPattern(QStringLiteral("(^.*) copy(| (\\d+))$")));
    int n = 1;
    const QRegularExpressionMatch match = copied.match(base);
    if (match.hasMatch()) {
        base = match.captured(1);
        // "Sky copy 3" starts at 4. "Sky copy" has no number and starts at 1, which is taken by
        // the layer itself, so the loop below arrives at "Sky copy 2". The lower limit covers odd
        // numbers: "Sky copy 0" continues with 3, as does a number too large for int, which toInt
        // reads as 0.
        if (!match.captured(2).isEmpty())
            n = qMax(2, match.captured(3).toInt()) + 1;
    }
    const QString copy = tr("copy");
    auto candidate = [&]() {
        return n == 1 ? QStringLiteral("%1 %2").arg(base, copy)
                      : QStringLiteral("%1 %2 %3").arg(base, copy).arg(n);
    };
    QString name = candidate();
    // Ends because the set is finite and each round tries a higher number.
    while (names.contains(name)) {
        ++n;
        name = candidate();
    }
    return name;
}

bool LayersTableModel::duplicateLayers(int row, int count, const QModelIndex &parent)
{
    if (!hasCurrentItem() || row < 0 || count < 1 || parent.isValid()
        || row + count > m_rows.size())
        return false;
    MediaParams edit = currentEdit();
    if (row + count > edit.layerCount())
        return false;
    // The first layer's uuid stands for the whole block when it is searched for in the other
    // items.
    const QString source = edit.layer(row).uuid;

    QList<Row> copiedRows;
    QStringList newIds;
    // Goes from the top down and inserts at the same place each time, so later copies push earlier
    // ones up. For row 1 and count 2, layer 2 is copied to 3, then layer 1 to 3, which moves the
    // first copy to 4: the order is 0, 1, 2, 1', 2'. The sources lie below the insertion point and
    // keep their indexes.
    for (int i = row + count - 1; i >= row; --i) {
        Row copiedRow = m_rows.at(i);
        edit.insertLayer(row + count, false);
        MediaParams::Layer copy = edit.layer(i);
        copy.uuid = QUuid::createUuid().toString();
        // The edit already holds the copies from earlier rounds, so two layers of the block cannot
        // receive the same new name.
        copy.name = copyLayerName(edit, i);
        copy.autoName = false;
        edit.setLayer(row + count, copy);
        copiedRow.insert(NameRole, copy.name);
        // The copy's own identifier, so that lookups by row find the copy.
        copiedRow.insert(UuidRole, copy.uuid);
        // Rows are prepended to end up in layer order, while newIds keeps the order of creation,
        // top layer first. The loop over the other items runs in that same direction and depends
        // on it.
        copiedRows.prepend(copiedRow);
        newIds.append(copy.uuid);
    }

    for (OtherEdit &other : otherSelectedEdits()) {
        const int j = firstLayerWithUuid(other.edit, source);
        // The block is taken as count consecutive layers from the match on. An item without the
        // first layer, or with too few layers after it, is left alone.
        if (j < 0 || j + count > other.edit.layerCount())
            continue;
        int next = 0;
        for (int k = j + count - 1; k >= j; --k) {
            other.edit.insertLayer(j + count, false);
            MediaParams::Layer copy = other.edit.layer(k);
            // Corresponding copies get the same uuid in each item, but the name is worked out per
            // item because the names in use may differ.
            copy.uuid = newIds.at(next++);
            copy.name = copyLayerName(other.edit, k);
            copy.autoName = false;
            other.edit.setLayer(j + count, copy);
        }
        writeEdit(other.index, other.edit);
    }

    // The row maps go in between the begin and end of the insertion, so that
    // views see the count change where they expect it.
    beginInsertRows(QModelIndex(), row + count, row + 2 * count - 1);
    m_pending.kind = PendingChange::LayerDuplicated;
    m_pending.description = tr("Layer Duplicated");
    // The rows go in upwards from row + count, as copiedRows is already in layer order: for row 1
    // and count 2 they land at 3 and 4.
    for (int i = 0; i < copiedRows.size(); ++i)
        m_rows.insert(row + count + i, copiedRows.at(i));
    writeEdit(m_currentItem, edit);
    endInsertRows();
    m_pending.reset();
    addUndoStep();
    followCurrentLayer(edit, true);
    return true;
}

// ---------------------------------------------------------------- delete

bool LayersTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Besides the usual range checks, a count that would remove every row is refused, so at least
    // one layer remains.
    if (!hasCurrentItem() || row < 0 || count < 1 || parent.isValid()
        || row + count > m_rows.size() || count >= m_rows.size())
        return false;
    MediaParams edit = currentEdit();
    if (row + count > edit.layerCount() || count >= edit.layerCount())
        return false;

    QStringList removedIds;
    // Removing from the top down keeps the indexes of the layers still to go valid. Each uuid is
    // saved before its layer disappears.
    for (int i = row + count - 1; i >= row; --i) {
        removedIds.append(edit.layer(i).uuid);
        edit.removeLayer(i);
    }
    // m_currentLayer still holds the index from before the removal, so a difference shows that the
    // current layer has shifted and a visible mask has to follow it.
    if (edit.currentLayerIndex() != m_currentLayer)
        followLayerMaskDisplay(edit.currentLayerIndex());

    for (OtherEdit &other : otherSelectedEdits()) {
        // Each removed identifier takes the first of its layers only.
        QList<int> doomed;
        for (const QString &uuid : removedIds) {
            for (int j = 0; j < other.edit.layerCount(); ++j) {
                // The contains test matters when a uuid occurs twice in removedIds: the second
                // occurrence passes over the layer already taken and picks the next one.
                if (other.edit.layers().at(j).uuid == uuid && !doomed.contains(j)) {
                    doomed.append(j);
                    break;
                }
            }
        }
        if (doomed.isEmpty())
            continue;
        // Highest index first, because the uuids may have matched in any order and removing a low
        // layer would shift the others.
        std::sort(doomed.begin(), doomed.end(), std::greater<int>());
        for (int j : doomed) {
            // An item down to its last layer has it replaced by a fresh one, so no item ends up
            // without layers.
            if (other.edit.layerCount() < 2)
                other.edit.setLayer(j, MediaParams::Layer(0));
            else
                other.edit.removeLayer(j);
        }
        writeEdit(other.index, other.edit);
    }

    beginRemoveRows(parent, row, row + count - 1);
    m_pending.kind = PendingChange::LayerDeleted;
    m_pending.description = tr("Layer Deleted");
    // m_rows shrinks only after beginRemoveRows, again from the top so that the remaining indexes
    // stay right.
    for (int i = row + count - 1; i >= row; --i)
        m_rows.removeAt(i);
    writeEdit(m_currentItem, edit);
    endRemoveRows();
    m_pending.reset();
    addUndoStep();
    followCurrentLayer(edit, true);
    return true;
}

void LayersTableModel::deleteLayer(int layer)
{
    removeRows(layer, 1, QModelIndex());
}

void LayersTableModel::deleteCurrentLayer()
{
    // layerCount() leaves out transform rows, which makes this stricter than removeRows: with one
    // ordinary and one transform row, nothing is deleted.
    if (layerCount() >= 2)
        removeRows(m_currentLayer, 1, QModelIndex());
}

// ---------------------------------------------------------------- move

bool LayersTableModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                const QModelIndex &destinationParent, int destinationChild)
{
    // d is the index of the block's first row after the move, not Qt's row to insert before.
    // Moving two rows from 0 to 1 turns A B C D into C A B D, and the views are told 3.
    const int d = destinationChild;
    if (!hasCurrentItem() || sourceParent.isValid() || destinationParent.isValid())
        return false;
    // d + count must fit because the block lies completely inside the list after the move. A move
    // to its own place is refused, as beginMoveRows would refuse it too.
    if (count < 1 || sourceRow < 0 || d < 0 || sourceRow + count > m_rows.size()
        || d + count > m_rows.size() || d == sourceRow)
        return false;
    MediaParams edit = currentEdit();
    // The same indexes are used on the edit and on m_rows, so both must have the same number of
    // layers.
    if (edit.layerCount() != m_rows.size())
        return false;

    int orientation = 0;
    QSize size;
    imageGeometry(m_currentItem, &orientation, &size);
    const QString source = edit.layer(sourceRow).uuid;
    const int layerCountBefore = edit.layerCount();
    edit.moveLayers(sourceRow, count, d, orientation, size);

    for (OtherEdit &other : otherSelectedEdits()) {
        // Here the same positions are used in each item, so an item takes part only if it has as
        // many layers and the same uuid at sourceRow. Finding the uuid elsewhere is not enough.
        if (other.edit.layerCount() != layerCountBefore
            || other.edit.layer(sourceRow).uuid != source)
            continue;
        // Each item is moved with its own orientation and size, since these can differ from those
        // of the current item.
        int otherOrientation = 0;
        QSize otherSize;
        imageGeometry(other.index, &otherOrientation, &otherSize);
        other.edit.moveLayers(sourceRow, count, d, otherOrientation, otherSize);
        writeEdit(other.index, other.edit);
    }

    // Views want the row before which the block lands, counted before the move.
    const int viewDestination = sourceRow < d ? d + count : d;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent,
                       viewDestination))
        return false;
    m_pending.kind = PendingChange::LayerMoved;
    m_pending.description = tr("Layer Moved");
    // The block is copied before it is removed. Removing at sourceRow repeatedly works because the
    // following rows close up, and d then counts in the shortened list: A B C D without A B is C
    // D, and inserting at 1 gives C A B D.
    const QList<Row> block = m_rows.mid(sourceRow, count);
    for (int i = 0; i < count; ++i)
        m_rows.removeAt(sourceRow);
    for (int i = 0; i < count; ++i)
        m_rows.insert(d + i, block.at(i));
    writeEdit(m_currentItem, edit);
    endMoveRows();
    m_pending.reset();
    addUndoStep();
    followCurrentLayer(edit, false);
    return true;
}

// ---------------------------------------------------------------- reset

bool LayersTableModel::resetLayers(int row, int count, const QModelIndex &parent)
{
    if (!hasCurrentItem() || row < 0 || count < 1 || parent.isValid()
        || row + count > m_rows.size())
        return false;
    MediaParams edit = currentEdit();
    if (row + count > edit.layerCount())
        return false;

    QStringList resetIds;
    for (int i = row; i < row + count; ++i) {
        const QString uuid = edit.layer(i).uuid;
        resetIds.append(uuid);
        // The layer starts afresh but keeps its uuid, so the other items and layers linked to it
        // still find it.
        MediaParams::Layer fresh(i);
        fresh.uuid = uuid;
        edit.setLayer(i, fresh);
    }

    for (OtherEdit &other : otherSelectedEdits()) {
        QList<int> matched;
        for (const QString &uuid : resetIds) {
            for (int j = 0; j < other.edit.layerCount(); ++j) {
                // As in removeRows, each uuid takes one layer, and a repeated uuid takes the next
                // one that matches.
                if (other.edit.layers().at(j).uuid == uuid && !matched.contains(j)) {
                    matched.append(j);
                    break;
                }
            }
        }
        if (matched.isEmpty())
            continue;
        // Layers are replaced in place and no index shifts, so the matches need no sorting.
        for (int j : matched) {
            MediaParams::Layer fresh(j);
            fresh.uuid = other.edit.layers().at(j).uuid;
            other.edit.setLayer(j, fresh);
        }
        writeEdit(other.index, other.edit);
    }

    // The number of rows stays the same, so no begin and end calls are needed here. layersReset is
    // sent afterwards, when the new values have been handed over.
    finishOperation(PendingChange::LayerReset, tr("Layer Reset"), edit);
    emit layersReset(row, count);
    return true;
}

void LayersTableModel::resetCurrentLayer()
{
    resetLayers(m_currentLayer, 1, QModelIndex());
}
