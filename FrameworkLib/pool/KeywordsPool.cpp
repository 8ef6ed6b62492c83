/*
 * Narrows the path store client to keyword paths and presets, and keeps an item's keyword words
 * beside its paths. Path signals are passed on signal to signal; preset signals go through slots
 * that leave out the scheme, which the keyword signals do not carry. Keywords fills its word set
 * from the fragments of its paths, either afresh in setPaths or path by path in add.
 */
#include "KeywordsPool.h"

#include <QDebug>
#include <QStringList>

KeywordsPool::Keywords::Keywords(const QSet<VirtualPath>& paths)
{
    setPaths(paths);
}

void KeywordsPool::Keywords::setPaths(const QSet<VirtualPath>& paths)
{
    m_paths = paths;
    // Words are not counted per path, so a word that two paths share is held once and the set can
    // only be rebuilt, not reduced: a/b and a/c give a, b and c.
    m_words.clear();
    for (const VirtualPath& path : paths) {
        for (const QString& word : path.fragments())
            m_words.insert(word);
    }
}

void KeywordsPool::Keywords::add(const VirtualPath& path)
{
    // The scheme test keeps the words of other paths out; setPaths makes no such test and takes
    // the set as given.
    if (path.isEmpty() || path.schemeType() != VirtualPath::KeywordScheme || m_paths.contains(path))
        return;
    m_paths.insert(path);
    for (const QString& word : path.fragments())
        m_words.insert(word);
}

QString KeywordsPool::Keywords::joined(const QString& separator) const
{
    // The order of the words is the set's and can differ between runs; no words give an empty
    // string.
    return QStringList(m_words.begin(), m_words.end()).join(separator);
}

KeywordsPool::KeywordsPool(QObject* parent)
    : VirtualPathsPool(parent)
{
    setSchemes({ VirtualPath::KeywordScheme });
    connect(this, &VirtualPathsPool::virtualPathsInserted, this, &KeywordsPool::keywordsInserted);
    connect(this, &VirtualPathsPool::virtualPathsRemoved, this, &KeywordsPool::keywordsRemoved);
    connect(this, &VirtualPathsPool::virtualPathsRenamed, this, &KeywordsPool::keywordsRenamed);
    connect(this, &VirtualPathsPool::virtualPathsAdded, this, &KeywordsPool::keywordsAdded);
    connect(this, &VirtualPathsPool::virtualPathDeleted, this, &KeywordsPool::keywordDeleted);
    connect(this, &VirtualPathsPool::virtualPathDeleteFailed, this, &KeywordsPool::keywordDeleteFailed);
    connect(this, &VirtualPathsPool::virtualPathMoved, this, &KeywordsPool::keywordMoved);
    connect(this, &VirtualPathsPool::virtualPathMoveFailed, this, &KeywordsPool::keywordMoveFailed);
    connect(this, &VirtualPathsPool::virtualPathEditOfClosedCatalog, this, &KeywordsPool::keywordEditOfClosedCatalog);
    connect(this, &VirtualPathsPool::presetInserted, this, &KeywordsPool::onPresetInserted);
    connect(this, &VirtualPathsPool::presetRemoved, this, &KeywordsPool::onPresetRemoved);
    connect(this, &VirtualPathsPool::presetIdChanged, this, &KeywordsPool::onPresetIdChanged);
}

QSet<VirtualPath> KeywordsPool::parseKeywords(const QString& text)
{
    return VirtualPath::parseList(VirtualPath::KeywordScheme, text);
}

void KeywordsPool::onPresetInserted(QUuid requestId, VirtualPath::SchemeType, VirtualPathsPresetId presetId)
{
    emit keywordPresetInserted(requestId, presetId);
}

void KeywordsPool::onPresetRemoved(QUuid requestId, VirtualPath::SchemeType, VirtualPathsPresetId presetId)
{
    emit keywordPresetRemoved(requestId, presetId);
}

void KeywordsPool::onPresetIdChanged(QUuid requestId, VirtualPath::SchemeType, VirtualPathsPresetId presetId,
                                     VirtualPathsPresetId oldPresetId)
{
    // The new id goes first, then the old one, as in the base signal.
    emit keywordPresetRenamed(requestId, presetId, oldPresetId);
}

QDebug operator<<(QDebug debug, const KeywordsPool::Keywords& keywords)
{
    const QDebugStateSaver saver(debug);
    // Printed before nospace and noquote are set, so the words keep the caller's format and the
    // paths do not.
    debug << keywords.words();
    debug.nospace().noquote() << "Keywords:" << keywords.paths().size() << "[";
    for (const VirtualPath& path : keywords.paths())
        debug << path.toString() << ",";
    debug << "]";
    return debug;
}
