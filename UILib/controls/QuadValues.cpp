#include "QuadValues.h"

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
        return left;
    }
}

double QuadValues::operator[](Handle handle) const
{
    return const_cast<QuadValues&>(*this)[handle];
}

bool QuadValues::operator==(const QuadValues& other) const
{
    return leftFeather == other.leftFeather && left == other.left && right == other.right
        && rightFeather == other.rightFeather;
}
