/*
 * Tells from the size, the format and the profile's bytes alone whether an output can be written.
 * Problem tries the limit on any output first, then JPEG's sides, then TIFF's bytes through
 * RowAppender::Fits, and returns the message of the first one exceeded.
 */
#include "OutputFormatLimit.h"

#include <QCoreApplication>
#include <QLocale>

#include "RenderJob.h"
#include "TiffFile.h"

namespace amplon {

namespace {

QString Tr(char const* text)
{
    return QCoreApplication::translate("OutputFormatLimit", text);
}

QString Number(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

} // namespace

QString OutputFormatLimit::SizeText(Vector2<int> size)
{
    return Tr("%1 x %2 pixels").arg(Number(size.x), Number(size.y));
}

QString OutputFormatLimit::Problem(QString const& suffix, Vector2<int> size, int bytesPerSample, qint64 profileBytes)
{
    QString const format = suffix.toLower();
    if (size.x > RenderJob::kLargestOutputSide || size.y > RenderJob::kLargestOutputSide)
        return Tr("An enlargement is at most %1 pixels a side: %2 is too large.")
            .arg(Number(RenderJob::kLargestOutputSide), SizeText(size));
    if ((format == QLatin1String("jpg") || format == QLatin1String("jpeg")) &&
        (size.x > kLargestJpegSide || size.y > kLargestJpegSide))
        return Tr("A JPEG file holds at most %1 pixels a side: %2 is too large for it.")
            .arg(Number(kLargestJpegSide), SizeText(size));
    // A size of zero or less skips this test: Fits refuses it too, and the message would blame the
    // 4 GB. 30,000 x 30,000 pixels at 2 bytes are 5,400,000,000 bytes of rows, over 4,294,967,295.
    if ((format == QLatin1String("tif") || format == QLatin1String("tiff")) && size.x > 0 && size.y > 0 &&
        !TiffFile::RowAppender::Fits(size.x, size.y, bytesPerSample, kTiffHeadBytes + profileBytes))
        return Tr("A TIFF file holds at most 4 GB: %1 at %2 bits is too large for it.")
            .arg(SizeText(size))
            .arg(bytesPerSample * 8);
    return QString();
}

} // namespace amplon
