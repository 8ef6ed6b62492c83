/*
 * Names the sides and corners, lists them and answers questions about a side's geometry. The
 * functions keep no state, and values outside the enums get a defined answer too.
 */
#include "DockTypes.h"

QString dockSideName(DockSide side)
{
    switch (side) {
    case DockSide::DockTop: return QStringLiteral("DockTop");
    case DockSide::DockRight: return QStringLiteral("DockRight");
    case DockSide::DockBottom: return QStringLiteral("DockBottom");
    case DockSide::DockLeft: return QStringLiteral("DockLeft");
    }
    // Reached only by a value cast from outside the enum, as the switch covers the four sides.
    return QString();
}

QString dockCornerName(int corner)
{
    switch (corner) {
    case DockTopLeft: return QStringLiteral("DockTopLeft");
    case DockTopRight: return QStringLiteral("DockTopRight");
    case DockBottomRight: return QStringLiteral("DockBottomRight");
    case DockBottomLeft: return QStringLiteral("DockBottomLeft");
    case DockNone: return QStringLiteral("DockNone");
    default: return QString();
    }
}

QList<DockSide> allDockSides()
{
    // The order differs from the enum's values, so a position in this list is no DockSide value.
    return {DockSide::DockTop, DockSide::DockBottom, DockSide::DockRight, DockSide::DockLeft};
}

QList<DockCorner> allDockCorners()
{
    return {DockTopLeft, DockTopRight, DockBottomRight, DockBottomLeft};
}

bool isVerticalSide(DockSide side)
{
    return side == DockSide::DockLeft || side == DockSide::DockRight;
}

DockSide oppositeSide(DockSide side)
{
    switch (side) {
    case DockSide::DockTop: return DockSide::DockBottom;
    case DockSide::DockBottom: return DockSide::DockTop;
    case DockSide::DockLeft: return DockSide::DockRight;
    case DockSide::DockRight: return DockSide::DockLeft;
    }
    // A value outside the enum comes back unchanged.
    return side;
}
