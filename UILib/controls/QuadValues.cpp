/*
 * Gives access to the four values of a range by handle and converts a curve's points to display
 * units.
 */
#include "QuadValues.h"

#include "TrapazoidPoints.h"

double& QuadValues::operator[](Handle handle)
{
    switch (handle) {
    case LeftFeather:
        return leftFeather;
    case Right:
        return right;
    case RightFeather:
        return rightFeather;
    default:
        // Besides Left, NoHandle and WholeRange end up here, as they have no value of their own.
        return left;
    }
}

double QuadValues::operator[](Handle handle) const
{
    // The cast only lets the switch be shared; nothing is written.
    return const_cast<QuadValues&>(*this)[handle];
}

bool QuadValues::operator==(const QuadValues& other) const
{
    return leftFeather == other.leftFeather && left == other.left && right == other.right
        && rightFeather == other.rightFeather;
}

QuadValues QuadValues::displayedPoints(const TrapazoidPoints& points)
{
    // The factor is internal units per display unit.
    const double factor = points.displayFactor();
    QuadValues values;
    // With a factor of 2, a point at 50 is shown as 25; the factor must not be zero.
    values.leftFeather = points.min() / factor;
    values.left = points.low() / factor;
    values.right = points.high() / factor;
    values.rightFeather = points.max() / factor;
    return values;
}
