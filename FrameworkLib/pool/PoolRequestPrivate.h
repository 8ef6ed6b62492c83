#pragma once

#include "VirtualMediaItem.h"
#include "VirtualPath.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <memory>

// The items that held each keyword or collection path: what a delete took
// from them, and what putting the memberships back gives them again.
using VirtualPathMembers = QHash<VirtualPath, MediaList>;

// A handle to the shared state of one asynchronous pool operation: what it
// does, where it stands, and the PoolRequest that hears of every change of
// its state (as a posted event, so on that object's own thread). Copies
// share the state.
class PoolRequestPrivate
{
public:
    enum Type {
        NoType = 0,
        DeleteVirtualPath = 2,
        MoveVirtualPath = 3,
        CopyVirtualPath = 4,
        FillMediaItem = 5,
        RestoreVirtualPathMembers = 6,
    };
    enum Kind { PlainRequest = 0, VirtualPathRequest = 1, MediaItemRequest = 2 };
    enum State { Queued = 0, Populating = 1, Ready = 2, Executing = 3, Done = 4, Failed = 5 };

    class StateChangedEvent : public QEvent
    {
    public:
        StateChangedEvent(int oldState, int newState);
        static QEvent::Type eventType();
        const int oldState;
        const int newState;
    };

    class Private
    {
    public:
        Private(int type, int kind, int priority);
        virtual ~Private();

        virtual bool isLoaded() const;
        virtual void setVirtualPathLoaded(const VirtualPath& path, bool ok);
        // The items of the file a request asked about, or none (ok false).
        virtual void setMediaItemLoaded(const VirtualMediaItem& result, bool ok);
        virtual void execute();

        void setState(int state);
        void attach(QObject* receiver);
        void detach();

        const int type;
        const int kind;
        std::atomic<int> state { Queued };
        const QUuid id;
        const int priority;
        // Bit 0: the request may be dropped when the database thread stops.
        int flags = 0;

    private:
        void removePostedEventsLocked();

        QMutex m_mutex;
        QObject* m_receiver = nullptr;
    };

    PoolRequestPrivate();
    virtual ~PoolRequestPrivate();

    Private* d() const { return m_d.get(); }
    int type() const { return m_d->type; }
    int state() const { return m_d->state; }
    QUuid id() const { return m_d->id; }
    // The loader's priority for loads made on behalf of the request.
    static int loaderPriority(int requestPriority);

protected:
    explicit PoolRequestPrivate(std::shared_ptr<Private> d);

private:
    friend class PRPVirtualPath;
    std::shared_ptr<Private> m_d;
};

// A request to delete, move or copy a keyword or collection path, or to
// give images back the paths a delete took from them.
class PRPVirtualPath : public PoolRequestPrivate
{
public:
    class Private : public PoolRequestPrivate::Private
    {
    public:
        Private(int type, const QList<VirtualPath>& paths, bool recursive);
        bool isLoaded() const override;
        void setVirtualPathLoaded(const VirtualPath& path, bool ok) override;

        // A delete: the items that held the path or a path below it, as
        // copies, by the path they held; set before the request is done.
        // A restore: the memberships to put back.
        VirtualPathMembers members() const;
        void setMembers(const VirtualPathMembers& members);
        // A restore: how many of the recorded items were no longer there.
        int missing() const;
        void setMissing(int missing);

        const QList<VirtualPath> virtualPaths;
        const bool recursive;

    private:
        mutable QMutex m_pendingMutex;
        QSet<VirtualPath> m_pending;
        VirtualPathMembers m_members;
        int m_missing = 0;
    };

    static PRPVirtualPath deletion(const VirtualPath& path);
    static PRPVirtualPath move(const VirtualPath& from, const VirtualPath& to);
    static PRPVirtualPath copy(const VirtualPath& from, const VirtualPath& to, bool recursive);
    // Nothing to load: the items are looked up when it runs.
    static PRPVirtualPath restore(const VirtualPathMembers& members);
    // The same request under its own type; the handle's kind must be
    // VirtualPathRequest.
    static PRPVirtualPath of(const PoolRequestPrivate& request);

    Private* path() const { return static_cast<Private*>(d()); }

private:
    explicit PRPVirtualPath(std::shared_ptr<Private> d);
};

// A request for every item of an item's file: the item and its virtual
// copies, loading the file's folder first when it is not in memory.
class PRPVmi : public PoolRequestPrivate
{
public:
    static constexpr int kPriority = 100;

    class Private : public PoolRequestPrivate::Private
    {
    public:
        explicit Private(const MediaItemPtr& item);
        bool isLoaded() const override;
        void setMediaItemLoaded(const VirtualMediaItem& result, bool ok) override;
        void execute() override;
        VirtualMediaItem result() const;

        const MediaItemPtr item;

    private:
        mutable QMutex m_resultMutex;
        VirtualMediaItem m_result;
    };

    static PRPVmi forItem(const MediaItemPtr& item);
    // The request of a handle whose kind is MediaItemRequest; null otherwise.
    static Private* of(const PoolRequestPrivate& request);

private:
    explicit PRPVmi(std::shared_ptr<Private> d);
};

Q_DECLARE_METATYPE(PoolRequestPrivate)
