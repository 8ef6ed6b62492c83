#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include "BFImageBuffer.h"
#include "HostColour.h"
#include "Image.h"
#include "IntRect.h"
#include "FilterParameters.h"
#include "HostCallGate.h"
#include "PixelOrganization.h"
#include "RenderHost.h"
#include "Vector2.h"

namespace amplon {

class DisplayCorrection;
class ImageIO;

using ImageID = int;

// Where the application's images come from and where its results go: the
// files of a standalone run, or the plug-in host. One per process. Queries
// about an image that is not held give neutral answers; pixel operations
// answer 0 success, 1 cancelled, -1 failure, -108 out of memory.
class IHostAdapter : public QObject, public RenderHost
{
    Q_OBJECT

public:
    // Closes the gate if the adapter's own teardown did not.
    ~IHostAdapter() override;

    // RenderHost: bytesPerChannel, readScaledInputPixels, writeOutputPixels,
    // hasMask, readMaskPixels.
    virtual IntRect documentArea() = 0;
    virtual QString currentImageName() = 0;
    virtual IntRect layerArea() = 0;
    virtual IntRect selectionBounds() = 0;
    virtual int readInputPixels(BFImageBuffer& out) = 0;
    // Whether a batch run to disk takes image id's pixels from the host:
    // the delegate then only describes the source, and the run fills its
    // working source once through readWholeSource.
    virtual bool hasWholeSource(ImageID id) = 0;
    // The host's whole source of image id, scaled to out's size; 0, or the
    // failure.
    virtual int readWholeSource(ImageID id, BFImageBuffer& out) = 0;
    // The file at path as the window read it, for a run to disk (on any
    // thread) to take its pixels from instead of decoding it again
    // (ImageIO::readAsHeld tells whether it still is that file); a read of
    // it under way is waited for. Null where that file is not the one held.
    virtual std::shared_ptr<ImageIO const> heldFile(QString const&) const { return nullptr; }
    virtual int readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                                 bool usePyramid) = 0;
    // 8-bit pixels of the current image, whole and never changed
    // afterwards, to reduce to scaledSize on any thread: the smallest copy
    // held that is at least that large. Null where only a scaled read on
    // the GUI thread gives them.
    virtual std::shared_ptr<Image<unsigned char> const> scalingSource(Vector2<int> const&) { return nullptr; }
    // Where scalingSource gives nothing yet: asks for the current image's
    // pixels to come on a worker and answers true; hostPixelsArrived says
    // when scalingSource holds them, hostPixelsRefused when they do not
    // come. False where only a read gives them.
    virtual bool fetchScalingSource() { return false; }
    virtual int readScaledMaskPixels(BFImageBuffer& out, Vector2<int> const& scaledSize) = 0;
    virtual PixelOrganization inputPixelOrganization(BFImageBuffer const* image = nullptr) = 0;
    // False when the colour cannot be converted; out is then unchanged.
    virtual bool convertColor(int fromSpace, HostColour const& in, int toSpace, HostColour& out) = 0;
    // The system colour dialog; 1 when cancelled.
    virtual int pickColor(int& space, HostColour& colour);
    virtual void foregroundColor(int& space, HostColour& out) = 0;
    virtual void backgroundColor(int& space, HostColour& out) = 0;
    virtual bool outputOnNewLayerAvailable() = 0;
    virtual bool maskFromLayerTransparency() = 0;
    virtual void colorCorrect(Image<unsigned char>& pixels, Vector2<int> offset, void* out32) = 0;
    // colorCorrect's correction for the current image as it stands, to
    // apply on any thread; null where it runs only through colorCorrect on
    // the GUI thread.
    virtual std::shared_ptr<DisplayCorrection const> displayCorrection(Vector2<int> position);
    // Whether colorCorrect itself may run on any thread (one call at a
    // time), so the preview need not wait for it on the GUI thread.
    virtual bool colorCorrectOnAnyThread() const { return false; }
    // What a job on the pool calls colorCorrect through: it may outlive
    // this adapter.
    std::shared_ptr<HostCallGate> callGate() const { return gate; }
    bool hasMultipleImages() { return imageCount() > 1; }
    // Only a launch on files renders batches of its own.
    bool isBatchCapable() { return isStandalone(); }
    virtual int imageCount() = 0;
    virtual ImageID currentImageID() = 0;
    virtual bool setCurrentImage(ImageID id, bool loadNow) = 0;
    virtual void setImageParameters(ImageID id, FilterParameters const& parameters) = 0;
    virtual FilterParameters imageParameters(ImageID id) = 0;
    virtual QString imageName(ImageID id) = 0;
    // A value kept in the image's record (its grain's seed, standalone) and
    // handed unchanged to every render of it; 0 for an image not held.
    virtual int imageProperty(ImageID id) = 0;
    virtual bool isStandalone() = 0;
    virtual bool playedBackInAction() = 0;
    virtual void prepareOutputBuffer(IntRect const& outputArea) = 0;
    virtual bool hasSelection() = 0;
    // Reads one image for a batch; null when it cannot be read.
    virtual std::shared_ptr<BFImageBuffer> loadImage(ImageID id, PixelOrganization& organization) = 0;
    // Image id for its strip thumbnail at about wanted (a host that reduces
    // gives at least that much; others their image whole): 8- or 16-bit
    // samples, by the buffer's bytesPerSample; null while it cannot provide
    // it yet. Not changed afterwards: a thread of the pool may read it.
    virtual std::shared_ptr<BFImageBuffer const> thumbnailSource(ImageID, QSize /*wanted*/) { return nullptr; }
    virtual QList<int> imageIDs() = 0;
    virtual void removeImages(QList<int> const& ids) = 0;
    virtual void addFiles(QStringList const& paths) = 0;

signals:
    void exitApplication();
    void RenderFiles(QList<int> ids);
    void showUI();
    void hideUI();
    void ImagePyramidDone();
    void currentImageChanged(int id);
    // The host's pixels of image id came over: thumbnailSource(id, …) holds
    // them from now on. May come from any thread.
    void hostPixelsArrived(int id);
    // The pixels of image id that fetchScalingSource asked for did not come.
    void hostPixelsRefused(int id);
    // The host sent image id anew, as after an edit of it: its pixels may
    // have changed.
    void hostImageResent(int id);
    void FilesAdded(QList<int> ids);
    void FilesRemoved(QList<int> ids);
    // A render for the host started (true) or ended: no second one may start.
    void renderRunningChanged(bool running);

public slots:
    virtual void onOK() = 0;
    virtual void onCancel() = 0;
    virtual void onFinishedRendering(amplon::ImageID id, int result) = 0;

protected:
    // First in the teardown of an adapter that corrects on any thread,
    // while its parts are all there: ends the calls of the pool's jobs.
    void closeCallGate() { gate->close(); }

private:
    std::shared_ptr<HostCallGate> const gate = std::make_shared<HostCallGate>(this);
};

} // namespace amplon
