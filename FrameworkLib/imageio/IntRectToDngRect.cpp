/*
 * Converts rectangles between left-top-right-bottom and top-left-bottom-right argument order.
 */
#include "IntRectToDngRect.h"

DngRect IntRectToDngRect(const IntRect& rect)
{
    return DngRect(rect.top, rect.left, rect.bottom, rect.right);
}

IntRect DngRectToIntRect(const DngRect& rect)
{
    return IntRect(rect.l, rect.t, rect.r, rect.b);
}
