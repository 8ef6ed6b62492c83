/*
 * Opens a HEIF file through libheif in the constructor, once its declared sizes have been checked,
 * and keeps the primary image handle, its size and the first thumbnail id for later calls. Reads
 * start from that stored state: a set openError_ or a null primary_ ends them early, and the size
 * and image reads report sizeRefused_ as corrupt data. readImage decodes a single handle and
 * passes the pixel plane to the buffer together with its owner, while readExif fetches metadata
 * without decoding pixels.
 */
#include "HEIFImageIO2.h"
#include "ColorManager.h"
#include "HeifCodedSizeCheck.h"

#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cstdint>
#include <new>
#include <vector>

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

// The smallest Exif block that holds the offset word and a TIFF header.
constexpr size_t kMinExifBlockSize = 11;
// A TIFF header: byte order, magic number, offset of the first directory.
constexpr size_t kTiffHeaderSize = 8;

// Widening before the multiplication matters: 60000 by 60000 is 3,600,000,000, more than a 32-bit
// int holds.
int64_t pixelCount(int width, int height)
{
    return int64_t(width) * int64_t(height);
}

} // namespace

HEIFImageIO2::HEIFImageIO2(const QString& p)
    : ImageIO2(p)
{
    context_ = heif_context_alloc();
    if (!context_) {
        openError_ = heif_error_Memory_allocation_error;
        return;
    }
    // Has to come before heif_context_read_from_file. A refusal has already set openError_, so the
    // object stays failed with primary_ null.
    if (!sizesAreSound())
        return;
    const QByteArray name = path.toUtf8();
    heif_error error = heif_context_read_from_file(context_, name.constData(), nullptr);
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context_, &primary_);
    // Either call may have failed; the second runs only after the first succeeded. With primary_
    // back at null the destructor releases no handle and the reads stop early.
    if (error.code != heif_error_Ok) {
        openError_ = error.code;
        openSubError_ = error.subcode;
        primary_ = nullptr;
        return;
    }
    width_ = heif_image_handle_get_width(primary_);
    height_ = heif_image_handle_get_height(primary_);
    if (heif_image_handle_get_number_of_thumbnails(primary_) > 0) {
        heif_item_id id = 0;
        // The id is kept only if libheif wrote one. The handle for it is fetched by each read that
        // wants the thumbnail.
        if (heif_image_handle_get_list_of_thumbnail_IDs(primary_, &id, 1) == 1) {
            hasThumbnail_ = true;
            thumbnailId_ = id;
        }
    }
}

bool HEIFImageIO2::sizesAreSound()
{
    // libheif allocates a decoded picture at the size its stream declares, so
    // sizes are checked from the file's bytes before anything is decoded.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return true; // libheif reports the missing or empty file itself
    const qint64 size = file.size();
    // The mapping ends with the local file object, so the refusal is a string of its own that
    // holds no pointer into bytes. A failed mapping counts as a refusal because the sizes then
    // stay unknown.
    const uchar* bytes = file.map(0, size);
    const std::string refusal =
        bytes ? HeifCodedSizeCheck::check(bytes, size_t(size), kMaxPixels) : std::string("the file cannot be mapped");
    if (refusal.empty())
        return true;
    qWarning().noquote() << "HEIF file refused:" << path << "-" << QString::fromStdString(refusal);
    // openError_ stops the later operations; sizeRefused_ lets the reads tell a refusal from an
    // ordinary open failure.
    sizeRefused_ = true;
    openError_ = heif_error_Invalid_input;
    return false;
}

HEIFImageIO2::~HEIFImageIO2()
{
    // The handle goes before the context it came from. Either can be null after a constructor that
    // ended early.
    if (primary_)
        heif_image_handle_release(primary_);
    if (context_)
        heif_context_free(context_);
}

void HEIFImageIO2::setSaveOptions(const ImageSaveOptions& options)
{
    saveOptions_ = options;
}

ReadImageResult HEIFImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    if (sizeRefused_) {
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    if (openError_ != 0 || !primary_)
        return result;
    size = QSize(width_, height_);
    result.set(GenericResultCode::Succeeded);
    return result;
}

ReadImageResult HEIFImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    // Dropped first so that no failing return leaves an earlier picture in output.
    output.reset();
    if (sizeRefused_) {
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    if (openError_ != 0 || !primary_)
        return result;
    // Abort is asked for once, before the decode; heif_decode_image below gets no options and so
    // no progress callback.
    if (options.progress && options.progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    // The thumbnail handle, when used, is released on every path.
    std::shared_ptr<heif_image_handle> thumbnail;
    // A borrowed pointer: primary_ belongs to the object, a thumbnail to the shared_ptr above. If
    // the thumbnail cannot be fetched, the read goes on with the primary image.
    const heif_image_handle* handle = primary_;
    bool fromThumbnail = false;
    if (options.allowThumbnail && options.hasRequestedSize() && hasThumbnail_) {
        heif_image_handle* found = nullptr;
        const heif_error error = heif_image_handle_get_thumbnail(primary_, thumbnailId_, &found);
        if (error.code == heif_error_Ok && found) {
            thumbnail.reset(found, heif_image_handle_release);
            handle = found;
            fromThumbnail = true;
        }
    }

    const int handleWidth = heif_image_handle_get_width(handle);
    const int handleHeight = heif_image_handle_get_height(handle);
    if (handleWidth <= 0 || handleHeight <= 0)
        return result;
    if (pixelCount(handleWidth, handleHeight) > kMaxPixels)
        return result;

    // This flag picks the decoded chroma, the channel count of the stride check and the pixel
    // organization; the three must agree or rows would be misread.
    const bool alpha = heif_image_handle_has_alpha_channel(handle) >= 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               nullptr);
    if (error.code != heif_error_Ok || !decoded) {
        if (decoded)
            heif_image_release(decoded);
        return result;
    }
    std::shared_ptr<heif_image> image(decoded, heif_image_release);

    // The decoded plane decides the layout: rotation may have exchanged the
    // handle's width and height.
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    // A row must hold all its samples: at width 101 in RGB that is 303 bytes, and a larger stride
    // means padding.
    if (!plane || width <= 0 || height <= 0 || int64_t(stride) < int64_t(width) * channels ||
        heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
        return result;

    PixelOrganization organization(ColorModelRGB, 3, alpha);
    setImageOrientationCode(organization, options.orientation);
    organization.SetColorSpace(ColorManager::kSRGB);
    try {
        // The plane is memory of the decoded image, so its shared_ptr goes along as the last
        // argument; the pointer is valid only while an owner remains.
        output = std::make_shared<BFImageBuffer>(const_cast<uint8_t*>(plane), uint64_t(stride) * uint64_t(height),
                                                 IntRect(0, 0, width, height), stride, 1, organization, image);
    } catch (const std::bad_alloc&) {
        // Lack of memory says nothing about the file, so it is reported apart from corrupt data.
        output.reset();
        result.fail(Reason::Unavailable, Info::OutOfMemory);
        return result;
    } catch (...) {
        output.reset();
        result.fail(Reason::CorruptData, Info::DecoderError);
        return result;
    }
    output->userFlag = fromThumbnail;
    if (fromThumbnail)
        result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
    else
        result.set(GenericResultCode::Succeeded);
    finishRead(result, output, options);
    return result;
}

bool HEIFImageIO2::readExif(Exiv2::ExifData& exif)
{
    if (openError_ != 0 || !primary_)
        return false;
    const int count = heif_image_handle_get_number_of_metadata_blocks(primary_, "Exif");
    if (count <= 0)
        return false;
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary_, "Exif", &id, 1) != 1)
        return false;
    const size_t size = heif_image_handle_get_metadata_size(primary_, id);
    // The lower bound makes the four-byte read and the size - 4 below valid; the upper one keeps
    // the length within the uint32_t passed to Exiv2.
    if (size < kMinExifBlockSize || size > size_t(UINT32_MAX))
        return false;
    std::vector<uint8_t> block;
    try {
        block.resize(size);
    } catch (...) {
        return false;
    }
    if (heif_image_handle_get_metadata(primary_, id, block.data()).code != heif_error_Ok)
        return false;
    // A big-endian count of the bytes between this word and the TIFF header. With an offset of 6
    // the header starts at 4 + 6 = 10.
    const uint32_t offset = (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) | (uint32_t(block[2]) << 8) |
                            uint32_t(block[3]);
    // Passing this test means start is at most size, which keeps size - start from wrapping.
    if (size - 4 < offset)
        return false;
    const size_t start = 4 + size_t(offset);
    if (size - start < kTiffHeaderSize)
        return false;
    try {
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(exif, block.data() + start, uint32_t(size - start));
        if (order == Exiv2::invalidByteOrder)
            return false;
        exif["Exif.Image.Orientation"] = uint16_t(0);
    } catch (...) {
        return false;
    }
    return true;
}
