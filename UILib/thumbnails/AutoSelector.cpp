/*
 * Matches the files' canonical paths against model rows and selects the matches in batches.
 * selectPaths() fills pending_ and scans the rows already there; if files are missing, it listens
 * to the model, and new or changed rows go through scanRows() too. A match stores its index in
 * pending_ and starts the timer, whose timeout runs doSelect(). An invalid index in pending_ marks
 * a file still waited for.
 */
#include "AutoSelector.h"

#include "FilePathString.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kWholeItemRole = 320;

} // namespace

AutoSelector::AutoSelector(QObject* parent)
    : QObject(parent)
    , selectTimer_(new QTimer(this))
{
    selectTimer_->setSingleShot(true);
    selectTimer_->setInterval(kSelectDelay);
    connect(selectTimer_, &QTimer::timeout, this, &AutoSelector::doSelect);
}

AutoSelector::~AutoSelector()
{
    if (listening_)
        disconnectModel();
}

void AutoSelector::setModel(MediaItemsModel* model)
{
    model_ = model;
}

QString AutoSelector::pathOf(const QModelIndex& index) const
{
    return toFilePathText(index.data(MediaItemsModel::FilePathRole));
}

// An index whose row is removed turns invalid by itself, so that file counts as waited for again.
bool AutoSelector::hasPending() const
{
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        if (!it.value().isValid())
            return true;
    return false;
}

void AutoSelector::selectPaths(const QStringList& paths)
{
    // A batch still due from the previous wait must not fire for the new one.
    selectTimer_->stop();
    pending_.clear();
    for (const QString& path : paths) {
        // The canonical form is absolute, with links and ".." resolved, so two spellings of one
        // file make one entry. Lookups compare it exactly with the path text from the model.
        const QString key = QFileInfo(path).canonicalFilePath();
        // A file that is not there can never arrive.
        if (key.isEmpty()) {
            LogToConsole(QStringLiteral("AutoSelector: no file at %1; not waited for").arg(path));
            continue;
        }
        pending_.insert(key, QPersistentModelIndex());
    }
    sinceProgress_.start();
    if (model_) {
        // In a grouped model the files are children of the group rows, so each group is scanned as
        // a parent of its own.
        if (model_->isGrouped()) {
            for (int group = 0; group < model_->rowCount(); ++group) {
                const QModelIndex parent = model_->index(group, 0);
                if (model_->rowCount(parent) > 0)
                    scanRows(parent, 0, model_->rowCount(parent) - 1);
            }
        } else if (model_->rowCount() > 0) {
            scanRows(QModelIndex(), 0, model_->rowCount() - 1);
        }
    }
    if (hasPending()) {
        // A second connection would run every slot twice per signal.
        if (!listening_)
            connectModel();
    } else if (listening_) {
        disconnectModel();
    }
}

void AutoSelector::scanRows(const QModelIndex& parent, int first, int last)
{
    if (!model_ || last < first)
        return;
    // The limit is tested only when rows are scanned; no timer enforces it. At 60000 ms the scan
    // still runs, at 60001 the wait is dropped.
    if (sinceProgress_.isValid() && sinceProgress_.elapsed() > kGiveUpAfter) {
        LogToConsole(QStringLiteral("AutoSelector: %1 files never arrived; no longer waited for").arg(pending_.size()));
        cancel();
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        const QString path = pathOf(index);
        if (!pending_.contains(path))
            continue;
        if (model_->flags(index) & Qt::ItemIsSelectable) {
            pending_[path] = QPersistentModelIndex(index);
            sinceProgress_.restart();
            // A running timer is not restarted, so a steady stream of arrivals cannot put the
            // selection off. Matches at 0, 50 and 150 ms are selected together at about 200 ms;
            // one at 250 ms starts the next batch.
            if (!selectTimer_->isActive())
                selectTimer_->start();
            // Listening ends with the last match, but pending_ and the timer stay, since
            // doSelect() has yet to run.
            if (!hasPending()) {
                if (listening_)
                    disconnectModel();
                return;
            }
        } else {
            emit prioritizeForScanning(index);
        }
    }
}

void AutoSelector::doSelect()
{
    if (!model_)
        return;
    QStringList keys = pending_.keys();
    // The hash has no order, so sorting decides which file becomes current: of "b.jpg" and "A.jpg"
    // in one folder, "A.jpg".
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QItemSelection selection;
    QModelIndex first;
    for (const QString& key : qAsConst(keys)) {
        const QPersistentModelIndex& index = pending_.value(key);
        if (!index.isValid())
            continue;
        selection.select(index, index);
        if (!first.isValid())
            first = index;
    }
    if (selection.isEmpty())
        return;
    // Our own selection replacing the user's is no reason to stop waiting.
    selecting_ = true;
    model_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // Select keeps the rest of the batch selected while the current index moves.
    model_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::Select);
    selecting_ = false;
    // While files are missing, the found ones stay in pending_, because the next batch clears the
    // selection and has to select them again.
    if (!hasPending()) {
        if (listening_)
            disconnectModel();
        pending_.clear();
    }
    emit autoSelected();
}

void AutoSelector::onModelAboutToBeReset()
{
    // A reset invalidates every stored index.
    cancel();
}

void AutoSelector::onSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    // Taking something out of the selection ends the wait; merely adding to it does not.
    if (!deselected.isEmpty() && !selecting_)
        cancel();
}

void AutoSelector::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Top-level rows of a grouped model are groups, not files.
    if (model_ && (!model_->isGrouped() || parent.isValid()))
        scanRows(parent, first, last);
}

void AutoSelector::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (!model_ || !roles.contains(kWholeItemRole))
        return;
    const QModelIndex parent = topLeft.parent();
    if (!model_->isGrouped() || parent.isValid())
        scanRows(parent, topLeft.row(), bottomRight.row());
}

void AutoSelector::connectModel()
{
    if (!model_)
        return;
    connections_ << connect(model_, &QAbstractItemModel::rowsInserted, this, &AutoSelector::onRowsInserted)
                 << connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &AutoSelector::onModelAboutToBeReset)
                 << connect(model_, &QAbstractItemModel::dataChanged, this, &AutoSelector::onDataChanged)
                 << connect(model_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                            &AutoSelector::onSelectionChanged);
    listening_ = true;
}

void AutoSelector::disconnectModel()
{
    // Drops just the connections made by connectModel(), through their stored handles.
    for (const QMetaObject::Connection& connection : qAsConst(connections_))
        disconnect(connection);
    connections_.clear();
    listening_ = false;
}

// Also drops matches not yet selected; a selection already made stays as it is.
void AutoSelector::cancel()
{
    if (listening_)
        disconnectModel();
    selectTimer_->stop();
    pending_.clear();
}
