#pragma once

#include "AbstractFolderItemsModel.h"

#include <QStringList>
#include <QVector>

#include <memory>

// A folder tree of volume rows with root folder rows below them, recording
// every call the volume manager makes ("insertVolume 0 Card").
class FakeFolderItemsModel : public AbstractFolderItemsModel
{
    Q_OBJECT

public:
    explicit FakeFolderItemsModel(QObject* parent = nullptr);
    ~FakeFolderItemsModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QModelIndex insertVolume(int row, VolumeInfo* volume) override;
    void removeVolume(int row) override;
    void refreshVolume(int row) override;
    QModelIndex addRootFolder(const QModelIndex& parent, const QString& path, int flag) override;
    bool isRootFolder(const QModelIndex& index) const override;
    QString removeRootFolder(const QModelIndex& index) override;
    QModelIndex volumeIndex(const QString& path) const override;
    QModelIndex indexForPath(const QString& path, int flag) override;

    // The volume shown at a top-level row, or null.
    VolumeInfo* volumeAt(int row) const;
    // Names of the volume rows, top to bottom.
    QStringList volumeNames() const;
    // Root folder paths under the volume row.
    QStringList rootFoldersAt(int row) const;

    QStringList calls;

private:
    struct Node {
        QString path;
        VolumeInfo* volume = nullptr;
        Node* parent = nullptr;
        QVector<Node*> children;
        ~Node() { qDeleteAll(children); }
    };

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    QString nodePath(const Node* node) const;

    std::unique_ptr<Node> root_;
};
