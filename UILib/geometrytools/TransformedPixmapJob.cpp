#include "TransformedPixmapJob.h"

#include "Transformer.h"

#include <QImage>
#include <QtDebug>

#include <opencv2/core.hpp>

#include <new>
#include <stdexcept>

TransformedPixmapJob::TransformedPixmapJob(const QSize& size, int o, const QSize& fullSize)
    : sourceSize(size), orientation(o), imageSize(fullSize)
{
}

void TransformedPixmapJob::compute()
{
    pixmap = QPixmap();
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
    QSize image = imageSize;
    const int imageAspect = TransformParameters::aspectOrientation(image);
    const int sourceAspect = TransformParameters::aspectOrientation(sourceSize);
    if (imageAspect != 0 && sourceAspect != 0 && imageAspect != sourceAspect)
        image.transpose();
    const QSize os = perspective.transformedSize(o, image, sourceSize);
    if (os.isEmpty())
        return;

    if (!intermediate || intermediateParameters != perspective || intermediate->Width() != os.width() ||
        intermediate->Height() != os.height()) {
        if (!intermediate || intermediate->Width() != os.width() || intermediate->Height() != os.height())
            intermediate = std::make_shared<BFImageBuffer>(source->organization,
                                                           IntRect(0, 0, os.width(), os.height()),
                                                           source->bytesPerSample);
        transformer.transformBuffer(perspective, o, image, *source, *intermediate);
        intermediateParameters.copyFrom(perspective);
    }

    TransformParameters rest;
    rest.copyFrom(parameters);
    rest.resetPerspective();

    // The canvas: the fill colour all round, the perspective stage in the
    // middle cell.
    const IntRect canvasArea(0, 0, 3 * os.width(), 3 * os.height());
    BFImageBuffer canvas(source->organization, canvasArea, source->bytesPerSample);
    cv::Mat canvasMat, middle;
    if (!Transformer::bufferAsMat(canvas, canvasMat) || !Transformer::bufferAsMat(*intermediate, middle))
        return;
    const QColor fill = parameters.fillColor();
    const double white = source->bytesPerSample == 4 ? 1.0 : double(source->maxValue);
    canvasMat.setTo(cv::Scalar(fill.redF() * white, fill.greenF() * white, fill.blueF() * white,
                               fill.alphaF() * white));
    middle.copyTo(canvasMat(cv::Rect(os.width(), os.height(), os.width(), os.height())));

    auto warped = std::make_shared<BFImageBuffer>(source->organization, canvasArea, source->bytesPerSample);
    transformer.transformBuffer(rest, o, os, canvas, *warped);
    const QImage result = Transformer::imageFromBuffer(warped);
    if (result.isNull())
        return;
    pixmap = QPixmap::fromImage(result);
}
