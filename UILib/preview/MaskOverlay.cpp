/*
 * Blends a mask into an image with QPainter composition modes, on a separate transparent canvas
 * that replaces the caller's image at the end. The mask serves as 8-bit coverage, and painting
 * runs in raw pixels with the device pixel ratio set aside and restored afterwards.
 */
#include "MaskOverlay.h"

#include <QColor>
#include <QPainter>

bool MaskOverlay::composite(QImage& image, const QImage& mask, const QPoint& offset,
                            const DisplayParams::ColorRangeOverlay& settings)
{
    const int mode = settings.mode;
    if (mask.isNull() || image.isNull() || mode < 0 || mode > 4)
        return false;
    // The mask's bytes are read as coverage: only 8-bit single-channel data
    // means that, so anything else is brought to it first.
    const QImage grey = mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
    // Wraps grey's bytes without copying, so grey must outlive coverage. The stride is passed
    // because rows are padded: 10 pixels take 12 bytes.
    QImage coverage(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(), QImage::Format_Alpha8);
    coverage.setDevicePixelRatio(1.0);

    const qreal ratio = image.devicePixelRatio();
    QImage source = image;
    source.setDevicePixelRatio(1.0);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(1.0);
    result.fill(Qt::transparent);

    QColor colour = QColor::fromHsvF(qBound(0.0f, settings.hue, 1.0f), 1, 1, 1);
    qreal opacity = settings.colorOpacity;
    if (settings.greySwitch) {
        const qreal g = qBound(0.0f, settings.greyLevel, 1.0f);
        colour = QColor::fromRgbF(g, g, g, 1);
        opacity = settings.greyOpacity;
    }

    QPainter painter(&result);
    switch (mode) {
    // The tint is cut to the coverage, then the image goes beneath it. At opacity 0.5, coverage
    // 255 gives half tint, half image; coverage 0 gives the image alone.
    case 0:
    case 2:
    case 3:
        painter.setOpacity(opacity);
        painter.fillRect(result.rect(), colour);
        painter.setOpacity(1);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(offset, coverage);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        painter.drawImage(0, 0, source);
        break;
    // Coverage 255 erases the faded blend and the full image fills the hole; coverage 0 keeps the
    // blend.
    case 4:
        painter.fillRect(result.rect(), checkerBrush());
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, source);
        painter.setOpacity(1);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawImage(offset, coverage);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        painter.drawImage(0, 0, source);
        break;
    case 1:
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(offset, grey);
        break;
    }
    painter.end();
    result.setDevicePixelRatio(float(ratio));
    // The new canvas starts without the image's offset.
    result.setOffset(image.offset());
    image = result;
    return true;
}

QBrush MaskOverlay::checkerBrush()
{
    QImage checker(10, 10, QImage::Format_RGB888);
    checker.fill(Qt::white);
    QPainter painter(&checker);
    painter.fillRect(0, 0, 5, 5, Qt::lightGray);
    painter.fillRect(5, 5, 5, 5, Qt::lightGray);
    painter.end();
    return QBrush(checker);
}
