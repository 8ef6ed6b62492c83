#pragma once

#include "VirtualPath.h"
#include "VirtualPathsPreset.h"

#include <QEvent>
#include <QList>
#include <QPair>
#include <QUuid>

class QDebug;
class VirtualPathsPool;

// The one store of the process of the keyword and collection paths it
// knows, with the presets of each scheme (the all-paths preset under the
// empty id, and named ones such as keyword sets). It is an index in memory:
// the catalog holds the lasting data and the pool, the managers and the
// metadata reader keep the store in step. Every change is posted as an
// event to every registered client pool, which relays it as signals on
// its own thread. Any thread may call it: each scheme has a read-write
// lock, held while a change posts its events, so a client receives the
// changes of one scheme in order.
class VirtualPathsPoolPrivate
{
public:
    class VirtualPathPoolEvent : public QEvent
    {
    public:
        enum Kind {
            Inserted = 0,
            Removed = 1,
            Renamed = 2,
            Added = 3,
            Deleted = 4,
            Moved = 5,
            PresetInserted = 6,
            PresetRemoved = 7,
            PresetIdChanged = 8,
        };

        explicit VirtualPathPoolEvent(int kind);
        static QEvent::Type eventType();

        int kind;
        VirtualPathList paths;
        QList<QPair<VirtualPath, VirtualPath>> renames;
        VirtualPathsPresetId presetId;
        VirtualPathsPresetId oldPresetId;
        VirtualPath::SchemeType scheme = VirtualPath::UnknownScheme;
        QUuid requestId;
    };

    static const VirtualPathsPresetId& allPathsPresetId();

    static void registerPool(VirtualPathsPool* pool);
    // Also drops the store events still queued for the pool.
    static void unregisterPool(VirtualPathsPool* pool);

    static QList<VirtualPathsPresetId> presetIds(VirtualPath::SchemeType scheme);
    static QList<VirtualPathsPreset> presets(VirtualPath::SchemeType scheme);
    static VirtualPathsPreset preset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id);
    static VirtualPathList paths(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id);
    // Whether the preset holds the path, encoded texts compared without regard to case.
    static bool contains(const VirtualPath& path, const VirtualPathsPresetId& id);
    static VirtualPath storedPath(const VirtualPath& path, const VirtualPathsPresetId& id, const VirtualPath& fallback);
    // The first path of the preset whose last level is the name, letter case
    // ignored (VirtualPathsPreset::pathEndingIn); the null path when none is.
    static VirtualPath pathEndingIn(VirtualPath::SchemeType scheme, const QString& name, const VirtualPathsPresetId& id);

    // The all-paths preset (empty id) is never inserted, removed or renamed.
    static bool insertPreset(const VirtualPathsPreset& preset);
    static bool removePreset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id);
    static bool changePresetId(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& oldId,
                               const VirtualPathsPresetId& newId);
    // Makes the named presets equal to the list; a single preset that went
    // and one that came with the same paths count as a rename.
    static void setPresets(VirtualPath::SchemeType scheme, const QList<VirtualPathsPreset>& presets);

    // Answers the stored instance; an empty path of no scheme when refused.
    static VirtualPath addVirtualPath(const VirtualPath& path, const VirtualPathsPresetId& id,
                                      const QUuid& requestId = QUuid());
    static VirtualPathList addVirtualPaths(const VirtualPathList& paths, const VirtualPathsPresetId& id);
    static VirtualPath addVirtualPathByName(VirtualPath::SchemeType scheme, const QString& name,
                                            const VirtualPathsPresetId& id);
    static bool removeVirtualPath(const VirtualPath& path, const VirtualPathsPresetId& id);
    // After the catalog deleted (moved) the path: every preset follows.
    static bool deleteVirtualPath(const VirtualPath& path, const QUuid& requestId);
    static bool moveVirtualPath(const VirtualPath& from, const VirtualPath& to, const QUuid& requestId);

    // Another catalog than the one the store's paths came from is opening:
    // the all-paths preset of the scheme keeps only the paths of its named
    // presets (the user's sets, which belong to no catalog) and the others
    // are posted as removed from it. The new catalog's paths come as its
    // pool reads them.
    static void forgetCatalogPaths(VirtualPath::SchemeType scheme);

    // Empties every preset and removes the named ones, posting nothing
    // (a fresh start for tests and a catalog that is closed).
    static void reset();

    static void dump(QDebug debug);

private:
    struct Private;
    static Private& store();
};

QDebug operator<<(QDebug debug, const VirtualPathsPoolPrivate&);
