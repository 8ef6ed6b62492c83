/*
 * Turns pixel buffers and read pictures into the QImages the strip draws from. HeldStripSource is
 * the full path: it reduces the host's pixels, brings them to 8 bits, corrects the colours for the
 * screen, puts the alpha back with PictureWithAlpha and settles the format with
 * StripSourcePicture. The order keeps the later steps working on the small copy alone.
 */
#include "StripSources.h"

#include <QSize>

#include <algorithm>

#include "AbortTester.h"
#include "EightBitCopy.h"
#include "PixelReduction.h"

namespace amplon {

QImage PictureWithAlpha(QImage colour, Image<unsigned char> const& pixels, PixelOrganization const& organization)
{
    if (!organization.hasAlpha)
        return colour;
    // ARGB32 is not premultiplied, so the colours stay as they are whatever alpha is written
    // beside them.
    colour = colour.convertToFormat(QImage::Format_ARGB32);
    int const alpha = organization.AlphaIndex();
    for (int y = 0; y < colour.height(); ++y)
    {
        // colour counts from 0 while pixels counts from its area's corner. The loops run over
        // colour's size, so pixels must cover at least as much.
        unsigned char const* p = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
        auto* line = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < colour.width(); ++x, p += pixels.pixelStep)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), p[alpha]);
    }
    return colour;
}

QImage StripSourcePicture(QImage const& image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
}

QImage HeldStripSource(BFImageBuffer const& pixels, PixelOrganization const& organization, int side,
                       ScreenCorrection const& corrected, AbortTester& abort)
{
    int const depth = pixels.bytesPerSample;
    if (abort.AbortRequested() || pixels.area.IsEmpty() || (depth != 1 && depth != 2))
        return QImage();
    QSize const scaled = QSize(pixels.Width(), pixels.Height()).scaled(QSize(side, side), Qt::KeepAspectRatio);
    // With a side of 200, 5000 x 10 scales to 200 x 0 in whole numbers; the bound makes it 200 x
    // 1. An ordinary 6000 x 4000 at side 300 gives 300 x 200.
    Vector2<int> const size(std::max(1, scaled.width()), std::max(1, scaled.height()));
    // Reduced at the host's depth, then to 8 bits as the preview reads it:
    // the small one costs nothing to convert.
    std::shared_ptr<BFImageBuffer> const reduced =
        PixelReduction::Of(pixels, organization, size, 1, "The strip's picture of a host image");
    if (!reduced || abort.AbortRequested())
        return QImage();
    Image<unsigned char> small(depth == 1 ? *reduced : *EightBitCopy::Of(*reduced));
    return StripSourcePicture(PictureWithAlpha(CorrectedPicture(corrected, small, organization), small, organization));
}

} // namespace amplon
