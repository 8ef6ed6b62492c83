#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "ImageIO2.h"

namespace cv {
class Mat;
}
class VideoFrameCapture;

// Reader of the first frame of a video file over OpenCV's VideoCapture (in
// the video capture module, loaded on the first use), for thumbnails and
// previews. The capture is opened when the object is made and
// the frame fetched once: further reads of the same object return the same
// frame. Requested sizes are not used. It cannot write.
class VideoIO2 : public ImageIO2
{
public:
    explicit VideoIO2(const QString& path);
    ~VideoIO2() override;

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The capture's frame size; applyOrientation is ignored.
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;
    void setSaveOptions(const ImageSaveOptions& options) override;

    // The names of OpenCV's registered video-capture back ends, in its order;
    // none without the module.
    static QStringList backendNames();

private:
    bool isOpen() const;

    ImageSaveOptions saveOptions_;
    std::unique_ptr<VideoFrameCapture> capture_;
    bool frameRead_ = false;
    std::unique_ptr<cv::Mat> frame_;
};
