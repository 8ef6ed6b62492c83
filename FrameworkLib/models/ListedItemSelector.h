#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

class MediaItemsModel;
class QItemSelectionModel;

// Selects one item alone and makes it current once the model lists it: at
// once when it is listed already, else when a reset, an insertion or a
// layout change of the model brings it. A listing that has not brought it
// within the bound is given up with a log line; a current item chosen
// meanwhile by any other route is given up quietly, so a late listing never
// takes the user's choice away. Either way the selector deletes itself
// afterwards; deleting it earlier cancels the selection.
class ListedItemSelector : public QObject
{
    Q_OBJECT

public:
    static constexpr int kGiveUpMs = 10000;

    ListedItemSelector(MediaItemsModel* model, const QUuid& id, int giveUpMs = kGiveUpMs, QObject* parent = nullptr);

    // Selects now when the item is listed, else starts waiting.
    void start();

signals:
    void selected(QModelIndex index);
    void gaveUp();

private:
    // True when the item was listed and is selected now.
    bool selectIfListed();
    void onListingChanged();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onGiveUp();
    void onCurrentChosenElsewhere();
    // Stops listening to the model and its selection.
    void stopWaiting();

    QPointer<MediaItemsModel> model_;
    QPointer<QItemSelectionModel> selection_;
    QUuid id_;
    QTimer giveUp_;
    bool done_ = false;
};
