#pragma once

#include "PoolRequestPrivate.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"
#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>

class CollectionsPool;
class MediaItemsModel;
class QAction;
class QLineEdit;
class QTimer;
class SortedListItemModel;

// The main window's owner of collections: plain collections (in the
// virtual-path store and the catalog), smart collections (a saved search
// in the path's data, kept here alone), the quick collection and "Last Copy
// From Card". It creates, deletes, moves and copies them, keeps the sorted
// list of their names for completers, writes its file
// "CollectionManager.json" in the storage folder, and takes part in the
// catalog-wide undo. Plain changes go through the catalog; a step is
// recorded when the catalog reports success, and a failure is reported
// without one. Undo replays the manager's own log of plain changes
// backwards or forwards, so applying a step never touches collections
// that no recorded step made.
class CollectionManager : public QObject, public Undoable
{
    Q_OBJECT
public:
    class CollectionsUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        QString debugText() const override;
        UndoStateFragmentData* clone() const override;

        // How many changes of the manager's log are applied in this state.
        int changes = 0;
        QSet<VirtualPath> smartCollections;
        VirtualPath quickCollection = VirtualPath(VirtualPath::UnknownScheme, VirtualPath::Fragments());
    };

    // The collection preset's id (not translated, so that it survives a
    // change of language).
    static const QString kPresetId;

    CollectionManager(const QString& storageFolder, MediaItemsModel* model, QObject* parent = nullptr);
    ~CollectionManager() override;

    // Asks before images leave a collection: (title, message) -> go ahead.
    using Confirmer = std::function<bool(const QString& title, const QString& message)>;

    // A valid path whose data is a usable query.
    static bool isSmart(const VirtualPath& path);
    // The path itself or a path below it (an empty path lies only below an empty one).
    static bool isBelowCollection(const VirtualPath& path, const VirtualPath& root);
    // A null confirmer puts the question box back.
    void setConfirmer(const Confirmer& confirmer);

    // "Added to %1" or "Already in %1", %1 the path's last level; without a
    // path, of the quick collection.
    void notifyCollectionAdded(const VirtualPath& collection, bool added);
    void notifyCollectionAdded(bool added);
    void notifyCollectionRemoved(const VirtualPath& collection);

    VirtualPath quickCollection() const { return m_quickCollection; }
    VirtualPath defaultQuickCollection() const { return m_defaultQuickCollection; }
    VirtualPath lastCopyFromCardCollection() const { return m_lastCopyFromCard; }
    void setQuickCollection(const VirtualPath& collection);
    QAction* addToQuickCollectionAction() const { return m_addToQuickCollection; }
    SortedListItemModel* collectionNames() const { return m_collectionNames; }
    QString collectionsFilePath() const;

    VirtualPathList collections() const;
    QSet<VirtualPath> smartCollections() const { return m_smartCollections; }
    bool containsCollection(const VirtualPath& collection) const;
    void addCollection(const VirtualPath& collection);
    void deleteCollection(const VirtualPath& collection);
    void moveCollection(const VirtualPath& from, const VirtualPath& to);
    void copyCollection(const VirtualPath& from, const VirtualPath& to);

    // The smart collection under "Keyword Collections" that shows the images
    // of one keyword, made (one step) when missing.
    void createKeywordCollection(const VirtualPath& keyword, VirtualPath& collection);
    // Completes collection names in the line edit; a pick clears it afterwards.
    void setupCompleter(QLineEdit* lineEdit);

    // Writes the collections file now (atomically); false when it could not
    // be written, when it is tried again every few seconds until it is.
    bool persistCollections();

    void applyUndoState() override;
    void captureUndoState() override;

public slots:
    // Each adds to the images the collections they lack, as one change and
    // one undo step of the item model; true when an image changed.
    bool addCollectionToSelectedImages(VirtualPath collection);
    bool addCollectionsToSelectedImages(VirtualPathSet collections);
    bool addCollectionsToImages(VirtualPathSet collections, QModelIndexList modelIndexes);
    bool addCollectionsToImage(VirtualPathSet collections, QModelIndex modelIndex);
    bool addCollectionToImages(VirtualPath collection, QModelIndexList modelIndexes);
    bool addCollectionToImage(VirtualPath collection, QModelIndex modelIndex);
    // Each asks first; recursive also takes the collections below.
    void removeCollectionFromSelectedImages(VirtualPath collection, bool recursive = false);
    void removeCollectionsFromSelectedImages(VirtualPathSet collections, bool recursive = false);
    void removeCollectionsFromImages(VirtualPathSet collections, QModelIndexList modelIndexes, bool recursive = false);
    void removeCollectionFromImages(VirtualPath collection, QModelIndexList modelIndexes, bool recursive = false);
    void removeCollectionFromImage(VirtualPath collection, QModelIndex modelIndex, bool recursive = false);
    // Adds the collection to the selected images, or takes it from all of
    // them (without asking) when every one has it.
    void toggleCollectionOnSelectedImages(VirtualPath collection);

    void onCountChanged(int numSelected);
    // A keyword moved: smart collections searching it (or below it) search
    // its new path. The keyword manager records that step.
    void onKeywordMoved(VirtualPath from, VirtualPath to);

signals:
    void collectionAdded(VirtualPath collection);
    void collectionRemoved(VirtualPath collection);
    void collectionMoved(VirtualPath from, VirtualPath to);
    void quickCollectionChanged(VirtualPath quickCollection);
    void notificationRequested(QString message);
    void undoableChanged(QUuid id);
    // The collections file could not be read; it was kept aside under keptAs.
    void collectionsFileDamaged(QString keptAs);
    // The collections file could not be written, for the cause in words
    // ("the disk is full"); once, until it has been written again.
    void collectionsFileNotWritten(QString path, QString why);

private:
    enum class Op { Add, Delete, Move, Copy };
    struct Change
    {
        Op op;
        // Add: the topmost path the add made.
        VirtualPath from;
        VirtualPath to;
        // Delete: the branch as the store held it and the images that held
        // its paths, to put back on undo.
        VirtualPathList branch;
        VirtualPathMembers members;
    };

    void onCollectionsAdded(const QUuid& requestId, const VirtualPathList& collections);
    void onCollectionDeleted(const QUuid& requestId, const VirtualPath& collection);
    void onCollectionMoved(const QUuid& requestId, const VirtualPath& from, const VirtualPath& to);
    void onRequestFailed(const QUuid& requestId, const QString& message);
    void onEditOfClosedCatalog(const QUuid& requestId);
    void completePending(const QUuid& requestId);
    void restoreCollections();
    void onItemsTaken(const QUuid& requestId, const VirtualPathMembers& members);
    void restoreMembers(const Change& change);
    void reportMembersNotRestored(const VirtualPath& collection, int missing);
    void restoreQuickCollection();
    void saveQuickCollection();
    void startSaveTimer();
    void notWritten(const QString& error);
    bool ensurePreset();
    bool insertCollection(const VirtualPath& collection);
    void record(const Change& change);
    void replay(int index, bool backwards);
    void setSmartCollections(const QSet<VirtualPath>& smart);
    void changeQuickCollection(const VirtualPath& collection);
    void fillUndoState(CollectionsUndoStateFragmentData* fragment) const;
    // One usage event of the category "Collections".
    static void track(const char* name);
    QModelIndexList selectedIndexes() const;
    bool writeCollections(const QModelIndexList& indexes, const QList<QSet<VirtualPath>>& sets, const char* event);

    QString m_storageFolder;
    MediaItemsModel* m_model;
    CollectionsPool* m_pool;
    SortedListItemModel* m_collectionNames;
    QSet<VirtualPath> m_smartCollections;
    VirtualPath m_defaultQuickCollection;
    VirtualPath m_quickCollection;
    VirtualPath m_lastCopyFromCard;
    QAction* m_addToQuickCollection = nullptr;
    QTimer* m_saveTimer;
    // Runs while the file could not be written.
    QTimer* m_retryTimer;
    // Requests of user changes, with the change each records when it succeeds.
    QHash<QUuid, Change> m_pendingRequests;
    QList<Change> m_log;
    // Deletes replayed by a redo, by the log entry whose images they take.
    QHash<QUuid, int> m_replayedDeletes;
    // Restores under way, by the collection they restore.
    QHash<QUuid, VirtualPath> m_restores;
    int m_applied = 0;
    Confirmer m_confirmer;
};
