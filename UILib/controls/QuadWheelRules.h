#pragma once

#include "QuadValues.h"

#include <optional>

// The ordering rules of a range with soft edges on a circle of a period:
// values wrap instead of being clamped, inside and outside are decided by
// counter-clockwise arcs, and a range-end drag remembers the fall-off widths
// it started with so that a squeezed fall-off springs back.
class QuadWheelRules
{
public:
    explicit QuadWheelRules(double period);

    // Into [0, P) for the left handles and the whole range, (0, P] for the
    // right ones.
    double normalized(double value, QuadValues::Handle handle) const;
    // The counter-clockwise arc from a to b, in [0, P).
    double arc(double a, double b) const;

    // Starts a drag: a range end dragged without modifiers keeps its widths.
    void startDrag(const QuadValues& values, QuadValues::Handle handle, bool withModifiers);
    void endDrag() { dragging_ = false; }
    // The values after a request; none when it changes nothing (the whole
    // circle moved as a whole). The handle becomes the one recorded.
    std::optional<QuadValues> requestChange(const QuadValues& values, QuadValues::Handle& handle, double x,
                                            bool shift) const;
    QuadValues normalizedRange(const QuadValues& values) const;
    QuadValues inverted(const QuadValues& values) const;
    QuadValues defaults() const;

private:
    double arcPositive(double a, double b) const;

    double period_;
    bool dragging_ = false;
    double leftWidth_ = 0.0;
    double rightWidth_ = 0.0;
};
