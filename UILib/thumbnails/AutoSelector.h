#pragma once

#include <QHash>
#include <QItemSelection>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

class MediaItemsModel;

// Selects imported files in the browser as soon as their items show up in
// the model: the folder is scanned after the import is asked for, so the
// items arrive later, one by one. The first file in path order becomes the
// current item. A user's own change of selection ends the wait.
class AutoSelector : public QObject
{
    Q_OBJECT

public:
    explicit AutoSelector(QObject* parent = nullptr);
    ~AutoSelector() override;

    // Called once, before any paths are handed over.
    void setModel(MediaItemsModel* model);
    // Starts a new wait for these files; an earlier one is dropped.
    void selectPaths(const QStringList& paths);

    bool hasPending() const;

signals:
    void autoSelected();
    // An item of a waited-for file that cannot be selected until it is read.
    void prioritizeForScanning(const QModelIndex& modelIndex);

private slots:
    void onModelAboutToBeReset();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void doSelect();

private:
    // False when the scan ended early because nothing is pending any more.
    bool scanRows(const QModelIndex& parent, int first, int last);
    void connectModel();
    void disconnectModel();
    void cancel();

    QPointer<MediaItemsModel> model_;
    QHash<QString, QPersistentModelIndex> pending_;
    bool listening_ = false;
    QTimer selectTimer_;
};
