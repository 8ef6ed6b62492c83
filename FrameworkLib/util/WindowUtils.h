#pragma once

#include <QPoint>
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

// The point itself when a screen shows it, else the nearest point
// (Manhattan distance) of any screen, kept one pixel inside its right and
// bottom edges, the earlier screen on a tie; (0, 0) without screens. Where
// a pop-up or context menu opens; the application object offers the same
// as BaseGraphicsApplication::nearestPointOnScreen.
QPoint nearestPointOnAScreen(const QPoint& point);
