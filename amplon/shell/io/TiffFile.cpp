/*
 * Reads and writes 8- and 16-bit RGB TIFFs through libtiff, and lengthens a one-row TIFF to a
 * whole image by patching its directory directly. Read checks the tags before it allocates the
 * buffer, then decodes strips or tiles row by row through StoreRow. Write and WriteFirstRow share
 * WriteRows. RowAppender takes a one-row file, prepares its directory for the full height in
 * memory, puts the rows after everything already in the file, and writes the directory last.
 */
#include "TiffFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "DestinationCheck.h"
#include "FileSamples.h"
#include "ImageIOException.h"
#include "ImageSizeLimit.h"

namespace amplon {

namespace {

// libtiff's first error of one file; warnings are dropped.
struct Messages
{
    QString first;
};

// The non-zero return tells libtiff the error is dealt with, so its global handler does not print
// it as well. Text beyond 511 bytes is cut.
int OnError(TIFF*, void* user, char const* module, char const* format, va_list arguments)
{
    auto* messages = static_cast<Messages*>(user);
    if (messages->first.isEmpty())
    {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        messages->first = QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") + QString::fromLocal8Bit(text);
    }
    return 1;
}

int OnWarning(TIFF*, void*, char const*, char const*, va_list)
{
    return 1;
}

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffDeleter
{
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffDeleter>;

// libtiff's bound on one allocation, and on one tile's buffer here.
constexpr tmsize_t kMaxTileBytes = tmsize_t(1) << 30;

// The handle keeps the address of messages for its handlers, so messages must outlive it. Callers
// declare it before the handle, and it is then destroyed after TIFFClose has run. The options are
// needed for the open call alone and are freed on return.
TiffHandle Open(QString const& path, char const* mode, Messages& messages)
{
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTileBytes);
    return TiffHandle(TIFFOpenExt(QFile::encodeName(path).constData(), mode, options.get()));
}

[[noreturn]] void ThrowCorrupt(Messages const& messages)
{
    // The wording is borrowed from a Corrupt exception, so that libtiff's own message can be put
    // in brackets behind it.
    QString text = ImageIOException(ImageIOException::Corrupt, QString()).message;
    if (!messages.first.isEmpty())
        text += QStringLiteral(" (") + messages.first + QStringLiteral(")");
    throw ImageIOException(text);
}

// One decoded row of file samples into the working buffer.
void StoreRow(unsigned char const* file, int bitsPerSample, int width, void* row)
{
    if (bitsPerSample == 8)
    {
        std::memcpy(row, file, size_t(width) * 3);
        return;
    }
    // libtiff has already brought the samples to the host's byte order; what is left is the change
    // from the file's range to the working one. 8-bit samples need none and are copied above.
    auto const* in = reinterpret_cast<uint16_t const*>(file);
    auto* out = static_cast<uint16_t*>(row);
    for (int i = 0; i < width * 3; ++i)
        out[i] = WorkingFromFile(in[i]);
}

void ReadStrips(TIFF* tiff, BFImageBuffer& image, int bitsPerSample, Messages const& messages)
{
    int const width = image.Width();
    tmsize_t const lineBytes = TIFFScanlineSize(tiff);
    // StoreRow reads width x 3 samples whatever the line holds, so a shorter line would be read
    // past its end: 1,000 pixels at 16 bits need 6,000 bytes.
    if (lineBytes < tmsize_t(width) * 3 * (bitsPerSample / 8))
        ThrowCorrupt(messages);
    std::vector<unsigned char> line(static_cast<size_t>(lineBytes));
    // Top to bottom, as compressed strips can be decoded in sequence only.
    for (int y = 0; y < image.Height(); ++y)
    {
        if (TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) < 0)
            ThrowCorrupt(messages);
        StoreRow(line.data(), bitsPerSample, width, static_cast<unsigned char*>(image.data) + int64_t(y) * image.rowStride);
    }
}

void ReadTiles(TIFF* tiff, BFImageBuffer& image, int bitsPerSample, Messages const& messages)
{
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    tmsize_t const tileBytes = TIFFTileSize(tiff);
    size_t const pixelBytes = 3 * size_t(bitsPerSample / 8);
    // A tile is read whole: its header may not ask for more than libtiff
    // itself is allowed at once, whatever the image's size.
    if (tileWidth == 0 || tileHeight == 0 || tileBytes < tmsize_t(tileWidth) * tileHeight * tmsize_t(pixelBytes) ||
        tileBytes > kMaxTileBytes)
        ThrowCorrupt(messages);
    // One buffer serves all tiles in turn. Each is decoded whole and copied out before the next is
    // read.
    std::vector<unsigned char> tile(static_cast<size_t>(tileBytes));
    uint32_t const width = uint32_t(image.Width()), height = uint32_t(image.Height());
    for (uint32_t ty = 0; ty < height; ty += tileHeight)
        for (uint32_t tx = 0; tx < width; tx += tileWidth)
        {
            if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, 0) < 0)
                ThrowCorrupt(messages);
            // Tiles at the right and bottom edges are padded to full size, and the padding is left
            // out: in an image 1,000 pixels wide with tiles of 256, the last starts at 768 and
            // gives 232 columns.
            uint32_t const w = std::min(tileWidth, width - tx), h = std::min(tileHeight, height - ty);
            for (uint32_t y = 0; y < h; ++y)
            {
                auto* row = static_cast<unsigned char*>(image.data) + int64_t(ty + y) * image.rowStride +
                            int64_t(tx) * int64_t(pixelBytes);
                // Source rows are a full tile width apart even where only w pixels are taken.
                StoreRow(tile.data() + size_t(y) * tileWidth * pixelBytes, bitsPerSample, int(w), row);
            }
        }
}

} // namespace

DecodedImage TiffFile::Read(QString const& path)
{
    // Asked first, so that a missing or locked file is not reported as a corrupt one.
    if (!QFileInfo(path).isReadable())
        throw ImageIOException(QCoreApplication::translate("ImageIO", "Please check the filename and permissions."));
    Messages messages;
    TiffHandle tiff = Open(path, "r", messages);
    if (!tiff)
        ThrowCorrupt(messages);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
        ThrowCorrupt(messages);
    // Tags a file leaves out take libtiff's defaults, which are 1 bit and 1 sample for the first
    // two, so such a file is refused by the checks below. Photometric has no default, and its
    // absence counts as corruption.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        ThrowCorrupt(messages);
    // Extra samples (transparency, or of no known meaning) are refused as
    // alpha before the kind is looked at, a grey with alpha too.
    if (extraCount > 0)
        throw ImageIOException(QCoreApplication::translate("ImageIO", "Alpha channel images not supported"));
    // Only three-sample RGB is read: grey, CMYK and the rest are refused by
    // what they are.
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        throw ImageIOException::NotRgb(ImageIOException::Greyscale);
    // Separated inks in any number but four fall through to the next test and are named as other
    // colours.
    if (photometric == PHOTOMETRIC_SEPARATED && samples == 4)
        throw ImageIOException::NotRgb(ImageIOException::Cmyk);
    if (samples != 3 || photometric != PHOTOMETRIC_RGB)
        throw ImageIOException::NotRgb(ImageIOException::OtherColours);
    if (planar != PLANARCONFIG_CONTIG)
        throw ImageIOException(ImageIOException::UnsupportedFormat, QString());
    // samples is 3 by now, and the message speaks of whole pixels: 32-bit samples are told as 96
    // bits per pixel.
    if ((bits != 8 && bits != 16) || format != SAMPLEFORMAT_UINT)
        throw ImageIOException(
            QCoreApplication::translate("ImageIO", "Unsupported bit depth: %1 bits per pixel").arg(int(bits) * samples));
    // Must come before width and height are narrowed to int and before the buffer is allocated
    // from them.
    ImageSizeLimit::Check(width, height);

    DecodedImage decoded;
    uint32_t iccLength = 0;
    void* icc = nullptr;
    // icc points into memory the handle owns; QByteArray takes a copy that outlasts it.
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0)
        decoded.iccProfile = QByteArray(static_cast<char const*>(icc), int(iccLength));
    decoded.image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                    IntRect(0, 0, int(width), int(height)), bits / 8);
    if (TIFFIsTiled(tiff.get()))
        ReadTiles(tiff.get(), *decoded.image, bits, messages);
    else
        ReadStrips(tiff.get(), *decoded.image, bits, messages);
    return decoded;
}

namespace {

// Only RGB is written: the three colours of a buffer that may carry alpha.
// A grey or CMYK buffer (a host's kind, never a file's here) is refused
// rather than written with its first samples taken as RGB.
// A write to path that failed just now: the system's cause (errno, cleared
// before the write) in the words of the folder the user knows, not of the
// descriptor the file may be written through; else the library's text.
[[noreturn]] void FailWrite(QString const& path, QString const& libraryText)
{
    // Saved before anything else, as the calls below may change errno.
    int const error = errno;
    QString const folder = DestinationCheck::folderOf(path);
    if (error != 0)
        throw ImageIOException(DestinationCheck::causeOf(error, folder));
    throw ImageIOException(ImageIOException::WriteError, libraryText.isEmpty() ? folder : libraryText);
}

void CheckWritable(BFImageBuffer const& image)
{
    // The channel count comes from the strides, so a buffer with alpha gives 4 and passes. A
    // sample size of 0 gives 0 channels and is refused here instead of being divided by.
    int const channels = image.bytesPerSample > 0 ? int(image.pixelStride / image.bytesPerSample) : 0;
    ColorModel const model = image.organization.colorModel;
    if (image.Width() <= 0 || image.Height() <= 0 || channels < 3 || model == ColorModelGray ||
        model == ColorModelCMYK || (image.bytesPerSample != 1 && image.bytesPerSample != 2))
        throw ImageIOException(ImageIOException::WriteError, QString());
}

// Row y of image as the file stores it: RGB, 16-bit samples in 0 .. 65535.
void FileRow(BFImageBuffer const& image, int y, unsigned char* line)
{
    // Channels past the third are stepped over: with a pixelStride of 8 at 2 bytes a sample,
    // channels is 4 and pixel x starts at sample 4x. line must have room for width x 3 samples.
    int const channels = int(image.pixelStride / image.bytesPerSample);
    int const width = image.Width();
    auto const* row = static_cast<unsigned char const*>(image.data) + int64_t(y) * image.rowStride;
    if (image.bytesPerSample == 1)
    {
        for (int x = 0; x < width; ++x)
            std::memcpy(&line[size_t(x) * 3], row + size_t(x) * channels, 3);
        return;
    }
    auto const* in = reinterpret_cast<uint16_t const*>(row);
    auto* out = reinterpret_cast<uint16_t*>(line);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            out[x * 3 + c] = FileFromWorking(in[size_t(x) * channels + c]);
}

void WriteRows(QString const& path, BFImageBuffer const& image, int rows, QByteArray const& iccProfile,
               double pixelsPerInch)
{
    // Checked before the open, since mode "w" empties an existing file. rows becomes the file's
    // height and may be less than the image's, never more, as the loop below reads that many rows.
    CheckWritable(image);
    Messages messages;
    TiffHandle tiff = Open(path, "w", messages);
    if (!tiff)
        throw ImageIOException(ImageIOException::WriteError, messages.first);
    int const width = image.Width();
    uint16_t const bits = uint16_t(image.bytesPerSample * 8);
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, uint32_t(rows));
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    // RowAppender relies on this: it appends raw samples and computes the strip's size as width x
    // 3 x bytes x height.
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    // A single row makes one strip, whose offset and byte count sit in the directory entries
    // themselves, the form Begin can patch. The default strip size is derived from the width, bits
    // and samples, so those tags are set before it.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, rows == 1 ? 1u : TIFFDefaultStripSize(tiff.get(), 0));
    if (pixelsPerInch > 0.0)
    {
        TIFFSetField(tiff.get(), TIFFTAG_XRESOLUTION, float(pixelsPerInch));
        TIFFSetField(tiff.get(), TIFFTAG_YRESOLUTION, float(pixelsPerInch));
        TIFFSetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    if (!iccProfile.isEmpty())
        TIFFSetField(tiff.get(), TIFFTAG_ICCPROFILE, uint32_t(iccProfile.size()), iccProfile.constData());
    std::vector<unsigned char> line(size_t(width) * 3 * image.bytesPerSample);
    // FailWrite takes any non-zero errno for the cause, so a value left from earlier calls would
    // give the wrong reason.
    errno = 0;
    for (int y = 0; y < rows; ++y)
    {
        FileRow(image, y, line.data());
        if (TIFFWriteScanline(tiff.get(), line.data(), uint32_t(y), 0) < 0)
            FailWrite(path, messages.first);
    }
    // Buffered rows and the directory go out here, where a failure can still be thrown; TIFFClose
    // returns nothing.
    if (!TIFFFlush(tiff.get()))
        FailWrite(path, messages.first);
}

// The little-endian classic TIFF values AppendRows reads and patches.
uint16_t Get16(unsigned char const* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(unsigned char const* p)
{
    // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

void TiffFile::Write(QString const& path, BFImageBuffer const& image, QByteArray const& iccProfile,
                     double pixelsPerInch)
{
    WriteRows(path, image, image.Height(), iccProfile, pixelsPerInch);
}

void TiffFile::WriteFirstRow(QString const& path, BFImageBuffer const& image, QByteArray const& iccProfile,
                             double pixelsPerInch)
{
    WriteRows(path, image, 1, iccProfile, pixelsPerInch);
}

// False comes from Begin, which writes nothing, so an existing file is then as it was and the
// caller can write it another way. Once Begin has succeeded, failures are thrown instead.
bool TiffFile::AppendRows(QString const& path, BFImageBuffer const& image)
{
    CheckWritable(image);
    RowAppender appender;
    if (!appender.Begin(path, image.Width(), image.Height(), image.bytesPerSample))
        return false;
    appender.Rows(image);
    appender.Finish();
    return true;
}

bool TiffFile::RowAppender::Fits(int imageWidth, int imageHeight, int bytesPerSample, qint64 headBytes)
{
    // Rows writes 16-bit samples as they lie in memory into a file marked little-endian, so the
    // host must be little-endian too.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || imageWidth <= 0 || imageHeight <= 0 || headBytes < 0)
        return false;
    // Classic TIFF offsets and sizes have 32 bits. 40,000 x 30,000 pixels take 3,600,000,000 bytes
    // at 1 byte a sample and fit; at 2 bytes they take twice that and do not.
    qint64 const stripBytes = qint64(imageWidth) * 3 * bytesPerSample * imageHeight;
    return headBytes + stripBytes <= qint64(0xFFFFFFFFu);
}

bool TiffFile::RowAppender::Begin(QString const& path, int imageWidth, int imageHeight, int bytesPerSample)
{
    // A first test with no head, before the file is opened; it is repeated below with the place
    // where the rows really start.
    if (!Fits(imageWidth, imageHeight, bytesPerSample, 0))
        return false;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadWrite))
        throw ImageIOException(ImageIOException::WriteError, DestinationCheck::folderOf(path));
    width = imageWidth;
    height = imageHeight;
    rowBytes = qint64(width) * 3 * bytesPerSample;
    // The rows begin at the end of the present file, at an even offset as TIFF asks: 1,001 bytes
    // give 1,002, while 1,002 stays. Nothing already there, metadata included, has to move.
    qint64 const start = (file.size() + 1) & ~qint64(1);
    qint64 const stripBytes = rowBytes * height;
    if (!Fits(width, height, bytesPerSample, start))
        return false;

    // The first directory of a little-endian classic TIFF, with one strip of
    // one row: its height, strip size and place become the whole image's.
    unsigned char header[8];
    // "MM" files and BigTIFF, which has 43 here, are refused: the code below reads little-endian
    // values and 32-bit offsets.
    if (file.read(reinterpret_cast<char*>(header), 8) != 8 || header[0] != 'I' || header[1] != 'I' ||
        Get16(header + 2) != 42)
        return false;
    directory = Get32(header + 4);
    unsigned char countBytes[2];
    if (!file.seek(directory) || file.read(reinterpret_cast<char*>(countBytes), 2) != 2)
        return false;
    // A directory is a 2-byte count followed by entries of 12 bytes: tag (2), type (2), number of
    // values (4), and the value or its offset (4). A short read means it is cut off, and the file
    // is refused.
    int const count = Get16(countBytes);
    entries = file.read(qint64(count) * 12);
    if (entries.size() != count * 12)
        return false;
    auto* e = reinterpret_cast<unsigned char*>(entries.data());
    uint32_t const newValues[][2] = {{TIFFTAG_IMAGELENGTH, uint32_t(height)},
                                     {TIFFTAG_ROWSPERSTRIP, uint32_t(height)},
                                     {TIFFTAG_STRIPOFFSETS, uint32_t(start)},
                                     {TIFFTAG_STRIPBYTECOUNTS, uint32_t(stripBytes)}};
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        unsigned char* entry = e + i * 12;
        for (auto const& value : newValues)
        {
            if (Get16(entry) != value[0])
                continue;
            uint16_t const type = Get16(entry + 2);
            // With a single SHORT or LONG the value lies in the entry itself. With more strips it
            // would be the offset of a list, and patching it would lose that list.
            if (Get32(entry + 4) != 1 || (type != TIFF_SHORT && type != TIFF_LONG))
                return false;
            // A LONG in place of a SHORT: the value still fits the entry.
            entry[2] = TIFF_LONG;
            entry[3] = 0;
            Put32(entry + 8, value[1]);
            ++found;
        }
    }
    // Without all four patched, the directory would still describe part of the one-row image.
    if (found != 4)
        return false;

    // The rows first, then the directory that names them.
    if (!file.seek(start))
        throw ImageIOException(ImageIOException::WriteError, DestinationCheck::folderOf(path));
    // The patched entries exist in memory alone so far; until Finish stores them, the file on disk
    // still describes its single row.
    written = 0;
    return true;
}

void TiffFile::RowAppender::Rows(BFImageBuffer const& rows)
{
    CheckWritable(rows);
    // The comparison with rowBytes catches a band of another sample size, and the last test one
    // that would run past the announced height. Both come before anything of the band is written.
    if (rows.Width() != width || qint64(rows.Width()) * 3 * rows.bytesPerSample != rowBytes ||
        written + rows.Height() > height)
        throw ImageIOException(ImageIOException::WriteError, DestinationCheck::folderOf(file.fileName()));
    // Rows are gathered into writes of up to 4 MiB: at 10,000 pixels and 16 bits a row is 60,000
    // bytes, so 69 go at once. A row longer than 4 MiB is written by itself.
    int const rowsPerWrite = int(std::max<qint64>(1, (4 << 20) / rowBytes));
    block.resize(size_t(rowBytes) * size_t(std::min(rowsPerWrite, rows.Height())));
    for (int y = 0; y < rows.Height(); y += rowsPerWrite)
    {
        int const n = std::min(rowsPerWrite, rows.Height() - y);
        for (int r = 0; r < n; ++r)
            FileRow(rows, y + r, block.data() + size_t(r) * size_t(rowBytes));
        // Cleared for each write, so that WriteFailed reports this write's cause.
        errno = 0;
        if (file.write(reinterpret_cast<char const*>(block.data()), qint64(n) * rowBytes) != qint64(n) * rowBytes)
            WriteFailed();
    }
    written += rows.Height();
}

void TiffFile::RowAppender::Finish()
{
    // A file short of rows keeps its one-row directory, as this throws before the patched one is
    // written.
    if (written != height)
        throw ImageIOException(ImageIOException::WriteError, DestinationCheck::folderOf(file.fileName()));
    errno = 0;
    // The 2 skips the entry count, which is unchanged because entries are replaced in place and
    // none are added. The flush brings out errors of writes still held in QFile's buffer, before
    // close.
    if (!file.seek(directory + 2) || file.write(entries) != entries.size() || !file.flush())
        WriteFailed();
    file.close();
}

void TiffFile::RowAppender::WriteFailed()
{
    FailWrite(file.fileName(), QString());
}

} // namespace amplon
