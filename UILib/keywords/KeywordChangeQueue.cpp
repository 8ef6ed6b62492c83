/*
 * Library changes are queued as small records and replayed on a keyword flow from a single-shot
 * timer. The three slots append to one list and start the timer; each turn takes records from the
 * front, so a keyword added, removed and added again ends up present.
 */
#include "KeywordChangeQueue.h"

#include "KeywordFlowWidget.h"

KeywordChangeQueue::KeywordChangeQueue(KeywordFlowWidget* flow, QObject* parent)
    : QObject(parent)
    , flow_(flow)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &KeywordChangeQueue::processBatch);
}

void KeywordChangeQueue::clear()
{
    pending_.clear();
    timer_.stop();
}

void KeywordChangeQueue::schedule()
{
    // A running timer is left alone: restarting it on each change would let a steady stream keep
    // pushing the turn back.
    if (!timer_.isActive())
        timer_.start();
}

void KeywordChangeQueue::keywordAdded(const VirtualPath& keyword)
{
    // Only the last record may take another keyword: joining an earlier group would carry the
    // addition past a later removal or move. A group that has reached 100 is left as it is and a
    // new one begun.
    if (!pending_.isEmpty() && pending_.last().kind == Change::Add && pending_.last().keywords.size() < UnitsPerTurn)
        pending_.last().keywords.insert(keyword);
    else
        pending_.append({ Change::Add, { keyword }, {}, {} });
    schedule();
}

void KeywordChangeQueue::keywordRemoved(const VirtualPath& keyword)
{
    pending_.append({ Change::Remove, { keyword }, {}, {} });
    schedule();
}

void KeywordChangeQueue::keywordMoved(const VirtualPath& from, const VirtualPath& to)
{
    pending_.append({ Change::Move, {}, from, to });
    schedule();
}

void KeywordChangeQueue::processBatch()
{
    int units = 0;
    while (units < UnitsPerTurn && !pending_.isEmpty()) {
        const Change change = pending_.takeFirst();
        switch (change.kind) {
        case Change::Add:
            flow_->addKeywords(change.keywords);
            units += change.keywords.size();
            break;
        case Change::Remove:
            flow_->removeKeywords(change.keywords);
            units += change.keywords.size();
            break;
        case Change::Move:
            flow_->moveKeyword(change.from, change.to);
            ++units;
            break;
        }
    }
    emit batchApplied(units);
    if (!pending_.isEmpty()) {
        timer_.setInterval(TurnIntervalMs);
        timer_.start();
    }
}
