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
    // For the most derived class's destructor, while the whole object is
    // still there: a child holding the focus gives it up first, so an edit in
    // progress ends (and is kept) as it would have; then the cut.
    static void endEditAndCutFrom(QObject* owner);
    // The cut alone: for a base class's destructor, where a derived slot
    // reached by giving up the focus would already run on a partial object.
    static void cutFrom(QObject* owner);
};
