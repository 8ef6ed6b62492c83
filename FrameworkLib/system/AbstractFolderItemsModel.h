#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class VolumeInfo;

// What the volume manager needs of the folder tree model: volume rows at the
// top level, root folders below them, and the model's requests to add or
// remove a root folder. The folder tree model implements it.
class AbstractFolderItemsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    // Inserts a top-level node for the volume (not owned) at the row.
    virtual QModelIndex insertVolume(int row, VolumeInfo* volume) = 0;
    virtual void removeVolume(int row) = 0;
    // The volume at the row changed its mounted state.
    virtual void refreshVolume(int row) = 0;

    // Adds a root folder node under the parent; invalid when the parent
    // already has a child of that path.
    virtual QModelIndex addRootFolder(const QModelIndex& parent, const QString& path, int flag) = 0;
    virtual bool isRootFolder(const QModelIndex& index) const = 0;
    // Removes the root folder node and answers its path; empty when the index
    // is no root folder.
    virtual QString removeRootFolder(const QModelIndex& index) = 0;

    // The top-level node of that path.
    virtual QModelIndex volumeIndex(const QString& path) const = 0;
    virtual QModelIndex indexForPath(const QString& path, int flag) = 0;

signals:
    void requestAddRootFolder(const QString& path);
    void requestRemoveRootFolder(const QModelIndex& index);
    void rootFoldersRemoved(const QStringList& paths, const QStringList& exclude);
};
