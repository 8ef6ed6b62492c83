/*
 * Finds an image's upright size and, when asked, its focus point. Of takes a path and reads it
 * through QImageReader; a file Qt cannot read goes to ByOwnLoad, which loads it through ImageIO
 * and hands the buffer to OfImage. The size is set before the costly pixel work, so a call stopped
 * there still returns it. Nothing is kept between calls.
 */
#include "ImageMeasure.h"

#include <QImage>
#include <QImageReader>
#include <QTransform>

#include "BFImageUtilsScaling.h"
#include "EightBitCopy.h"
#include "Image.h"
#include "ImageFocusPoint.h"
#include "ImageIO.h"
#include "PixelOrganization.h"

namespace amplon {

namespace {

// The turn the image's load applies, in degrees; mirrored orientations
// are carried as they are.
int AppliedTurn(QImageIOHandler::Transformations t)
{
    switch (t)
    {
    case QImageIOHandler::TransformationRotate90:
        return 90;
    case QImageIOHandler::TransformationRotate180:
        return 180;
    case QImageIOHandler::TransformationRotate270:
        return 270;
    default:
        return 0;
    }
}

// A file Qt has no reader for (TIFF): the image's own load, upright, its
// 8-bit copy reduced to at most 1024 pixels a side for the analysis.
ImageMeasure ByOwnLoad(QString const& path, bool withCentre, AbortTester& abort)
{
    ImageMeasure measure;
    std::shared_ptr<BFImageBuffer> input;
    try
    {
        // The reader ends with the try block, while the shared pointer input keeps the buffer
        // alive past it. Any exception of the load ends as an empty size, not as an error for the
        // caller.
        ImageIO reader;
        reader.read(path);
        input = reader.image;
    }
    catch (...)
    {
        return measure;
    }
    if (!input)
        return measure;
    return ImageMeasure::OfImage(*input, withCentre, abort);
}

} // namespace

ImageMeasure ImageMeasure::OfImage(BFImageBuffer const& input, bool withCentre, AbortTester& abort)
{
    ImageMeasure measure;
    if (input.area.IsEmpty())
        return measure;
    measure.size = QSize(input.area.Width(), input.area.Height());
    // The size is already in place here, so the centre alone stays at (-1, -1).
    if (!withCentre || abort.AbortRequested())
        return measure;
    Image<unsigned char> const eight(input.bytesPerSample == 2 ? *EightBitCopy::Of(input) : input);
    double const scale = std::min(1.0, 1024.0 / std::max(measure.size.width(), measure.size.height()));
    if (scale >= 1.0)
    {
        measure.centre = ImageFocusPoint(eight);
        return measure;
    }
    // Rounded to the nearest pixel, 6000 x 4000 becomes 1024 x 683. The lower bound of 1 matters
    // for very narrow images: a height of 2 beside a width of 8000 would round to 0.
    IntRect const reduced(0, 0, std::max(1, int(measure.size.width() * scale + 0.5)),
                          std::max(1, int(measure.size.height() * scale + 0.5)));
    Image<unsigned char> small(eight.organization, reduced);
    BFImageUtils::ScaleImage(small, eight, eight.area, reduced, BFImageUtils::Lanczos);
    measure.centre = ImageFocusPoint(small);
    return measure;
}

ImageMeasure ImageMeasure::Of(QString const& path, bool withCentre, AbortTester& abort)
{
    ImageMeasure measure;
    if (abort.AbortRequested())
        return measure;
    QImageReader reader(path);
    // With Qt's own turning off, the size, the scaled size and the pixels read all refer to the
    // unturned file, and the turn is applied once, by hand.
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return ByOwnLoad(path, withCentre, abort);
    QSize const raw = reader.size();
    if (!raw.isValid() || raw.isEmpty())
        return measure;
    int const turn = AppliedTurn(reader.transformation());
    // A 4000 x 3000 file turned by 90 degrees is reported as 3000 x 4000, read at 1024 x 768 and
    // then turned to 768 x 1024.
    measure.size = turn % 180 == 90 ? raw.transposed() : raw;
    if (!withCentre)
        return measure;
    // The analysis never looks at more than 1024 pixels a side.
    if (raw.width() > 1024 || raw.height() > 1024)
        reader.setScaledSize(raw.scaled(QSize(1024, 1024), Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull() || abort.AbortRequested())
        return measure;
    if (turn != 0)
        picture = picture.transformed(QTransform().rotate(turn));
    picture = picture.convertToFormat(QImage::Format_RGB888);
    Image<unsigned char> pixels(PixelOrganization(ColorModelRGB, 3, false),
                                IntRect(0, 0, picture.width(), picture.height()));
    for (int y = 0; y < picture.height(); ++y)
    {
        // Each row is asked for by itself because QImage pads rows to four bytes: 5 pixels fill 15
        // bytes, but the next row starts at 16.
        unsigned char const* from = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                *pixels(Vector2<int>(x, y), c) = from[x * 3 + c];
    }
    measure.centre = ImageFocusPoint(pixels);
    return measure;
}

} // namespace amplon
