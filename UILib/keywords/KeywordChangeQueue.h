#pragma once

#include "VirtualPath.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

class KeywordFlowWidget;

// The keyword library's changes on their way to a flow of all keywords, in
// the order they came, at most 100 units (keywords added or removed, moves)
// a turn: the first turn at once, the next ones 50 ms apart, so that a
// burst of thousands never blocks the interface.
class KeywordChangeQueue : public QObject
{
    Q_OBJECT

public:
    struct Change
    {
        enum Kind { Add = 0, Remove = 1, Move = 2 } kind;
        QSet<VirtualPath> keywords;
        VirtualPath from;
        VirtualPath to;
    };
    static constexpr int UnitsPerTurn = 100;
    static constexpr int TurnIntervalMs = 50;

    explicit KeywordChangeQueue(KeywordFlowWidget* flow, QObject* parent = nullptr);

    const QList<Change>& pending() const { return pending_; }
    void clear();

public slots:
    void keywordAdded(const VirtualPath& keyword);
    void keywordRemoved(const VirtualPath& keyword);
    void keywordMoved(const VirtualPath& from, const VirtualPath& to);
    // One turn: up to 100 units of the oldest changes.
    void processBatch();

signals:
    // After each turn, with the units it applied.
    void batchApplied(int units);

private:
    void schedule();

    KeywordFlowWidget* flow_;
    QList<Change> pending_;
    QTimer timer_;
};
