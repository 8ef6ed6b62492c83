#pragma once

#include <QString>

#include <opencv2/core.hpp>

// One straight edge of a warped image's outline, as the line y = m * x + b
// through its two points (the start being the point with the smaller x).
// Edges that are nearly horizontal or nearly vertical (their ends within 2
// pixels) are tested by their coordinates instead of the line.
class QuadEdge
{
public:
    QuadEdge() = default;
    QuadEdge(const QString& name, cv::Point2f start, cv::Point2f end);

    // v truncated toward zero, limited to +-1e9 (0 for NaN), so that no
    // coordinate of a wild warp leaves the integer range.
    static int truncate(float v);

    QString name;
    cv::Point2f start;
    cv::Point2f end;
    float m = 0;
    float b = 0;
    bool nearlyHorizontal = false;
    bool nearlyVertical = false;
};
