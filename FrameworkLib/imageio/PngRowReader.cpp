/*
 * Reads a PNG through libpng in two stages. The constructor parses the header and settles whether,
 * and in what layout, the rows can be delivered; then one of the two decode methods pulls the rows
 * from the same libpng state. That state and the file only move forward, so one object serves one
 * decode. libpng reports failure by jumping back, so the constructor and each decode method set a
 * jump point of their own. The callbacks share a Decoder with the methods, which leaves the error
 * text and the profile verdict where they can be read after the jump.
 */
#include "PngRowReader.h"

#include <png.h>

#include <QtGlobal>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// Handed to libpng as both its error pointer and its read pointer, so its address must stay the
// same as long as the png structure exists. An empty message means libpng gave no words, and the
// decode methods then report "damaged data".
struct PngRowReader::Decoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QFile* file = nullptr;
    bool profileRejected = false;
    char message[200] = {};
};

namespace {

// libpng requires that its error handler does not return. The text is copied first, cut to 199
// characters, because the jump abandons the frames it may live in.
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

// A read error (-1) and an early end of file both differ from the length asked for, and png_error
// then leaves through the jump, so libpng never goes on with a partly filled buffer.
void onRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* decoder = static_cast<PngRowReader::Decoder*>(png_get_io_ptr(png));
    if (decoder->file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "short read");
}

}  // namespace

// Each early return leaves takes_ false, which makes both decode methods answer false at once.
// What was allocated by then is left to the destructor.
PngRowReader::PngRowReader(const QString& path, Layouts layouts) : file_(path)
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
    // The signature was already consumed from the file; without this call libpng would look for it
    // in the bytes that follow.
    png_set_sig_bytes(decoder_->png, 8);
    // The reader's own pixel limit is checked by its caller.
    png_set_user_limits(decoder_->png, 0x7fffffff, 0x7fffffff);
    png_read_info(decoder_->png, decoder_->info);
    profileRejected_ = decoder_->profileRejected;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    // The profile memory belongs to libpng's info structure, so the bytes are copied. The upper
    // bound keeps the conversion to int from going negative.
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
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return;
    width_ = int(w);
    height_ = int(h);
    // Grey is taken at 8 bits only: Qt's reader refuses deeper grey.
    const bool depthTaken = depth == 8 || (depth == 16 && channels != 1 && !interlaced_);
    // An 8-bit RGB file is taken as it is. An interlaced 16-bit RGB one fails depthTaken, so it is
    // taken only through the expansion below, when every layout is asked for.
    if (channels != 0 && !key && depthTaken) {
        channels_ = channels;
        bitDepth_ = depth;
        takes_ = true;
    } else if (layouts == Layouts::Every) {
        expandForEveryLayout(colorType, depth, key);
    }
}

bool PngRowReader::refuses(ReadImageFailReason::Reason& reason, ReadImageFailInfo::Info& info) const
{
    if (!refused_)
        return false;
    reason = refusalReason_;
    info = refusalInfo_;
    return true;
}

// Runs under the constructor's jump point, so nothing with a destructor may be made here either.
// The png_set calls only register conversions; they take effect at png_read_update_info in the
// decode methods.
void PngRowReader::expandForEveryLayout(int colorType, int depth, bool key)
{
    png_structp png = decoder_->png;
    png_infop info = decoder_->info;
    const auto refuse = [this](ReadImageFailReason::Reason reason, ReadImageFailInfo::Info detail) {
        refused_ = true;
        refusalReason_ = reason;
        refusalInfo_ = detail;
    };
    // Qt makes 1-bit files monochrome and 16-bit grey ones 16-bit grey,
    // which the reader does not take.
    if (depth == 1 || (colorType == PNG_COLOR_TYPE_GRAY && depth == 16 && !key)) {
        refuse(ReadImageFailReason::Unsupported, ReadImageFailInfo::UnsupportedColorLayout);
        return;
    }
    int channels = 3;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (key)
            png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
        bool translucent = false;
        // A transparency chunk may list fewer entries than the palette, and the rest are opaque,
        // so checking the listed ones is enough.
        for (int i = 0; i < alphaCount; ++i)
            translucent = translucent || alphas[i] != 255;
        // Qt takes a palette of the grey ramp 0, 1, 2 ... for a grey image,
        // which the reader refuses.
        bool greyRamp = !translucent;
        // Entries (0,0,0), (1,1,1), (2,2,2) count as a ramp; (0,0,0), (255,255,255) do not, since
        // entry 1 is not 1.
        for (int i = 0; i < entries && greyRamp; ++i)
            greyRamp = palette[i].red == i && palette[i].green == i && palette[i].blue == i;
        if (greyRamp) {
            refuse(ReadImageFailReason::Unsupported, ReadImageFailInfo::NoInfo);
            return;
        }
        // libpng turns a transparency chunk into alpha along with the
        // palette; an opaque one is dropped again, as Qt drops it.
        png_set_palette_to_rgb(png);
        if (translucent)
            channels = 4;
        else if (key)
            png_set_strip_alpha(png);
        depth = 8;
        break;
    }
    case PNG_COLOR_TYPE_GRAY:
        // The samples are scaled as well as widened: the 2-bit values 0, 1, 2, 3 become 0, 85,
        // 170, 255.
        if (depth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
            depth = 8;
        }
        png_set_gray_to_rgb(png);
        if (key) {
            png_set_tRNS_to_alpha(png);
            channels = 4;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        channels = 4;
        break;
    case PNG_COLOR_TYPE_RGB:
        if (key) {
            png_set_tRNS_to_alpha(png);
            channels = 4;
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        return;
    }
    // These must describe the rows after the registered conversions, since rowBytes() is computed
    // from them. A 16-bit grey file with a key, for example, gives 4 channels of 2 bytes, 8 bytes
    // a pixel.
    channels_ = channels;
    bitDepth_ = depth;
    takes_ = true;
}

// The Decoder goes last because libpng still points to it while its structures are destroyed.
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
    // Interlace handling gives 7 passes and must be requested before png_read_update_info. An
    // interlaced image 4 rows high thus takes 28 row reads, with done called only during the last
    // 4.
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
    // Reads the chunks after the pixels, so a file cut short there still fails although done was
    // called for every row.
    png_read_end(png, nullptr);
    return true;
}

bool PngRowReader::decodePixels(const Pixels& pixels)
{
    if (!takes_)
        return false;
    png_structp png = decoder_->png;
    // Made before the libpng calls that can jump back.
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes()));
    if (setjmp(png_jmpbuf(png))) {
        error_ = QString::fromUtf8(decoder_->message[0] ? decoder_->message : "damaged data");
        takes_ = false;
        return false;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // libpng delivers 16-bit samples big-endian; the swap has to be registered before the update
    // below.
    if (bitDepth_ == 16)
        png_set_swap(png);
#endif
    // Without libpng's interlace handling, an interlaced file's rows come
    // pass by pass, each holding the columns of its pass.
    png_read_update_info(png, decoder_->info);
    // png_read_row writes as many bytes as libpng computes, so a mismatch would overrun the row
    // buffer. For 100 pixels of 16-bit RGBA both sides must say 800. The error jumps to the point
    // set above.
    if (png_get_rowbytes(png, decoder_->info) != png_size_t(rowBytes()))
        png_error(png, "the decoded rows are not of the expected layout");
    if (!interlaced_) {
        for (int y = 0; y < height_; ++y) {
            png_read_row(png, row.data(), nullptr);
            // Unlike damaged data, a stop by the callback leaves error_ empty.
            if (!pixels(y, 0, 1, width_, row.data()))
                return false;
        }
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            const int columns = int(PNG_PASS_COLS(png_uint_32(width_), pass));
            const int rows = int(PNG_PASS_ROWS(png_uint_32(height_), pass));
            // libpng skips empty passes itself, so reading a row for one would take a row of a
            // later pass. An image 4 pixels wide has no columns in pass 1, which starts at column
            // 4.
            if (columns == 0 || rows == 0)
                continue;
            // In pass 3 the first column is 2 and the step 4, so an image 10 pixels wide yields
            // columns 2 and 6, and row 1 of the pass is image row 4.
            const int firstColumn = int(PNG_COL_FROM_PASS_COL(0, pass));
            const int step = 1 << PNG_PASS_COL_SHIFT(pass);
            for (int r = 0; r < rows; ++r) {
                png_read_row(png, row.data(), nullptr);
                if (!pixels(int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass)), firstColumn, step, columns,
                            row.data()))
                    return false;
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}
