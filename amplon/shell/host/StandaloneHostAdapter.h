#pragma once

#include <exception>

#include <QMap>

#include <memory>
#include <mutex>

#include "IHostAdapter.h"
#include "ImagePyramid.h"

namespace amplon {

class ImageIO;

// The host adapter of a standalone run: image files on disk. It keeps the
// list of images with their settings and seeds, loads the current one
// through ImageIO, serves its pixels at full size, scaled or from the
// pyramid, keeps the output buffer and answers the host services itself.
// Before an image is loaded the pixel operations answer -1 (or nothing).
class StandaloneHostAdapter : public IHostAdapter
{
    Q_OBJECT

public:
    struct ImageEntry
    {
        QString path;
        FilterParameters parameters;
        int randomSeed = 0;
    };

    // The longest side the dialog's preview reads the current image at.
    static constexpr int kPreviewSide = 1024;
    // whole brought to at most kPreviewSide a side, rounded.
    static Vector2<int> PreviewSize(Vector2<int> const& whole);
    // What the user is told of a file whose read threw failure.
    static QString LoadFailure(QString const& path, std::exception_ptr failure);
    // The same for a batch's read of it: only a file's own fault is named.
    static QString BatchLoadFailure(QString const& path, std::exception_ptr failure);
    // The current image at PreviewSize as its load made it, never written
    // after: shared, not copied. Null when the image is that small or was
    // loaded otherwise.
    std::shared_ptr<Image<unsigned char> const> previewPixels() const { return reducedInput; }

    StandaloneHostAdapter();
    ~StandaloneHostAdapter() override;

    int bytesPerChannel() override;
    BFResult readScaledInputPixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize) override;
    BFResult writeOutputPixels(BFImageBuffer& rendered) override;
    bool hasMask() override { return false; }
    BFResult readMaskPixels(IntRect const& area, BFImageBuffer& buffer) override;

    IntRect documentArea() override;
    QString currentImageName() override;
    IntRect layerArea() override { return documentArea(); }
    IntRect selectionBounds() override { return documentArea(); }
    int readInputPixels(BFImageBuffer& out) override;
    // Files are loaded by the run's delegate: never a whole source here.
    bool hasWholeSource(ImageID) override { return false; }
    int readWholeSource(ImageID id, BFImageBuffer& out) override;
    std::shared_ptr<ImageIO const> heldFile(QString const& path) const override;
    int readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                         bool usePyramid) override;
    std::shared_ptr<Image<unsigned char> const> scalingSource(Vector2<int> const& scaledSize) override;
    int readScaledMaskPixels(BFImageBuffer&, Vector2<int> const&) override { return 0; }
    PixelOrganization inputPixelOrganization(BFImageBuffer const* image = nullptr) override;
    bool convertColor(int fromSpace, HostColour const& in, int toSpace, HostColour& out) override;
    void foregroundColor(int& space, HostColour& out) override;
    void backgroundColor(int& space, HostColour& out) override;
    bool outputOnNewLayerAvailable() override { return false; }
    bool maskFromLayerTransparency() override { return false; }
    void colorCorrect(Image<unsigned char>& pixels, Vector2<int> offset, void* out32) override;
    std::shared_ptr<DisplayCorrection const> displayCorrection(Vector2<int> position) override;
    int imageCount() override { return images.size(); }
    ImageID currentImageID() override { return currentID; }
    bool setCurrentImage(ImageID id, bool loadNow) override;
    // Reads the image and its 8-bit working copy on the pool, then makes it
    // current on this object's thread and says so with currentImageReady;
    // a later request supersedes an earlier one, whose answer never comes.
    // A file that does not read leaves the batch with its message.
    void requestCurrentImage(ImageID id);
    bool isLoadingImage() const { return loading; }
    void setImageParameters(ImageID id, FilterParameters const& parameters) override;
    FilterParameters imageParameters(ImageID id) override;
    QString imageName(ImageID id) override;
    int imageProperty(ImageID id) override;
    bool isStandalone() override { return true; }
    bool playedBackInAction() override { return false; }
    void prepareOutputBuffer(IntRect const& outputArea) override;
    bool hasSelection() override { return false; }
    std::shared_ptr<BFImageBuffer> loadImage(ImageID id, PixelOrganization& organization) override;
    QList<int> imageIDs() override { return images.keys(); }
    void removeImages(QList<int> const& ids) override;
    void addFiles(QStringList const& paths) override;

    // The output buffer of the current image: for an empty area the one held
    // (made over the input's bounds when there is none), else a new one.
    std::shared_ptr<BFImageBuffer> outputBufferFor(IntRect const& area);

signals:
    void currentImageReady(amplon::ImageID id, bool loaded);

public slots:
    void onOK() override;
    void onCancel() override;
    void onFinishedRendering(amplon::ImageID, int) override {}
    void BuildImagePyramid();
    void DestroyImagePyramid();
    void PyramidCompleted();

private:
    void BuildWorkingImage();

    ImagePyramid pyramid;
    std::shared_ptr<BFImageBuffer> currentInput;
    std::shared_ptr<Image<unsigned char>> workingImage;
    // workingImage at PreviewSize, made with the pool's load; null when
    // the image is that small or was loaded otherwise.
    std::shared_ptr<Image<unsigned char>> reducedInput;
    std::shared_ptr<ImageIO> imageIO;
    // The file last read for the window, or being read, for heldFile:
    // shared with the read on the pool.
    struct HeldReads;
    std::shared_ptr<HeldReads> heldReads;
    QMap<ImageID, ImageEntry> images;
    ImageID currentID = -1;
    int nextID = 0;
    int loadRequest = 0;
    bool loading = false;
    // The display correction last handed out, with its transforms made.
    std::mutex correctionLock;
    std::shared_ptr<DisplayCorrection const> lastCorrection;
};

} // namespace amplon
