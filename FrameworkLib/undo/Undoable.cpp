/*
 * Starts both fragments as one shared object and gives the optional hooks neutral defaults;
 * returning the same fragment tells the undoer that nothing changed.
 */
#include "Undoable.h"

Undoable::Undoable(UndoStateFragmentData* initialFragment)
    : m_id(QUuid::createUuid())
    , m_committed(initialFragment)
    , m_current(m_committed)
{
}

Undoable::~Undoable() = default;

void Undoable::captureUndoState()
{
}

void Undoable::undoStateCommitted()
{
}

UndoStateFragment Undoable::invalidateUndoState(const UndoStateFragment& fragment, const UndoableInvalidateReason*)
{
    return fragment;
}
