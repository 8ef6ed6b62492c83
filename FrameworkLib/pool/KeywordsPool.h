#pragma once

#include "VirtualPathsPool.h"

#include <QSet>
#include <QString>

// A client of the store that follows keyword paths only, with its signals
// named for keywords, and the keyword presets (keyword sets).
class KeywordsPool : public VirtualPathsPool
{
    Q_OBJECT
public:
    // An item's keyword paths with the words of all their levels.
    class Keywords
    {
    public:
        Keywords() = default;
        explicit Keywords(const QSet<VirtualPath>& paths);

        QSet<VirtualPath> paths() const { return m_paths; }
        QSet<QString> words() const { return m_words; }
        // The words again from these paths only.
        void setPaths(const QSet<VirtualPath>& paths);
        // Nothing for an empty path, another scheme or a path held already.
        void add(const VirtualPath& path);
        QString joined(const QString& separator) const;

    private:
        QSet<VirtualPath> m_paths;
        QSet<QString> m_words;
    };

    explicit KeywordsPool(QObject* parent = nullptr);

    // What a user types into a keyword field (VirtualPath::parseList).
    static QSet<VirtualPath> parseKeywords(const QString& text);

signals:
    void keywordsInserted(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void keywordsRemoved(QUuid requestId, VirtualPathList vps, VirtualPathsPresetId presetId);
    void keywordsRenamed(QUuid requestId, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId presetId);
    void keywordsAdded(QUuid requestId, VirtualPathList vps);
    void keywordDeleted(QUuid requestId, VirtualPath vp);
    void keywordDeleteFailed(QUuid requestId, VirtualPath vp);
    void keywordMoved(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void keywordMoveFailed(QUuid requestId, VirtualPath fromVp, VirtualPath toVp);
    void keywordEditOfClosedCatalog(QUuid requestId);
    void keywordPresetInserted(QUuid requestId, VirtualPathsPresetId presetId);
    void keywordPresetRemoved(QUuid requestId, VirtualPathsPresetId presetId);
    void keywordPresetRenamed(QUuid requestId, VirtualPathsPresetId newPresetName, VirtualPathsPresetId oldPresetName);

private slots:
    void onPresetInserted(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId);
    void onPresetRemoved(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId);
    void onPresetIdChanged(QUuid requestId, VirtualPath::SchemeType schemeType, VirtualPathsPresetId presetId,
                           VirtualPathsPresetId oldPresetId);
};

// The words, then "Keywords:", the number of paths and their encoded texts.
QDebug operator<<(QDebug debug, const KeywordsPool::Keywords& keywords);
