#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>

// The colour under the pointer from what is on screen: one pixel, or the
// 5 x 5 neighbourhood weighted 1-4-7-4-1 / 4-16-26-16-4 / 7-26-41-26-7 (273
// in all), counting only the positions inside the view.
class HoverColourSampler
{
public:
    // The neighbourhood of pos (view coordinates) that sample reads: 5 x 5
    // pixels starting two to the left of and above pos's pixel.
    static QRect neighbourhood(const QPointF& pos);
    // neighbourhood is the rendered area around pos, its top-left at
    // origin in view coordinates; viewSize bounds the positions that count.
    // False for a sample size other than 0 and 1.
    static bool sample(const QImage& neighbourhood, const QPoint& origin, const QSize& viewSize, const QPointF& pos,
                       int sampleSize, QRgb& colour);
};
