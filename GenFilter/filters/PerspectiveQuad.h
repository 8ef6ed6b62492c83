#pragma once

#include "QuadEdge.h"

// The outline of a warped image: its four edges and their bounding box.
class PerspectiveQuad
{
public:
    PerspectiveQuad(cv::Point2f topLeft, cv::Point2f topRight, cv::Point2f bottomRight, cv::Point2f bottomLeft);

    QuadEdge top;
    QuadEdge bottom;
    QuadEdge left;
    QuadEdge right;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};
