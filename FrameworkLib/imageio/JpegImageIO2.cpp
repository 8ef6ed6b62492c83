#include "JpegImageIO2.h"
#include "IImageMetadata.h"
#include "ColorManager.h"

#include "EmbeddedProfile.h"
#include "ImageOrientation.h"
#include "JpegErrorManager.h"
#include "JpegIccMarkers.h"
#include "JpegMetadata.h"
#include "JpegRestartDecoder.h"
#include "JpegSpeculativeDecoder.h"
#include "LogToConsole.h"
#include "PathLock.h"
#include "ProgressAbortDelegate.h"
#include "ScopedSignalHandler.h"
#include "libjpegException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <signal.h>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
constexpr unsigned kMaxMarkerLength = 0xFFFF;
// Abort checks and progress reports while reading rows.
constexpr JDIMENSION kRowsPerCheck = 100;
// Rows handed to libjpeg per call.
constexpr JDIMENSION kRowsPerRead = 16;
// Backstop for libjpeg's own buffers (whole-image coefficients of progressive
// files): beyond it libjpeg reports an error instead of allocating.
constexpr long kLibjpegMemoryLimit = 4L * 1024 * 1024 * 1024;

// A decompress object with its error manager and source file, destroyed on
// every path.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors;
    FILE* file = nullptr;
    bool created = false;

    Decompressor() { errors.attach(reinterpret_cast<j_common_ptr>(&cinfo)); }
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
        if (file)
            std::fclose(file);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    void create()
    {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.mem->max_memory_to_use = kLibjpegMemoryLimit;
    }
};

FILE* openForReading(const QString& path)
{
    return std::fopen(QFile::encodeName(QDir::toNativeSeparators(path)).constData(), "rb");
}

// The smallest of libjpeg-turbo's scaling factors that still reaches the
// needed scale, from 2/1 down to 1/8.
tjscalingfactor chooseScalingFactor(float needed)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    if (!factors || count <= 0)
        return {1, 1};
    for (int i = 1; i < count; ++i) {
        if (float(factors[i].num) / float(factors[i].denom) < needed)
            return factors[i - 1];
    }
    return factors[count - 1];
}

int64_t pixelCount(JDIMENSION width, JDIMENSION height)
{
    return int64_t(width) * int64_t(height);
}

// Whether the data can hold the blocks the header announces. Huffman coding
// spends at least two bits on every block of a sequential scan (a DC code and
// an AC code) and one bit in the first DC scan of a progressive file, so a
// header whose blocks exceed that is damaged. Arithmetic coding has no hard
// floor: a flat grey picture costs a byte per thousand or so blocks, but
// photographs need far more than a byte per 512 blocks, and a file claiming
// more is a few bytes announcing a huge image, whose decoding would take tens
// of seconds for nothing.
bool dataCanHoldImage(const jpeg_decompress_struct& cinfo, int64_t dataSize)
{
    int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += int64_t(cinfo.comp_info[i].width_in_blocks) * int64_t(cinfo.comp_info[i].height_in_blocks);
    const int64_t blocksPerByte = cinfo.arith_code ? 512 : cinfo.progressive_mode ? 8 : 4;
    return blocks <= dataSize * blocksPerByte;
}

// More scans than any encoder writes: a file of thousands of tiny scans makes
// libjpeg run over the whole coefficient buffer for each.
constexpr int kMaxScans = 1000;

struct AbortedDecoding {};

// libjpeg's work with a memory fault inside it ending the read as a
// decoding error instead of the process.
void guarded(ScopedSignalHandler& guard, const std::function<void()>& work)
{
    if (!guard.run(work)) {
        LogToConsole(QStringLiteral("JPEG decoding ended by a memory fault inside libjpeg"));
        throw libjpegException();
    }
}

// libjpeg's progress hook, called while it absorbs the scans of a multi-scan
// file in jpeg_start_decompress and while rows are read: stops the decoding
// when the caller asks to abort or when the file has too many scans.
struct DecodingMonitor {
    jpeg_progress_mgr manager{};
    ProgressAbortDelegate* progress = nullptr;

    static void check(j_common_ptr object)
    {
        auto* self = reinterpret_cast<DecodingMonitor*>(object->progress);
        if (self->progress && self->progress->AbortRequested())
            throw AbortedDecoding();
        if (object->is_decompressor && reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > kMaxScans)
            throw std::runtime_error("too many scans");
    }
};

// The Exif of a file or of bytes, through the metadata layer; null when
// there is none to read.
IImageMetadata::ImagePtr openMetadata(const QVariant& source)
{
    if (source.type() != QVariant::ByteArray)
        return IImageMetadata::installed()->openExiv(source.toString());
    const QByteArray bytes = source.toByteArray();
    return IImageMetadata::installed()->openExivFromMemory(reinterpret_cast<const unsigned char*>(bytes.constData()), long(bytes.size()));
}

} // namespace

JpegImageIO2::JpegImageIO2(const QString& path)
    : ImageIO2(path)
{
}

JpegImageIO2::~JpegImageIO2() = default;

ReadImageResult JpegImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    PathLock lock(path);
    lock.tryLock(-1);

    ReadImageResult result;
    output.reset();
    if (options.progress && options.progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // A preview says so in the result as well as in the buffer, so that no
    // caller keeps it as the decoded picture.
    if (options.allowThumbnail && options.hasRequestedSize() && IImageMetadata::installed()->readEmbeddedPreview(path, output, options)) {
        result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
    } else {
        result = decodeFile(output, options);
    }
    finishRead(result, output, options);
    return result;
}

// The whole file is read at once and decoded from memory: faster than
// libjpeg's stdio source, and the metadata is read from the same bytes.
ReadImageResult JpegImageIO2::decodeFile(BFImageBufferPtr& output, const ReadImageOptions& options) const
{
    ReadImageResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return result;
    }
    if (file.size() > std::numeric_limits<int>::max()) {
        result.fail(Reason::SizeLimit, Info::OutOfMemory);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        result.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return result;
    }
    return decodeNamedJpeg(QVariant(bytes), path, output, options, false);
}

ReadImageResult JpegImageIO2::decodeJpegBytes(const QByteArray& bytes,
                                              BFImageBufferPtr& output,
                                              const ReadImageOptions& options,
                                              bool requireRequestedSize)
{
    return decodeJpeg(QVariant(bytes), output, options, requireRequestedSize);
}

ReadImageResult JpegImageIO2::decodeJpeg(const QVariant& source,
                                         BFImageBufferPtr& output,
                                         const ReadImageOptions& options,
                                         bool requireRequestedSize)
{
    const QString name = source.type() == QVariant::ByteArray ? QString() : source.toString();
    return decodeNamedJpeg(source, name, output, options, requireRequestedSize);
}

ReadImageResult JpegImageIO2::decodeNamedJpeg(const QVariant& source, const QString& name, BFImageBufferPtr& output,
                                              const ReadImageOptions& options, bool requireRequestedSize)
{
    ReadImageResult result;
    const bool fromMemory = source.type() == QVariant::ByteArray;
    const QByteArray bytes = fromMemory ? source.toByteArray() : QByteArray();
    if (fromMemory && bytes.isEmpty()) {
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }

    // Orientation and colour space from the Exif data.
    int orientation = options.orientation;
    int colorSpace = ColorManager::kSRGB;
    if (IImageMetadata::ImagePtr metadata = openMetadata(source)) {
        try {
            if (orientation == 0)
                orientation = JpegMetadata::orientation(metadata->exifData());
            colorSpace = JpegMetadata::colorSpace(metadata->exifData());
        } catch (...) {
            result.fail(Reason::CorruptData, Info::DecoderError);
            return result;
        }
    }

    int requestedWidth = options.requestedWidth;
    int requestedHeight = options.requestedHeight;
    if (orientation >= 5 && orientation <= 8)
        std::swap(requestedWidth, requestedHeight);
    if (requestedWidth == 1 || requestedHeight == 1)
        requestedHeight += 1;

    // Outlives the decompressor: libjpeg is guarded from its creation on.
    ScopedSignalHandler guard(SIGSEGV);
    Decompressor d;
    jpeg_decompress_struct& cinfo = d.cinfo;
    try {
        d.create();
        if (fromMemory) {
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()));
        } else {
            d.file = openForReading(source.toString());
            if (!d.file) {
                result.fail(Reason::CorruptData, Info::HeaderUnreadable);
                return result;
            }
            jpeg_stdio_src(&cinfo, d.file);
        }
        jpeg_save_markers(&cinfo, kApp1, kMaxMarkerLength);
        jpeg_save_markers(&cinfo, kApp2, kMaxMarkerLength);
        int header = 0;
        guarded(guard, [&] { header = jpeg_read_header(&cinfo, TRUE); });
        if (header != JPEG_HEADER_OK) {
            result.fail(Reason::CorruptData, Info::HeaderUnreadable);
            return result;
        }
    } catch (...) {
        LogToConsoleIfDebug(QStringLiteral("JpegImageIO2::decodeJpeg: header unreadable: %1").arg(d.errors.message()));
        result.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return result;
    }

    const JDIMENSION imageWidth = cinfo.image_width;
    const JDIMENSION imageHeight = cinfo.image_height;
    bool fullSize = true;
    const bool sizeRequested = !(requestedWidth == -1 && requestedHeight == -1);
    if (sizeRequested && !(JDIMENSION(requestedWidth) == imageWidth && JDIMENSION(requestedHeight) == imageHeight)) {
        const float needed = std::max(float(requestedHeight) / float(imageHeight),
                                      float(requestedWidth) / float(imageWidth));
        const tjscalingfactor factor = chooseScalingFactor(needed);
        cinfo.scale_num = unsigned(factor.num);
        cinfo.scale_denom = unsigned(factor.denom);
        fullSize = false;
    }

    if (requireRequestedSize) {
        const double scale = double(cinfo.scale_num) / double(cinfo.scale_denom);
        const bool tooSmall = requestedHeight > int64_t(imageHeight * scale) &&
                              requestedWidth > int64_t(imageWidth * scale);
        if (tooSmall || scale > 1.0) {
            result.fail(Reason::SizeLimit, Info::ThumbnailTooSmall);
            return result;
        }
    }

    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        result.fail(Reason::Unsupported, Info::UnsupportedColorLayout);
        return result;
    }
    // Progressive and multi-scan files keep every coefficient of the image
    // while decoding, whatever the output size.
    if (cinfo.progressive_mode && pixelCount(imageWidth, imageHeight) > kMaxPixels) {
        result.fail(Reason::Unsupported, Info::TooManyPixels);
        return result;
    }

    try {
        cinfo.dct_method = fullSize ? JDCT_FLOAT : JDCT_IFAST;
        guarded(guard, [&] { jpeg_calc_output_dimensions(&cinfo); });
    } catch (...) {
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    if (cinfo.output_components > 3 ||
        (cinfo.out_color_space != JCS_GRAYSCALE && cinfo.out_color_space != JCS_RGB)) {
        result.fail(Reason::Unsupported, Info::UnsupportedColorLayout);
        return result;
    }
    if (cinfo.output_width == 0 || cinfo.output_height == 0) {
        result.fail(Reason::SizeLimit, Info::EmptyOutput);
        return result;
    }
    if ((fullSize && pixelCount(imageWidth, imageHeight) > kMaxPixels) ||
        pixelCount(cinfo.output_width, cinfo.output_height) > kMaxPixels) {
        result.fail(Reason::SizeLimit, Info::OutOfMemory);
        return result;
    }

    const int64_t dataSize = fromMemory ? bytes.size() : QFileInfo(source.toString()).size();
    if (!dataCanHoldImage(cinfo, dataSize)) {
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    // Scaling spares the image, not the coefficients of a file coded in
    // several scans, which are all held until the last scan.
    if (options.memoryBudget != 0) {
        uint64_t needed = uint64_t(std::max<int64_t>(0, dataSize)) +
                          uint64_t(cinfo.output_width) * cinfo.output_height * uint64_t(cinfo.output_components);
        if (jpeg_has_multiple_scans(&cinfo))
            for (int i = 0; i < cinfo.num_components; ++i)
                needed += uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks *
                          sizeof(JBLOCK);
        if (!ImageIO2::fitsMemoryBudget(name, needed, options, result))
            return result;
    }

    DecodingMonitor monitor;
    monitor.manager.progress_monitor = &DecodingMonitor::check;
    monitor.progress = options.progress.get();
    cinfo.progress = &monitor.manager;
    try {
        guarded(guard, [&] { jpeg_start_decompress(&cinfo); });
    } catch (const AbortedDecoding&) {
        result.set(GenericResultCode::Aborted);
        return result;
    } catch (...) {
        LogToConsoleIfDebug(QStringLiteral("JpegImageIO2::decodeJpeg: cannot start: %1").arg(d.errors.message()));
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (grey != (cinfo.out_color_space == JCS_GRAYSCALE)) {
        result.fail(Reason::Unsupported, Info::UnsupportedColorLayout);
        return result;
    }

    PixelOrganization organization(grey ? ColorModelGray : ColorModelRGB, grey ? 1 : 3, false);
    setImageOrientationCode(organization, orientation);
    PixelOrganization::ProfileDataPtr profile = readIccProfileFromMarkers(cinfo.marker_list);
    const bool profileUsable = profile && EmbeddedProfile::isUsable(profile->data(), profile->size(), grey);
    if (profileUsable)
        organization.SetEmbeddedProfile(profile);
    else
        organization.SetColorSpace(colorSpace);

    const IntRect area(0, 0, int(cinfo.output_width), int(cinfo.output_height));
    try {
        output = std::make_shared<BFImageBuffer>(organization, area, 1, false);
    } catch (...) {
        output.reset();
        result.fail(Reason::Unavailable, Info::OutOfMemory);
        return result;
    }

    ProgressAbortDelegate* progress = options.progress.get();
    bool aborted = false;
    // A whole image with restart intervals of whole MCU rows decodes on the
    // read's threads; anything it cannot do is decoded in one pass below.
    bool decoded = false;
    if (fromMemory && fullSize) try {
        const JpegRestartDecoder restarts(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          size_t(bytes.size()));
        const auto stop = [](void* context) {
            return static_cast<ProgressAbortDelegate*>(context)->AbortRequested();
        };
        if (restarts.isUsable() && JDIMENSION(restarts.width()) == cinfo.output_width &&
            JDIMENSION(restarts.height()) == cinfo.output_height &&
            restarts.components() == cinfo.output_components) {
            const int threads = std::min(16, std::max(1, options.threadCount));
            decoded = restarts.decode(static_cast<unsigned char*>(output->Values(0)), output->rowStride, threads,
                                      progress ? +stop : nullptr, progress);
            aborted = !decoded && progress && progress->AbortRequested();
        }
        // Without restart markers the coded data is cut into chunks that
        // fall into step on their own (grey, or YCbCr at 4:4:4, 4:2:2 or 4:2:0).
        const bool converted = grey ? cinfo.out_color_space == JCS_GRAYSCALE
                                    : cinfo.jpeg_color_space == JCS_YCbCr && cinfo.out_color_space == JCS_RGB;
        if (!decoded && !aborted && !restarts.isUsable() && converted) {
            const JpegSpeculativeDecoder chunks(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                size_t(bytes.size()));
            if (chunks.isUsable() && JDIMENSION(chunks.width()) == cinfo.output_width &&
                JDIMENSION(chunks.height()) == cinfo.output_height &&
                chunks.components() == cinfo.output_components) {
                const int threads = std::min(16, std::max(1, options.threadCount));
                decoded = chunks.decode(static_cast<unsigned char*>(output->Values(0)), output->rowStride, threads,
                                        progress ? +stop : nullptr, progress);
                aborted = !decoded && progress && progress->AbortRequested();
            }
        }
    } catch (const std::bad_alloc&) {
        // No memory for the parallel decoders' working buffers beside the
        // image: the one pass below still decodes into the image alone.
        LogToConsoleIfDebug(QStringLiteral("JpegImageIO2::decodeJpeg: no memory to decode in parallel"));
        decoded = false;
        aborted = false;
    } catch (const std::system_error&) {
        LogToConsoleIfDebug(QStringLiteral("JpegImageIO2::decodeJpeg: no threads to decode in parallel"));
        decoded = false;
        aborted = false;
    }
    try {
        unsigned char* first = static_cast<unsigned char*>(output->Values(0));
        JSAMPROW rows[kRowsPerRead];
        JDIMENSION nextCheck = kRowsPerCheck;
        while (!decoded && !aborted && cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION start = cinfo.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, cinfo.output_height - start);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = first + int64_t(start + i) * output->rowStride;
            guarded(guard, [&] { jpeg_read_scanlines(&cinfo, rows, count); });
            if (progress && cinfo.output_scanline >= nextCheck) {
                nextCheck = (cinfo.output_scanline / kRowsPerCheck + 1) * kRowsPerCheck;
                progress->UpdateProgress(double(cinfo.output_scanline) / cinfo.output_height);
                if (progress->AbortRequested()) {
                    aborted = true;
                    break;
                }
            }
        }
        if (!aborted && !decoded) {
            d.errors.setEndOfDataIsError(false);
            guarded(guard, [&] { jpeg_finish_decompress(&cinfo); });
        }
    } catch (const AbortedDecoding&) {
        aborted = true;
    } catch (...) {
        LogToConsoleIfDebug(QStringLiteral("JpegImageIO2::decodeJpeg: decoding failed: %1").arg(d.errors.message()));
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }

    result.set(aborted ? GenericResultCode::Aborted : GenericResultCode::SucceededWithInfo,
               profile && !profileUsable ? ReadImageSuccessInfo::FullDecodeWithoutProfile
                                         : ReadImageSuccessInfo::FullDecode);
    return result;
}

namespace {

// The header check over a source that setSource gives the decompressor.
template <typename SetSource>
ReadImageResult checkJpegHeader(SetSource setSource, bool checkPixelCount, QSize* imageSize)
{
    ReadImageResult result;
    ScopedSignalHandler guard(SIGSEGV);
    Decompressor d;
    jpeg_decompress_struct& cinfo = d.cinfo;
    try {
        d.create();
        if (!setSource(d)) {
            result.fail(Reason::CorruptData, Info::HeaderUnreadable);
            return result;
        }
        int header = 0;
        guarded(guard, [&] { header = jpeg_read_header(&cinfo, TRUE); });
        if (header != JPEG_HEADER_OK) {
            result.fail(Reason::CorruptData, Info::HeaderUnreadable);
            return result;
        }
    } catch (...) {
        result.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return result;
    }
    if (imageSize && cinfo.image_width <= unsigned(std::numeric_limits<int>::max())
        && cinfo.image_height <= unsigned(std::numeric_limits<int>::max()))
        *imageSize = QSize(int(cinfo.image_width), int(cinfo.image_height));
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        result.fail(Reason::Unsupported, Info::UnsupportedColorLayout);
        return result;
    }
    try {
        guarded(guard, [&] { jpeg_calc_output_dimensions(&cinfo); });
    } catch (...) {
        result.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return result;
    }
    if (cinfo.output_components > 3) {
        result.fail(Reason::Unsupported, Info::UnsupportedColorLayout);
        return result;
    }
    if (checkPixelCount && pixelCount(cinfo.image_width, cinfo.image_height) > ImageIO2::kMaxPixels) {
        result.fail(Reason::Unsupported, Info::TooManyPixels);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    return result;
}

} // namespace

ReadImageResult JpegImageIO2::checkJpegFile(const QString& path, bool checkPixelCount)
{
    return checkJpegHeader(
        [&path](Decompressor& d) {
            d.file = openForReading(path);
            if (!d.file)
                return false;
            jpeg_stdio_src(&d.cinfo, d.file);
            return true;
        },
        checkPixelCount, nullptr);
}

ReadImageResult JpegImageIO2::checkJpegData(const unsigned char* data, qint64 size, bool checkPixelCount,
                                            QSize* imageSize)
{
    return checkJpegHeader(
        [data, size](Decompressor& d) {
            if (!data || size <= 0 || quint64(size) > quint64(std::numeric_limits<unsigned long>::max()))
                return false;
            jpeg_mem_src(&d.cinfo, data, (unsigned long)size);
            return true;
        },
        checkPixelCount, imageSize);
}

ReadImageResult JpegImageIO2::readImageSize(QSize& size, bool applyOrientation)
{
    // Only the markers before the scan are read, by libjpeg and by Exiv2.
    ReadImageResult result;
    {
        ScopedSignalHandler guard(SIGSEGV);
        Decompressor d;
        jpeg_decompress_struct& cinfo = d.cinfo;
        d.file = openForReading(path);
        if (!d.file)
            return result;
        try {
            d.create();
            jpeg_stdio_src(&cinfo, d.file);
            int header = 0;
            guarded(guard, [&] { header = jpeg_read_header(&cinfo, TRUE); });
            if (header != JPEG_HEADER_OK) {
                result.fail(Reason::CorruptData, Info::HeaderUnreadable);
                return result;
            }
        } catch (...) {
            result.fail(Reason::CorruptData, Info::HeaderUnreadable);
            return result;
        }
        size = QSize(int(cinfo.image_width), int(cinfo.image_height));
    }
    result.set(GenericResultCode::Succeeded);

    if (applyOrientation) {
        if (IImageMetadata::ImagePtr metadata = IImageMetadata::installed()->openExiv(path)) {
            try {
                const Exiv2::ExifData& exif = metadata->exifData();
                const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
                if (it != exif.end() && it->count() > 0) {
                    const long value = it->toLong();
                    if (value >= 5 && value <= 8)
                        size.transpose();
                }
            } catch (...) {
            }
        }
    }
    return result;
}
