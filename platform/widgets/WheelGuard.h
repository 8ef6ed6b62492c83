#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>

class QWheelEvent;
class QWidget;

// The mouse wheel's rule for the value controls of every window: a combo
// box, a spin box or a slider (not a scroll bar) takes a wheel turn only
// while it has the keyboard focus; otherwise the turn goes on to the panel
// around it, which scrolls. And once a turn has scrolled, the turns that
// follow it within the rest time, with the pointer where it was, go on
// scrolling: no control that the scroll brings under the pointer takes
// them, not even a focused one.
//
// One guard watches the whole application (installed at start by every
// program that links this library). It also takes the wheel out of these
// controls' focus policies, so that a turn never gives them the focus.
// Controls built of several widgets (a slider with its label and value
// field) decide for themselves through the static helpers.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // How long the wheel rests before a turn starts anew, in milliseconds:
    // longer than the pause between the flicks of one scroll, short enough
    // not to be waited for.
    static constexpr int RestMilliseconds = 750;
    // How far the pointer may drift between the turns of one scroll.
    static constexpr int PointerSlack = 4;

    // The guard of the running QApplication, made on the first call; null
    // in a program without widgets.
    static WheelGuard* install();
    static WheelGuard* instance();

    // A combo box, spin box or slider that is not a scroll bar.
    static bool isGuarded(const QObject* object);
    // The widget, or one of its children, has the application's focus.
    static bool hasFocusWithin(const QWidget* widget);
    // The turn being delivered continues a scroll: no control takes it.
    static bool continuesScroll();
    // A control may take the turn being delivered.
    static bool mayTake(const QWidget* control);
    // A control that decides for itself took the turn being delivered.
    static void noteTaken();
    // The number of the latest turn (0 before the first).
    static quint64 turnCount();
    // A turn later than `turn` and before the one being delivered ended
    // without a control taking it.
    static bool scrolledBefore(quint64 turn);
    // As scrolledBefore, with the latest turn counted too: for a timer,
    // after the turn was delivered.
    static bool scrolledSince(quint64 turn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelGuard(QObject* parent);
    void beginTurn(const QWheelEvent* event);
    bool isStepOfTurn(const QWheelEvent* event) const;
    bool filterWheel(QObject* watched, QWheelEvent* event);

    quint64 turns_ = 0;
    // The latest turn before the current one that no control took.
    quint64 lastScrollTurn_ = 0;
    bool takenByControl_ = false;
    bool continuesScroll_ = false;
    // A control was let have the current turn; a later step of the same
    // turn means it passed the turn on.
    bool controlAllowed_ = false;
    // The window got the turn and hands it to its widget next.
    bool windowTurnPending_ = false;
    // The wheel event being delivered is a step of the latest turn (not
    // one the program sent itself).
    bool inTurn_ = false;
    QElapsedTimer sinceLastTurn_;
    QPointF lastTurnPosition_;
    ulong turnTimestamp_ = 0;
};
