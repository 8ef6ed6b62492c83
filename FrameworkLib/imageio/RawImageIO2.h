#pragma once

#include <QString>

#include "ImageIO2.h"

// Front of camera raw files. Sized reads that allow thumbnails are answered
// from the JPEG preview embedded in the raw file, read with LibRaw, without
// developing the sensor data; other reads develop it through the raw reader
// (RawImageIO), which refuses cameras without a supported camera profile.
// Every operation uses its own LibRaw objects, so reads on several threads
// never share decoder state. It keeps no save options and cannot write.
class RawImageIO2 : public ImageIO2
{
public:
    // usePreviews allows the embedded-preview fast path; both factories set it.
    explicit RawImageIO2(const QString& path, bool usePreviews = true);
    ~RawImageIO2() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The developed picture's size in display orientation (the file is
    // unpacked to learn it); applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;
    // The as-shot white point through the camera's profile; false, D50,
    // without a supported profile or when the file cannot be opened.
    bool readWhiteXY(double& x, double& y) override;
    // The camera neutral of the as-shot white-balance multipliers, smallest
    // multiplier 1; false, outputs untouched, when the file gives none.
    bool readCameraNeutral(double& r, double& g, double& b) override;

    bool usesPreviews() const { return usePreviews_; }

private:
    // The embedded JPEG preview decoded into output; when requireRequestedSize
    // it must cover the requested size. False when there is none.
    bool readEmbeddedPreview(BFImageBufferPtr& output, const ReadImageOptions& options,
                             bool requireRequestedSize, ReadImageResult& result);

    bool usePreviews_;
};
