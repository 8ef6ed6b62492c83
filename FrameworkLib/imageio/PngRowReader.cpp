#include "PngRowReader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

struct PngRowReader::Decoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QFile* file = nullptr;
    bool profileRejected = false;
    char message[200] = {};
};

namespace {

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto* decoder = static_cast<PngRowReader::Decoder*>(png_get_error_ptr(png));
    if (decoder && message)
        std::snprintf(decoder->message, sizeof decoder->message, "%s", message);
    png_longjmp(png, 1);
}

// libpng drops a profile it finds unfit (one that does not match the image's
// colour type, say) with a warning named after the chunk.
void onWarning(png_structp png, png_const_charp message)
{
    auto* decoder = static_cast<PngRowReader::Decoder*>(png_get_error_ptr(png));
    if (decoder && message && std::strncmp(message, "iCCP", 4) == 0)
        decoder->profileRejected = true;
}

void onRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* decoder = static_cast<PngRowReader::Decoder*>(png_get_io_ptr(png));
    if (decoder->file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "short read");
}

}  // namespace

PngRowReader::PngRowReader(const QString& path) : file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        return;
    const QByteArray signature = file_.read(8);
    if (signature.size() != 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.constData()), 0, 8) != 0)
        return;
    decoder_ = new Decoder;
    decoder_->file = &file_;
    decoder_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoder_, onError, onWarning);
    if (!decoder_->png)
        return;
    decoder_->info = png_create_info_struct(decoder_->png);
    if (!decoder_->info)
        return;
    // Nothing with a destructor may be made between here and the end of
    // the libpng calls that can jump back.
    if (setjmp(png_jmpbuf(decoder_->png)))
        return;
    png_set_read_fn(decoder_->png, decoder_, onRead);
    png_set_sig_bytes(decoder_->png, 8);
    // The reader's own pixel limit is checked by its caller.
    png_set_user_limits(decoder_->png, 0x7fffffff, 0x7fffffff);
    png_read_info(decoder_->png, decoder_->info);
    profileRejected_ = decoder_->profileRejected;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(decoder_->png, decoder_->info, &name, &compression, &profile, &profileLength) != 0 && profile &&
        profileLength > 0 && profileLength <= 0x7FFFFFFF)
        iccProfile_ = QByteArray(reinterpret_cast<const char*>(profile), int(profileLength));
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(decoder_->png, decoder_->info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    const bool key = png_get_valid(decoder_->png, decoder_->info, PNG_INFO_tRNS) != 0;
    const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3
        : colorType == PNG_COLOR_TYPE_RGB_ALPHA      ? 4
        : colorType == PNG_COLOR_TYPE_GRAY           ? 1
                                                     : 0;
    interlaced_ = interlace != PNG_INTERLACE_NONE;
    // Grey is taken at 8 bits only: Qt's reader refuses deeper grey.
    const bool depthTaken = depth == 8 || (depth == 16 && channels != 1 && !interlaced_);
    if (channels == 0 || key || !depthTaken || w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return;
    width_ = int(w);
    height_ = int(h);
    channels_ = channels;
    bitDepth_ = depth;
    takes_ = true;
}

PngRowReader::~PngRowReader()
{
    if (decoder_) {
        if (decoder_->png)
            png_destroy_read_struct(&decoder_->png, decoder_->info ? &decoder_->info : nullptr, nullptr);
        delete decoder_;
    }
}

bool PngRowReader::decode(const std::function<unsigned char*(int y)>& row, const std::function<void(int y)>& done)
{
    if (!takes_)
        return false;
    png_structp png = decoder_->png;
    const int passes = interlaced_ ? png_set_interlace_handling(png) : 1;
    if (setjmp(png_jmpbuf(png))) {
        error_ = QString::fromUtf8(decoder_->message[0] ? decoder_->message : "damaged data");
        takes_ = false;
        return false;
    }
    png_read_update_info(png, decoder_->info);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height_; ++y) {
            png_read_row(png, row(y), nullptr);
            if (pass == passes - 1)
                done(y);
        }
    }
    png_read_end(png, nullptr);
    return true;
}
