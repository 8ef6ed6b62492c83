#pragma once

class QObject;

// While a widget is destroyed, its base class deletes the children after the
// widget's own part is gone, and a child can still signal then: a line edit
// that loses the focus as the window hides ends its editing, a button leaves
// its state. Cut at the start of a destructor, those signals no longer reach
// the owner's slots (which would run on a half-destroyed object).
class ChildSignals
{
public:
    static void cutFrom(QObject* owner);
};
