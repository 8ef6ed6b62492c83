/*
 * Reads TIFF files and in-memory TIFFs into image buffers, and writes buffers out as TIFF with
 * metadata. Reads meet in decodeTiff, which tries a thumbnail, then picks between line-by-line
 * decoding and libtiff's RGBA conversion, shrinking rows as they arrive when a smaller size is
 * asked for. Writes meet in writeTiffFile: pixels are encoded to memory or to the claimed output
 * file, metadata is merged in, and the claim is committed last, so an earlier return publishes
 * nothing. Pixel decoding runs under a SIGSEGV guard, and abort requests are polled between bands,
 * rows or stages.
 */
#include "TiffImageIO2.h"
#include "IImageMetadata.h"

#include "AbortTester.h"
#include "BoxReduction.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "FileTypes.h"
#include "EmbeddedProfile.h"
#include "ImageOrientation.h"
#include "LogToConsole.h"
#include "OutputFileClaim.h"
#include "TiffStripCoder.h"
#include "PathLock.h"
#include "ProductFolders.h"
#include "ProgressAbortDelegate.h"
#include "ScopedSignalHandler.h"
#include "TiffHandle.h"
#include "TiffMetadataCarrier.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <lcms2.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <signal.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace
{

// The name libtiff is given for a TIFF in memory (a raw's preview, a file
// being laid out): no file of the user's.
constexpr char kMemoryName[] = "MemTIFF";

// The tag whose bytes decodeTiff passes to decode8BIM in search of a thumbnail.
constexpr uint16_t kTagThumbnailResources = 34377;
// A photometric value that decodeTiff accepts with one or three samples a pixel.
constexpr uint16_t kPhotometricLinearRaw = 34892;
// Images below this are laid out in memory when there is metadata. The limit also keeps the int
// cast in writeTiffFile's reserve from overflowing, as 1073741824 + 65536 is below 2147483647.
constexpr int64_t kInMemoryLimit = 0x40000000;  // 1 GiB
// Raw samples per compressed strip, about 30 MiB: few strips keep the file
// readable by tools that load a strip at a time. The strips are still coded
// in parallel, one a core, as far as there are strips.
constexpr int64_t kStripTargetBytes = 31457280;
// Rows of an uncompressed image handed to the file at a time; an abort is
// asked for between them.
constexpr int64_t kUncompressedChunkBytes = 8388608;
// Above this many bytes of samples the classic format's 32-bit offsets may not
// reach the end of the file.
constexpr int64_t kBigTiffThreshold = int64_t(3) * 1024 * 1024 * 1024;

// The most a codec can expand its data: uncompressed strips hold the samples
// themselves (subsampled YCbCr needs less than the decoded size), PackBits
// expands 2 bytes to 128, LZW's 12-bit codes stand for at most 4096 bytes,
// deflate at most 1032 to 1. Other codecs get a generous bound.
uint64_t largestExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 4;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    default: return 65536;
    }
}

// Whether the file's strips or tiles hold enough bytes for decodedBytes of
// samples, counting only the part of each that lies inside the file. Stops
// as soon as they do.
bool stripsCanHold(TIFF* tif, uint64_t decodedBytes, uint16_t compression)
{
    // Asked through the handle's own size procedure, so it works for a file and for a TIFF in
    // memory alike.
    const uint64_t fileSize = uint64_t(TIFFGetSizeProc(tif)(TIFFClientdata(tif)));
    // Rounded up: 3000000 bytes of Deflate samples need at least 2907 bytes in the file, as 2906
    // could give no more than 2998992.
    const uint64_t needed = (decodedBytes + largestExpansion(compression) - 1) / largestExpansion(compression);
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t held = 0;
    for (uint32_t i = 0; i < count && held < needed; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t bytes = TIFFGetStrileByteCount(tif, i);
        // In a 1000-byte file a strip at 900 with 500 bytes counts for 100. One that starts at or
        // past the end counts for nothing, and the test keeps the unsigned subtraction from
        // wrapping.
        if (offset < fileSize)
            held += std::min(bytes, fileSize - offset);
    }
    return held >= needed;
}

ReadImageResult readFailure(ReadImageFailReason::Reason reason,
                            ReadImageFailInfo::Info info = ReadImageFailInfo::NoInfo)
{
    ReadImageResult result;
    result.fail(reason, info);
    return result;
}

// Colour samples of pixels with partial alpha divided by their alpha, so that
// premultiplied (associated) samples come back straight: the render takes
// straight alpha, and semi-transparent colours read as stored would come out
// too dark.
template <typename T>
void unpremultiplyRows(BFImageBuffer& image, int colorChannels, double maximum)
{
    const int width = image.Width();
    const int height = image.Height();
    const int alphaIndex = image.organization.AlphaIndex();
    const int pixelSamples = image.organization.totalChannels;
    for (int y = 0; y < height; ++y) {
        // rowStride is in bytes and may include padding, so each row starts from its byte address
        // rather than from where the last one ended.
        T* pixel = reinterpret_cast<T*>(static_cast<unsigned char*>(image.data) + int64_t(y) * image.rowStride);
        for (int x = 0; x < width; ++x, pixel += pixelSamples) {
            const double alpha = static_cast<double>(pixel[alphaIndex]);
            // At full alpha the division would change nothing, so opaque pixels keep their exact
            // samples.
            if (alpha >= maximum)
                continue;
            for (int c = 0; c < colorChannels; ++c) {
                // No colour can be recovered at zero alpha, and dividing by it has to be avoided;
                // the pixel becomes black.
                if (alpha <= 0) {
                    pixel[c] = T(0);
                    continue;
                }
                // In 8 bits a stored 64 under alpha 128 gives 64 * 255 / 128 = 127.5, which the
                // rounding below makes 128.
                double value = static_cast<double>(pixel[c]) * maximum / alpha;
                // A colour stored above its alpha would overflow the sample: 200 under alpha 100
                // gives 510, held to 255.
                if (value > maximum)
                    value = maximum;
                // Half is added because the cast cuts the fraction off; float samples keep theirs.
                if (std::numeric_limits<T>::is_integer)
                    value += 0.5;
                pixel[c] = static_cast<T>(value);
            }
        }
    }
}

// Picks the sample type from the buffer and the value that stands for opaque: 255 for bytes, the
// buffer's own maximum for 16-bit samples when it has one, 1.0 for floats. The buffer must have an
// alpha channel. Other sample sizes are left unchanged.
void unpremultiply(BFImageBuffer& image)
{
    const int colors = image.organization.colorChannels;
    switch (image.bytesPerSample) {
    case 1:
        unpremultiplyRows<uint8_t>(image, colors, 255.0);
        break;
    case 2:
        unpremultiplyRows<uint16_t>(image, colors, image.maxValue > 0 ? image.maxValue : 65535.0);
        break;
    case 4:
        unpremultiplyRows<float>(image, colors, 1.0);
        break;
    default:
        break;
    }
}

// Lines takes scanlines and repacks them here where needed; Rgba has libtiff convert to 8-bit
// RGBA, for layouts the line path does not handle.
enum class ReadPath { Lines, Rgba };

// Samples of one row scaled from the buffer's maximum to the full range of
// the written sample size.
template <typename T>
void scaleRow(const T* source, T* target, int64_t count, double factor, double limit)
{
    // A maximum of 4095 in 16-bit samples gives a factor of about 16.0037: 1000 becomes 16004 and
    // 4095 becomes 65535. Samples above the stated maximum are held at the limit instead of
    // wrapping in the cast.
    for (int64_t i = 0; i < count; ++i) {
        double value = static_cast<double>(source[i]) * factor + 0.5;
        if (value > limit)
            value = limit;
        target[i] = static_cast<T>(value);
    }
}

// The image's rows [first, first + rows) packed one after another into
// target, scaled to the file's sample range when rescale.
void stageRows(const BFImageBuffer& image, uint32_t first, uint32_t rows, int64_t rowBytes, bool rescale,
               double factor, unsigned char* target)
{
    const unsigned char* base = static_cast<const unsigned char*>(image.Values(0));
    for (uint32_t r = 0; r < rows; ++r) {
        const unsigned char* source = base + int64_t(first + r) * image.rowStride;
        unsigned char* row = target + size_t(r) * size_t(rowBytes);
        // For 8-bit rows the byte count is also the sample count. The other size that gets
        // rescaled is 16-bit, since writeTiffFile does not rescale 32-bit samples, hence the
        // rowBytes / 2 below.
        if (rescale && image.bytesPerSample == 1)
            scaleRow(source, row, rowBytes, factor, 255.0);
        else if (rescale)
            scaleRow(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<uint16_t*>(row), rowBytes / 2,
                     factor, 65535.0);
        else
            std::memcpy(row, source, size_t(rowBytes));
    }
}

// The coder of image's Deflate strips: a piece is coded where it lies in the
// buffer when its rows are packed at the file's sample range, else from a
// scaled copy of its rows.
std::unique_ptr<TiffStripCoder> stripCoder(const BFImageBuffer& image, int64_t rowBytes, uint32_t stripRows,
                                           bool rescale, double factor)
{
    const unsigned char* base = static_cast<const unsigned char*>(image.Values(0));
    // Padded rows must be packed first, since a strip's rows follow one another without gaps.
    const bool staging = rescale || image.rowStride != rowBytes;
    // The coder keeps a reference to image and a pointer into its pixels, so the buffer must
    // outlive the coder.
    return std::make_unique<TiffStripCoder>(
        uint32_t(image.Height()), stripRows, rowBytes,
        [&image, base, staging, rowBytes, rescale, factor](uint32_t first, uint32_t rows,
                                                            std::vector<uint8_t>& scratch) {
            // The scratch vector stays untouched here: the coder reads the strip's rows where they
            // lie.
            if (!staging)
                return base + int64_t(first) * image.rowStride;
            scratch.resize(size_t(rows) * size_t(rowBytes));
            stageRows(image, first, rows, rowBytes, rescale, factor, scratch.data());
            // The cast gives both return statements the one type that a lambda without a declared
            // return type needs.
            return const_cast<const unsigned char*>(scratch.data());
        });
}

// Lets writeTiffFile tell an abort, which is not an error, from a failed write.
enum class ChunkWrite { Written, Failed, Aborted };

// An uncompressed image goes into its one strip a few megabytes of rows at a
// time, straight from the buffer when its rows are packed at the file's
// sample range, else through a scaled or packed copy of those rows: no
// second copy of the whole image in libtiff's strip buffer. The file is in
// this machine's byte order, so the samples are taken as they are.
ChunkWrite writeUncompressedStrip(TIFF* tif, const BFImageBuffer& image, int64_t rowBytes, bool rescale, double factor,
                                  AbortTester* abortTester)
{
    const uint32_t length = uint32_t(image.Height());
    const unsigned char* base = static_cast<const unsigned char*>(image.Values(0));
    const bool staging = rescale || image.rowStride != rowBytes;
    // Rows of 36000 bytes give chunks of 233. A row larger than the target still goes as a chunk
    // of one, and the clamp stops at the image's length, which must be at least 1; writeTiffFile
    // has checked that.
    const uint32_t chunkRows = uint32_t(std::clamp<int64_t>(kUncompressedChunkBytes / rowBytes, 1, length));
    // Allocated once for the largest chunk and left empty when rows go straight from the buffer.
    // An allocation failure here is caught in writeTiffFile.
    std::vector<unsigned char> staged(staging ? size_t(chunkRows) * size_t(rowBytes) : 0);
    for (uint32_t first = 0; first < length; first += chunkRows) {
        // Asked before each chunk, so an abort waits for one chunk at most.
        if (abortTester && abortTester->AbortRequested())
            return ChunkWrite::Aborted;
        // The last chunk may be shorter: 1000 rows in chunks of 233 end with one of 68.
        const uint32_t rows = std::min(chunkRows, length - first);
        if (staging)
            stageRows(image, first, rows, rowBytes, rescale, factor, staged.data());
        // libtiff only reads the bytes of a raw strip.
        auto* chunk = const_cast<unsigned char*>(staging ? staged.data() : base + int64_t(first) * image.rowStride);
        if (TIFFWriteRawStrip(tif, 0, chunk, tmsize_t(rows) * tmsize_t(rowBytes)) < 0)
            return ChunkWrite::Failed;
    }
    return ChunkWrite::Written;
}
}  // namespace

TiffImageIO2::TiffImageIO2(const QString& p) : ImageIO2(p) {}

TiffImageIO2::~TiffImageIO2() = default;

// ---------------------------------------------------------------- reading

ReadImageResult TiffImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    PathLock lock(path);
    lock.tryLock(-1);

    ReadImageResult result;
    // A sized request that takes thumbnails is answered from the embedded preview when there is
    // one, before the TIFF is opened here.
    if (options.allowThumbnail && options.hasRequestedSize()) {
        // The TIFF preview is allowed in a copy, so finishRead still sees the caller's own
        // options.
        ReadImageOptions previewOptions = options;
        previewOptions.allowTiffPreview = true;
        if (IImageMetadata::installed()->readEmbeddedPreview(path, output, previewOptions)) {
            result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
            finishRead(result, output, options);
            return result;
        }
    }
    // Tells a missing file apart from one that libtiff cannot open, which readTiffFile reports
    // without further information.
    if (!QFileInfo::exists(path)) {
        output.reset();
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::FileNotFound);
        return result;
    }
    result = readTiffFile(path, output, options);
    finishRead(result, output, options);
    return result;
}

// No mask is read: the output is cleared and a default result returned, in keeping with hasMask().
ReadImageResult TiffImageIO2::readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions&)
{
    output.reset();
    return ReadImageResult();
}

ReadImageResult TiffImageIO2::readMask(BFImageBufferPtr& output, const ReadImageOptions&)
{
    output.reset();
    return ReadImageResult();
}

// Gives the size as stored, without applying the orientation tag and without decoding pixels. size
// is left alone on failure, and sides beyond int's range are refused because QSize holds ints.
ReadImageResult TiffImageIO2::readImageSize(QSize& size, bool)
{
    TiffHandle handle;
    if (!handle.openFile(path, "r"))
        return readFailure(ReadImageFailReason::Unavailable);
    uint32_t width = 0;
    uint32_t length = 0;
    if (!TIFFGetField(handle.tiff(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(handle.tiff(), TIFFTAG_IMAGELENGTH, &length) || width == 0 || length == 0 ||
        width > uint32_t(std::numeric_limits<int>::max()) || length > uint32_t(std::numeric_limits<int>::max()))
        return readFailure(ReadImageFailReason::Unavailable);
    size = QSize(int(width), int(length));
    return ReadImageResult(GenericResultCode::Succeeded);
}

ReadImageResult TiffImageIO2::readTiffFile(const QString& filePath, BFImageBufferPtr& output,
                                           const ReadImageOptions& options)
{
    TiffHandle handle;
    ReadImageResult result;
    // Mapped: libtiff 4.5 misreads uncompressed tiles through its RGBA
    // interface when it has to read them with plain reads. A reduced read
    // of any other layout reads plainly, so that the pages of a file many
    // times the size of what it gives do not pile up in the process.
    bool opened = false;
    // The m in the mode turns mapping off. The layout is known only after opening, so an
    // uncompressed tiled file is closed and opened again with mapping.
    if (options.hasRequestedSize() && handle.openFile(filePath, "rm")) {
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(handle.tiff(), TIFFTAG_COMPRESSION, &compression);
        opened = !(TIFFIsTiled(handle.tiff()) && compression == COMPRESSION_NONE);
        if (!opened)
            handle.close();
    }
    // Reached for full-size reads, for uncompressed tiles, and when the first open failed.
    if (!opened)
        opened = handle.openFile(filePath, "r");
    if (!opened)
        result.fail(ReadImageFailReason::Unavailable);
    else
        result = decodeTiff(handle, output, options);
    // decodeTiff sets output before the pixels are in, so a read that fails partway would
    // otherwise leave a half-filled image with the caller.
    if (!result.Succeeded())
        output.reset();
    return result;
}

ReadImageResult TiffImageIO2::readTiffFromMemory(const QByteArray& data, BFImageBufferPtr& output,
                                                 const ReadImageOptions& options)
{
    // Bytes and buffer are declared before the handle, so they outlive it: libtiff still calls the
    // device when the handle closes. The copy is there because QBuffer takes a pointer to a
    // non-const array.
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    TiffHandle handle;
    ReadImageResult result;
    // Read-only, so that damaged offsets cannot make the buffer grow; mapped
    // over the bytes for the same reason as files.
    if (!buffer.open(QIODevice::ReadOnly) || !handle.openDevice(&buffer, kMemoryName, "r"))
        result.fail(ReadImageFailReason::Unavailable);
    else
        result = decodeTiff(handle, output, options);
    handle.close();
    if (!result.Succeeded())
        output.reset();
    return result;
}

// Shared by files and in-memory TIFFs. The header is read and checked first, then the layout
// chooses the path, the stored byte count and any reduced read's memory need are tested, and after
// that the buffer is allocated and filled. output may hold a partial image when the result is a
// failure; readTiffFile and readTiffFromMemory clear it.
ReadImageResult TiffImageIO2::decodeTiff(TiffHandle& handle, BFImageBufferPtr& output,
                                         const ReadImageOptions& options)
{
    TIFF* tif = handle.tiff();
    if (!tif)
        return readFailure(ReadImageFailReason::Unavailable);

    uint32_t width = 0;
    uint32_t length = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable);

    // The thumbnail resource answers a small request without decoding the image.
    uint32_t resourceCount = 0;
    void* resourceData = nullptr;
    if (options.allowThumbnail && TIFFGetField(tif, kTagThumbnailResources, &resourceCount, &resourceData) &&
        resourceData && resourceCount > 0) {
        // True without a requested size, or when both sides ask for 513 or more: 1024 by 768 sets
        // it, 1024 by 400 does not.
        const bool requireRequestedSize =
            !options.hasRequestedSize() || (options.requestedWidth >= 513 && options.requestedHeight >= 513);
        const QByteArray resources(static_cast<const char*>(resourceData), static_cast<int>(resourceCount));
        BFImageBufferPtr thumbnail;
        if (ImageIO2::decode8BIM(resources, thumbnail, options, requireRequestedSize) && thumbnail) {
            // userFlag marks a buffer that was not decoded from full, lossless samples: a
            // thumbnail here, JPEG-compressed YCbCr at the end of this method.
            thumbnail->userFlag = true;
            output = thumbnail;
            return ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
        }
    }

    if (width == 0 || length == 0)
        return readFailure(ReadImageFailReason::SizeLimit, ReadImageFailInfo::EmptyOutput);
    if (int64_t(width) * int64_t(length) > ImageIO2::kMaxPixels || width > uint32_t(std::numeric_limits<int>::max()) ||
        length > uint32_t(std::numeric_limits<int>::max()))
        return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::TooManyPixels);

    uint16_t bitsPerSample = 0;
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable);
    // An absent SampleFormat tag means unsigned integers, so such files pass the test below.
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // 32-bit float files are read too: this program's own TIFF writer makes
    // them from float buffers, and refusing them would lock users out of
    // their own exports.
    const bool floatSamples = bitsPerSample == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP;
    // What passes is 8-bit and 16-bit unsigned samples and 32-bit floats. 16-bit floats, signed
    // samples and packed 1-bit or 4-bit samples end here.
    if (!floatSamples && ((bitsPerSample != 8 && bitsPerSample != 16) || sampleFormat != SAMPLEFORMAT_UINT))
        return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedBitDepth);

    uint16_t samplesPerPixel = 0;
    if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable);
    if (samplesPerPixel == 0)
        return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout);

    // An orientation of 1 to 8 from the caller wins over the file's tag. Values outside that range
    // are ignored on either side, and 1 is the last resort.
    int orientation = (options.orientation >= 1 && options.orientation <= 8) ? options.orientation : 0;
    if (orientation == 0) {
        uint16_t fileOrientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &fileOrientation);
        orientation = (fileOrientation >= 1 && fileOrientation <= 8) ? fileOrientation : 1;
    }

    uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::HeaderUnreadable);

    uint16_t maxSampleValue = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &maxSampleValue);
    // A tag saying 4095 for 16-bit samples ends up as image->maxValue on the line path; a zero is
    // replaced with the full range of the sample size.
    int maximum = maxSampleValue;
    if (maximum == 0)
        maximum = bitsPerSample == 8 ? 255 : 65535;

    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // The row handling below steps through interleaved samples, so separate planes are refused
    // before a path is chosen.
    if (planar == PLANARCONFIG_SEPARATE)
        return readFailure(ReadImageFailReason::Unsupported);

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);

    // The alpha kind of the fourth sample: unspecified samples are dropped.
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    // libtiff owns the array behind extraKinds. It has one entry for each extra sample, and an
    // empty or missing list counts as no tag.
    const bool hasExtraTag =
        TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 && extraKinds;
    // Without the tag a fourth RGB sample is taken as straight alpha.
    const uint16_t firstExtra = hasExtraTag ? extraKinds[0] : uint16_t(EXTRASAMPLE_UNASSALPHA);

    // In such a file a sample of 200 is stored as 0x00C8, whose high byte is 0.
    const bool sixteen255 = bitsPerSample == 16 && maximum == 255;
    ReadPath readPath = ReadPath::Lines;
    int colorChannels = 1;
    bool alpha = false;
    bool dropExtra = false;
    // Set when the file's colours are stored multiplied by alpha, to be divided out once the lines
    // are read.
    bool associated = false;
    // 16-bit samples holding 0..255: libtiff's RGBA interface would take
    // their high bytes (black), so they are narrowed here instead.
    bool narrow = false;
    bool lossy = false;
    const ReadImageResult unsupportedLayout =
        readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout);

    // Each case settles how the pixels are read and what the buffer will hold, or refuses the
    // file. The choice rests on the sample count, size and maximum, and on the kind of the first
    // extra sample.
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
        // Grey, or grey with alpha: this program's TIFF writer stores a grey
        // image with transparency so, and its users open such files again.
        if (samplesPerPixel == 2 && hasExtraTag && firstExtra != EXTRASAMPLE_UNSPECIFIED) {
            alpha = true;
            associated = firstExtra == EXTRASAMPLE_ASSOCALPHA;
        } else if (samplesPerPixel != 1) {
            // Two grey samples are refused when no tag names the second as alpha, unlike RGB,
            // where a fourth sample without a tag is read as alpha.
            return unsupportedLayout;
        }
        colorChannels = 1;
        break;
    case PHOTOMETRIC_RGB:
        if (samplesPerPixel < 4) {
            if (floatSamples) {
                if (samplesPerPixel != 1 && samplesPerPixel != 3)
                    return unsupportedLayout;
                // A single sample under the RGB tag makes a grey buffer; the 16-bit branch below
                // does the same.
                colorChannels = samplesPerPixel;
            } else if (bitsPerSample == 8) {
                // Three 8-bit samples are copied as they are. One or two go to libtiff's
                // converter, and the read ends with a decoder error if that cannot take them.
                if (samplesPerPixel == 3)
                    colorChannels = 3;
                else
                    readPath = ReadPath::Rgba;
            } else if (sixteen255) {
                narrow = true;
            } else if (samplesPerPixel == 1 || samplesPerPixel == 3) {
                colorChannels = samplesPerPixel;
            } else {
                return unsupportedLayout;
            }
        } else if (sixteen255) {
            narrow = true;
            // Narrowing keeps a fourth sample as alpha unless it is unspecified, so the kind of
            // alpha still matters here.
            associated = firstExtra == EXTRASAMPLE_ASSOCALPHA;
        } else if (samplesPerPixel > 4) {
            // libtiff's RGBA interface does not take 32-bit samples, so float files with more than
            // four samples have no path left.
            if (floatSamples)
                return unsupportedLayout;
            readPath = ReadPath::Rgba;
        } else {
            colorChannels = 3;
            // A fourth sample of unspecified meaning is left out of the buffer; taken as alpha, it
            // could make parts of the picture transparent for no reason.
            if (firstExtra == EXTRASAMPLE_UNSPECIFIED) {
                dropExtra = true;
            } else {
                alpha = true;
                associated = firstExtra == EXTRASAMPLE_ASSOCALPHA;
            }
        }
        break;
    case PHOTOMETRIC_YCBCR:
        if (floatSamples)
            return unsupportedLayout;
        // libtiff turns YCbCr, subsampled or not, into RGB, which the line path does not do.
        readPath = ReadPath::Rgba;
        // JPEG is the one compression marked as lossy. The mark changes userFlag and the success
        // information at the end, not the decoding.
        lossy = compression == COMPRESSION_JPEG;
        break;
    case kPhotometricLinearRaw:
        // One and three samples pass, at the file's own depth unless a maximum of 255 calls for
        // narrowing; other counts are refused.
        if (sixteen255 && (samplesPerPixel == 1 || samplesPerPixel == 3)) {
            narrow = true;
        } else if (samplesPerPixel == 1 || samplesPerPixel == 3) {
            colorChannels = samplesPerPixel;
        } else {
            return unsupportedLayout;
        }
        break;
    default:
        return unsupportedLayout;
    }
    // TIFFReadScanline cannot read tiled files, so tiles go through the RGBA interface, which
    // gives 8 bits a sample whatever the file holds and takes no 32-bit samples.
    if (TIFFIsTiled(tif)) {
        if (floatSamples)
            return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedBitDepth);
        readPath = ReadPath::Rgba;
        narrow = false;
    }

    PixelOrganization organization;
    int bytesPerSample = 1;
    // Both ways that end in 8-bit RGBA share this shape, and the file's own maximum no longer
    // applies once the samples are converted.
    if (readPath == ReadPath::Rgba || narrow) {
        organization = PixelOrganization(ColorModelRGB, 3, true);
        maximum = 255;
    } else {
        // The other line reads keep the file's depth: 1, 2 or 4 bytes a sample.
        bytesPerSample = bitsPerSample / 8;
        organization = PixelOrganization(colorChannels == 1 ? ColorModelGray : ColorModelRGB, colorChannels, alpha);
    }
    // Recorded with the buffer, not applied: the rows stay in stored order.
    setImageOrientationCode(organization, orientation);

    uint32_t profileCount = 0;
    void* profileData = nullptr;
    const bool hasProfile = TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileCount, &profileData) != 0;
    // The last argument says whether the buffer is grey, so the profile is judged against the
    // layout chosen above, not against the file's photometric tag.
    const bool profileUsable =
        hasProfile && EmbeddedProfile::isUsable(profileData, profileCount, organization.colorChannels == 1);
    if (profileUsable) {
        const auto* first = static_cast<const unsigned char*>(profileData);
        // Copied, because profileData points into memory that goes with the libtiff handle.
        organization.SetEmbeddedProfile(
            std::make_shared<PixelOrganization::ProfileData>(first, first + profileCount));
    } else {
        // Also the fallback for a profile that was found but refused; the final result tells the
        // two cases apart.
        organization.SetColorSpace(ColorManager::kSRGB);
    }

    // The header alone must not size the buffer: a few bytes can announce gigabytes.
    if (!stripsCanHold(tif, uint64_t(width) * length * samplesPerPixel * (bitsPerSample / 8), compression))
        return readFailure(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);

    // A read for a thumbnail or a preview reduces the rows as they come: a
    // line, or a band of strips or tiles, at a time.
    const QSize wanted = options.requestedSizeBefore(orientation);
    // A factor of 1 keeps the full size. The options are asked for the size before orientation,
    // since width and length here are those of the stored image.
    const int factor = options.hasRequestedSize()
        ? BoxReduction::factorFor(int(width), int(length), wanted.width(), wanted.height())
        : 1;
    const bool reduced = factor > 1;
    const IntRect area = reduced ? IntRect(0, 0, BoxReduction::reducedLength(int(width), factor),
                                           BoxReduction::reducedLength(int(length), factor))
                                 : IntRect(0, 0, int(width), int(length));
    uint32_t bandRows = 1;
    if (readPath == ReadPath::Rgba) {
        uint32_t rows = 0;
        if (TIFFIsTiled(tif))
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
        else
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
        // A band is as tall as a strip or tile: with tiles 256 high, 1000 rows come as 256, 256,
        // 256 and 232. A file without RowsPerStrip gets libtiff's huge default, cut to the image's
        // length, and a stored 0 becomes 1 so that the band loop moves on.
        bandRows = std::max<uint32_t>(1, std::min(rows, length));
    }
    if (reduced) {
        // The target and its sums, and a band as libtiff decodes it.
        const uint64_t chunk = TIFFIsTiled(tif) ? uint64_t(TIFFTileSize64(tif)) : uint64_t(TIFFStripSize64(tif));
        // For Rgba, a band of 10000 by 256 pixels takes 10240000 bytes besides one decoded strip
        // or tile. For Lines, two rows in the buffer's layout stand for line and reducedRow.
        const uint64_t band = readPath == ReadPath::Rgba
            ? uint64_t(width) * bandRows * 4 + chunk
            : 2 * uint64_t(BFImageBuffer::calculateRowStride(organization, IntRect(0, 0, int(width), 1),
                                                             bytesPerSample));
        const uint64_t needed = BFImageBuffer::CalculateBufferSize(organization, area, bytesPerSample) +
                                BoxReduction::sumBytes(int(width), int(length), factor,
                                                       organization.totalChannels, false) +
                                band;
        ReadImageResult refused;
        // A TIFF in memory is recorded under no file's name.
        const bool inMemory = std::strcmp(TIFFFileName(tif), kMemoryName) == 0;
        // Reduced reads are measured against the budget before anything large is allocated;
        // refused carries the reason back when they do not fit.
        if (!ImageIO2::fitsMemoryBudget(inMemory ? QString() : QString::fromUtf8(TIFFFileName(tif)), needed, options,
                                        refused))
            return refused;
    }

    BFImageBufferPtr image;
    // A size that passed the checks can still be more than memory has; either exception becomes an
    // ordinary failure.
    try {
        image = std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, false);
    } catch (const std::bad_alloc&) {
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
    } catch (const std::length_error&) {
        return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
    }
    // Float buffers keep the maximum they were constructed with, as the integer range means
    // nothing for them.
    if (!floatSamples)
        image->maxValue = maximum;
    output = image;

    // libtiff can report a damaged strip and still return success, so the count is compared with
    // this one after decoding. Errors met while reading the header do not count against the
    // pixels.
    const int errorsBefore = handle.errorCount();
    const ReadImageResult decoderError =
        readFailure(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);

    if (readPath == ReadPath::Rgba) {
        char message[1024] = {0};
        if (!TIFFRGBAImageOK(tif, message)) {
            LogToConsole(QStringLiteral("TiffImageIO2::decodeTiff: %1").arg(QString::fromUtf8(message)));
            return decoderError;
        }
        // TIFFRGBAImageGet fills packed rows of 4 bytes a pixel, so in a padded buffer each row
        // would start in the wrong place.
        if (!reduced && image->rowStride != int64_t(width) * 4)
            return decoderError;
        TIFFRGBAImage rgba;
        // The 1 asks libtiff to stop at the first decoding error instead of going on with what it
        // has.
        if (!TIFFRGBAImageBegin(&rgba, tif, 1, message)) {
            LogToConsole(QStringLiteral("TiffImageIO2::decodeTiff: %1").arg(QString::fromUtf8(message)));
            return decoderError;
        }
        // Rows as stored: the orientation step turns the image upright later.
        rgba.req_orientation = rgba.orientation;
        // A memory fault inside libtiff ends this read, not the process.
        ScopedSignalHandler guard(SIGSEGV);
        // ok is libtiff's verdict and ran is the guard's: ran turns false when the call ended in a
        // memory fault, and ok then says nothing.
        int ok = 0;
        bool ran = true;
        // A full-size read is a single call into libtiff, so no abort is asked for during it; the
        // banded read asks after each band.
        if (!reduced) {
            // libtiff packs red into the lowest byte of each word, so on a little-endian machine
            // the pixels lie in memory as R, G, B, A.
            ran = guard.run([&] { ok = TIFFRGBAImageGet(&rgba, static_cast<uint32_t*>(image->data), width, length); });
        } else {
            std::vector<uint32_t> band;
            try {
                band.resize(size_t(width) * bandRows);
            } catch (const std::bad_alloc&) {
                // The state set up by TIFFRGBAImageBegin has to be released before leaving, here
                // as at the abort below.
                TIFFRGBAImageEnd(&rgba);
                return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
            }
            BoxReduction reduction(*image, int(width), int(length), factor, false);
            AbortTester* abortTester = options.progress.get();
            // Starts true because the loop runs only while it holds.
            ok = 1;
            for (uint32_t top = 0; top < length && ran && ok; top += bandRows) {
                const uint32_t rows = std::min(bandRows, length - top);
                // The offset picks the band. As bands are as tall as a strip or tile, each starts
                // on a strip or tile edge, and none of them has to be decoded for two bands.
                rgba.row_offset = int(top);
                rgba.col_offset = 0;
                ran = guard.run([&] { ok = TIFFRGBAImageGet(&rgba, band.data(), width, rows); });
                for (uint32_t r = 0; ran && ok && r < rows; ++r)
                    reduction.add(int(top + r), 0, 1, int(width),
                                  reinterpret_cast<const unsigned char*>(band.data() + size_t(r) * width), 4);
                if (abortTester && abortTester->AbortRequested()) {
                    TIFFRGBAImageEnd(&rgba);
                    return ReadImageResult(GenericResultCode::Aborted, ReadImageSuccessInfo::FullDecode);
                }
            }
            reduction.finish();
        }
        TIFFRGBAImageEnd(&rgba);
        if (!ran)
            LogToConsole(QStringLiteral("TiffImageIO2::decodeTiff: a memory fault inside libtiff ended the read"));
        if (!ran || !ok || handle.errorCount() != errorsBefore)
            return decoderError;
        // libtiff hands alpha out premultiplied.
        unpremultiply(*image);
    } else {
        const int samples = samplesPerPixel;
        const int fileBytes = bitsPerSample / 8;
        // Rows that need repacking are decoded into line first; the others go straight to their
        // target.
        const bool throughLine = dropExtra || narrow;
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        const int64_t expected = int64_t(width) * samples * fileBytes;
        // The repacking below steps through the line by the file's sample count and size, so a
        // line of another length would be misread: 100 RGB pixels of 16 bits must give 600 bytes.
        if (lineSize <= 0 || lineSize != expected)
            return decoderError;
        // A reduced read decodes each line into a row of its own.
        const int64_t rowStride = reduced ? BFImageBuffer::calculateRowStride(
                                                organization, IntRect(0, 0, int(width), 1), bytesPerSample)
                                          : image->rowStride;
        // Decoding straight into a shorter row would run over into the next one or past the end of
        // the buffer.
        if (!throughLine && lineSize > rowStride)
            return readFailure(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedBitDepth);
        std::vector<unsigned char> line;
        std::vector<unsigned char> reducedRow;
        try {
            if (throughLine)
                line.resize(size_t(lineSize));
            if (reduced)
                reducedRow.resize(size_t(rowStride));
        } catch (const std::bad_alloc&) {
            return readFailure(ReadImageFailReason::Unavailable, ReadImageFailInfo::OutOfMemory);
        }
        std::unique_ptr<BoxReduction> reduction;
        if (reduced)
            reduction = std::make_unique<BoxReduction>(*image, int(width), int(length), factor, false);
        // The step from pixel to pixel counted in samples, since BoxReduction is given a pointer
        // of the sample's type.
        const int pixelSamples = int(image->pixelStride / bytesPerSample);
        AbortTester* abortTester = options.progress.get();
        const int64_t filePixelBytes = int64_t(samples) * bytesPerSample;
        // The three colours of a pixel: with four 16-bit samples, 6 of each 8 file bytes are kept.
        const int64_t keptBytes = int64_t(3) * bytesPerSample;
        unsigned char* base = static_cast<unsigned char*>(image->Values(0));
        // A memory fault inside libtiff ends this read, not the process.
        ScopedSignalHandler guard(SIGSEGV);
        // Rows are asked for in order because compressed strips decode only forwards.
        for (uint32_t row = 0; row < length; ++row) {
            // In a reduced read each line lands in the one reducedRow and is added to the
            // reduction before the next overwrites it. At full size it lands in its own place in
            // the image.
            unsigned char* target = reduced ? reducedRow.data() : base + int64_t(row) * image->rowStride;
            unsigned char* into = throughLine ? line.data() : target;
            int read = -1;
            if (!guard.run([&] { read = TIFFReadScanline(tif, into, row, 0); })) {
                LogToConsole(QStringLiteral("TiffImageIO2::decodeTiff: a memory fault inside libtiff ended the read"));
                return decoderError;
            }
            if (read < 0)
                return decoderError;
            if (narrow) {
                // Values are capped, so a stray 300 becomes 255 instead of wrapping to 44. A file
                // with fewer than three samples has its first one repeated in all three colours,
                // and alpha is 255 unless a fourth sample supplies it.
                const auto* in = reinterpret_cast<const uint16_t*>(line.data());
                const bool fileAlpha = samples >= 4 && firstExtra != EXTRASAMPLE_UNSPECIFIED;
                for (uint32_t x = 0; x < width; ++x, in += samples) {
                    unsigned char* out = target + int64_t(x) * image->pixelStride;
                    for (int c = 0; c < 3; ++c)
                        out[c] = uint8_t(std::min<uint16_t>(255, in[samples >= 3 ? c : 0]));
                    out[3] = fileAlpha ? uint8_t(std::min<uint16_t>(255, in[3])) : uint8_t(255);
                }
            } else if (dropExtra) {
                for (uint32_t x = 0; x < width; ++x)
                    std::memcpy(target + int64_t(x) * image->pixelStride, line.data() + int64_t(x) * filePixelBytes,
                                size_t(keptBytes));
            }
            // The overload is chosen by sample size, so the pointer type matches what the row
            // holds.
            if (reduction && bytesPerSample == 1)
                reduction->add(int(row), 0, 1, int(width), target, pixelSamples);
            else if (reduction && bytesPerSample == 2)
                reduction->add(int(row), 0, 1, int(width), reinterpret_cast<const uint16_t*>(target), pixelSamples);
            else if (reduction)
                reduction->add(int(row), 0, 1, int(width), reinterpret_cast<const float*>(target), pixelSamples);
            // Asked on even rows, after the row has been stored or added.
            if (abortTester && row % 2 == 0 && abortTester->AbortRequested())
                return ReadImageResult(GenericResultCode::Aborted, ReadImageSuccessInfo::FullDecode);
        }
        // Tested before finish(), so that damaged rows are not turned into a finished reduction.
        if (handle.errorCount() != errorsBefore)
            return decoderError;
        if (reduction)
            reduction->finish();
        // Runs on the finished image, so a reduction works on the premultiplied samples. Dividing
        // first would let the colours of nearly transparent pixels count as much as those of
        // opaque ones.
        if (associated)
            unpremultiply(*image);
    }

    // Reported apart from a full decode, so that callers can tell the samples went through JPEG.
    if (lossy) {
        image->userFlag = true;
        return ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromLossyData);
    }
    // Tells callers that a profile was present but refused, and that sRGB stands in for it.
    if (hasProfile && !profileUsable)
        return ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecodeWithoutProfile);
    return ReadImageResult(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
}

// ---------------------------------------------------------------- writing

std::optional<WriteImageResult> TiffImageIO2::prepareItemMetadata(const MediaItem& source,
                                                                  const QString& destination,
                                                                  std::unique_ptr<Exiv2::Image>& metadata,
                                                                  QString& sourcePath) const
{
    QString failure;
    metadata = IImageMetadata::installed()->prepareOutputMetadataForItem(source, m_saveOptions,
                                                                         kOutputMetadataForTiff, &failure);
    // Set before the failure test, because both the failure report and the choice of ORIGINAL
    // compression in writeTiffFile need it.
    sourcePath = IImageMetadata::installed()->sourceFileOfItem(source).toString();
    // The failure text, not a null metadata pointer, decides whether the write stops; nullopt lets
    // the caller go on.
    if (!failure.isEmpty())
        return unreadableSourceMetadata(sourcePath, failure, destination);
    return std::nullopt;
}

// Takes thumbnails that are already made, so the metadata is complete before the pixels are
// encoded.
WriteImageResult TiffImageIO2::writeImageWithItemMetadata(BFImageBufferPtr image, const MediaItem& source,
                                                          const ThumbnailDataList& thumbnails,
                                                          const QString& destination,
                                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    IImageMetadata::ImagePtr metadata;
    QString sourcePath;
    if (std::optional<WriteImageResult> failed = prepareItemMetadata(source, destination, metadata, sourcePath))
        return *failed;
    IImageMetadata::installed()->finishOutputMetadata(metadata.get(), thumbnails, true);
    return writeTiffFile(image, destination, sourcePath, metadata.get(), m_saveOptions, progress.get());
}

// Has the thumbnails made on another thread while the pixels are encoded. writeTiffFile calls
// finish once the encoded TIFF is closed; that waits for the thumbnails and completes the metadata
// just before it is merged into the file.
WriteImageResult TiffImageIO2::writeImageMakingThumbnails(BFImageBufferPtr image, const MediaItem& source,
                                                          const ThumbnailMaker& makeThumbnails,
                                                          const QString& destination,
                                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    IImageMetadata::ImagePtr metadata;
    QString sourcePath;
    if (std::optional<WriteImageResult> failed = prepareItemMetadata(source, destination, metadata, sourcePath))
        return *failed;
    // Joined before the metadata it goes into is copied, or when the
    // write ends early.
    std::future<ThumbnailDataList> thumbnails;
    // An empty maker leaves the future invalid, and finish then passes an empty list.
    if (makeThumbnails) {
        try {
            thumbnails = std::async(std::launch::async, makeThumbnails);
        } catch (const std::system_error&) {
            // Without a thread to spare they are made when they are joined.
            thumbnails = std::async(std::launch::deferred, makeThumbnails);
        }
    }
    // The captured locals outlive the call: writeTiffFile runs the lambda, if it gets that far,
    // before it returns.
    const auto finish = [&] {
        ThumbnailDataList made;
        try {
            // get() waits for the thread, or runs a deferred maker on this one, and rethrows what
            // the maker threw.
            if (thumbnails.valid())
                made = thumbnails.get();
        } catch (...) {
            // The file is written without thumbnails then, as when none is made.
        }
        IImageMetadata::installed()->finishOutputMetadata(metadata.get(), made, true);
    };
    return writeTiffFile(image, destination, sourcePath, metadata.get(), m_saveOptions, progress.get(), finish);
}

// With null metadata writeTiffFile skips the layout in memory and lets libtiff write into the
// claimed file directly.
WriteImageResult TiffImageIO2::writeImage(BFImageBufferPtr image, const QString& destination,
                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeTiffFile(image, destination, QString(), nullptr, m_saveOptions, progress.get());
}

// The metadata comes from a file rather than an item. The file's path also decides whether
// ORIGINAL can take over the source's compression.
WriteImageResult TiffImageIO2::writeImageWithFileMetadata(BFImageBufferPtr image, const FilePathString& source,
                                                          const ThumbnailDataList& thumbnails,
                                                          const QString& destination,
                                                          std::shared_ptr<ProgressAbortDelegate> progress)
{
    QString failure;
    IImageMetadata::ImagePtr metadata = IImageMetadata::installed()->prepareOutputMetadataFromFile(
        source, m_saveOptions, kOutputMetadataForTiff, &failure);
    if (!failure.isEmpty())
        return unreadableSourceMetadata(source.toString(), failure, destination);
    IImageMetadata::installed()->finishOutputMetadata(metadata.get(), thumbnails, true);
    return writeTiffFile(image, destination, source.toString(), metadata.get(), m_saveOptions, progress.get());
}

bool TiffImageIO2::hasMask()
{
    return false;
}

void TiffImageIO2::setSaveOptions(const ImageSaveOptions& options)
{
    m_saveOptions = options;
}

// Text for the Software tag, which writeTiffFile sets when metadataStripping is 0.
QString TiffImageIO2::softwareText()
{
    return QStringLiteral("%1 %2").arg(companyFolderNameForVersion(-1), productNameForVersion(-1));
}

// ORIGINAL starts out as Deflate here, and writeTiffFile may swap in the source's codec. Texts
// other than the two, the empty one included, mean no compression.
int TiffImageIO2::compressionForText(const QString& text)
{
    if (text.compare(QLatin1String("ZIP"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("ORIGINAL"), Qt::CaseInsensitive) == 0)
        return COMPRESSION_ADOBE_DEFLATE;
    return COMPRESSION_NONE;
}

// Rows of 36000 bytes give 873 to a strip. A row larger than the target still gets a strip of its
// own, and a small image may get a number beyond its length, which means one strip. Without
// compression the length itself is returned; a rowBytes of 0 takes that branch too, ahead of the
// division.
uint32_t TiffImageIO2::rowsPerStrip(int compression, int64_t rowBytes, uint32_t length)
{
    if (compression == COMPRESSION_NONE || rowBytes <= 0)
        return std::max<uint32_t>(1, length);
    return uint32_t(std::max<int64_t>(1, kStripTargetBytes / rowBytes));
}

// Encodes the image, merges metadata in and commits the file. The codec decides how pixels go in:
// Deflate strips from TiffStripCoder, uncompressed chunks, or rows through libtiff. Apart from
// that, a TIFF with metadata and under 1 GiB is laid out in memory, while others go straight to
// the claim's file. result starts as a failure, so a bare return reports one. The pixels must not
// change until this returns, as the strip coder may read them where they lie.
WriteImageResult TiffImageIO2::writeTiffFile(const BFImageBufferPtr& image, const QString& destination,
                                             const QString& sourcePath, Exiv2::Image* metadata,
                                             const ImageSaveOptions& options, AbortTester* abortTester,
                                             const std::function<void()>& finishMetadata)
{
    WriteImageResult result;  // Failed, OutputFile, no information

    // Layouts this writer does not take are refused before anything is opened.
    if (!image || !image->data || image->IsPlanar() || image->Width() <= 0 || image->Height() <= 0 ||
        (image->bytesPerSample != 1 && image->bytesPerSample != 2 && image->bytesPerSample != 4) ||
        (image->organization.colorChannels != 1 && image->organization.colorChannels != 3) ||
        image->organization.totalChannels !=
            PixelOrganization::TotalChannelsOf(image->organization.colorChannels, image->organization.hasAlpha) ||
        image->organization.ColorStart() != 0) {
        LogToConsole(QStringLiteral("TiffImageIO2::writeTiffFile: unsupported buffer layout"));
        return result;
    }

    const QString software = softwareText();
    const bool metadataGood = TiffMetadataCarrier::isGood(metadata);
    const uint32_t width = uint32_t(image->Width());
    const uint32_t length = uint32_t(image->Height());
    const int samples = image->organization.totalChannels;
    const int bytesPerSample = image->bytesPerSample;
    // Bytes of a packed row as the file has it; the buffer's rowStride may be larger through
    // padding.
    const int64_t rowBytes = int64_t(width) * samples * bytesPerSample;
    const int64_t imageBytes = int64_t(length) * image->rowStride;
    // Metadata is merged into the encoded bytes before they reach the file. Without metadata there
    // is nothing to merge, and the detour through memory is left out.
    const bool inMemory = metadata != nullptr && imageBytes < kInMemoryLimit;

    const int chosen = compressionForText(options.tiffCompression);
    const uint32_t stripRows = rowsPerStrip(chosen, rowBytes, length);
    int compression = chosen;
    // ORIGINAL has a codec to take over only when the source is itself a TIFF and its metadata
    // could be read; otherwise the Deflate from compressionForText stands.
    if (metadataGood && options.tiffCompression.compare(QLatin1String("ORIGINAL"), Qt::CaseInsensitive) == 0 &&
        fileTypeForPath(sourcePath) == 4) {
        // Only lossless codecs are taken over; anything else stays Deflate.
        const int original = TiffMetadataCarrier::compression(metadata);
        const bool lossless = original == COMPRESSION_NONE || original == COMPRESSION_LZW ||
                              original == COMPRESSION_ADOBE_DEFLATE || original == COMPRESSION_DEFLATE ||
                              original == COMPRESSION_PACKBITS;
        // A libtiff build can lack a codec that the source used, and encoding with it would then
        // fail.
        if (lossless && TIFFIsCODECConfigured(uint16_t(original)))
            compression = original;
    }
    // Two tag values name the same coding; whichever the source had is kept in the Compression
    // tag.
    const bool deflating = compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE;
    // Deflate strips with metadata to carry over are coded while the file
    // around them is made (TiffStripCoder::writeOverSkeleton).
    const bool besideMetadata = deflating && inMemory && metadataGood;

    QByteArray memoryBytes;
    // Room for the whole file at once: a buffer grown step by step would
    // copy what it holds at every step. Pages it never fills cost nothing.
    if (inMemory && !besideMetadata)
        memoryBytes.reserve(int(imageBytes + 65536));
    // Tied to memoryBytes, which is read once the handle has been closed and has flushed into it.
    QBuffer memory(&memoryBytes);
    // Made before the pixels are encoded: a folder that takes no files fails
    // the write at once.
    OutputFileClaim claim(destination, options.replaceExisting ? OutputFileClaim::Existing::Replace
                                                                : OutputFileClaim::Existing::Keep);
    // A refused claim is reported as not writable, other causes without that information; both
    // carry the claim's error code.
    if (!claim.isOpen()) {
        result.failForOutputFile(claim.wasRefused() ? WriteImageFailInfo::NotWritable : WriteImageFailInfo::NoInfo,
                                 claim.error(), destination);
        return result;
    }
    TiffHandle handle;
    if (inMemory) {
        if (!memory.open(QIODevice::ReadWrite) || !handle.openDevice(&memory, kMemoryName, "wm"))
            return result;
    } else {
        // 30000 by 20000 pixels of packed 16-bit RGB make 3600000000 bytes, above the threshold of
        // 3221225472, and get BigTIFF with its 64-bit offsets.
        const char* mode = imageBytes >= kBigTiffThreshold ? "w8" : "w";
        // libtiff writes into the claim's own file, so the pixels need no copying at the end.
        if (!handle.openFile(claim.descriptorPath(), mode))
            return result;
    }
    TIFF* tif = handle.tiff();

    // The buffer's own profile describes its pixels and wins; the source's is used when the buffer
    // yields none.
    QByteArray iccProfile = EmbeddedProfile::forWriting(image->organization);
    if (iccProfile.isEmpty() && metadataGood)
        iccProfile = TiffMetadataCarrier::iccProfile(metadata);
    const int resolutionUnit = options.resolutionUnit == 0 ? RESUNIT_INCH : RESUNIT_CENTIMETER;
    const bool stamping = options.metadataStripping == 0;
    // A lambda because the OtherLayout case below encodes a second TIFF, which must have the same
    // tags as the first.
    const auto setUpTags = [&](TIFF* target) {
        if (!iccProfile.isEmpty())
            TIFFSetField(target, TIFFTAG_ICCPROFILE, uint32_t(iccProfile.size()), iccProfile.constData());
        TIFFSetField(target, TIFFTAG_BITSPERSAMPLE, uint16_t(8 * bytesPerSample));
        // Integer files need no SampleFormat tag, unsigned integers being the default.
        if (bytesPerSample == 4)
            TIFFSetField(target, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_IEEEFP));
        TIFFSetField(target, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(target, TIFFTAG_PHOTOMETRIC,
                     uint16_t(image->organization.colorChannels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
        // The rows are taken as already upright; an orientation code in the buffer is not
        // consulted here.
        TIFFSetField(target, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
        if (image->organization.hasAlpha) {
            // The buffer's alpha is straight, not premultiplied.
            const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(target, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        }
        TIFFSetField(target, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(target, TIFFTAG_IMAGELENGTH, length);
        TIFFSetField(target, TIFFTAG_ROWSPERSTRIP, stripRows);
        TIFFSetField(target, TIFFTAG_XRESOLUTION, float(options.resolution));
        TIFFSetField(target, TIFFTAG_YRESOLUTION, float(options.resolution));
        TIFFSetField(target, TIFFTAG_RESOLUTIONUNIT, uint16_t(resolutionUnit));
        TIFFSetField(target, TIFFTAG_COMPRESSION, uint16_t(compression));
        TIFFSetField(target, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        if (stamping)
            TIFFSetField(target, TIFFTAG_SOFTWARE, software.toUtf8().constData());
    };
    // libtiff refuses to change tags such as the image size once pixel data has been written, so
    // the tags are set before any strip or row.
    setUpTags(tif);
    // Gives the metadata the new file's size and resolution before it is merged in. The software
    // text is empty unless metadataStripping is 0.
    if (metadataGood)
        TiffMetadataCarrier::stamp(metadata, int(width), int(length), options.resolution, resolutionUnit,
                                   stamping ? software : QString());

    // Integer samples are written at the full range of their size.
    const int fullScale = bytesPerSample == 1 ? 255 : 65535;
    // A maximum of 4095 in 16-bit samples is stretched by 65535 / 4095. With a maximum of 0 there
    // is nothing to scale from, and those samples go unchanged, as floats do.
    const bool rescale = bytesPerSample != 4 && image->maxValue > 0 && image->maxValue != fullScale;
    const double factor = rescale ? double(fullScale) / double(image->maxValue) : 1.0;
    // Declared out here because the coder is needed again after the first TIFF has been closed.
    std::unique_ptr<TiffStripCoder> coder;
    if (deflating) {
        // The strips are coded all at once: an abort is asked for before and after.
        if (abortTester && abortTester->AbortRequested()) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
        bool written = false;
        try {
            coder = stripCoder(*image, rowBytes, stripRows, rescale, factor);
            coder->start();
            // Beside metadata the TIFF gets placeholders, and the coded strips follow through
            // writeOverSkeleton. Otherwise the coded strips go into the TIFF now.
            written = besideMetadata ? coder->writePlaceholders(tif) : coder->writeInto(tif);
        } catch (const std::bad_alloc&) {
        }
        // Reached by a refused write and by the swallowed bad_alloc alike, as written starts out
        // false.
        if (!written) {
            result.fail(WriteImageFailReason::Encoder);
            return result;
        }
        // In the besideMetadata case the question is put later, just before the strips are written
        // out.
        if (!besideMetadata && abortTester && abortTester->AbortRequested()) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
    }
    const bool uncompressed = compression == COMPRESSION_NONE;
    if (uncompressed) {
        // Starts as Failed, so that running out of memory is reported as an encoder failure.
        ChunkWrite written = ChunkWrite::Failed;
        try {
            written = writeUncompressedStrip(tif, *image, rowBytes, rescale, factor, abortTester);
        } catch (const std::bad_alloc&) {
        }
        if (written == ChunkWrite::Aborted) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
        if (written == ChunkWrite::Failed) {
            result.fail(WriteImageFailReason::Encoder);
            return result;
        }
    }
    // Other codecs get rows, through a copy: libtiff may change the data it
    // is given.
    const bool byRows = !deflating && !uncompressed;
    std::vector<unsigned char> row;
    try {
        // Empty unless rows are needed, so the strip and chunk ways allocate nothing here.
        row.resize(byRows ? size_t(rowBytes) : 0);
    } catch (const std::bad_alloc&) {
        return result;
    }
    const unsigned char* base = static_cast<const unsigned char*>(image->Values(0));
    // Does nothing when the pixels have already gone in as strips or chunks.
    for (uint32_t y = 0; byRows && y < length; ++y) {
        const unsigned char* source = base + int64_t(y) * image->rowStride;
        if (rescale && bytesPerSample == 1)
            scaleRow(source, row.data(), rowBytes, factor, 255.0);
        else if (rescale)
            scaleRow(reinterpret_cast<const uint16_t*>(source), reinterpret_cast<uint16_t*>(row.data()), rowBytes / 2,
                     factor, 65535.0);
        else
            std::memcpy(row.data(), source, size_t(rowBytes));
        // The last argument names a sample plane and has no meaning for interleaved samples.
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
            result.fail(WriteImageFailReason::Encoder);
            return result;
        }
        // Asked at rows 0, 100, 200 and so on.
        if (abortTester && y % 100 == 0 && abortTester->AbortRequested()) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
    }
    // close() returns nothing, and a full disk may show up only when the last data and the
    // directory are written, so the handlers' error count has to tell.
    const int errorsBeforeClose = handle.errorCount();
    TIFFFlushData(tif);
    handle.close();
    if (handle.errorCount() != errorsBeforeClose) {
        result.failForOutputFile(WriteImageFailInfo::NotWritable, 0, destination);
        return result;
    }

    // Called once the pixels are out and before the metadata is merged in; earlier returns skip
    // it.
    if (finishMetadata)
        finishMetadata();

    // Holds the memory a metadata update was written to while finished views it.
    std::shared_ptr<void> updateHolder;
    QByteArray finished;
    // The in-memory TIFF with the metadata carried over, or as it is when
    // that fails (said once).
    bool carries = metadataGood;
    // The bytes returned may view memory owned by updateHolder, so the holder has to live as long
    // as they are in use. After one failure carries stays false, and a second call neither tries
    // nor logs again.
    const auto withMetadata = [&](const QByteArray& tiff) {
        QByteArray carried;
        if (carries && TiffMetadataCarrier::copyIntoMemory(metadata, tiff, iccProfile, carried, updateHolder))
            return carried;
        if (carries)
            LogToConsole(QStringLiteral("TiffImageIO2::writeTiffFile: metadata not carried over to %1")
                             .arg(destination));
        carries = false;
        return tiff;
    };
    if (inMemory) {
        // In the besideMetadata case these bytes are the skeleton, with placeholders where the
        // strips belong.
        finished = withMetadata(memoryBytes);
    } else if (metadataGood) {
        // A copy that failed without harm leaves a TIFF with its pixels but without the carried
        // metadata, and that is still committed. spoiled means the file itself can no longer be
        // used.
        bool spoiled = false;
        if (!TiffMetadataCarrier::copyIntoFile(metadata, claim.descriptorPath(), iccProfile, &spoiled))
            LogToConsole(QStringLiteral("TiffImageIO2::writeTiffFile: metadata not carried over to %1")
                             .arg(destination));
        // The temporary goes with the claim; the destination stays as it was.
        if (spoiled) {
            result.fail(WriteImageFailReason::Encoder);
            return result;
        }
    }

    if (besideMetadata) {
        if (abortTester && abortTester->AbortRequested()) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
        // The coded strips take the place of the skeleton's placeholders. One callback writes to
        // the claim in sequence, the next writes at a given offset, and the last lets the coder
        // notice an abort while it works.
        const TiffStripCoder::Written written = coder->writeOverSkeleton(
            finished,
            [&claim](const uint8_t* bytes, size_t size) {
                return claim.write(reinterpret_cast<const char*>(bytes), qint64(size));
            },
            [&claim](uint64_t offset, const uint8_t* bytes, size_t size) {
                return claim.writeAt(qint64(offset), reinterpret_cast<const char*>(bytes), qint64(size));
            },
            [&abortTester] { return abortTester && abortTester->AbortRequested(); });
        if (written == TiffStripCoder::Written::Aborted) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
        // A strip that could not be coded is the encoder's failure; one that could not be stored
        // is the output file's and carries the claim's error code.
        if (written == TiffStripCoder::Written::NotCoded) {
            result.fail(WriteImageFailReason::Encoder);
            return result;
        }
        if (written == TiffStripCoder::Written::NotWritten) {
            result.failForOutputFile(WriteImageFailInfo::NotWritable, claim.error(), destination);
            return result;
        }
        if (written == TiffStripCoder::Written::OtherLayout) {
            // Not laid out as the skeleton's writer lays it out: the whole
            // file goes through the metadata copy after all.
            QByteArray wholeBytes;
            // A second TIFF in memory, this time with the real strips. Bytes, buffer and handle
            // are declared in this order so that on an early return the handle closes before its
            // buffer goes.
            QBuffer whole(&wholeBytes);
            TiffHandle wholeHandle;
            if (!whole.open(QIODevice::ReadWrite) || !wholeHandle.openDevice(&whole, kMemoryName, "wm")) {
                result.fail(WriteImageFailReason::Encoder);
                return result;
            }
            setUpTags(wholeHandle.tiff());
            const int errorsBefore = wholeHandle.errorCount();
            // The same coder supplies the strips, so their row count matches the tags just set.
            const bool stripsWritten = coder->writeInto(wholeHandle.tiff());
            TIFFFlushData(wholeHandle.tiff());
            wholeHandle.close();
            // Closing writes the directory, so errors reported there count as much as a failed
            // strip.
            if (!stripsWritten || wholeHandle.errorCount() != errorsBefore) {
                result.fail(WriteImageFailReason::Encoder);
                return result;
            }
            if (abortTester && abortTester->AbortRequested()) {
                result.set(GenericResultCode::Aborted);
                return result;
            }
            // finished may still view the memory released here; the next line assigns it anew
            // before it is read again.
            updateHolder.reset();
            finished = withMetadata(wholeBytes);
            if (!claim.write(finished.constData(), finished.size())) {
                result.failForOutputFile(WriteImageFailInfo::NotWritable, claim.error(), destination);
                return result;
            }
        }
    } else {
        if (abortTester && abortTester->AbortRequested()) {
            result.set(GenericResultCode::Aborted);
            return result;
        }
        // A file without metadata, or too large for the layout in memory, is already in the claim
        // and just needs the commit.
        if (inMemory && !claim.write(finished.constData(), finished.size())) {
            result.failForOutputFile(WriteImageFailInfo::NotWritable, claim.error(), destination);
            return result;
        }
    }
    // The last step that can fail. An empty path means the file did not reach its place, and
    // writtenPath holds what commit returned rather than destination.
    result.writtenPath = claim.commit();
    if (result.writtenPath.isEmpty()) {
        result.failForOutputFile(WriteImageFailInfo::NotWritable, claim.error(), destination);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    return result;
}
