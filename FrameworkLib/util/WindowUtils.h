#pragma once

#include <QRect>

class QLayout;
class QWidget;

// Empties a layout: nested layouts are emptied and deleted at once, widgets
// are scheduled for deletion (deleteLater). User-interface thread only.
void clearLayout(QLayout* layout);

// Moves a rectangle into the available geometry of the widget's screen (up,
// left, down, right, in this order) and shrinks it to that geometry when it
// is larger. User-interface thread only.
QRect constrainToAvailableGeometry(const QRect& rect, const QWidget* widget);

// The same against a given available geometry.
QRect constrainToAvailableGeometry(const QRect& rect, const QRect& available);
