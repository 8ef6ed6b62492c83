#pragma once

#include <QMetaType>

// The four values of a range with soft edges: its left and right ends and
// the outer ends of the fall-offs beside them.
class TrapazoidPoints;

struct QuadValues
{
    enum Handle { NoHandle = 0, LeftFeather = 1, Left = 2, Right = 3, RightFeather = 4, WholeRange = 5 };

    double leftFeather = 0.0;
    double left = 0.0;
    double right = 0.0;
    double rightFeather = 0.0;

    double& operator[](Handle handle);
    double operator[](Handle handle) const;
    bool operator==(const QuadValues& other) const;
    bool operator!=(const QuadValues& other) const { return !(*this == other); }

    // A curve's four points in its display units.
    static QuadValues displayedPoints(const TrapazoidPoints& points);
};

Q_DECLARE_METATYPE(QuadValues::Handle)
Q_DECLARE_METATYPE(QuadValues)
