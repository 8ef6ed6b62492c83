#pragma once

#include "UndoStateFragmentData.h"

#include <QUuid>

class UndoableInvalidateReason;

// The mix-in of every participant of the catalog-wide undo. The owner writes
// its changes into currentFragment (copy on write leaves the stored steps as
// they are), sets the fragment's info to the change's description and then
// announces undoableChanged(id), which the undoer records as one step. The
// undoer sets both fragments to a stored one and calls applyUndoState() to
// move the owner back or forth.
class Undoable
{
public:
    // Both fragments start as the owner's initial (empty) fragment.
    explicit Undoable(UndoStateFragmentData* initialFragment);
    virtual ~Undoable();

    QUuid id() const { return m_id; }

    // Makes the live objects match the fragment just stored in both members.
    virtual void applyUndoState() = 0;
    // Called at each recorded step before the fragments are taken; an owner
    // that does not track its changes reads its live state in here.
    virtual void captureUndoState();
    // Called at each recorded step once committedFragment is currentFragment.
    virtual void undoStateCommitted();
    // The fragment to keep in place of a stored one that the reason concerns.
    virtual UndoStateFragment invalidateUndoState(const UndoStateFragment& fragment,
                                                  const UndoableInvalidateReason* reason);

    const UndoStateFragment& committedFragment() const { return m_committed; }
    const UndoStateFragment& currentFragment() const { return m_current; }
    void setCommittedFragment(const UndoStateFragment& fragment) { m_committed = fragment; }
    void setCurrentFragment(const UndoStateFragment& fragment) { m_current = fragment; }

protected:
    // The fragments as the owner's own kind, made unshared for writing.
    template <typename Fragment>
    Fragment* writableCommitted() { return static_cast<Fragment*>(m_committed.data()); }
    template <typename Fragment>
    Fragment* writableCurrent() { return static_cast<Fragment*>(m_current.data()); }
    template <typename Fragment>
    const Fragment* committed() const { return static_cast<const Fragment*>(m_committed.constData()); }
    template <typename Fragment>
    const Fragment* current() const { return static_cast<const Fragment*>(m_current.constData()); }

private:
    const QUuid m_id;
    UndoStateFragment m_committed;
    UndoStateFragment m_current;
};
