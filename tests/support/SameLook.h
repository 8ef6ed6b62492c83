#pragma once

#include <QImage>

#include <gtest/gtest.h>

// Whether a shown picture is the file's, allowing for the rounding of the
// icon engine's conversion; the first difference is reported as a failure.
inline bool sameLook(const QImage& shown, const QImage& file)
{
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage b = file.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        ADD_FAILURE() << "size " << a.width() << "x" << a.height() << " against " << b.width() << "x" << b.height();
        return false;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qAlpha(p) - qAlpha(q)) > 3 || (qAlpha(q) > 64 && qAbs(qGray(p) - qGray(q)) > 3)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << p << " against " << q;
                return false;
            }
        }
    return true;
}
