#pragma once

#include <QPixmap>
#include <QSize>

// The steps of a spinning busy icon, shared by the busy widgets.

// The icon's size in logical pixels, each side rounded.
QSize busySpinnerLogicalSize(const QPixmap& icon);
// 30, 60, ..., 330, 0, 30, ...: a turn in twelve steps.
int nextBusySpinnerAngle(int angle);
// The icon turned about its centre by the angle in degrees, on a transparent
// pixmap of the icon's pixel size and ratio.
QPixmap rotatedBusySpinnerFrame(const QPixmap& icon, int angle);
