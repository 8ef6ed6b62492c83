/*
 * Looks an item up by id and, if that fails, waits on the model, its selection and a timer. The
 * wait ends by selection, by timeout or by a change of the current item. Each ending sets done_,
 * calls stopWaiting(), emits its signal and then schedules deletion, so just one outcome is
 * reported.
 */
#include "ListedItemSelector.h"

#include "LogToConsole.h"
#include "MediaItemsModel.h"

#include <QItemSelectionModel>

ListedItemSelector::ListedItemSelector(MediaItemsModel* model, const QUuid& id, int giveUpMs, QObject* parent)
    : QObject(parent)
    , model_(model)
    , id_(id)
{
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(giveUpMs);
    connect(&giveUp_, &QTimer::timeout, this, &ListedItemSelector::onGiveUp);
}

void ListedItemSelector::start()
{
    if (selectIfListed())
        return;
    // Without a model no listing can arrive, so the wait ends at once instead of after the
    // interval.
    if (!model_) {
        onGiveUp();
        return;
    }
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListedItemSelector::onRowsInserted);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListedItemSelector::onListingChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &ListedItemSelector::onListingChanged);
    selection_ = model_->selectionModel();
    if (selection_)
        connect(selection_, &QItemSelectionModel::currentChanged, this,
                &ListedItemSelector::onCurrentChosenElsewhere);
    giveUp_.start();
}

bool ListedItemSelector::selectIfListed()
{
    if (done_ || !model_)
        return false;
    const QModelIndex index = model_->indexForUuid(id_);
    QItemSelectionModel* selection = model_->selectionModel();
    if (!index.isValid() || !selection)
        return false;
    // This has to come before the selection is touched: setCurrentIndex() emits currentChanged,
    // which would otherwise run onCurrentChosenElsewhere() and report the selector's own choice as
    // giving up.
    done_ = true;
    stopWaiting();
    selection->select(index, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(index, QItemSelectionModel::Select);
    emit selected(index);
    deleteLater();
    return true;
}

void ListedItemSelector::onListingChanged()
{
    selectIfListed();
}

void ListedItemSelector::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A listing that arrives a row at a time is looked through only where it
    // grew, not searched whole for every row.
    for (int row = first; row <= last; ++row) {
        const MediaItemPtr item = model_ ? model_->mediaItem(model_->index(row, 0, parent)) : MediaItemPtr();
        if (item && item->id() == id_) {
            selectIfListed();
            return;
        }
    }
}

void ListedItemSelector::onGiveUp()
{
    if (done_)
        return;
    done_ = true;
    stopWaiting();
    LogToConsole(QStringLiteral("ListedItemSelector: item %1 was not listed within %2 ms; nothing selected")
                     .arg(id_.toString())
                     .arg(giveUp_.interval()));
    emit gaveUp();
    deleteLater();
}

void ListedItemSelector::onCurrentChosenElsewhere()
{
    if (done_)
        return;
    done_ = true;
    stopWaiting();
    emit gaveUp();
    deleteLater();
}

void ListedItemSelector::stopWaiting()
{
    giveUp_.stop();
    // Either object may be gone by now, in which case its QPointer is null and its connections
    // went with it.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    if (selection_)
        disconnect(selection_, nullptr, this, nullptr);
}
