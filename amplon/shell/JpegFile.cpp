/*
 * Reads and writes three-component JPEG files through libjpeg, with pixels in a BFImageBuffer and
 * the ICC profile as raw bytes. The library's calls sit in small step functions that return false
 * when it fails, while Read and Write own the file, the buffers and the library's objects and turn
 * a failure into an ImageIOException. Reading takes two steps, header then rows, because the
 * buffer can be sized only once the header is known.
 */
#include "JpegFile.h"

#include <QCoreApplication>
#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "FileSamples.h"
#include "ImageIOException.h"
#include "ImageSizeLimit.h"

namespace amplon {

namespace {

// libjpeg's fatal errors jump back into the step that called it; each step
// below holds no object with a destructor, so nothing is skipped.
struct ErrorManager
{
    // Must stay the first member: the callbacks get a pointer to this part and cast it to the
    // whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
    bool truncated;
};

void ErrorExit(j_common_ptr common)
{
    // The message is formatted before the jump because it depends on the library's state at the
    // moment of failure. This function must not return: libjpeg does not expect to go on after a
    // fatal error.
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    (*common->err->format_message)(common, error->text);
    std::longjmp(error->jump, 1);
}

void EmitMessage(j_common_ptr common, int level)
{
    // Levels below 0 are warnings, the others trace messages. Apart from the early end noted here,
    // both are dropped and decoding goes on.
    auto* error = reinterpret_cast<ErrorManager*>(common->err);
    // A file that ends early decodes to grey rows: that is a broken file.
    if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
        error->truncated = true;
}

void InstallErrors(ErrorManager& error)
{
    // The defaults come first, since they would overwrite the two callbacks. The empty text lets a
    // caller tell a failure with no library message, such as truncation, from a fatal error.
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
    // Markers are kept only if asked for before the header is read. ICC profiles travel in APP2
    // markers, possibly split over several, and 0xFFFF keeps each one whole.
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    // No usable profile is not an error: the image is then read without one. On success the
    // library allocates the bytes with malloc, and Read frees them.
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccLength))
    {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    return true;
}

bool DecodeRows(Decoder& d, unsigned char* data, int64_t rowBytes)
{
    if (setjmp(d.error.jump))
        return false;
    d.info.out_color_space = JCS_RGB;
    // Set before jpeg_start_decompress, which allocates the working buffers this limit of 1 GiB
    // applies to.
    d.info.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height)
    {
        // Rows go straight into the image at its own stride, which may exceed width times 3: with
        // a stride of 3008, row 5 starts at byte 15040.
        JSAMPROW row = data + int64_t(d.info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

struct Encoder
{
    jpeg_compress_struct info;
    ErrorManager error;
};

bool Encode(Encoder& e, FILE* file, BFImageBuffer const& image, unsigned char* scratch, int quality,
            JOCTET const* icc, unsigned int iccLength, double pixelsPerInch)
{
    InstallErrors(e.error);
    e.info.err = &e.error.pub;
    if (setjmp(e.error.jump))
        return false;
    jpeg_create_compress(&e.info);
    jpeg_stdio_dest(&e.info, file);
    e.info.image_width = JDIMENSION(image.Width());
    e.info.image_height = JDIMENSION(image.Height());
    e.info.input_components = 3;
    // The colour space has to be set before jpeg_set_defaults, which derives the file's colour
    // space and sampling from it; quality and density follow because the defaults would reset
    // them.
    e.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    // Unit 1 is dots per inch. The value is rounded, so 299.7 is stored as 300, and 65535 still
    // fits 16 bits. A density outside the range, 0 included, leaves the library's default.
    if (pixelsPerInch >= 1.0 && pixelsPerInch <= 65535.0)
    {
        e.info.density_unit = 1;
        e.info.X_density = e.info.Y_density = UINT16(pixelsPerInch + 0.5);
    }
    jpeg_start_compress(&e.info, TRUE);
    // The profile has to go between jpeg_start_compress and the first row.
    if (icc && iccLength > 0)
        jpeg_write_icc_profile(&e.info, icc, iccLength);
    // Only 8-bit images of exactly three channels can be handed over as they lie in memory; others
    // are packed row by row into scratch.
    int const channels = int(image.pixelStride / image.bytesPerSample);
    bool const direct = image.bytesPerSample == 1 && channels == 3;
    while (e.info.next_scanline < e.info.image_height)
    {
        int const y = int(e.info.next_scanline);
        auto const* source = static_cast<unsigned char const*>(image.data) + int64_t(y) * image.rowStride;
        JSAMPROW row = const_cast<unsigned char*>(source);
        if (!direct)
        {
            for (int x = 0; x < image.Width(); ++x)
                for (int c = 0; c < 3; ++c)
                {
                    // Channels past the third are skipped. With four channels, x = 2 and c = 1
                    // read sample 9 and write scratch[7].
                    int64_t const i = int64_t(x) * channels + c;
                    scratch[x * 3 + c] = image.bytesPerSample == 1
                                             ? source[i]
                                             : ByteFromWorking(reinterpret_cast<uint16_t const*>(source)[i]);
                }
            row = scratch;
        }
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

QString LibraryText(ErrorManager const& error)
{
    return QString::fromLocal8Bit(error.text);
}

} // namespace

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
        // The steps above and below report by return value, but these checks and the allocation
        // can throw, so the library's object, the profile and the file are released here before
        // the exception goes on.
        try
        {
            if (d.info.num_components != 3 ||
                (d.info.jpeg_color_space != JCS_YCbCr && d.info.jpeg_color_space != JCS_RGB))
                throw ImageIOException(ImageIOException::UnsupportedFormat, QString());
            // Checked before the allocation, as the dimensions come from the file's header.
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
    // Copied along with the failure text before the decoder is torn down. A truncated file counts
    // as corrupt even though every row was decoded.
    bool const truncated = d.error.truncated;
    std::free(d.icc);
    jpeg_destroy_decompress(&d.info);
    std::fclose(file);
    if (!ok || truncated)
        throw ImageIOException(ImageIOException(ImageIOException::Corrupt, QString()).message +
                               (failure.isEmpty() ? QString() : QStringLiteral(" (") + failure + QStringLiteral(")")));
    return decoded;
}

void JpegFile::Write(QString const& path, BFImageBuffer const& image, int quality, QByteArray const& iccProfile,
                     double pixelsPerInch)
{
    // 65500 is libjpeg's own limit for a side. Refusing before the file is opened leaves an
    // existing file at that path untouched.
    if (image.Width() <= 0 || image.Height() <= 0 || image.Width() > 65500 || image.Height() > 65500 ||
        image.pixelStride / image.bytesPerSample < 3)
        throw ImageIOException(ImageIOException::WriteError, QString());
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wbe");
    if (!file)
        throw ImageIOException(ImageIOException::WriteError, QString());
    // One packed row of three bytes per pixel. It lives here, not in Encode, because a long jump
    // would skip its destructor.
    std::vector<unsigned char> scratch(size_t(image.Width()) * 3);
    Encoder e;
    bool ok = Encode(e, file, image, scratch.data(), quality, reinterpret_cast<JOCTET const*>(iccProfile.constData()),
                     unsigned(iccProfile.size()), pixelsPerInch);
    QString const failure = ok ? QString() : LibraryText(e.error);
    jpeg_destroy_compress(&e.info);
    // Buffered data may fail to reach the disk only now, so flush and close count towards success.
    // Both calls stand before ok in their conditions, so they run even after a failed encode.
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        throw ImageIOException(ImageIOException::WriteError, failure);
}

} // namespace amplon
