#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "AppEnvironment.h"
#include "ImageIO2.h"
#include "ImageSaveOptions.h"

namespace Exiv2 {
class Image;
}

struct PsdDocument;

// The reader and writer of layered-image documents (".psd").
//
// Reading: the composite of an 8-bit or 16-bit grey or RGB document, with
// alpha when the layer section marks the first extra channel as
// transparency (or a grey document has exactly two channels), the embedded
// ICC profile attached, 16-bit samples with maximum 65535. A sized request
// with allowThumbnail is answered from the embedded JPEG thumbnail when there
// is one and the composite's data pass the check of a full read (a damaged
// composite gives no thumbnail and no size either: one verdict). A layered document saved without its composite gives
// NoCompositeImage. Every length, count and size is checked before anything
// is allocated; damaged files give CorruptData. While the application runs
// as a host's external editor (see setLaunchModeQuery) every read is refused.
//
// Writing: grey or RGB buffers (alpha kept, straight) of 1 or 2 bytes per
// sample as a document with one layer "Base Layer", a composite, the colour
// space's ICC profile and a JPEG thumbnail. Samples are scaled from the
// buffer's maximum to the full range of the written depth. With a source
// file, its IPTC, Exif and XMP data are carried over (GPS removed when the
// save options say so), with a catalog item's what the user set in the
// program over them, and stamped with orientation 1, the written size, the
// resolution and, unless metadata stripping is chosen, the program's name.
// The destination is replaced only by a finished file; failures and aborts
// leave it as it was.
class QPSDImageIO : public ImageIO2
{
public:
    explicit QPSDImageIO(const QString& path);
    ~QPSDImageIO() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The header's width and height; applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;

    WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                const MediaItem& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImage(BFImageBufferPtr image,
                                const QString& destination,
                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    // The thumbnail list is not used: the writer makes its own thumbnail.
    WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                const FilePathString& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    // The document's thumbnail is made from the image itself.
    bool usesThumbnails() const override { return false; }
    void setSaveOptions(const ImageSaveOptions& options) override;

    // The application's launch mode, asked before every read; while it says
    // 2 (external editor of a host) reads are refused with RefusedInHostMode.
    // Without a query the program is not in host mode.
    using LaunchModeQuery = std::function<int()>;
    static void setLaunchModeQuery(LaunchModeQuery query);
    static constexpr int kHostLaunchMode = AppEnvironment::kHostLaunchMode;
    // Whether the query says the program runs as a host's external editor.
    static bool inHostLaunchMode();

    // The largest thumbnail the writer embeds; smaller images keep their size.
    static constexpr int kThumbnailWidth = 2048;
    static constexpr int kThumbnailHeight = 1440;
    // The thumbnail's size for an image rectangle. The media cache installs
    // its preview box (doubled on high-density displays); without one, or
    // when it gives nothing, the image is fitted into kThumbnailWidth x kThumbnailHeight.
    using ThumbnailBox = std::function<IntRect(const IntRect&)>;
    static void setThumbnailBox(ThumbnailBox box);
    static IntRect thumbnailRectFor(const IntRect& image);

private:
    // The document with the metadata of its source, when there is one.
    WriteImageResult writeDocument(BFImageBufferPtr image, const std::function<std::shared_ptr<Exiv2::Image>()>& metadataOf,
                                   const QString& destination, const std::shared_ptr<ProgressAbortDelegate>& progress);

    ImageSaveOptions saveOptions_;
};
