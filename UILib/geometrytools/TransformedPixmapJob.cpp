#include "TransformedPixmapJob.h"

#include "Transformer.h"

#include <QImage>
#include <QtDebug>

#include <opencv2/core.hpp>

#include <new>
#include <stdexcept>

namespace {

// The canvas of a proxy of about a megapixel, with room.
constexpr qint64 kKeptCanvasPixels = 12000000;

} // namespace

TransformedPixmapJob::TransformedPixmapJob(const QSize& size, int o, const QSize& fullSize)
    : sourceSize(size), orientation(o), imageSize(fullSize)
{
}

void TransformedPixmapJob::compute()
{
    image = QImage();
    try {
        computeStages();
    } catch (const std::bad_alloc&) {
        qWarning("The transform preview could not get the memory for a %dx%d picture", sourceSize.width(),
                 sourceSize.height());
    } catch (const std::length_error&) {
        qWarning("The transform preview's picture of %dx%d is too large", sourceSize.width(), sourceSize.height());
    }
}

void TransformedPixmapJob::computeStages()
{
    if (!source)
        return;
    const Transformer transformer;
    const int o = orientation;

    // The perspective alone: the rotation and the scales come later.
    TransformParameters perspective;
    perspective.copyFrom(parameters);
    perspective.setRotation(o, 0);
    perspective.setXScale(o, 1);
    perspective.setYScale(o, 1);

    // The panel's size in the source's proportions.
    QSize panelSize = imageSize;
    const int imageAspect = TransformParameters::aspectOrientation(panelSize);
    const int sourceAspect = TransformParameters::aspectOrientation(sourceSize);
    if (imageAspect != 0 && sourceAspect != 0 && imageAspect != sourceAspect)
        panelSize.transpose();
    const QSize os = perspective.transformedSize(o, panelSize, sourceSize);
    if (os.isEmpty())
        return;

    if (!intermediate || intermediateParameters != perspective || intermediate->Width() != os.width() ||
        intermediate->Height() != os.height()) {
        if (!intermediate || intermediate->Width() != os.width() || intermediate->Height() != os.height())
            intermediate = std::make_shared<BFImageBuffer>(source->organization,
                                                           IntRect(0, 0, os.width(), os.height()),
                                                           source->bytesPerSample);
        transformer.transformBuffer(perspective, o, panelSize, *source, *intermediate);
        intermediateParameters.copyFrom(perspective);
    }

    TransformParameters rest;
    rest.copyFrom(parameters);
    rest.resetPerspective();

    // The canvas: the fill colour all round, the perspective stage in the
    // middle cell.
    const IntRect canvasArea(0, 0, 3 * os.width(), 3 * os.height());
    if (!canvas || !(canvas->area == canvasArea)) {
        canvas = std::make_shared<BFImageBuffer>(source->organization, canvasArea, source->bytesPerSample);
        warped = std::make_shared<BFImageBuffer>(source->organization, canvasArea, source->bytesPerSample);
    }
    cv::Mat canvasMat, middle;
    if (!Transformer::bufferAsMat(*canvas, canvasMat) || !Transformer::bufferAsMat(*intermediate, middle))
        return;
    const QColor fill = parameters.fillColor();
    const double white = source->bytesPerSample == 4 ? 1.0 : double(source->maxValue);
    canvasMat.setTo(cv::Scalar(fill.redF() * white, fill.greenF() * white, fill.blueF() * white,
                               fill.alphaF() * white));
    middle.copyTo(canvasMat(cv::Rect(os.width(), os.height(), os.width(), os.height())));

    // Only what the middle cell reaches is warped: the rest is fill colour.
    transformer.transformBufferAround(rest, o, os, *canvas, *warped,
                                      QRect(os.width(), os.height(), os.width(), os.height()));
    // Converted here, off the window's thread, into the format a pixmap
    // takes over without a copy.
    image = Transformer::imageFromBuffer(warped).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A proxy's canvases serve the next change, a second or less away; the
    // whole picture's are too large to hold while nothing changes.
    if (qint64(canvasArea.Width()) * canvasArea.Height() > kKeptCanvasPixels) {
        canvas.reset();
        warped.reset();
    }
}
