#pragma once

#include "VirtualPath.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class VolumeInfo;

// What a node of the folder tree stands for; worked out from the node's
// fields, never stored.
enum FolderNodeKind {
    Root = 0,
    Volume = 1,
    RootFolder = 2,
    Subfolder = 3,
    Collection = 4,
    SmartCollection = 5,
};

// One node of the folder tree: the invisible root, a volume, a root folder
// the user added, a subfolder, the collections root or a collection. A node
// owns its children and deletes them with itself. Below every node but the
// root the children are kept in natural, case-insensitive order of their
// names (names equal but for case follow one another in case-sensitive
// order). Main thread only.
class FolderTreeNode
{
public:
    explicit FolderTreeNode(const QString& name = QString(), FolderTreeNode* parent = nullptr);
    ~FolderTreeNode();

    FolderTreeNode(const FolderTreeNode&) = delete;
    FolderTreeNode& operator=(const FolderTreeNode&) = delete;

    // The case rule of folder names on this system's file systems.
    static Qt::CaseSensitivity folderCaseSensitivity();

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    FolderTreeNode* parent() const { return parent_; }
    void setParent(FolderTreeNode* parent) { parent_ = parent; }
    const QList<FolderTreeNode*>& children() const { return children_; }
    int childCount() const { return children_.size(); }
    FolderTreeNode* child(int row) const { return children_.value(row); }
    // The position among the parent's children; -1 for the root.
    int row() const;

    VolumeInfo* volume() const { return volume_; }
    void setVolume(VolumeInfo* volume) { volume_ = volume; }
    bool hasVirtualPath() const { return hasVirtualPath_; }
    VirtualPath virtualPath() const { return virtualPath_; }
    void setVirtualPath(const VirtualPath& path);
    bool isFetchable() const { return fetchable_; }
    void setFetchable(bool fetchable) { fetchable_ = fetchable; }
    QDateTime lastScanned() const { return lastScanned_; }
    void setLastScanned(const QDateTime& time) { lastScanned_ = time; }
    bool hasPendingDelete() const { return pendingDelete_; }
    void setPendingDelete(bool pending) { pendingDelete_ = pending; }
    // Whether this node or any node below it carries the pending-delete mark.
    bool anyPendingDelete() const;

    FolderNodeKind kind() const;
    bool isFolder() const;
    bool isCollection() const;

    // The child of that name, or null. Binary search below every node but
    // the root, where the children are searched one by one.
    FolderTreeNode* findChild(const QString& name, Qt::CaseSensitivity cs) const;
    // The node reached by following the names down from here; null when one
    // is missing.
    FolderTreeNode* findDescendant(const QStringList& names, Qt::CaseSensitivity cs) const;
    // Where a child of that name goes in the sorted order.
    int insertPosition(const QString& name) const;
    // Inserts at the sorted position (appends below the root) and answers the row.
    int insertChild(FolderTreeNode* child);
    void insertChildAt(int row, FolderTreeNode* child);
    // Takes the child out of the list without deleting it.
    FolderTreeNode* takeChild(int row);
    // Deletes every child.
    void clearChildren();

    // A volume: its root path; a collection: its encoded virtual path; a
    // folder: the names from its root folder down, then `extra`, joined with
    // "/". Never two slashes in a row.
    QString fullPath(const QString& extra = QString()) const;
    bool isWritable() const;
    // Whether the volume holding the node was found read-only by its last
    // probe; asks no disk, so drags may ask it at every move.
    bool isOnReadOnlyVolume() const;
    // Whether a folder's volume is mounted and ready, so that it can be
    // browsed even where it cannot be written (a locked card, a DVD, a share).
    bool isOnReadyVolume() const;

    // Whether the folder has never been scanned, was scanned more than four
    // seconds ago, or (with a depth) has such a child within that depth.
    bool needsFetch(int depth) const;
    // Forgets the last scan of this node and of every node below it.
    void markStale();

    // Gives a collection and its sub-collections the paths below `parentPath`.
    void updateCollectionPath(const VirtualPath& parentPath);

    // Writes a debug dump when the children are out of order; true when they
    // are in order.
    bool checkChildOrder() const;

    // The strict order of sibling names.
    static bool nameLess(const QString& a, const QString& b);

private:
    // The folder below the volume node that holds this one.
    const FolderTreeNode* rootFolder() const;

    QString name_;
    FolderTreeNode* parent_ = nullptr;
    QList<FolderTreeNode*> children_;
    VolumeInfo* volume_ = nullptr;
    VirtualPath virtualPath_;
    bool hasVirtualPath_ = false;
    bool fetchable_ = true;
    QDateTime lastScanned_;
    bool pendingDelete_ = false;
};
