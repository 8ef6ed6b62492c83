#pragma once

#include "AbstractMediaItemHandler.h"
#include "UndoStateFragmentData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>
#include <QVector>

class Undoable;
class UndoableInvalidateReason;

// The catalog-wide undo: one step may span several independent participants
// (items, selection, collections, keywords, the current folder), and all of
// them move back and forth together. Each step holds every registered
// participant's fragment; recording shares fragments and copies none.
//
// The last state of the redo stack is always the current one: undo moves a
// state from the undo stack onto the redo stack and applies it, redo moves
// one back. The undoer lives on the main thread; item notices from other
// threads are handed to it there before stored steps are rewritten.
class Undoer : public QObject, public MediaItemHandler<-1>
{
    Q_OBJECT
public:
    struct State
    {
        QHash<QUuid, UndoStateFragment> fragments;
        QUuid sourceId;
    };

    // The number of steps has no limit; what the stored steps hold has.
    // Every step holds each item copy its participant ever took (about
    // 150 bytes an entry even shared), so a session that rates thousands of
    // photographs one by one would grow without bound: beyond this many
    // recorded things (fragment weights) the oldest steps go.
    static constexpr qint64 DefaultStoredWeight = 1000000;

    explicit Undoer(QObject* parent = nullptr);
    ~Undoer() override;

    // Participants are captured and applied in registration order; one
    // that is a QObject takes part until it is destroyed.
    void registerUndoable(Undoable* undoable);

    QString lastMessage() const { return m_lastMessage; }
    // The description of the step undo() would take back (what lastMessage
    // is after it); empty without one. redoDescription likewise for redo().
    QString undoDescription() const;
    QString redoDescription() const;
    qint64 storedWeightBudget() const { return m_storedWeightBudget; }
    // The newest step stays whatever it weighs.
    void setStoredWeightBudget(qint64 weight);
    qint64 storedWeight() const;

    int undoCount() const { return m_undoStack.size(); }
    int redoCount() const { return qMax(0, m_redoStack.size() - 1); }
    const QVector<State>& undoStack() const { return m_undoStack; }
    const QVector<State>& redoStack() const { return m_redoStack; }

public slots:
    void clearStack();
    bool commit(QUuid id);
    bool canUndo() const;
    bool undo();
    bool redo();
    // Lets every participant rewrite its fragments in every stored state;
    // the caller keeps the reason.
    void invalidate(UndoableInvalidateReason* reason);
    void beginBundling(QUuid id);
    void endBundling(QUuid id, QString message, bool saveBundle);

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;
    void mediaItemsUpdated(int origin, const MediaList& items) override;

private:
    void captureStates(State& before, State& after);
    void setState(const State& newState, const State& source);
    void invalidateOnOwnThread(const MediaList& items, bool deleted);
    void dropStepsBeyondBudget();
    static qint64 weightOf(const State& state);
    static QString dump(const State& state);

    QList<Undoable*> m_undoables;
    QVector<State> m_undoStack;
    QVector<State> m_redoStack;
    QString m_lastMessage;
    QUuid m_bundleId;
    qint64 m_storedWeightBudget = DefaultStoredWeight;
};
