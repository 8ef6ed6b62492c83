#pragma once

#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

// The name of a preset of the store; the empty id names the all-paths preset.
using VirtualPathsPresetId = QString;

// A named selection of paths of one scheme, kept as a tree: every stored
// path's ancestors are stored too, and a path is directly followed by its
// descendants. Paths are told apart and ordered by their encoded texts
// without regard to letter case, and the branch of a path is found by the
// same rule, so the order and the branches never disagree. An index from
// every lower-cased level to the paths holding it answers name lookups, and
// one from every case-folded last level to the paths ending in it answers a
// flat keyword's look-up in one step however many paths there are.
// A plain value: copies are cheap and independent.
class VirtualPathsPreset
{
public:
    using Renames = QList<QPair<VirtualPath, VirtualPath>>;

    // The preset of no scheme, what the store answers for an absent preset.
    VirtualPathsPreset();
    // Each path of the scheme is added with its ancestors; others are ignored.
    VirtualPathsPreset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id,
                       const QSet<VirtualPath>& paths = {});

    VirtualPath::SchemeType scheme() const { return m_scheme; }
    VirtualPathsPresetId id() const { return m_id; }
    void setId(const VirtualPathsPresetId& id) { m_id = id; }
    int size() const { return m_paths.size(); }

    // Adds the path with its missing ancestors; answers the paths that were
    // new, ancestors first. *stored receives the instance kept for the path
    // (a stored path may differ from it in letter case). A new path below a
    // stored ancestor is kept both as it is and without its data.
    VirtualPathList add(const VirtualPath& path, VirtualPath* stored = nullptr);
    VirtualPathList addPaths(const VirtualPathList& paths, VirtualPathList* stored = nullptr);
    // The first stored path holding the name at any level (letter case
    // ignored), else a new one-level path of that name.
    VirtualPath findOrCreateByName(const QString& name, bool* created = nullptr);
    // Removes the path and its descendants; answers them, each before its ancestors.
    VirtualPathList remove(const VirtualPath& path);
    // Moves the branch of `from` below `to`; answers (old, new) pairs. An
    // empty source, or a target that is the source or lies below it, moves nothing.
    Renames rename(const VirtualPath& from, const VirtualPath& to);

    VirtualPathList paths() const;
    bool contains(const VirtualPath& path) const;
    // The stored instance equal to the path without regard to case, else fallback.
    VirtualPath storedPath(const VirtualPath& path, const VirtualPath& fallback) const;
    // The stored paths that hold the level (any letter case), in encoded order.
    VirtualPathList pathsWithFragment(const QString& fragment) const;
    // The first stored path, in the preset's order, whose last level is the
    // name without regard to letter case; the null path when none is.
    VirtualPath pathEndingIn(const QString& name) const;

    // Same scheme, same paths and same index; the id takes no part.
    bool operator==(const VirtualPathsPreset& other) const;
    bool operator!=(const VirtualPathsPreset& other) const { return !(*this == other); }

private:
    // An encoded text case-folded once, so that lookups compare plain texts
    // in the order of a case-insensitive comparison.
    struct Key
    {
        explicit Key(const VirtualPath& path) : text(path.toString().toCaseFolded()) {}
        QString text;
        bool operator<(const Key& other) const { return text < other.text; }
    };

    bool inBranch(const VirtualPath& root, const VirtualPath& path) const;
    void store(const VirtualPath& path);
    void index(const VirtualPath& path);
    void unindex(const VirtualPath& path);

    VirtualPath::SchemeType m_scheme = VirtualPath::UnknownScheme;
    VirtualPathsPresetId m_id;
    QMap<Key, VirtualPath> m_paths;
    // Lower-cased level -> the paths holding it, by encoded text (case-sensitive).
    QHash<QString, QMap<QString, VirtualPath>> m_fragmentIndex;
    // Case-folded last level -> the paths ending in it, in the preset's order.
    QHash<QString, QMap<Key, VirtualPath>> m_lastLevelIndex;
};
