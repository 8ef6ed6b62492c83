#pragma once

#include <QPointF>

// One point of a segmentation mark: its position normalised to the image
// rectangle (-1 at the left or top edge, +1 at the right or bottom edge), the
// mark's width factor at this point and whether the point is grouped with its
// neighbours (grouped points are not selected on their own).
struct CoordinateData
{
    CoordinateData() = default;
    CoordinateData(const QPointF &coordinate, double width = 1.0, bool isGrouped = false)
        : _coordinate(coordinate), _width(width), _isGrouped(isGrouped)
    {
    }

    // Positions compare with QPointF's fuzzy equality, widths exactly.
    bool operator==(const CoordinateData &other) const
    {
        return _coordinate == other._coordinate && _width == other._width && _isGrouped == other._isGrouped;
    }
    bool operator!=(const CoordinateData &other) const { return !(*this == other); }

    QPointF _coordinate;
    double _width = 1.0;
    bool _isGrouped = false;
};
