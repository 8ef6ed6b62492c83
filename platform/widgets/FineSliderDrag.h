#pragma once

class QMouseEvent;
class QSlider;

// The slow drag of a slider's handle: while Shift is held during a drag with
// the left button, the handle moves at a tenth of the pointer's speed. Let go
// of Shift and it follows at full speed again from where it is, without
// jumping back under the pointer. A slider feeds it its press, moves and
// release; a drag without Shift is left to QSlider, unless the press asked
// for a drag that follows the pointer's travel from the start.
class FineSliderDrag
{
public:
    static constexpr double FineFactor = 0.1;

    explicit FineSliderDrag(QSlider* slider) : slider_(slider) {}

    // A left press, after the handle went to where it is to be dragged from.
    // With `relative` the whole drag moves the handle by the pointer's travel
    // from where it is, wherever on the handle the press was.
    void press(const QMouseEvent* event, bool relative = false);
    // The drag goes on from where the handle now is and the pointer now is.
    void carryOnFrom(const QMouseEvent* event);
    // True when the move moved the handle and is done with.
    bool move(const QMouseEvent* event);
    // Where a move to the event at full speed would put the handle (its
    // slider position, unrounded); where it is when no relative drag runs.
    double positionFor(const QMouseEvent* event) const;
    // Takes the event's travel as such a move would, leaving the handle
    // where it is: the drag goes on from there.
    void follow(const QMouseEvent* event);
    void release();

private:
    double pointerAlong(const QMouseEvent* event) const;
    // Slider positions per pixel of pointer travel at full speed.
    double positionsPerPixel() const;
    // Where the pointer's travel since the last event takes the handle,
    // scaled by speed (1 at full speed), within the slider's range.
    double positionAt(double pointer, double speed) const;

    QSlider* slider_;
    bool pressed_ = false;
    // Once Shift has moved the handle, the rest of the drag is relative.
    bool relative_ = false;
    double lastPointer_ = 0.0;
    // Kept unrounded, so that slow moves add up.
    double position_ = 0.0;
};
