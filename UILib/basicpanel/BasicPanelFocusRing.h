#pragma once

#include <QList>

// The keyboard focus ring over the basic panel's sliders: the next or
// previous key from a focused one (-1 for none), skipping the dynamic
// contrast and haze sliders, which engine versions 2 and below do not show.
namespace BasicPanelFocusRing {

const QList<int>& keys();
int next(int focusedKey, int engineVersion);
int previous(int focusedKey, int engineVersion);

} // namespace BasicPanelFocusRing
