#pragma once

#include <QString>

#include "ImageIO2.h"

struct heif_context;
struct heif_image_handle;

namespace Exiv2 {
class ExifData;
}

// Reader of HEIF and HEIC files over libheif. The file is opened when the
// object is made; every operation fails when that did not work. A read
// decodes the primary image, or for sized reads that allow thumbnails the
// first embedded thumbnail, into 8-bit RGB (RGBA when the image has alpha).
// libheif applies the stored rotation and mirroring itself. It cannot write.
class HEIFImageIO2 : public ImageIO2
{
public:
    explicit HEIFImageIO2(const QString& path);
    ~HEIFImageIO2() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The primary image's size; applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;
    void setSaveOptions(const ImageSaveOptions& options) override;

    // The Exif block of the primary image decoded into exif, with the
    // orientation set to 0 (the pixels libheif delivers are already upright);
    // false when there is no usable block.
    bool readExif(Exiv2::ExifData& exif);

    // libheif's error code of opening; 0 when the file and its primary image
    // were opened; libheif's invalid-input code when the file was refused for its sizes.
    int openErrorCode() const { return openError_; }

private:
    // False, with a log line, when the file declares a picture larger than its
    // image or than a reader takes.
    bool sizesAreSound();

    ImageSaveOptions saveOptions_;
    heif_context* context_ = nullptr;
    heif_image_handle* primary_ = nullptr;
    int openError_ = 0;
    bool sizeRefused_ = false;
    int openSubError_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool hasThumbnail_ = false;
    unsigned thumbnailId_ = 0;
};
