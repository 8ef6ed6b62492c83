#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QItemSelection>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>

class MediaItemsModel;
class QTimer;

// Selects files in the browser as soon as their items arrive in the model
// (imported files, as their folder is scanned): the first in path order
// becomes current. Items that are there but not selectable yet are asked to
// be scanned first.
class AutoSelector : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSelectDelay = 200;
    // A wait that finds nothing new for this long gives up.
    static constexpr int kGiveUpAfter = 60000;

    explicit AutoSelector(QObject* parent = nullptr);
    ~AutoSelector() override;

    void setModel(MediaItemsModel* model);
    // A new wait for these files; paths that name no file are left out.
    void selectPaths(const QStringList& paths);
    bool hasPending() const;
    bool isListening() const { return listening_; }
    QTimer* selectTimer() const { return selectTimer_; }

signals:
    void autoSelected();
    void prioritizeForScanning(QModelIndex modelIndex);

private slots:
    void onModelAboutToBeReset();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void doSelect();

private:
    void scanRows(const QModelIndex& parent, int first, int last);
    void connectModel();
    void disconnectModel();
    void cancel();
    QString pathOf(const QModelIndex& index) const;

    MediaItemsModel* model_ = nullptr;
    QHash<QString, QPersistentModelIndex> pending_;
    QList<QMetaObject::Connection> connections_;
    bool listening_ = false;
    bool selecting_ = false;
    QTimer* selectTimer_ = nullptr;
    QElapsedTimer sinceProgress_;
};
