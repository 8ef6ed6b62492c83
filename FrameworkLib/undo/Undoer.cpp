/*
 * Records steps that span all registered participants and moves them back and forth. A state holds
 * one fragment per participant and the id of the participant whose change produced it. The last
 * entry of m_redoStack is the present state, and the last of m_undoStack is the one before it.
 * After three commits the stacks hold s0 s1 s2 and s3; undo makes them s0 s1 and s3 s2, and redo
 * reverses that. Invalidation rewrites the fragments of both stacks on this object's thread.
 */
#include "Undoer.h"

#include "LogToConsole.h"
#include "Undoable.h"
#include "UndoableInvalidateReason.h"

#include <QDebug>
#include <QThread>

namespace {

// The fragment of an undoable in a state; null when the state has none.
UndoStateFragment fragmentOf(const Undoer::State& state, const QUuid& id)
{
    return state.fragments.value(id);
}

} // namespace

Undoer::Undoer(QObject* parent)
    : QObject(parent)
{
}

Undoer::~Undoer()
{
    // Notices on other threads must be out of this object before its stacks go.
    stopHandling();
}

// By the time destroyed() is emitted the participant's own part is already gone, so the captured
// pointer is only compared, not followed. A participant that is no QObject gets no such removal
// and must live as long as steps are recorded or applied.
void Undoer::registerUndoable(Undoable* undoable)
{
    if (!undoable)
        return;
    m_undoables.append(undoable);
    // A participant may go before the undoer (a window's panel while the
    // window tears down): a step recorded after that must not reach it.
    if (auto* object = dynamic_cast<QObject*>(undoable))
        connect(object, &QObject::destroyed, this, [this, undoable] { m_undoables.removeAll(undoable); });
}

void Undoer::setStoredWeightBudget(qint64 weight)
{
    m_storedWeightBudget = weight;
    dropStepsBeyondBudget();
}

qint64 Undoer::weightOf(const State& state)
{
    qint64 weight = 0;
    for (const UndoStateFragment& fragment : state.fragments) {
        if (fragment.constData())
            weight += fragment.constData()->weight();
    }
    return weight;
}

// Counts the undo stack only. A fragment shared by several states counts in each of them: weight 5
// in three states makes 15.
qint64 Undoer::storedWeight() const
{
    qint64 weight = 0;
    for (const State& state : m_undoStack)
        weight += weightOf(state);
    return weight;
}

void Undoer::dropStepsBeyondBudget()
{
    // Counts the steps to drop from the oldest on, then removes them in one go. Weights 4, 3 and 5
    // with a budget of 8 lose the first, since 8 is not over it; with a budget of 2 the 5 still
    // stays, because the newest step is kept whatever it weighs.
    qint64 weight = storedWeight();
    int dropped = 0;
    while (weight > m_storedWeightBudget && m_undoStack.size() - dropped > 1) {
        weight -= weightOf(m_undoStack.at(dropped));
        ++dropped;
    }
    if (dropped > 0) {
        m_undoStack.remove(0, dropped);
        LogToConsole(QStringLiteral("Undo: the %1 oldest steps were dropped to keep the stored steps within %2 "
                                    "recorded things")
                         .arg(dropped)
                         .arg(m_storedWeightBudget));
    }
}

void Undoer::clearStack()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_lastMessage = QString();
}

bool Undoer::commit(QUuid id)
{
    // During bundling nothing is recorded, so the changes gather in the participants' current
    // fragments until the bundle ends.
    if (id.isNull() || !m_bundleId.isNull())
        return false;
    m_lastMessage = QString();

    State before;
    State after;
    captureStates(before, after);
    after.sourceId = id;
    // The state being left keeps the id of the participant that produced it, so its description
    // can still be found after an undo. It must be read before the redo stack is cleared.
    if (!m_redoStack.isEmpty())
        before.sourceId = m_redoStack.last().sourceId;

    m_undoStack.append(before);
    m_redoStack.clear();
    m_redoStack.append(after);
    dropStepsBeyondBudget();
    return true;
}

namespace {

// The description a state's own participant recorded for the step that
// produced it.
QString ownDescription(const Undoer::State& state)
{
    // Const, so that reading the description doesn't copy a shared fragment.
    const UndoStateFragment own = fragmentOf(state, state.sourceId);
    return own ? own->info : QString();
}

} // namespace

QString Undoer::undoDescription() const
{
    // Undo takes back the step that led to the present state, so the text comes from the top of
    // the redo stack.
    return m_undoStack.isEmpty() || m_redoStack.isEmpty() ? QString() : ownDescription(m_redoStack.last());
}

QString Undoer::redoDescription() const
{
    // The entry below the present state is the one redo would go to; with a single entry there is
    // nothing to redo.
    return m_redoStack.size() < 2 ? QString() : ownDescription(m_redoStack.at(m_redoStack.size() - 2));
}

bool Undoer::canUndo() const
{
    return !m_undoStack.isEmpty();
}

bool Undoer::undo()
{
    if (m_undoStack.isEmpty())
        return false;
    // A commit leaves the present state on the redo stack and redo() never takes the last one, so
    // it isn't empty here. Held by value because the append below may move the stack's storage.
    const State source = m_redoStack.last();
    const State target = m_undoStack.takeLast();
    m_redoStack.append(target);
    qDebug().noquote() << QStringLiteral("*").repeated(39) + QStringLiteral(" Undo ") + QStringLiteral("*").repeated(52);
    setState(target, source);
    return true;
}

bool Undoer::redo()
{
    if (m_redoStack.size() < 2)
        return false;
    m_undoStack.append(m_redoStack.takeLast());
    const State newState = m_redoStack.last();
    qDebug().noquote() << QStringLiteral("*").repeated(40) + QStringLiteral(" Redo ") + QStringLiteral("*").repeated(52);
    // The step that moves is the one that produced the new state, so that state is also the
    // source; undo() passes the state it leaves instead.
    setState(newState, newState);
    return true;
}

void Undoer::captureStates(State& before, State& after)
{
    for (Undoable* undoable : qAsConst(m_undoables)) {
        // The order matters: the owner first brings its current fragment up to date, then both are
        // taken, and only then does the current one become the committed one, ready for the next
        // step.
        undoable->captureUndoState();
        const UndoStateFragment b = undoable->committedFragment();
        const UndoStateFragment a = undoable->currentFragment();
        undoable->setCommittedFragment(a);
        undoable->undoStateCommitted();
        before.fragments.insert(undoable->id(), b);
        after.fragments.insert(undoable->id(), a);
    }
}

void Undoer::setState(const State& newState, const State& source)
{
    qDebug().noquote() << QStringLiteral("--------------------------------------------- setState - source:")
                       << source.sourceId.toString();
    qDebug().noquote() << QStringLiteral("--------------- Source State ----------");
    qDebug().noquote() << dump(source);
    qDebug().noquote() << QStringLiteral("--------------- New State ----------");
    qDebug().noquote() << dump(newState);

    m_lastMessage = QString();
    const auto apply = [&newState](Undoable* undoable) {
        // Null for a participant registered after the state was recorded, so applyUndoState() has
        // to cope with a null fragment. Both members are set first because it works from them.
        const UndoStateFragment fragment = fragmentOf(newState, undoable->id());
        undoable->setCommittedFragment(fragment);
        undoable->setCurrentFragment(fragment);
        undoable->applyUndoState();
    };

    // The participant whose step moves goes first.
    Undoable* first = nullptr;
    if (!source.sourceId.isNull()) {
        for (Undoable* undoable : qAsConst(m_undoables)) {
            if (undoable->id() == source.sourceId) {
                first = undoable;
                break;
            }
        }
    }
    // If the step's participant is gone, the message stays null and the others are still applied.
    if (first) {
        apply(first);
        const UndoStateFragment own = fragmentOf(source, first->id());
        m_lastMessage = own ? own->info : QString();
    }
    for (Undoable* undoable : qAsConst(m_undoables)) {
        if (undoable != first && undoable->id() != source.sourceId)
            apply(undoable);
    }
}

void Undoer::invalidate(UndoableInvalidateReason* reason)
{
    if (!reason)
        return;
    const auto rewrite = [this, reason](QVector<State>& stack) {
        for (State& state : stack) {
            QHash<QUuid, UndoStateFragment> fragments;
            // Rebuilt from the participants registered now, so fragments of those that are gone
            // drop out of the state.
            for (Undoable* undoable : qAsConst(m_undoables)) {
                const UndoStateFragment old = fragmentOf(state, undoable->id());
                UndoStateFragment kept = undoable->invalidateUndoState(old, reason);
                // A result that is the old fragment stays shared: nothing of it changed.
                // (Tested through constData: a writable pointer's conversion would copy it.)
                if (kept.constData() && old.constData() && kept.constData() != old.constData()) {
                    detachFragment(kept);
                    // The description is carried over, so the undo and redo texts survive whatever
                    // fragment the participant returned.
                    kept->info = old->info;
                }
                fragments.insert(undoable->id(), kept);
            }
            state.fragments = fragments;
        }
    };
    // The redo stack holds the present state too, so it must be rewritten along with the older
    // ones.
    rewrite(m_undoStack);
    rewrite(m_redoStack);
}

void Undoer::beginBundling(QUuid id)
{
    // commit() only tests that this isn't null, so a null id would leave bundling off.
    m_bundleId = id;
}

void Undoer::endBundling(QUuid id, QString message, bool saveBundle)
{
    // Reset first, since commit() refuses while a bundle is open. Without saveBundle no step is
    // recorded, and the participants' fragments stay as they are. A null message keeps the
    // participant's own description, while an empty one that isn't null replaces it.
    m_bundleId = QUuid();
    if (!saveBundle || !commit(id) || message.isNull())
        return;
    State& current = m_redoStack.last();
    auto found = current.fragments.find(current.sourceId);
    if (found == current.fragments.end() || !found.value().constData())
        return;
    found.value()->info = message; // writing detaches it from the participant's copy
}

void Undoer::mediaItemsBatch(int, const MediaList& items, int batchKind)
{
    if (batchKind == ItemsRemoved)
        invalidateOnOwnThread(items, true);
}

void Undoer::mediaItemsUpdated(int origin, const MediaList& items)
{
    if (origin == 1)
        invalidateOnOwnThread(items, false);
}

void Undoer::invalidateOnOwnThread(const MediaList& items, bool deleted)
{
    // The list is captured by value because a queued run happens after the caller's reference may
    // have ended; the reason lives on the stack for the length of the call.
    const auto run = [this, items, deleted] {
        if (deleted) {
            UIRMediaFilesDeleted reason(items);
            invalidate(&reason);
        } else {
            UIRMediaFilesChanged reason(items);
            invalidate(&reason);
        }
    };
    // On its own thread the stacks are rewritten before this returns; from another thread the work
    // waits for the event loop, so the stacks are not touched by two threads here.
    if (QThread::currentThread() == thread())
        run();
    else
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
}

QString Undoer::dump(const State& state)
{
    QStringList parts;
    parts << QStringLiteral("Source:") + state.sourceId.toString() + QStringLiteral("\n");
    // Participants appear in hash order, which is not their order of registration.
    for (auto it = state.fragments.cbegin(); it != state.fragments.cend(); ++it)
        parts << it.key().toString() + (it.value() ? it.value()->debugText() : QString()) + QStringLiteral("\n");
    return parts.join(QLatin1Char(' '));
}
