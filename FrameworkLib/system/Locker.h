#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <unordered_set>

#include "LockTicket.h"
#include "LockerBase.h"

template <class LockData>
class Lockable;

// Grants or refuses folder locks on behalf of one lockable target, in the
// target's thread. A request conflicts with a held folder it equals, lies in
// (under a recursive holder) or contains (when it is recursive itself), unless
// both sides only read. Without forwardSharedLocks, read-only requests are
// granted at once without the target.
//
// Folder identity follows the file system: exact on Linux, letter case
// ignored where the file system ignores it; a missing trailing '/' is
// supplied. A read-only request may join read-only holders of the folder.
template <class LockData>
class Locker : public LockerBase
{
public:
    Locker(Lockable<LockData>* lockable, bool forwardSharedLocks, QObject* parent = nullptr);
    ~Locker() override;

    // Called by the target when the lock of `ticket` is in force. From
    // another thread the call is passed on to the locker's thread.
    void lockDone(const LockTicketPtr<LockData>& ticket);
    // Called by the target when the lock of `ticket` is released; as above.
    void unlockDone(const LockTicketPtr<LockData>& ticket);

    bool forwardsSharedLocks() const { return forwardSharedLocks_; }

    // Whether a request for folder would meet a folder this locker holds for
    // its target (requested or granted); holders for which passes is true
    // are not counted. Locker's thread only.
    bool folderConflicts(const QString& folder, bool recursive, bool shared,
                         const std::function<bool(const LockData&)>& passes = {}) const
    {
        return conflicts(folder, recursive, shared, passes);
    }

    // True when no ticket is held, pending or waiting to be released, and no
    // folder is registered. Locker's thread only.
    bool isIdle() const;

protected:
    void handleLockerEvent(QEvent* e) override;

private:
    using TicketPtr = LockTicketPtr<LockData>;
    using TicketSet = std::unordered_set<TicketPtr>;
    using FolderHash = QHash<QString, QVector<TicketPtr>>;

    void handleLock(const TicketPtr& ticket);
    void handleUnlock(const TicketPtr& ticket);
    bool conflicts(const QString& folder, bool recursive, bool shared,
                   const std::function<bool(const LockData&)>& passes = {}) const;
    void registerFolder(const QString& folder, bool recursive, const TicketPtr& ticket);
    void unregisterFolders(const TicketPtr& ticket);

    Lockable<LockData>* lockable_;
    bool forwardSharedLocks_;
    TicketSet pendingLocks_;
    TicketSet pendingUnlocks_;
    TicketSet lockedTickets_;
    TicketSet directTickets_;
    // Unlocks that came while the target had not confirmed the lock yet (a
    // caller that gave up waiting); they run as soon as it confirms.
    TicketSet releaseOnConfirm_;
    FolderHash plainFolders_;
    FolderHash recursiveFolders_;
};
