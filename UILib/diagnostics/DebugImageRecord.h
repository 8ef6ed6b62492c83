#pragma once

#include "BFImageBuffer.h"

#include <QImage>
#include <QString>

// The latest image of one name in the debug image viewer.
struct DebugImageRecord
{
    QString name;
    // The viewer's own copy of the buffer handed in; null for a QImage.
    BFImageBufferPtr source;
    // The 8-bit buffer the image draws from; it must outlive the image.
    BFImageBufferPtr display;
    QImage image;
    QString info;
    // 0 any buffer as colour, 1 16-bit labels, 2 32-bit labels.
    int mode = 0;
};
