#pragma once

#include <Qt>

// What a left click on a thumbnail or a group header asks of the selection,
// by its keys: Control toggles and wins over Shift, which extends.
enum class ClickGesture { Current, Toggle, Extend, None };

inline ClickGesture clickGestureFor(Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::NoModifier)
        return ClickGesture::Current;
    if (modifiers & Qt::ControlModifier)
        return ClickGesture::Toggle;
    if (modifiers & Qt::ShiftModifier)
        return ClickGesture::Extend;
    return ClickGesture::None;
}

// Emits the selection signal of the click's gesture on a thumbnail cell or a
// group header, which share the three signals.
template <class Clickable>
void emitClickGesture(Clickable* clicked, Qt::KeyboardModifiers modifiers)
{
    switch (clickGestureFor(modifiers)) {
    case ClickGesture::Current:
        emit clicked->clickCurrent();
        break;
    case ClickGesture::Toggle:
        emit clicked->toggleSelection();
        break;
    case ClickGesture::Extend:
        emit clicked->extendSelection();
        break;
    case ClickGesture::None:
        break;
    }
}
