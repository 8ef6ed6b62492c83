#pragma once

#include <QToolButton>

// The browser's button that opens or closes every category. It offers
// what its state says and never changes the state itself: the panel sets
// it as categories open and close.
class ExpandCollapseToolButton : public QToolButton
{
    Q_OBJECT

public:
    enum State { Expand = 0, Collapse = 1 };

    explicit ExpandCollapseToolButton(QWidget* parent = nullptr);

    State state() const { return state_; }
    void setState(State state) { state_ = state; }

signals:
    void stateChanged(ExpandCollapseToolButton::State state);

public slots:
    // Emits stateChanged with the current state (a click).
    void updateState();

private:
    State state_ = Expand;
};
