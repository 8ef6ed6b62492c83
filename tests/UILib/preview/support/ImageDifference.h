#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

// The largest difference of any premultiplied channel of two images of one
// size; 255 when the sizes differ. Premultiplied, because a picture that
// went through a pixmap keeps only that much of its faint pixels.
inline int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = reinterpret_cast<const QRgb*>(x.constScanLine(j))[i];
            const QRgb q = reinterpret_cast<const QRgb*>(y.constScanLine(j))[i];
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}
