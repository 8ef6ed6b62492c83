#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

// The four sides of a window and its corners. Their names are settings keys
// and are stored by the workspaces.
enum class DockSide
{
    DockTop = 0,
    DockRight = 1,
    DockBottom = 2,
    DockLeft = 3
};

enum DockCorner
{
    DockTopLeft = 0,
    DockTopRight = 1,
    DockBottomRight = 2,
    DockBottomLeft = 3,
    DockNone = 4
};

// "DockTop" ... "DockLeft"; a null text for any other value.
QString dockSideName(DockSide side);
// "DockTopLeft" ... "DockNone"; a null text for any other value.
QString dockCornerName(int corner);
// Top, Bottom, Right, Left.
QList<DockSide> allDockSides();
// The four real corners in value order, without DockNone.
QList<DockCorner> allDockCorners();
// Left and right: their docks' dimension is a width.
bool isVerticalSide(DockSide side);
DockSide oppositeSide(DockSide side);

inline uint qHash(DockSide side, uint seed = 0)
{
    return qHash(int(side), seed);
}

Q_DECLARE_METATYPE(DockSide)
Q_DECLARE_METATYPE(DockCorner)
