/*
 * Decides which roll-ups show their reset button by comparing the current item's edit, stripped of
 * default values, with each roll-up's reset keys. Selection changes and data changes that touch
 * the current row both lead to updateResetButtons, which does the whole comparison afresh.
 * Roll-ups register themselves as they are built, and the model is set once.
 */
#include "BFRollUpMonitor.h"

#include "BFRollUpControl.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"

#include <QItemSelectionModel>

namespace {
BFRollUpMonitor* theMonitor = nullptr;
}

BFRollUpMonitor::BFRollUpMonitor(QObject* parent) : QObject(parent) {}

BFRollUpMonitor::~BFRollUpMonitor()
{
    // The parent may delete the monitor without destroy(); clearing the pointer here keeps
    // instance() from returning a dead object.
    if (theMonitor == this)
        theMonitor = nullptr;
}

BFRollUpMonitor* BFRollUpMonitor::create(QObject* parent)
{
    if (theMonitor)
        return nullptr;
    theMonitor = new BFRollUpMonitor(parent);
    return theMonitor;
}

void BFRollUpMonitor::destroy()
{
    delete theMonitor;
    theMonitor = nullptr;
}

BFRollUpMonitor* BFRollUpMonitor::instance()
{
    return theMonitor;
}

void BFRollUpMonitor::setModel(MediaItemsModel* model)
{
    // A second model would leave the first one's connections in place beside the new ones, so the
    // first model stays.
    if (!model || model_)
        return;
    model_ = model;
    if (QItemSelectionModel* selection = model->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &BFRollUpMonitor::onCurrentChanged);
    connect(model, &QAbstractItemModel::dataChanged, this,
            qOverload<const QModelIndex&, const QModelIndex&, const QVector<int>&>(&BFRollUpMonitor::onDataChanged));
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &BFRollUpMonitor::onModelAboutToBeReset);
}

void BFRollUpMonitor::addRollUp(BFRollUpControl* rollUp)
{
    // Held as a QPointer, so a roll-up may be deleted without signing off; updateResetButtons
    // skips the null entry.
    rollUps_.append(rollUp);
}

QModelIndex BFRollUpMonitor::currentIndex() const
{
    if (!model_ || !model_->selectionModel())
        return QModelIndex();
    return model_->selectionModel()->currentIndex();
}

void BFRollUpMonitor::updateResetButtons()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // The defaults are removed from a local value, not from the model's edit. What remains differs
    // from the default, so the mere presence of a key below means there is something to reset.
    MediaParams edit = current.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
    edit.removeDefaultValues();
    const QHash<int, QVariant> layer = edit.currentLayer().values;
    const QHash<int, QVariant> global = edit.global().values;
    for (const QPointer<BFRollUpControl>& rollUp : rollUps_) {
        if (!rollUp)
            continue;
        bool modified = false;
        for (int key : rollUp->resetParameterKeys()) {
            if (layer.contains(key) || global.contains(key)) {
                modified = true;
                break;
            }
        }
        rollUp->setResetButtonVisible(modified);
    }
}

void BFRollUpMonitor::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (current.isValid())
        updateResetButtons();
}

void BFRollUpMonitor::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    if (!roles.contains(MediaItemsModel::EditHistoryRole) && !roles.contains(MediaItemsModel::CurrentLayerRole))
        return;
    const QModelIndex current = currentIndex();
    // Row numbers compare only under the same parent. A change of rows 3 to 7 there concerns a
    // current row 5 but not a current row 8.
    if (!current.isValid() || current.parent() != topLeft.parent())
        return;
    if (topLeft.row() <= current.row() && current.row() <= bottomRight.row())
        updateResetButtons();
}

void BFRollUpMonitor::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    onDataChanged(topLeft, bottomRight, {});
}

void BFRollUpMonitor::onModelAboutToBeReset() {}
