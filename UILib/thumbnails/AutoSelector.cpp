#include "AutoSelector.h"

#include "MediaItem.h"
#include "MediaItemsModel.h"

#include <QFileInfo>
#include <QItemSelectionModel>

#include <algorithm>

AutoSelector::AutoSelector(QObject* parent)
    : QObject(parent)
{
    selectTimer_.setSingleShot(true);
    // Items of one folder arrive in a burst: the selection waits for it.
    selectTimer_.setInterval(200);
    connect(&selectTimer_, &QTimer::timeout, this, &AutoSelector::doSelect);
}

AutoSelector::~AutoSelector() = default;

void AutoSelector::setModel(MediaItemsModel* model)
{
    model_ = model;
}

bool AutoSelector::hasPending() const
{
    return std::any_of(pending_.cbegin(), pending_.cend(),
                       [](const QPersistentModelIndex& index) { return !index.isValid(); });
}

void AutoSelector::selectPaths(const QStringList& paths)
{
    selectTimer_.stop();
    pending_.clear();
    for (const QString& path : paths) {
        // A file that is gone has no canonical path; it can never show up.
        const QString key = QFileInfo(path).canonicalFilePath();
        if (!key.isEmpty())
            pending_.insert(key, QPersistentModelIndex());
    }
    if (model_) {
        if (model_->isGrouped()) {
            for (int group = 0; group < model_->rowCount(); ++group) {
                const QModelIndex parent = model_->index(group, 0);
                const int children = model_->rowCount(parent);
                if (children > 0 && !scanRows(parent, 0, children - 1))
                    break;
            }
        } else if (model_->mediaItemCount() > 0) {
            scanRows(QModelIndex(), 0, model_->mediaItemCount() - 1);
        }
    }
    if (hasPending()) {
        if (!listening_)
            connectModel();
    } else if (listening_) {
        disconnectModel();
    }
}

bool AutoSelector::scanRows(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        const MediaItemPtr item = model_->mediaItem(index);
        if (!item)
            continue;
        const FilePathString& file = item->filePath();
        auto found = pending_.find(file.folder() + file.fileName());
        if (found == pending_.end())
            continue;
        if (!(model_->flags(index) & Qt::ItemIsSelectable)) {
            emit prioritizeForScanning(index);
            continue;
        }
        found.value() = QPersistentModelIndex(index);
        if (!selectTimer_.isActive())
            selectTimer_.start();
        if (!hasPending()) {
            if (listening_)
                disconnectModel();
            return false;
        }
    }
    return true;
}

void AutoSelector::doSelect()
{
    if (!model_)
        return;
    QStringList keys = pending_.keys();
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QItemSelection selection;
    QModelIndex current;
    for (const QString& key : keys) {
        const QPersistentModelIndex& index = pending_.value(key);
        if (!index.isValid() || index.model() != model_)
            continue;
        selection.select(index, index);
        if (!current.isValid())
            current = index;
    }
    if (!current.isValid())
        return;
    QItemSelectionModel* selectionModel = model_->selectionModel();
    if (!selectionModel)
        return;
    // Our own selection must not read as the user's change that cancels.
    const bool wasListening = listening_;
    if (wasListening)
        disconnect(selectionModel, &QItemSelectionModel::selectionChanged, this, &AutoSelector::onSelectionChanged);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    selectionModel->setCurrentIndex(current, QItemSelectionModel::Select);
    if (wasListening)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &AutoSelector::onSelectionChanged);
    if (!hasPending()) {
        if (listening_)
            disconnectModel();
        pending_.clear();
    }
    emit autoSelected();
}

void AutoSelector::onModelAboutToBeReset()
{
    cancel();
}

void AutoSelector::onSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    if (!deselected.isEmpty())
        cancel();
}

void AutoSelector::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (!model_)
        return;
    if (model_->isMediaItemIndex(model_->index(first, 0, parent))) {
        scanRows(parent, first, last);
        return;
    }
    // Whole groups arrived: their items come with them.
    for (int group = first; group <= last; ++group) {
        const QModelIndex groupIndex = model_->index(group, 0, parent);
        const int children = model_->rowCount(groupIndex);
        if (children > 0 && !scanRows(groupIndex, 0, children - 1))
            return;
    }
}

void AutoSelector::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // An item becomes selectable once it is filled.
    if (model_ && roles.contains(MediaItemsModel::ItemFilledRole))
        scanRows(topLeft.parent(), topLeft.row(), bottomRight.row());
}

void AutoSelector::connectModel()
{
    if (!model_)
        return;
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &AutoSelector::onModelAboutToBeReset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &AutoSelector::onRowsInserted);
    connect(model_, &QAbstractItemModel::dataChanged, this, &AutoSelector::onDataChanged);
    if (QItemSelectionModel* selectionModel = model_->selectionModel())
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &AutoSelector::onSelectionChanged);
    listening_ = true;
}

void AutoSelector::disconnectModel()
{
    if (model_) {
        disconnect(model_, nullptr, this, nullptr);
        if (QItemSelectionModel* selectionModel = model_->selectionModel())
            disconnect(selectionModel, nullptr, this, nullptr);
    }
    listening_ = false;
}

void AutoSelector::cancel()
{
    selectTimer_.stop();
    pending_.clear();
    if (listening_)
        disconnectModel();
}
