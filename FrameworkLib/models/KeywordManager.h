#pragma once

#include "KeywordSetFile.h"
#include "PoolRequestPrivate.h"
#include "Undoable.h"
#include "UndoStateFragmentData.h"
#include "VirtualPath.h"
#include "VirtualPathsPreset.h"

#include <QHash>
#include <QModelIndexList>
#include <QObject>
#include <QSet>
#include <QUuid>

class KeywordSetModel;
class KeywordSetProxyModel;
class KeywordsPool;
class MediaItemsModel;
class QLineEdit;
class QTimer;
class SortedListItemModel;

// The one way the interface creates, moves and deletes keywords, manages the
// keyword sets (the named keyword presets of the virtual-path store) and puts
// keywords on images. It owns the keyword panel's tree, the recents, the
// completion list and the keyword-set file, and takes part in the catalog-wide
// undo: each recorded change holds the keywords it added, deleted or moved and
// the keyword sets as they were after it.
class KeywordManager : public QObject, public Undoable
{
    Q_OBJECT
    Q_PROPERTY(QList<VirtualPath> recents READ recents NOTIFY recentsChanged)
public:
    class KeywordsUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        QString debugText() const override;
        UndoStateFragmentData* clone() const override;
        void clear() override;

        QSet<VirtualPath> added;
        QSet<VirtualPath> deleted;
        QHash<VirtualPath, VirtualPath> moved;
        // The images that held deleted keywords, to get them back.
        VirtualPathMembers members;
        QList<VirtualPathsPreset> presets;
    };

    enum KeywordChangeKind {
        AddKeywords = 0,
        DeleteKeywords = 1,
        MoveKeyword = 2,
        AddKeywordsToSet = 3,
        DeleteKeywordsFromSet = 4,
        AddSet = 5,
        DeleteSet = 6,
        RenameSet = 7,
    };

    static constexpr int KeywordsRole = 294;
    // The id of the set new keywords go into: not translated, so that a
    // change of language finds the same set (the tree shows it translated).
    static const QString kDefaultSetId;
    static constexpr int MaximumRecents = 10;

    // folder holds the keyword-set file and the log; the item model is also
    // the parent.
    KeywordManager(const QString& folder, MediaItemsModel* mediaItemsModel);
    ~KeywordManager() override;

    // Keywords.
    void createKeywords(const VirtualPathSet& keywords);
    VirtualPathSet createMissingKeywords(const VirtualPathSet& keywords);
    void moveKeyword(const VirtualPath& from, const VirtualPath& to);
    void deleteKeyword(const VirtualPath& keyword);
    bool containsKeyword(const VirtualPath& keyword) const;
    VirtualPathSet canonicalKeywordPaths(const VirtualPathSet& keywords) const;
    VirtualPathList allKeywords() const;

    // Keyword sets.
    VirtualPathsPreset findOrCreateKeywordSet(const QString& name, bool* created = nullptr);
    VirtualPathSet addKeywordsToSetQuietly(const VirtualPathSet& keywords, const QString& name, bool* created = nullptr);
    void addKeywordsToSet(const VirtualPathSet& keywords, const QString& name);
    void removeKeywordFromSet(const VirtualPath& keyword, const QString& name);
    void addKeywordSet(const QString& name);
    void deleteKeywordSet(const QString& name);
    void renameKeywordSet(const QString& oldName, const QString& newName);
    bool containsKeywordSet(const QString& name) const;
    VirtualPathSet keywordsOfSet(const QString& name) const;
    QSet<QString> keywordSetNames() const;
    KeywordSetProxyModel* keywordSetProxyModel() const { return m_keywordSetProxyModel; }
    KeywordSetModel* keywordSetModel() const { return m_keywordSetModel; }

    // The keyword-set file and the exchange forms. Imports record a step, so
    // that undo and redo keep the sets they made.
    void restoreSets();
    void persistSets();
    QByteArray exportAllKeywords(bool textForm) const;
    QByteArray exportRecentKeywords(bool textForm) const;
    QByteArray exportKeywordSet(const QString& name, bool textForm) const;
    // The set that received the keywords; empty with *error set on failure.
    QString importKeywordSetJson(const QByteArray& data, QString* error = nullptr);
    bool importKeywordSetText(const QString& name, const QStringList& lines, QString* error = nullptr);

    // Recents and completion.
    QList<VirtualPath> recents() const { return m_recents; }
    MediaItemsModel* mediaItemsModel() const { return m_mediaItemsModel; }
    void updateRecents(const VirtualPathSet& keywords);
    void rebaseRecents(const VirtualPath& from, const VirtualPath& to);
    void restoreRecents();
    void saveRecents();
    void setupCompleter(QLineEdit* edit);
    SortedListItemModel* autocompleteModel() const { return m_autocompleteModel; }
    // The completion text of a keyword: its levels joined by " > ".
    static QString autocompleteText(const VirtualPath& keyword);

    // The undo participant.
    void applyUndoState() override;
    void undoStateCommitted() override;

    void log(const QString& message);
    QString keywordSetFilePath() const;

public slots:
    void addKeywordToSelectedImages(VirtualPath keyword);
    void addKeywordsToSelectedImages(VirtualPathSet keywords);
    void addKeywordsToImages(VirtualPathSet keywords, QModelIndexList modelIndexes);
    void addKeywordsToImage(VirtualPathSet keywords, QModelIndex modelIndex);
    void addKeywordToImages(VirtualPath keyword, QModelIndexList modelIndexes);
    void addKeywordToImage(VirtualPath keyword, QModelIndex modelIndex);
    void addKeywordSetToSelectedImages(QString setName);
    void removeKeywordFromSelectedImages(VirtualPath keyword);
    void removeKeywordsFromSelectedImages(VirtualPathSet keywords);
    void removeKeywordsFromImages(VirtualPathSet keywords, QModelIndexList modelIndexes);
    void removeKeywordFromImages(VirtualPath keyword, QModelIndexList modelIndexes);
    void removeKeywordFromImage(VirtualPath keyword, QModelIndex modelIndex);

signals:
    void recentsChanged(QList<VirtualPath> recents);
    void keywordAdded(VirtualPath keyword);
    void keywordRemoved(VirtualPath keyword);
    void keywordMoved(VirtualPath from, VirtualPath to);
    void undoableChanged(QUuid id);
    // A catalog move or delete that this manager asked for failed, or the
    // keyword-set file could not be read or written; for the user.
    void keywordOperationFailed(QString message);

private slots:
    void onKeywordsInserted(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void onKeywordsRemoved(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void onKeywordsRenamed(QUuid requestId, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId presetId);
    void onKeywordsAdded(QUuid requestId, VirtualPathList vps);
    void onKeywordDeleted(QUuid requestId, VirtualPath vp);
    void onKeywordMoved(QUuid requestId, VirtualPath from, VirtualPath to);
    void onKeywordDeleteFailed(QUuid requestId, VirtualPath vp);
    void onKeywordItemsTaken(QUuid requestId, VirtualPath vp, VirtualPathMembers members);
    void onMembersRestored(QUuid requestId, VirtualPathList vps, int missing);
    void onMembersRestoreFailed(QUuid requestId, VirtualPathList vps);
    void onKeywordMoveFailed(QUuid requestId, VirtualPath from, VirtualPath to);
    void onKeywordEditOfClosedCatalog(QUuid requestId);
    void onPresetInserted(QUuid requestId, VirtualPathsPresetId presetId);
    void onPresetRemoved(QUuid requestId, VirtualPathsPresetId presetId);
    void onPresetRenamed(QUuid requestId, VirtualPathsPresetId presetId, VirtualPathsPresetId oldPresetId);
    void queueAutocompleteAdd(VirtualPath keyword);
    void queueAutocompleteRemove(VirtualPath keyword);
    void queueAutocompleteMove(VirtualPath from, VirtualPath to);
    void queueAutocompleteCommit();

private:
    void recordKeywordChange(KeywordChangeKind kind, const VirtualPathSet& paths, const VirtualPath& from = VirtualPath(),
                             const VirtualPathMembers& members = VirtualPathMembers());
    void reportMembersNotRestored(const VirtualPathList& keywords, int missing);
    void recordKeywordSetChange(KeywordChangeKind kind, const QString& name);
    void startPersistTimer();
    void setRecents(const QList<VirtualPath>& recents);
    QModelIndexList selectedIndexes() const;
    // Stores new keyword sets for items through the item model, as one step.
    bool storeItemKeywords(const QModelIndexList& indexes, const QVariantList& values);
    QString defaultSetName() const;
    bool importSet(const QString& name, const VirtualPathList& keywords);

    QSet<QUuid> m_pendingRequests;
    // The images of a pending delete, until the store confirms it.
    QHash<QUuid, VirtualPathMembers> m_takenMembers;
    QSet<QUuid> m_restoreRequests;
    QString m_folder;
    MediaItemsModel* m_mediaItemsModel;
    KeywordsPool* m_pool;
    QList<VirtualPath> m_recents;
    SortedListItemModel* m_autocompleteModel;
    QSet<QString> m_autocompleteQueue;
    QTimer* m_autocompleteTimer;
    KeywordSetModel* m_keywordSetModel;
    KeywordSetProxyModel* m_keywordSetProxyModel;
    QTimer* m_persistTimer;
    bool m_logging = false;
};
