/*
 * Builds the outline of a warped image from its corners: the edges first, then the box around
 * them.
 */
#include "PerspectiveQuad.h"

#include <algorithm>

PerspectiveQuad::PerspectiveQuad(cv::Point2f topLeft, cv::Point2f topRight, cv::Point2f bottomRight,
                                 cv::Point2f bottomLeft)
    : top(QStringLiteral("Top"), topLeft, topRight),
      bottom(QStringLiteral("Bottom"), bottomLeft, bottomRight),
      left(QStringLiteral("Left"), topLeft, bottomLeft),
      right(QStringLiteral("Right"), topRight, bottomRight)
{
    // The top and bottom edges together hold all four corners, and so do left and right, so width
    // and height stay non-negative even for a mirrored quad.
    float const minX = std::min({top.start.x, top.end.x, bottom.start.x, bottom.end.x});
    float const maxX = std::max({top.start.x, top.end.x, bottom.start.x, bottom.end.x});
    float const minY = std::min({left.start.y, left.end.y, right.start.y, right.end.y});
    float const maxY = std::max({left.start.y, left.end.y, right.start.y, right.end.y});
    x = minX;
    y = minY;
    width = maxX - minX;
    height = maxY - minY;
}
