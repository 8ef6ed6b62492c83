/*
 * Reads and writes images through Qt's own codecs, converting between QImage and the program's
 * buffer. A read loads the whole file first, then accepts only a fixed set of pixel formats and
 * copies them row by row into an 8-bit gray or RGB buffer, with alpha where the source has it.
 * finishRead then completes the result. Writes go to a temporary file that is committed at the
 * end, and the two metadata variants share that one path.
 */
#include "QImageIO2.h"
#include "ColorManager.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <new>

#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"

namespace {

// 16-bit to 8-bit with rounding: 65535 gives 255, 32896 gives 128.
inline unsigned char to8(unsigned v)
{
    // Subtracting the high byte turns a division by 256 into one by 257. For 65535 the sum is
    // 65663, less 256 is 65407, and the shift gives 255; without the subtraction it would give
    // 256, which wraps to 0 in a byte.
    return static_cast<unsigned char>((v + 128 - ((v + 128) >> 8)) >> 8);
}

// Loads path with Qt, refusing images whose header announces too many pixels
// before any pixel memory is allocated.
bool loadImage(const QString& path, QImage& image, ReadImageResult& result)
{
    // Paths starting with ":/" name Qt resources compiled into the program, so they skip the test
    // for a file on disk.
    if (!path.startsWith(QLatin1String(":/")) && !QFileInfo(path).isFile()) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::FileNotFound);
        return false;
    }
    QImageReader reader(path);
    const QSize announced = reader.size();
    // The width is widened before multiplying, so the product of two large sides cannot overflow a
    // 32-bit int and slip under the limit.
    if (announced.isValid() && int64_t(announced.width()) * announced.height() > ImageIO2::kMaxPixels) {
        result.fail(ReadImageFailReason::Unsupported, ReadImageFailInfo::TooManyPixels);
        return false;
    }
    if (!reader.read(&image) || image.isNull()) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::LoadFailed);
        return false;
    }
    return true;
}

}  // namespace

QImageIO2::QImageIO2(const QString& p) : ImageIO2(p) {}

ReadImageResult QImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    // Dropped first so that a failed decode leaves the caller with a null buffer and not the
    // previous image.
    output.reset();
    QImage image;
    if (!loadImage(path, image, result))
        return result;
    if (image.sizeInBytes() == 0) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::EmptyImage);
        return result;
    }
    // Success is recorded before the format checks; each later failure overwrites it through fail.
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);

    const QImage::Format format = image.format();
    // An indexed image whose colour table is entirely gray is refused here, before the switch
    // below admits Indexed8 as colour.
    if (format == QImage::Format_Indexed8 && image.isGrayscale()) {
        result.fail(ReadImageFailReason::Unsupported);
        return result;
    }
    bool gray = false;
    // The copy loop relies on this list: its default branch reads any format it does not name as
    // 32-bit pixels. A format added here needs a matching branch there. Premultiplied formats are
    // not listed and so end as unsupported.
    switch (format) {
    case QImage::Format_Indexed8:
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_ARGB32:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        break;
    case QImage::Format_Grayscale8:
        gray = true;
        break;
    default:
        result.fail(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout);
        return result;
    }
    // For Indexed8 this depends on the colour table, since Qt reports an alpha channel when an
    // entry is not opaque. The RGB formats are excluded by name.
    const bool alpha = !gray && image.hasAlphaChannel() && format != QImage::Format_RGB32 &&
                       format != QImage::Format_RGB888 && format != QImage::Format_RGBX64;

    const int w = image.width();
    const int h = image.height();
    PixelOrganization org(gray ? ColorModelGray : ColorModelRGB, gray ? 1 : 3, alpha);
    org.SetColorSpace(ColorManager::kSRGB);
    setImageOrientationCode(org, options.orientation);
    BFImageBufferPtr buffer;
    // bad_alloc derives from std::exception, so its handler has to come first; otherwise running
    // out of memory would be reported as a size limit.
    try {
        buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, w, h), 1);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
        return result;
    } catch (const std::exception&) {
        result.fail(ReadImageFailReason::SizeLimit, ReadImageFailInfo::OutOfMemory);
        return result;
    }

    const int n = org.totalChannels;
    // Empty for formats that have no palette; fetched once here because the loop looks up every
    // indexed pixel in it.
    const QVector<QRgb> table = image.colorTable();
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        // Source and destination rows may be padded differently, so each row start is computed
        // anew. The 64-bit offset keeps large images from overflowing int.
        auto* out = static_cast<unsigned char*>(buffer->data) + int64_t(y) * buffer->rowStride;
        for (int x = 0; x < w; ++x, out += n) {
            switch (format) {
            case QImage::Format_Grayscale8:
                out[0] = line[x];
                break;
            case QImage::Format_RGB888:
                out[0] = line[3 * x];
                out[1] = line[3 * x + 1];
                out[2] = line[3 * x + 2];
                break;
            case QImage::Format_RGBX64:
            case QImage::Format_RGBA64: {
                const QRgba64 p = reinterpret_cast<const QRgba64*>(line)[x];
                out[0] = to8(p.red());
                out[1] = to8(p.green());
                out[2] = to8(p.blue());
                if (alpha)
                    out[3] = to8(p.alpha());
                break;
            }
            default: {
                // Indexed8 (through the colour table), RGB32, ARGB32.
                QRgb p = 0;
                if (format == QImage::Format_Indexed8) {
                    const int index = line[x];
                    // A pixel index beyond the table becomes transparent black instead of reading
                    // past the end; without an alpha channel it is plain black.
                    p = index < table.size() ? table[index] : qRgba(0, 0, 0, 0);
                } else {
                    // The pixel is read as a whole QRgb and split by qRed and its companions, so
                    // the result does not depend on the machine's byte order.
                    p = reinterpret_cast<const QRgb*>(line)[x];
                }
                out[0] = static_cast<unsigned char>(qRed(p));
                out[1] = static_cast<unsigned char>(qGreen(p));
                out[2] = static_cast<unsigned char>(qBlue(p));
                if (alpha)
                    out[3] = static_cast<unsigned char>(qAlpha(p));
                break;
            }
            }
        }
    }
    output = buffer;
    finishRead(result, output, options);
    return result;
}

// Decodes the full image just to measure it, so it costs as much as loading. The size is written
// only on success, and the bool is ignored.
ReadImageResult QImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    QImage image;
    if (!loadImage(path, image, result))
        return result;
    size = image.size();
    result.set(GenericResultCode::Succeeded);
    return result;
}

// Early returns without a set call hand back the result as constructed. An abort is checked after
// the conversion and again after encoding, the last point at which the old file can still be kept.
WriteImageResult QImageIO2::writeImage(BFImageBufferPtr image, const QString& destination,
                                       std::shared_ptr<ProgressAbortDelegate> progress)
{
    WriteImageResult result;
    std::shared_ptr<QImage> qimage = toQImage(image);
    if (!qimage)
        return result;
    if (progress && progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }
    // The new file replaces the old one only when it is complete.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return result;
    // The encoder follows the destination's suffix in lower case, so "Photo.JPG" selects "jpg".
    QImageWriter writer(&file, QFileInfo(destination).suffix().toLower().toLatin1());
    if (!writer.write(*qimage)) {
        file.cancelWriting();
        return result;
    }
    if (progress && progress->AbortRequested()) {
        file.cancelWriting();
        result.set(GenericResultCode::Aborted);
        return result;
    }
    // Commit can still fail, for instance when the rename is refused, so success is set only after
    // it returns true.
    if (file.commit())
        result.set(GenericResultCode::Succeeded);
    return result;
}

// The item and thumbnail data are not used; the output is the same as that of writeImage.
WriteImageResult QImageIO2::writeImageWithItemMetadata(BFImageBufferPtr image, const MediaItem&,
                                                       const ThumbnailDataList&, const QString& destination,
                                                       std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeImage(image, destination, progress);
}

WriteImageResult QImageIO2::writeImageWithFileMetadata(BFImageBufferPtr image, const FilePathString&,
                                                       const ThumbnailDataList&, const QString& destination,
                                                       std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeImage(image, destination, progress);
}
