#pragma once

#include <QString>

#include "ImageIO2.h"

// Front of camera raw files. Sized reads that allow thumbnails are answered
// from the JPEG preview embedded in the raw file, read with LibRaw, without
// developing the sensor data; every operation uses its own LibRaw object, so
// reads on several threads never share decoder state. Developing the sensor
// data is not done by this class: a read that needs it reports Unsupported
// for a readable raw file. It keeps no save options and cannot write.
class RawImageIO2 : public ImageIO2
{
public:
    // usePreviews allows the embedded-preview fast path; both factories set it.
    explicit RawImageIO2(const QString& path, bool usePreviews = true);
    ~RawImageIO2() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The raw header's image size; applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;
    // The as-shot camera neutral (the reciprocals of the white balance
    // multipliers, green 1); false when the file gives none.
    bool readCameraNeutral(double& r, double& g, double& b) override;

    bool usesPreviews() const { return usePreviews_; }

private:
    // The embedded JPEG preview decoded into output; when requireRequestedSize
    // it must cover the requested size. False when there is none.
    bool readEmbeddedPreview(BFImageBufferPtr& output, const ReadImageOptions& options,
                             bool requireRequestedSize, ReadImageResult& result);

    bool usePreviews_;
};
