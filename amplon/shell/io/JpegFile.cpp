#include "JpegFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "DestinationCheck.h"
#include "FileSamples.h"
#include "ImageIOException.h"
#include "ImageSizeLimit.h"
#include "OutputFormatLimit.h"

namespace amplon {

namespace {

// From this quality up the colour is written at full resolution (4:4:4),
// below it at half in both directions (4:2:0), libjpeg's default.
constexpr int kWholeChromaQuality = 90;

// libjpeg's fatal errors jump back into the step that called it; each step
// below holds no object with a destructor, so nothing is skipped.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
    bool truncated;
};

void ErrorExit(j_common_ptr common)
{
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    (*common->err->format_message)(common, error->text);
    std::longjmp(error->jump, 1);
}

void EmitMessage(j_common_ptr common, int level)
{
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    // A file that ends early decodes to grey rows: that is a broken file.
    if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
        error->truncated = true;
}

void InstallErrors(ErrorManager& error)
{
    jpeg_std_error(&error.pub);
    error.pub.error_exit = ErrorExit;
    error.pub.emit_message = EmitMessage;
    error.text[0] = 0;
    error.truncated = false;
}

struct Decoder
{
    jpeg_decompress_struct info;
    ErrorManager error;
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
};

bool StartDecoder(Decoder& d, FILE* file)
{
    InstallErrors(d.error);
    d.info.err = &d.error.pub;
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.info);
    jpeg_stdio_src(&d.info, file);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccLength))
    {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    return true;
}

// Only RGB (or YCbCr, which is RGB coded) is read: true, with what they
// are, for the colours of grey, CMYK and other files.
bool OtherColours(jpeg_decompress_struct const& info, ImageIOException::ColourModel& model)
{
    if (info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB))
        return false;
    if (info.num_components == 1)
        model = ImageIOException::Greyscale;
    else if (info.num_components == 4 && (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK))
        model = ImageIOException::Cmyk;
    else
        model = ImageIOException::OtherColours;
    return true;
}

bool DecodeRows(Decoder& d, unsigned char* data, int64_t rowBytes)
{
    if (setjmp(d.error.jump))
        return false;
    d.info.out_color_space = JCS_RGB;
    d.info.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height)
    {
        JSAMPROW row = data + int64_t(d.info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Where libjpeg's output goes: the file, through a buffer of its own, with
// the file's head (its markers up to and including the start of scan) held
// back until it is whole and handed to rewriteHead first, so that what goes
// into the head (the carried metadata) is put there without rewriting the
// file afterwards. A head the rewrite leaves empty goes as it is.
struct HeadFirstDestination
{
    jpeg_destination_mgr pub{};
    FILE* file = nullptr;
    std::function<QByteArray(QByteArray const&)> rewriteHead;
    QByteArray head;
    bool headWritten = false;
    // Why the rewrite failed; empty while it did not.
    QString failure;
    // The system's errno of the first write or flush the file refused; 0
    // while none was (libjpeg's own words name only a full disk).
    int writeError = 0;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(size_t(1) << 16);

    static HeadFirstDestination& Of(j_compress_ptr info) { return *static_cast<HeadFirstDestination*>(info->client_data); }

    // Where the head ends in the bytes so far: 0 while it goes on, -1 for
    // bytes that are no JPEG's head.
    static qint64 HeadEnd(QByteArray const& bytes)
    {
        auto const* p = reinterpret_cast<unsigned char const*>(bytes.constData());
        qint64 const n = bytes.size();
        if (n < 2)
            return 0;
        if (p[0] != 0xFF || p[1] != 0xD8)
            return -1;
        for (qint64 at = 2; at + 4 <= n;)
        {
            if (p[at] != 0xFF)
                return -1;
            if (p[at + 1] == 0xFF)
            {
                ++at;
                continue;
            }
            qint64 const end = at + 2 + ((qint64(p[at + 2]) << 8) | p[at + 3]);
            if (p[at + 1] == 0xDA)
                return end <= n ? end : 0;
            at = end;
        }
        return 0;
    }

    bool Put(char const* bytes, qint64 n)
    {
        if (n <= 0 || std::fwrite(bytes, 1, size_t(n), file) == size_t(n))
            return true;
        Refused();
        return false;
    }
    void Refused()
    {
        if (writeError == 0)
            writeError = errno != 0 ? errno : EIO;
    }

    // The bytes on to the file, or into the head while it goes on.
    bool Take(JOCTET const* bytes, size_t n)
    {
        if (headWritten)
            return Put(reinterpret_cast<char const*>(bytes), qint64(n));
        try
        {
            head.append(reinterpret_cast<char const*>(bytes), int(n));
            qint64 const end = HeadEnd(head);
            if (end == 0)
                return true;
            headWritten = true;
            if (end < 0)
                return Put(head.constData(), head.size());
            QByteArray rewritten = rewriteHead ? rewriteHead(head.left(int(end))) : QByteArray();
            if (rewritten.isEmpty())
                rewritten = head.left(int(end));
            bool const ok = Put(rewritten.constData(), rewritten.size()) &&
                            Put(head.constData() + end, head.size() - end);
            head.clear();
            return ok;
        }
        catch (ImageIOException const& e)
        {
            failure = e.message;
        }
        catch (...)
        {
            failure = QCoreApplication::translate("QObject", "Ran out of memory.");
        }
        return false;
    }

    // Each calls ERREXIT only from its own frame, which holds nothing to
    // destroy.
    static void Start(j_compress_ptr info)
    {
        HeadFirstDestination& d = Of(info);
        d.pub.next_output_byte = d.buffer.data();
        d.pub.free_in_buffer = d.buffer.size();
    }
    static boolean Full(j_compress_ptr info)
    {
        HeadFirstDestination& d = Of(info);
        if (!d.Take(d.buffer.data(), d.buffer.size()))
            ERREXIT(info, JERR_FILE_WRITE);
        Start(info);
        return TRUE;
    }
    static void End(j_compress_ptr info)
    {
        HeadFirstDestination& d = Of(info);
        bool ok = d.Take(d.buffer.data(), d.buffer.size() - d.pub.free_in_buffer);
        if (ok && !d.headWritten)
        {
            d.headWritten = true;
            ok = d.Put(d.head.constData(), d.head.size());
        }
        if (ok && (std::fflush(d.file) != 0 || std::ferror(d.file)))
        {
            d.Refused();
            ok = false;
        }
        if (!ok)
            ERREXIT(info, JERR_FILE_WRITE);
    }

    void Install(j_compress_ptr info)
    {
        pub.init_destination = Start;
        pub.empty_output_buffer = Full;
        pub.term_destination = End;
        info->dest = &pub;
        info->client_data = this;
    }
};

bool StartEncoder(jpeg_compress_struct& info, ErrorManager& error, HeadFirstDestination& destination, int width,
                  int height, int quality, JOCTET const* icc, unsigned int iccLength, double pixelsPerInch)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    destination.Install(&info);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // At high qualities halved chroma is most of what the file loses, on
    // the fine coloured edges an enlargement is made for: keep it whole.
    if (quality >= kWholeChromaQuality)
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (pixelsPerInch >= 1.0 && pixelsPerInch <= 65535.0)
    {
        info.density_unit = 1;
        info.X_density = info.Y_density = UINT16(pixelsPerInch + 0.5);
    }
    jpeg_start_compress(&info, TRUE);
    if (icc && iccLength > 0)
        jpeg_write_icc_profile(&info, icc, iccLength);
    return true;
}

bool EncodeRows(jpeg_compress_struct& info, ErrorManager& error, BFImageBuffer const& image, unsigned char* scratch)
{
    if (setjmp(error.jump))
        return false;
    int const channels = int(image.pixelStride / image.bytesPerSample);
    bool const direct = image.bytesPerSample == 1 && channels == 3;
    for (int y = 0; y < image.Height(); ++y)
    {
        auto const* source = static_cast<unsigned char const*>(image.data) + int64_t(y) * image.rowStride;
        JSAMPROW row = const_cast<unsigned char*>(source);
        if (!direct)
        {
            for (int x = 0; x < image.Width(); ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int64_t const i = int64_t(x) * channels + c;
                    scratch[x * 3 + c] = image.bytesPerSample == 1
                                             ? source[i]
                                             : ByteFromWorking(reinterpret_cast<uint16_t const*>(source)[i]);
                }
            row = scratch;
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    return true;
}

bool FinishEncoder(jpeg_compress_struct& info, ErrorManager& error)
{
    if (setjmp(error.jump))
        return false;
    jpeg_finish_compress(&info);
    return true;
}

QString LibraryText(ErrorManager const& error)
{
    return QString::fromLocal8Bit(error.text);
}

} // namespace

void JpegFile::CheckColours(QString const& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rbe");
    if (!file)
        return;
    Decoder d;
    ImageIOException::ColourModel model = ImageIOException::OtherColours;
    // What a head that does not read says is the full read's to tell.
    bool const refused = StartDecoder(d, file) && OtherColours(d.info, model);
    std::free(d.icc);
    jpeg_destroy_decompress(&d.info);
    std::fclose(file);
    if (refused)
        throw ImageIOException::NotRgb(model);
}

DecodedImage JpegFile::Read(QString const& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rbe");
    if (!file)
        throw ImageIOException(QCoreApplication::translate("ImageIO", "Please check the filename and permissions."));
    Decoder d;
    bool ok = StartDecoder(d, file);
    QString failure;
    DecodedImage decoded;
    if (ok)
    {
        try
        {
            if (ImageIOException::ColourModel model; OtherColours(d.info, model))
                throw ImageIOException::NotRgb(model);
            ImageSizeLimit::Check(d.info.image_width, d.info.image_height);
            decoded.image = std::make_shared<BFImageBuffer>(
                PixelOrganization(ColorModelRGB, 3, false),
                IntRect(0, 0, int(d.info.image_width), int(d.info.image_height)), 1);
            if (d.icc)
                decoded.iccProfile = QByteArray(reinterpret_cast<char const*>(d.icc), int(d.iccLength));
        }
        catch (...)
        {
            std::free(d.icc);
            jpeg_destroy_decompress(&d.info);
            std::fclose(file);
            throw;
        }
        ok = DecodeRows(d, static_cast<unsigned char*>(decoded.image->data), decoded.image->rowStride);
    }
    if (!ok)
        failure = LibraryText(d.error);
    bool const truncated = d.error.truncated;
    std::free(d.icc);
    jpeg_destroy_decompress(&d.info);
    std::fclose(file);
    if (!ok || truncated)
        throw ImageIOException(ImageIOException(ImageIOException::Corrupt, QString()).message +
                               (failure.isEmpty() ? QString() : QStringLiteral(" (") + failure + QStringLiteral(")")));
    return decoded;
}

struct JpegFile::RowWriter::State
{
    jpeg_compress_struct info{};
    ErrorManager error;
    HeadFirstDestination destination;
    FILE* file = nullptr;
    // The folder the file is written in, for the words of a refused write.
    QString folder;
    bool created = false;
    int width = 0;
    int height = 0;
    int written = 0;
    std::vector<unsigned char> scratch;

    [[noreturn]] void Fail() { Fail(LibraryText(error)); }
    [[noreturn]] void Fail(QString const& libraryText)
    {
        if (!destination.failure.isEmpty())
            throw ImageIOException(destination.failure);
        if (destination.writeError != 0)
            throw ImageIOException(DestinationCheck::causeOf(destination.writeError, folder));
        throw ImageIOException(ImageIOException::WriteError, libraryText);
    }
    // Ends libjpeg's part and closes the file; false when the file did not
    // take all it was given.
    bool Close()
    {
        if (created)
            jpeg_destroy_compress(&info);
        created = false;
        if (!file)
            return true;
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        if (!ok)
            destination.Refused();
        if (std::fclose(file) != 0)
        {
            destination.Refused();
            ok = false;
        }
        file = nullptr;
        return ok;
    }
};

JpegFile::RowWriter::RowWriter(QString const& path, int width, int height, int quality, QByteArray const& iccProfile,
                               double pixelsPerInch, std::function<QByteArray(QByteArray const&)> rewriteHead)
    : state(std::make_unique<State>())
{
    if (width <= 0 || height <= 0 || width > OutputFormatLimit::kLargestJpegSide ||
        height > OutputFormatLimit::kLargestJpegSide)
        throw ImageIOException(ImageIOException::WriteError, QString());
    state->file = std::fopen(QFile::encodeName(path).constData(), "wbe");
    if (!state->file)
        throw ImageIOException(ImageIOException::WriteError, QString());
    state->folder = DestinationCheck::folderOf(path);
    state->destination.file = state->file;
    state->destination.rewriteHead = std::move(rewriteHead);
    state->width = width;
    state->height = height;
    state->scratch.resize(size_t(width) * 3);
    InstallErrors(state->error);
    state->info.err = &state->error.pub;
    // Destroying what a failed start made is safe: the struct starts cleared.
    state->created = true;
    if (!StartEncoder(state->info, state->error, state->destination, width, height, quality,
                      reinterpret_cast<JOCTET const*>(iccProfile.constData()), unsigned(iccProfile.size()),
                      pixelsPerInch))
    {
        QString const failure = LibraryText(state->error);
        state->Close();
        throw ImageIOException(ImageIOException::WriteError, failure);
    }
}

JpegFile::RowWriter::~RowWriter()
{
    state->Close();
}

void JpegFile::RowWriter::Rows(BFImageBuffer const& rows)
{
    if (!state->created || rows.Width() != state->width || rows.pixelStride / rows.bytesPerSample < 3 ||
        state->written + rows.Height() > state->height)
        throw ImageIOException(ImageIOException::WriteError, QString());
    if (!EncodeRows(state->info, state->error, rows, state->scratch.data()))
        state->Fail();
    state->written += rows.Height();
}

void JpegFile::RowWriter::Finish()
{
    if (!state->created || state->written != state->height)
        throw ImageIOException(ImageIOException::WriteError, QString());
    bool const finished = FinishEncoder(state->info, state->error);
    QString const failure = finished ? QString() : LibraryText(state->error);
    bool const closed = state->Close();
    if (finished && closed)
        return;
    state->Fail(failure);
}

qint64 JpegFile::LargestScanBytes(int width, int height, int quality)
{
    // Bytes a pixel from the least quality of each step up, a tenth or more
    // above what noise of 0 and 255 samples took at the step's top: 4.74 at
    // 100, 4.25 at 99, 3.37 at 97, 2.74 at 94 with the colour whole; 1.06 at
    // 89, 0.83 at 79, 0.56 at 49, 0.50 at 40, 0.37 at 25 and 0.23 at 10 with
    // it halved.
    struct Step
    {
        int quality;
        double bytes;
    };
    static Step const steps[] = {{100, 5.3}, {98, 4.7},  {95, 3.8},  {kWholeChromaQuality, 3.1}, {80, 1.2},
                                 {50, 0.95}, {41, 0.65}, {26, 0.56}, {11, 0.42},                 {1, 0.26}};
    double perPixel = steps[std::size(steps) - 1].bytes;
    for (Step const& step : steps)
        if (quality >= step.quality)
        {
            perPixel = step.bytes;
            break;
        }
    // Whole blocks of the largest sampling.
    double const blocks = double((int64_t(width) + 15) / 16 * 16) * double((int64_t(height) + 15) / 16 * 16);
    return qint64(std::ceil(perPixel * blocks));
}

void JpegFile::Write(QString const& path, BFImageBuffer const& image, int quality, QByteArray const& iccProfile,
                     double pixelsPerInch)
{
    if (image.pixelStride / image.bytesPerSample < 3)
        throw ImageIOException(ImageIOException::WriteError, QString());
    RowWriter writer(path, image.Width(), image.Height(), quality, iccProfile, pixelsPerInch);
    writer.Rows(image);
    writer.Finish();
}

} // namespace amplon
