#pragma once

#include <QObject>

#include <functional>

// The wizard's steps as a state machine: -1 before the first page, 0 the
// licence, 1 the install target, 2 the running-programs check, 3 the copy,
// 4 the final page, 5 after it. Forward goes n -> n+1, back n -> n-1, except
// that back from the final page leads to the install target (4 -> 1) and back
// from the licence leaves (0 -> -1). A move happens only when the page
// agrees to be left; each move is announced with the step before it.
class InstallStateController : public QObject
{
    Q_OBJECT

public:
    using CanProceed = std::function<bool(int direction)>;

    int currentState() const { return state_; }

    void gotoStartingState();
    bool advance(const CanProceed& canProceed);
    bool retreat(const CanProceed& canProceed);

signals:
    void stateDidChange(int oldState);

private:
    void moveTo(int state);

    int state_ = -1;
};
