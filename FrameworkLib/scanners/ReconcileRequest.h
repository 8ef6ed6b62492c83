#pragma once

#include "PrioritizableRequest.h"
#include "WatcherRegistry.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVector>

class MediaItemsPool;
class QDebug;
class QObject;

// What part of the disk must be compared with the catalog, and why: one
// folder, one file, one sidecar, one media item, or a lock on a pair of
// folders. A handle: copies share one private part and see each other's
// changes; the part goes with the last handle. The variants
// (FileReconcileRequest and so on) only construct their private part.
//
// Before the reconciler works on a request, the catalog data it needs is
// loaded into the media items pool: populate asks for what is missing and the
// reconciler reports each answer; 0 from populate means ready. Progress is
// posted to the request's watchers as ReconcileRequestEvents.
//
// Paths are folder texts in the form of toFolderPath and compare exactly, as
// the file system names them: "/a/B/" and "/a/b/" are two folders.
class ReconcileRequest : public PrioritizableRequest<ReconcileRequest>
{
public:
    enum Target : qint32 {
        TargetNone = 0,
        TargetFolder = 1,
        TargetFile = 3,
        TargetSidecar = 4,
        TargetMediaItem = 5,
        TargetLock = 6,
    };
    enum Cause : qint32 {
        CauseScan = 0,
        CauseAdded = 1,
        CauseRemoved = 2,
        CauseMoved = 3,
        CauseChanged = 4,
    };
    enum State : qint32 {
        StateIdle = 0,
        StatePopulating = 1,
        StatePopulated = 2,
    };
    // Bits of what a request waits for before it can be reconciled.
    enum PopulateBit : qint32 {
        PopulatePaths = 1,
        PopulateScan = 2,
        PopulateCatalogFolders = 4,
        PopulateMediaFiles = 8,
    };

    class Private : public PrioritizableRequestData
    {
    public:
        Private(Target target, Cause cause, int priority);
        ~Private() override;

        virtual bool needsPathLock() const { return true; }
        virtual bool recursive() const { return false; }
        virtual QString additionalPath() const { return QString(); }
        virtual void populateWith(MediaItemsPool* pool);
        virtual void clearPopulated();

        // Records a path the pool must load; an empty path is ignored.
        void addPendingPath(const QString& path);
        // The completion rule: a populating request whose every needed bit
        // is done becomes populated.
        void checkPopulated();
        void markPathPopulated(const QString& path);
        void markDone(int bit);
        // Posts a notice to every watcher of every registry.
        void notify(ReconcileRequestEvent::Kind kind, int value = 0) const;

        bool isNull = false;
        bool valid = false;
        bool canceled = false;
        int spawnedCount = -1;
        State state = StateIdle;
        int pendingMask = 0;
        int doneMask = 0;
        Target target;
        Cause cause;
        QString path;
        QUuid mediaFileHash;
        QHash<QString, bool> populatePaths;
        QVector<WatcherRegistry::Ptr> watcherRegistries;
    };

    // The null request: no request at all.
    ReconcileRequest();
    virtual ~ReconcileRequest();
    ReconcileRequest(const ReconcileRequest&) = default;
    ReconcileRequest& operator=(const ReconcileRequest&) = default;

    bool isNull() const { return d->isNull; }
    bool isValid() const { return d->valid; }
    bool isCanceled() const { return d->canceled; }
    int priority() const { return d->priority; }
    Target target() const { return d->target; }
    Cause cause() const { return d->cause; }
    State state() const { return d->state; }
    int pendingMask() const { return d->pendingMask; }
    int doneMask() const { return d->doneMask; }
    int spawnedCount() const { return d->spawnedCount; }
    const QString& path() const { return d->path; }
    const QUuid& mediaFileHash() const { return d->mediaFileHash; }
    bool needsPathLock() const { return d->needsPathLock(); }
    bool recursive() const { return d->recursive(); }
    // The second folder of the request (new folder of a move, destination
    // of a lock); empty when there is none or it is the same as path().
    QString additionalPath() const { return d->additionalPath(); }
    WatcherRegistry::Ptr firstRegistry() const;
    const QVector<WatcherRegistry::Ptr>& watcherRegistries() const { return d->watcherRegistries; }

    // Starts or continues populating; returns the bits still missing.
    int populate(MediaItemsPool* pool);
    void resetPopulate();
    void markPathPopulated(const QString& path);
    // The pool finished loading the media files of mediaFileHash; only
    // PopulateMediaFiles is accepted.
    void mediaFilesLoaded(int bit);
    void checkPopulated();
    void addPendingPath(const QString& path);
    QVector<QString> pendingPaths() const;

    void setCanceled(bool canceled);
    // Folds the watchers of another request for the same target into this
    // one; a canceled request is revived first.
    void mergeWatchers(const ReconcileRequest& other);
    void notifySpawned(int count);

    // How a ReconcileRequestWatcher joins and leaves a request's registry.
    static void addWatcher(const WatcherRegistry::Ptr& registry, const ReconcileRequest& request, QObject* watcher);
    static void removeWatcher(const WatcherRegistry::Ptr& registry, QObject* watcher);

    // The private part as a variant's, null when it is of another kind.
    template <typename P>
    P* as() const
    {
        return dynamic_cast<P*>(d.data());
    }
    const Private* data() const { return d.data(); }
    Private* data() { return d.data(); }

    // Two handles of the same request.
    bool operator==(const ReconcileRequest& other) const { return d == other.d; }
    bool operator!=(const ReconcileRequest& other) const { return d != other.d; }

protected:
    explicit ReconcileRequest(Private* data);

    QExplicitlySharedDataPointer<Private> d;

    friend uint qHash(const ReconcileRequest& request, uint seed);
};

uint qHash(const ReconcileRequest& request, uint seed = 0);
QDebug operator<<(QDebug stream, const ReconcileRequest& request);

Q_DECLARE_METATYPE(ReconcileRequest)
