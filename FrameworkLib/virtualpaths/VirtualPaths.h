#pragma once

#include "VirtualPath.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QStringList>

// The virtual paths of one media item, grouped by scheme: each path sits in
// the set of its own scheme.
class VirtualPaths
{
public:
    enum MatchFlag { ExactMatch = 1, AncestorMatch = 2, DescendantMatch = 4 };

    VirtualPaths() = default;
    explicit VirtualPaths(const QSet<VirtualPath>& paths);
    explicit VirtualPaths(const VirtualPathList& paths);
    // Every non-empty text parsed as an encoded path.
    explicit VirtualPaths(const QStringList& encoded);

    KeywordPaths keywords() const { return m_paths.value(VirtualPath::KeywordScheme); }
    CollectionPaths collections() const { return m_paths.value(VirtualPath::CollectionScheme); }
    void setKeywords(const KeywordPaths& paths) { m_paths.insert(VirtualPath::KeywordScheme, paths); }
    void setCollections(const CollectionPaths& paths) { m_paths.insert(VirtualPath::CollectionScheme, paths); }
    QSet<VirtualPath> paths(VirtualPath::SchemeType scheme) const { return m_paths.value(scheme); }
    void setPaths(VirtualPath::SchemeType scheme, const QSet<VirtualPath>& paths) { m_paths.insert(scheme, paths); }
    void insert(const VirtualPath& path) { m_paths[path.schemeType()].insert(path); }

    VirtualPathSet toSet() const;
    VirtualPathList toList() const;
    QStringList toStringList() const;
    bool isEmpty() const;

    // Looks in the set of the path's scheme only; the flags are tried in the
    // order exact, ancestor, descendant.
    bool contains(const VirtualPath& path, int flags = ExactMatch) const;
    bool containsAncestorOf(const VirtualPath& path) const;
    bool containsDescendantOf(const VirtualPath& path) const;
    // Whether these paths satisfy the criteria: mode 0 all of them, 1 any,
    // 2 none, each tested with contains and the flags.
    bool matches(const VirtualPaths& criteria, int mode, int flags) const;

    bool operator==(const VirtualPaths& other) const { return toSet() == other.toSet(); }
    bool operator!=(const VirtualPaths& other) const { return !(*this == other); }

    // Registers VirtualPath, VirtualPaths, KeywordPaths and CollectionPaths
    // with the meta-type system; safe to call more than once.
    static void registerMetaTypes();

private:
    friend QDebug operator<<(QDebug debug, const VirtualPaths& paths);
    QHash<quint32, QSet<VirtualPath>> m_paths;
};

QDebug operator<<(QDebug debug, const VirtualPaths& paths);

Q_DECLARE_METATYPE(VirtualPaths)
