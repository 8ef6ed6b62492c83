/*
 * Reads the colour under a view position from a rendered patch of the view, either as one pixel or
 * as a weighted mean. The caller renders the rectangle given by neighbourhood and passes its
 * top-left to sample as origin.
 */
#include "HoverColourSampler.h"

#include <cmath>

namespace {

constexpr int kWeights[5][5] = {{1, 4, 7, 4, 1},
                                {4, 16, 26, 16, 4},
                                {7, 26, 41, 26, 7},
                                {4, 16, 26, 16, 4},
                                {1, 4, 7, 4, 1}};

int roundedQuotient(long sum, long weight)
{
    return int(std::lround(double(sum) / double(weight)));
}

}  // namespace

QRect HoverColourSampler::neighbourhood(const QPointF& pos)
{
    // floor rounds downwards for negative positions too. (10.7, 4.2) gives columns 8 to 12 and
    // rows 2 to 6.
    return QRect(int(std::floor(pos.x())) - 2, int(std::floor(pos.y())) - 2, 5, 5);
}

bool HoverColourSampler::sample(const QImage& image, const QPoint& origin, const QSize& viewSize, const QPointF& pos,
                                int sampleSize, QRgb& colour)
{
    auto pixelAt = [&](double x, double y) {
        const int ix = int(x) - origin.x();
        const int iy = int(y) - origin.y();
        return image.valid(ix, iy) ? image.pixel(ix, iy) : qRgb(0, 0, 0);
    };
    if (sampleSize == 0) {
        const QRgb p = pixelAt(pos.x(), pos.y());
        colour = qRgb(qRed(p), qGreen(p), qBlue(p));
        return true;
    }
    if (sampleSize != 1)
        return false;
    long red = 0, green = 0, blue = 0, weight = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const double x = pos.x() + dx;
            const double y = pos.y() + dy;
            // Positions outside the view add neither colour nor weight, so edges are not darkened.
            // At (0, 0) in a large enough view, nine positions remain with a total weight of 132,
            // and the sums are divided by that.
            if (x < 0 || y < 0 || x >= viewSize.width() || y >= viewSize.height())
                continue;
            const int w = kWeights[dy + 2][dx + 2];
            const QRgb p = pixelAt(x, y);
            red += long(qRed(p)) * w;
            green += long(qGreen(p)) * w;
            blue += long(qBlue(p)) * w;
            weight += w;
        }
    }
    colour = weight > 0 ? qRgb(roundedQuotient(red, weight), roundedQuotient(green, weight), roundedQuotient(blue, weight))
                        : qRgb(0, 0, 0);
    return true;
}
