#include "QImageIO2.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "BoxReduction.h"
#include "CheckedSaveFile.h"
#include "ColorManager.h"
#include "EmbeddedProfile.h"
#include "ImageOrientation.h"
#include "PngRowReader.h"
#include "ProgressAbortDelegate.h"
#include "RasterResidencyTrimmer.h"
#include "RasterSpaceExhausted.h"
#include "UnreadableFiles.h"

namespace {

// The file type whose writer this is (ImageIO2::createForType).
constexpr int kPngFileType = 5;

// 16-bit to 8-bit with rounding: 65535 gives 255, 32896 gives 128.
inline unsigned char to8(unsigned v)
{
    return static_cast<unsigned char>((v + 128 - ((v + 128) >> 8)) >> 8);
}

constexpr int64_t kMaxPixelsPerByte = 8 * 1032;

// Whether every chunk of a PNG file lies within the file. libpng allocates a
// chunk's stated length before reading it (Qt lets it take up to 128 MB for
// text, more for others), so a few bytes can ask for gigabytes. True for
// files that are not PNG.
bool pngChunksFitFile(const QString& path)
{
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (file.read(8) != QByteArray(kSignature, 8))
        return true;
    const qint64 size = file.size();
    qint64 at = 8;
    while (at + 12 <= size) {
        if (!file.seek(at))
            return false;
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        if (qint64(length) > size - at - 12)
            return false;
        if (header.mid(4) == "IEND")
            return true;
        at += 12 + qint64(length);
    }
    return true;
}

QString pngHeaderProblem(const QString& path);

// The checks of a file before any pixel memory is allocated: a missing
// file, a damaged PNG structure, a header announcing too many pixels.
bool passesChecks(const QString& path, ReadImageResult& result)
{
    if (!path.startsWith(QLatin1String(":/")) && !QFileInfo(path).isFile()) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::FileNotFound);
        return false;
    }
    if (!pngChunksFitFile(path)) {
        UnreadableFiles::report(path, QStringLiteral("a chunk of the PNG file reaches past its end"));
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
        return false;
    }
    // Qt's PNG reader has libpng print its refusal of a header, without the
    // file's name, and gives no reason: the header is read here first.
    const QString pngProblem = pngHeaderProblem(path);
    if (!pngProblem.isEmpty()) {
        UnreadableFiles::report(path, QStringLiteral("libpng: %1").arg(pngProblem));
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::HeaderUnreadable);
        return false;
    }
    QImageReader reader(path);
    const QSize announced = reader.size();
    const int64_t pixels = announced.isValid() ? int64_t(announced.width()) * announced.height() : 0;
    if (pixels > ImageIO2::kMaxPixels) {
        result.fail(ReadImageFailReason::Unsupported, ReadImageFailInfo::TooManyPixels);
        return false;
    }
    // Qt allocates for the announced size before it reads any data, and no
    // format it reads packs more pixels into a byte than deflated 1-bit PNG
    // rows (8 pixels a byte, deflate expanding 1032 to 1 at most): a header
    // announcing more than its file can hold is damaged.
    if (pixels > QFileInfo(path).size() * kMaxPixelsPerByte) {
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
        return false;
    }
    return true;
}

// Loads path with Qt after the checks (checked: they were passed already).
bool loadImage(const QString& path, QImage& image, ReadImageResult& result, bool checked = false)
{
    if (!checked && !passesChecks(path, result))
        return false;
    QImageReader reader(path);
    if (!reader.read(&image) || image.isNull()) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::LoadFailed);
        return false;
    }
    return true;
}

// What a look at a PNG file's iCCP chunk found.
struct PngProfile
{
    QByteArray bytes;       // the profile libpng accepted
    bool rejected = false;  // libpng refused the chunk's profile
};

struct PngReadState
{
    QFile* file = nullptr;
    bool profileRejected = false;
    // libpng's words when it gave up.
    char error[200] = {};
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state && message)
        std::snprintf(state->error, sizeof state->error, "%s", message);
    png_longjmp(png, 1);
}

// libpng drops a profile it finds unfit (one that does not match the image's
// colour type, say) with a warning named after the chunk.
void pngWarning(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (message && std::strncmp(message, "iCCP", 4) == 0)
        state->profileRejected = true;
}

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (state->file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "short read");
}

// The ICC profile of a PNG file's iCCP chunk as libpng hands it out after
// its own checks; nothing for other files or a file libpng cannot read up to
// its pixels.
PngProfile pngIccProfile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray signature = file.read(8);
    if (signature.size() != 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.constData()), 0, 8) != 0)
        return {};
    PngReadState state;
    state.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    // Nothing with a destructor may be made between here and the end of
    // the libpng calls that can jump back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &state, pngRead);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    const bool found = png_get_iCCP(png, info, &name, &compression, &data, &length) != 0 && data && length > 0;
    PngProfile profile;
    profile.rejected = state.profileRejected;
    if (found && length <= 0x7FFFFFFF)
        profile.bytes = QByteArray(reinterpret_cast<const char*>(data), int(length));
    png_destroy_read_struct(&png, &info, nullptr);
    return profile;
}

// libpng's refusal of a PNG file's header, read as Qt's reader reads it;
// empty for a header it takes and for other files.
QString pngHeaderProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray signature = file.read(8);
    if (signature.size() != 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.constData()), 0, 8) != 0)
        return QString();
    PngReadState state;
    state.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (!png)
        return QString();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QString();
    }
    // Nothing with a destructor may be made between here and the end of
    // the libpng calls that can jump back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // A file that ends before its pixels is a truncated file, not a
        // refused header: the reader below says so in its own terms.
        if (std::strcmp(state.error, "short read") == 0)
            return QString();
        return QString::fromUtf8(state.error[0] ? state.error : "unreadable header");
    }
    png_set_read_fn(png, &state, pngRead);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return QString();
}

// The reader's 8-bit buffer for an image of w x h pixels under the file's
// profile (sRGB without a usable one); null, with the failure in result,
// when no memory can be had.
BFImageBufferPtr makeBuffer(const QString& path, const PngProfile& profile, bool gray, bool alpha, int w, int h,
                            const ReadImageOptions& options, ReadImageResult& result)
{
    PixelOrganization org(gray ? ColorModelGray : ColorModelRGB, gray ? 1 : 3, alpha);
    // The samples are handed out as stored; the file's profile says what they mean.
    const QByteArray& bytes = profile.bytes;
    if (!bytes.isEmpty() && EmbeddedProfile::isUsable(bytes.constData(), size_t(bytes.size()), gray)) {
        const auto* first = reinterpret_cast<const unsigned char*>(bytes.constData());
        org.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(first, first + bytes.size()));
    } else {
        org.SetColorSpace(ColorManager::kSRGB);
        if (!bytes.isEmpty() || profile.rejected)
            result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecodeWithoutProfile);
    }
    setImageOrientationCode(org, options.orientation);
    try {
        return std::make_shared<BFImageBuffer>(org, IntRect(0, 0, w, h), 1);
    } catch (const RasterSpaceExhausted& full) {
        UnreadableFiles::report(path, QString::fromLocal8Bit(full.what()));
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::NoRoomForImageFile);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
    } catch (const std::exception&) {
        result.fail(ReadImageFailReason::SizeLimit, ReadImageFailInfo::OutOfMemory);
    }
    return {};
}

}  // namespace

QImageIO2::QImageIO2(const QString& p) : ImageIO2(p) {}

ReadImageResult QImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    output.reset();
    if (!passesChecks(path, result))
        return result;
    {
        // A layout the reader refuses is refused from the header, before Qt
        // decodes the picture; a read of at most half the picture's size
        // reduces it as the rows come. Both give the verdict of a whole read.
        PngRowReader png(path, PngRowReader::Layouts::Every);
        ReadImageFailReason::Reason reason = ReadImageFailReason::NoReason;
        ReadImageFailInfo::Info info = ReadImageFailInfo::NoInfo;
        if (png.refuses(reason, info)) {
            result.fail(reason, info);
            return result;
        }
        const QSize wanted = options.requestedSizeBefore(options.orientation);
        const int factor = options.hasRequestedSize()
            ? BoxReduction::factorFor(png.width(), png.height(), wanted.width(), wanted.height())
            : 1;
        if (png.takes() && factor > 1)
            return readPngReduced(png, factor, output, options);
    }
    {
        PngRowReader png(path);
        if (png.takes())
            return readPngRows(png, output, options);
    }
    QImage image;
    if (!loadImage(path, image, result, true))
        return result;
    if (image.sizeInBytes() == 0) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::EmptyImage);
        return result;
    }
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);

    const QImage::Format format = image.format();
    if (format == QImage::Format_Indexed8 && image.isGrayscale()) {
        result.fail(ReadImageFailReason::Unsupported);
        return result;
    }
    bool gray = false;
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
    const bool alpha = !gray && image.hasAlphaChannel() && format != QImage::Format_RGB32 &&
                       format != QImage::Format_RGB888 && format != QImage::Format_RGBX64;

    const int w = image.width();
    const int h = image.height();
    const BFImageBufferPtr buffer = makeBuffer(path, pngIccProfile(path), gray, alpha, w, h, options, result);
    if (!buffer)
        return result;
    const PixelOrganization& org = buffer->organization;

    const int n = org.totalChannels;
    const QVector<QRgb> table = image.colorTable();
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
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
                    p = index < table.size() ? table[index] : qRgba(0, 0, 0, 0);
                } else {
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

ReadImageResult QImageIO2::readPngRows(PngRowReader& png, BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    const int channels = png.channels();
    // The header read found the profile already.
    const PngProfile profile{png.iccProfile(), png.profileRejected()};
    const BFImageBufferPtr buffer =
        makeBuffer(path, profile, channels == 1, channels == 4, png.width(), png.height(), options, result);
    if (!buffer)
        return result;
    auto* const first = static_cast<unsigned char*>(buffer->data);
    const int64_t stride = buffer->rowStride;
    // A band of rows written keeps a file-mapped buffer out of resident memory.
    const auto bandDone = [](int y) {
        if (y % 64 == 63)
            RasterResidencyTrimmer::checkpoint();
    };
    bool decoded = false;
    if (png.bitDepth() == 8) {
        // The file's rows are the buffer's.
        decoded = png.decode([first, stride](int y) { return first + int64_t(y) * stride; }, bandDone);
    } else {
        std::vector<unsigned char> row(size_t(png.rowBytes()));
        const int64_t samples = int64_t(png.width()) * channels;
        decoded = png.decode([&row](int) { return row.data(); },
                             [&row, first, stride, samples, &bandDone](int y) {
                                 unsigned char* out = first + int64_t(y) * stride;
                                 for (int64_t i = 0; i < samples; ++i)
                                     out[i] = to8(unsigned(row[size_t(2 * i)]) << 8 | row[size_t(2 * i + 1)]);
                                 bandDone(y);
                             });
    }
    if (!decoded) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::LoadFailed);
        return result;
    }
    output = buffer;
    finishRead(result, output, options);
    return result;
}

ReadImageResult QImageIO2::readPngReduced(PngRowReader& png, int factor, BFImageBufferPtr& output,
                                          const ReadImageOptions& options)
{
    ReadImageResult result;
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    const int channels = png.channels();
    const int width = BoxReduction::reducedLength(png.width(), factor);
    const int height = BoxReduction::reducedLength(png.height(), factor);
    const bool wide = png.bitDepth() == 16;
    // An interlaced file's passes each cover the whole picture: the sums of
    // every box are held until the last one.
    const bool anyOrder = png.interlaced();
    const uint64_t pixels = uint64_t(width) * uint64_t(height) * uint64_t(channels);
    const uint64_t needed = BoxReduction::sumBytes(png.width(), png.height(), factor, channels, anyOrder) +
                            pixels * (wide ? 3 : 1) + uint64_t(png.rowBytes());
    if (!fitsMemoryBudget(path, needed, options, result))
        return result;
    const PngProfile profile{png.iccProfile(), png.profileRejected()};
    const BFImageBufferPtr buffer =
        makeBuffer(path, profile, channels == 1, channels == 4, width, height, options, result);
    if (!buffer)
        return result;
    // 16-bit samples are averaged before they become 8 bits.
    BFImageBufferPtr sixteen;
    try {
        if (wide)
            sixteen = std::make_shared<BFImageBuffer>(buffer->organization, buffer->area, 2);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
        return result;
    }
    BoxReduction reduction(wide ? *sixteen : *buffer, png.width(), png.height(), factor, anyOrder);
    ProgressAbortDelegate* const progress = options.progress.get();
    bool aborted = false;
    const bool decoded = png.decodePixels([&](int y, int x, int step, int count, const unsigned char* samples) {
        if (wide)
            reduction.add(y, x, step, count, reinterpret_cast<const uint16_t*>(samples), channels);
        else
            reduction.add(y, x, step, count, samples, channels);
        if (progress && y % 64 == 63 && progress->AbortRequested())
            aborted = true;
        return !aborted;
    });
    if (aborted) {
        result.set(GenericResultCode::Aborted);
        return result;
    }
    if (!decoded) {
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::LoadFailed);
        return result;
    }
    reduction.finish();
    if (wide) {
        const int64_t samples = int64_t(width) * channels;
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const uint16_t*>(static_cast<const unsigned char*>(sixteen->data) +
                                                               int64_t(y) * sixteen->rowStride);
            unsigned char* out = static_cast<unsigned char*>(buffer->data) + int64_t(y) * buffer->rowStride;
            for (int64_t i = 0; i < samples; ++i)
                out[i] = to8(in[i]);
        }
    }
    output = buffer;
    finishRead(result, output, options);
    return result;
}

ReadImageResult QImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    if (!passesChecks(path, result))
        return result;
    PngRowReader png(path);
    if (png.takes()) {
        // Every row is decoded, as a read would: a damaged file is found
        // now, without holding its image.
        std::vector<unsigned char> row(size_t(png.rowBytes()));
        if (!png.decode([&row](int) { return row.data(); }, [](int) {})) {
            result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::LoadFailed);
            return result;
        }
        size = QSize(png.width(), png.height());
        result.set(GenericResultCode::Succeeded);
        return result;
    }
    QImage image;
    if (!loadImage(path, image, result, true))
        return result;
    size = image.size();
    result.set(GenericResultCode::Succeeded);
    return result;
}

WriteImageResult QImageIO2::writeImage(BFImageBufferPtr image, const QString& destination,
                                       std::shared_ptr<ProgressAbortDelegate> progress)
{
    WriteImageResult result;
    std::shared_ptr<QImage> qimage = toQImage(image);
    // A render deeper than 8 bits (an export in the original format) or a
    // planar one is first brought to the 8-bit RGB that Qt's writers take.
    if (!qimage && image && image->data && !image->area.IsEmpty()
        && (image->IsPlanar() || image->bytesPerSample == 2 || image->bytesPerSample == 4))
        return writeImageFile(*image, destination, kPngFileType);
    if (!qimage)
        return result;
    // The pixels' own profile goes with them; a file without one is read as
    // sRGB. Qt takes matrix profiles only: pixels in another one are not
    // written as if they were sRGB.
    const int space = image->organization.colorSpace;
    const QByteArray icc = space == ColorManager::kSRGB || space == PixelOrganization::kColorSpaceUnassigned
                               ? QByteArray()
                               : EmbeddedProfile::forWriting(image->organization);
    if (!icc.isEmpty()) {
        const QColorSpace profile = QColorSpace::fromIccProfile(icc);
        if (!profile.isValid()) {
            result.failureDetail = QStringLiteral("its colour profile cannot be embedded in this format; export it in sRGB");
            return result;
        }
        qimage->setColorSpace(profile);
    }
    if (progress && progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }
    // The new file replaces the old one only when it is complete.
    CheckedSaveFile file(destination);
    file.setChosenByUser();
    if (!file.open(QIODevice::WriteOnly))
        return result;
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
    if (file.commit())
        result.set(GenericResultCode::Succeeded);
    return result;
}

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
