/*
 * Turns the history stored in the media-items model into table rows and writes previews and moves
 * back through that model's roles. The model starts suspended, without connections; resuming loads
 * the current item and then listens for selection and data changes, which lead to loadHistory or
 * unloadHistory. Rows run opposite to steps, so either number is the list size minus one minus the
 * other. setCurrentRow puts a step's parameters on the image, while applyRow also sets the history
 * index and settles the remembered layer.
 */
#include "HistoryTableModel.h"

#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "StyleManager.h"

#include <QColor>
#include <QItemSelectionModel>

namespace {
const int kColumns = 3;

MediaParamsHistory historyOf(const QModelIndex &item)
{
    return item.data(MediaItemsModel::HistoryRole).value<MediaParamsHistory>();
}

// A description "name;change;value" as the three texts of a row. A change
// without an amount ("Noise;;On") shows its value in the second column.
QStringList rowTexts(const QString &description)
{
    QStringList parts = description.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() >= 3 && parts.at(1).isEmpty() && !parts.at(2).isEmpty())
        parts.removeAt(1);
    // data() indexes a row up to kColumns - 1, so a plain text such as "Clear history" has to be
    // padded to three entries.
    while (parts.size() < kColumns)
        parts.append(QString());
    return parts;
}
} // namespace

HistoryTableModel::HistoryTableModel(MediaItemsModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (row >= 0 && row < m_rows.size() && column >= 0 && column < kColumns)
            return m_rows.at(row).at(column);
        return QVariant();
    // Without a current row m_currentRow is -1, which no row is below, so nothing is greyed.
    case Qt::ForegroundRole:
        // Rows above the current one are the undone steps.
        if (row < m_currentRow && StyleManager::instance())
            return StyleManager::instance()->color(QStringLiteral("TextDisabled"));
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                           : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

void HistoryTableModel::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended) {
        disconnectSource();
        unloadHistory();
        return;
    }
    // The current item may have changed while the signals were disconnected, so it is loaded
    // afresh here.
    QItemSelectionModel *selection = m_source ? m_source->selectionModel() : nullptr;
    if (selection && selection->currentIndex().isValid())
        loadHistory(selection->currentIndex());
    connectSource();
}

void HistoryTableModel::connectSource()
{
    if (!m_source)
        return;
    // Connected to the signal before the reset, so the rows and the persistent index are dropped
    // while the source items still exist.
    m_connections << connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
                             &HistoryTableModel::unloadHistory);
    m_connections << connect(m_source, &QAbstractItemModel::dataChanged, this,
                             &HistoryTableModel::onDataChanged);
    // Follows the selection model in place at this moment; one set later is followed only after
    // suspending and resuming.
    if (QItemSelectionModel *selection = m_source->selectionModel())
        m_connections << connect(selection, &QItemSelectionModel::currentChanged, this,
                                 &HistoryTableModel::onCurrentChanged);
}

void HistoryTableModel::disconnectSource()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void HistoryTableModel::loadHistory(const QModelIndex &index)
{
    m_currentItem = index;
    const MediaParamsHistory history = historyOf(index);
    const MediaParamsHistoryEntries entries = history.entries();

    QList<QStringList> rows;
    for (const MediaParamsHistoryEntry &entry : entries.list)
        rows.prepend(rowTexts(entry.description));

    // Equal texts skip the reset, so attached views keep their selection and scroll position when
    // only the history index has moved.
    if (rows != m_rows) {
        // A view may answer the reset by calling setCurrentRow. The flag makes that call return at
        // once; otherwise it would write a preview to the image.
        m_resetting = true;
        beginResetModel();
        m_rows = rows;
        // Forgetting the row makes the test below announce it again after the reset, even when its
        // number is the same as before.
        m_currentRow = -1;
        endResetModel();
        m_resetting = false;
    }

    // With five steps, index 4 gives row 0, the newest; index 1 gives row 3, with rows 0 to 2
    // undone.
    const int row = entries.list.size() - 1 - entries.index;
    if (row != m_currentRow) {
        m_currentRow = row;
        emit currentRowChanged(row);
    }
}

void HistoryTableModel::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous);
    if (current.isValid())
        loadHistory(current);
    else
        unloadHistory();
}

void HistoryTableModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QVector<int> &roles)
{
    // A reload needs HistoryRole to be named in the signal; an empty role list does not cause one.
    if (!m_currentItem.isValid() || !roles.contains(MediaItemsModel::HistoryRole))
        return;
    // Row numbers can be compared only between items under the same parent.
    if (m_currentItem.parent() != topLeft.parent())
        return;
    const int row = m_currentItem.row();
    if (row < topLeft.row() || row > bottomRight.row())
        return;
    loadHistory(m_currentItem);
}

// Clears the item before the reset ends, so a setCurrentRow call made in answer to modelReset
// finds no image to write to. currentRowChanged is not emitted; listeners have to rely on the
// reset.
void HistoryTableModel::unloadHistory()
{
    beginResetModel();
    m_currentItem = QPersistentModelIndex();
    m_rows.clear();
    m_currentRow = -1;
    endResetModel();
}

void HistoryTableModel::setCurrentRow(int row)
{
    if (m_resetting || row == m_currentRow)
        return;
    const int step = m_rows.size() - 1 - row;
    if (m_source && m_currentItem.isValid()) {
        const MediaParamsHistory history = historyOf(m_currentItem);
        if (step >= 0 && step < history.stepCount()) {
            MediaParams edit = history.stepParams(step);
            // A step with too few layers is shown with its own current layer, and the remembered
            // number is kept for later previews.
            if (m_rememberedLayer >= 0 && m_rememberedLayer < edit.layerCount())
                edit.setCurrentLayer(m_rememberedLayer);
            m_source->setData(m_currentItem, QVariant::fromValue(edit),
                              MediaItemsModel::ReplaceParamsRole);
        }
    }
    m_currentRow = row;
    emit currentRowChanged(row);
}

void HistoryTableModel::applyRow(int row)
{
    if (row != m_currentRow)
        setCurrentRow(row);
    if (!m_source || !m_currentItem.isValid())
        return;
    // Taken from m_currentRow, which setCurrentRow has just updated if the row was not yet
    // previewed.
    const int step = m_rows.size() - 1 - m_currentRow;
    if (step != m_currentItem.data(MediaItemsModel::HistoryIndexRole).toInt())
        m_source->setData(m_currentItem, step, MediaItemsModel::HistoryIndexRole);
    if (m_rememberedLayer != -1) {
        // Read after the history index is set, so the layer count is that of the applied step. A
        // remembered layer 3 in an edit with two layers becomes layer 1.
        const MediaParams edit = m_currentItem.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        const int layers = edit.layerCount();
        if (m_rememberedLayer >= layers)
            m_rememberedLayer = layers - 1;
        if (m_rememberedLayer != m_currentItem.data(MediaItemsModel::CurrentLayerRole).toInt())
            m_source->setData(m_currentItem, m_rememberedLayer, MediaItemsModel::CurrentLayerRole);
        // Ends the remembering, so later previews use each step's own layer.
        m_rememberedLayer = -1;
    }
}

void HistoryTableModel::rememberCurrentLayer()
{
    m_rememberedLayer = m_currentItem.data(MediaItemsModel::CurrentLayerRole).toInt();
}

void HistoryTableModel::forgetCurrentLayer()
{
    m_rememberedLayer = -1;
}

// Gives each selected index a new history made from its present parameters, so the edit itself is
// carried over. This works on the whole selection, not on m_currentItem, and also while suspended.
void HistoryTableModel::clearHistory()
{
    QItemSelectionModel *selection = m_source ? m_source->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const MediaParams edit = index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        const MediaParamsHistory cleared(edit, tr("Clear history"));
        m_source->setData(index, QVariant::fromValue(cleared), MediaItemsModel::HistoryRole);
    }
}
