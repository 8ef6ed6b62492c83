#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QVector>

class BFRollUpControl;
class MediaItemsModel;

// Follows the current image of the editing window's item model and shows
// each roll-up's reset button only while that image's edit holds a value
// other than the default for one of the roll-up's keys. One per process:
// the editing window creates it before its panels and destroys it first.
class BFRollUpMonitor : public QObject
{
    Q_OBJECT

public:
    // Null, creating nothing, when a monitor exists.
    static BFRollUpMonitor* create(QObject* parent);
    static void destroy();
    static BFRollUpMonitor* instance();

    // Once; null and later models are ignored.
    void setModel(MediaItemsModel* model);
    void addRollUp(BFRollUpControl* rollUp);
    void updateResetButtons();

public slots:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onModelAboutToBeReset();

private:
    explicit BFRollUpMonitor(QObject* parent);
    ~BFRollUpMonitor() override;
    QModelIndex currentIndex() const;

    MediaItemsModel* model_ = nullptr;
    QList<QPointer<BFRollUpControl> > rollUps_;
};
