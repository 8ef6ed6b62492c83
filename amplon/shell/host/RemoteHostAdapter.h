#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "AmplonPluginMessages.h"
#include "BatchProgress.h"
#include "ClientProxy.h"
#include "IHostAdapter.h"
#include "IPCMemoryBuffer.h"
#include "ImagePyramid.h"
#include "ImageRecord.h"

class QWidget;

namespace amplon {

// The host adapter of server mode: the application end of the plug-in's
// channel. It serves one plug-in request per 100 ms tick, keeps what the plug-in sent, fetches the host
// image once in 500 x 500 blocks, and sends results back. Every peer
// message is checked before it changes anything;
// a bad one gets an error answer (or none, for a message without one) and a
// log line. While a render runs, or a show waits for the pixels a worker
// fetches, only ping, write answers and abort are served; the rest waits.
// A call that waits for the peer gives up after five minutes, a display
// correction after a few seconds.
class RemoteHostAdapter : public IHostAdapter, public ClientProxy, public BatchProgress
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 100;
    // A plug-in silent this long is looked at: gone, the program ends, so
    // that it outlives its host by no more than a second or two. While it
    // renders, the plug-in's process is looked at more often: a render for a
    // host that is gone stops.
    static constexpr int kPeerCheckMs = 1000;
    static constexpr int kRenderPeerCheckMs = 250;
    // The message that the plug-in is gone closes itself after this long.
    static constexpr int kPeerLostNoticeMs = 10000;
    // Each of the display correction's two shared buffers, made at start.
    static constexpr int64_t kCorrectionBytes = 0x300000;
    static constexpr int kBlockSide = 500;
    static constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;
    // A display correction holds the preview's picture (and the channel):
    // a host silent this long is taken for one that does not correct.
    static constexpr int kCorrectionAnswerMs = 3000;
    // The largest settings buffer the peer may name.
    static constexpr int64_t kLargestSettingsBytes = 1 << 20;

    RemoteHostAdapter(QString const& channelName, int clientPid);
    ~RemoteHostAdapter() override;

    // RenderHost
    int bytesPerChannel() override;
    BFResult readScaledInputPixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize) override;
    BFResult writeOutputPixels(BFImageBuffer& rendered) override;
    bool hasMask() override;
    BFResult readMaskPixels(IntRect const& area, BFImageBuffer& buffer) override;

    IntRect documentArea() override;
    QString currentImageName() override;
    IntRect layerArea() override;
    IntRect selectionBounds() override;
    int readInputPixels(BFImageBuffer& out) override;
    // The host holds the layer of the image it launched with.
    bool hasWholeSource(ImageID id) override;
    int readWholeSource(ImageID id, BFImageBuffer& out) override;
    int readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                         bool usePyramid) override;
    int readScaledMaskPixels(BFImageBuffer& out, Vector2<int> const& scaledSize) override;
    PixelOrganization inputPixelOrganization(BFImageBuffer const* image = nullptr) override;
    bool convertColor(int fromSpace, HostColour const& in, int toSpace, HostColour& out) override;
    void foregroundColor(int& space, HostColour& out) override;
    void backgroundColor(int& space, HostColour& out) override;
    bool outputOnNewLayerAvailable() override;
    bool maskFromLayerTransparency() override;
    void colorCorrect(Image<unsigned char>& pixels, Vector2<int> offset, void* out32) override;
    // Its buffers are locked and the channel serialises the exchange.
    bool colorCorrectOnAnyThread() const override { return true; }
    int imageCount() override { return records.size(); }
    ImageID currentImageID() override { return currentImage; }
    // With loadNow, pixels fetched for id ahead (fetchAhead) are taken
    // as they are, without a read.
    bool setCurrentImage(ImageID id, bool loadNow) override;
    // Reads id's pixels from the host on a worker, so that the GUI thread
    // does not wait for them; says imageFetched(id, true) once they came
    // and the switch to id costs no read, or (id, false) when the host did
    // not hand them over. The current image stays as it is meanwhile. A
    // later call for another image supersedes one still reading: its pixels
    // are dropped and its signal never comes; a call back to the image
    // being read leaves that read going.
    void fetchAhead(ImageID id);
    // The host refused the last two whole reads of id with the same error
    // of its own, not a want of memory: its answer, not a moment's trouble
    // or a link that failed.
    bool refusedByHost(ImageID id) const;
    // The host refused the last whole read of id with an error of its own.
    bool refusedOnceByHost(ImageID id) const { return refusals.contains(id); }
    // Drops what fetchAhead was asked for: a read going gives up at its next
    // block and no signal comes. A show's fetch goes on.
    void dropFetch();
    void setImageParameters(ImageID id, FilterParameters const& parameters) override;
    FilterParameters imageParameters(ImageID id) override { return settings.value(id); }
    QString imageName(ImageID id) override;
    int imageProperty(ImageID id) override { return seeds.value(id, 0); }
    bool isStandalone() override;
    bool playedBackInAction() override;
    void prepareOutputBuffer(IntRect const&) override {}
    bool hasSelection() override;
    std::shared_ptr<BFImageBuffer> loadImage(ImageID, PixelOrganization&) override { return nullptr; }
    // Only the current image's pixels come over, once it was fetched.
    std::shared_ptr<BFImageBuffer const> thumbnailSource(ImageID id, QSize wanted) override;
    // The same pixels, whatever the size: the current image whole, once
    // held.
    std::shared_ptr<Image<unsigned char> const> scalingSource(Vector2<int> const& scaledSize) override;
    // Fetches the current image ahead, as a switch to it would; the pixels
    // are taken as they come. A switch's fetch of another image on its way
    // is left alone: its image replaces this one, or, dropped, this one is
    // fetched then.
    bool fetchScalingSource() override;
    QList<int> imageIDs() override { return records.keys(); }
    void removeImages(QList<int> const& ids) override;
    void addFiles(QStringList const&) override {}

    // BatchProgress
    bool AbortRequested() override;
    void UpdateProgress(double fraction) override;

    bool rendering() const { return renderRunning; }

    // The program's own window, which the plug-in's "bring to front" raises;
    // none while no window is shown.
    std::function<QWidget*()> frontWindow;

signals:
    void imageFetched(amplon::ImageID id, bool handedOver);

public slots:
    void onOK() override;
    void onCancel() override;
    void onFinishedRendering(amplon::ImageID id, int result) override;
    void processClientMessage();
    void requestCancel();
    // The current image's halved levels, built in the background from its
    // held 8-bit pixels; emptied when another image becomes current.
    void BuildImagePyramid();
    void DestroyImagePyramid();
    void PyramidCompleted();

private:
    using Handler = void (RemoteHostAdapter::*)(msgBase*);
    void serve(int32_t selector, Handler handler);
    void serveQueued();
    void peerLost();

    void onEnvironment(msgBase* m);
    void onShowUI(msgBase* m);
    void onHideUI(msgBase* m);
    void onBringToFront(msgBase* m);
    void onQuit(msgBase* m);
    void onDetaching(msgBase* m);
    void onImage(msgBase* m);
    void onRenderAll(msgBase* m);
    void onSetParameters(msgBase* m);
    void onGetParameters(msgBase* m);
    void onGetParametersSize(msgBase* m);
    void onGetNewLayerParameters(msgBase* m);
    void onWriteAnswer(msgBase* m);
    void onAbort(msgBase* m);

    ImageRecord const* current() const;
    FilterParameters parametersForPeer() const;
    // The current image's whole pixels, with its record and the generation
    // they belong to, as taken when the fetch began.
    struct Input
    {
        std::shared_ptr<BFImageBuffer> pixels;
        std::optional<ImageRecord> record;
        int generation = 0;
    };
    // The current image's whole pixels, read from the host when none are
    // held yet; no pixels when they could not be read. Pixels read while
    // the GUI switched images are handed to the caller but not held.
    Input fetchInput();
    // Holds pixels in slot unless the current image changed since
    // generation.
    bool holdInput(std::shared_ptr<BFImageBuffer>& slot, std::shared_ptr<BFImageBuffer> const& pixels, int generation);
    std::shared_ptr<BFImageBuffer> eightBitOf(Input const& input);
    // The input's pixels in bytesPerSample (1 or its own); null otherwise.
    std::shared_ptr<BFImageBuffer> inputAs(int bytesPerSample, Input const& input);
    int copyInput(BFImageBuffer& out, Input const& input);
    // The input at scaledSize into out (a copy at the layer's own size); 0,
    // or -1 when there are no pixels in out's sample size.
    int scaleInput(BFImageBuffer& out, Input const& input, Vector2<int> const& scaledSize, int interpolation);
    // On this object's thread: the pixels of the fetch of the current image
    // on its way, once it ended; false when there is none or it brought none.
    bool takeFetchOfCurrent();
    bool makeEightBit();
    bool removeRecord(ImageID id);
    // 0 read, 1 cancelled or given up (given up once stop() says so,
    // between blocks), -1 failed, kHostRefused refused by the host.
    static constexpr int kHostRefused = -2;
    // refusedWith, where given, takes the host's own error of a refusal.
    int readBlocks(BFImageBuffer& target, std::function<bool()> const& stop = {}, int32_t* refusedWith = nullptr);
    // Of the held 8-bit pixels it was built from (pyramidSource); none
    // while none is built.
    ImagePyramid pyramid;
    std::shared_ptr<BFImageBuffer> pyramidSource;
    // The halved level a read of the whole image at size scales from, on
    // any thread: the smallest that still covers it; null for none but the
    // whole image itself.
    std::shared_ptr<Image<unsigned char>> levelToScaleFrom(Vector2<int> const& size) const;
    struct Fetched
    {
        ImageID id = -1;
        int generation = 0;
        // Given up because another image was wanted or the host re-sent it.
        bool stopped = false;
        // The host answered a read of it with an error of its own.
        bool refused = false;
        int32_t hostError = 0;
        std::shared_ptr<BFImageBuffer> input, eightBit;
    };
    // On a worker: the whole image of record, given up once another image is
    // wanted or the host re-sent this one.
    Fetched fetchWhole(ImageRecord const& record, int generation);
    bool fetchOutdated(ImageID id, int generation) const;
    void startFetch(ImageID id);
    void fetchFinished();
    void showFetched(ImageID id, bool handedOver);
    void scalingSourceFetched(ImageID id, bool handedOver);
    void finishShow();
    bool fetchMask();
    // colorCorrect under its lock: in place for pixels of three bytes.
    void colorCorrectLocked(Image<unsigned char>& pixels, Vector2<int> offset, void* out32);

    // A read on a worker takes its snapshot of the current image and holds
    // its pixels under this lock; the GUI thread takes it only to change
    // the current image, the records or the held pixels of a switch.
    mutable QMutex imageLock;
    // Grows as the current image or its pixels change.
    int inputGeneration = 0;
    QMap<ImageID, ImageRecord> records;
    QMap<ImageID, FilterParameters> settings;
    QMap<ImageID, int> seeds;
    ImageID currentImage = -1;
    std::optional<plugin::Environment> environment;
    QTimer pollTimer;
    QElapsedTimer lastContact;
    std::optional<qint64> detachDeadline;
    QElapsedTimer clock;
    IPCMemoryBuffer outData;
    // The display correction's two buffers, grown when a picture needs
    // more; the lock keeps one correction's copies together.
    QMutex correctionLock;
    std::unique_ptr<IPCMemoryBuffer> correctionSource, correctionResult;
    bool correctionSourceNamed = false, correctionResultNamed = false;
    // The line about a host that cannot correct is written once.
    bool uncorrectedSaid = false;
    // The host left a correction unanswered: it is asked for none again
    // until its late answer came, a show or a new client. Set under the
    // lock, cleared from the GUI thread too.
    std::atomic<bool> correctionUnanswered{false};
    uint32_t lateAnswersWhenUnanswered = 0;
    // Both read and written only with std::atomic_load/store: the GUI
    // thread looks at them while a read on the pool makes them, and they
    // are stored only once whole.
    std::shared_ptr<BFImageBuffer> inputCache;
    std::shared_ptr<BFImageBuffer> eightBitInput;
    std::shared_ptr<BFImageBuffer> maskCache;
    // Read by the render's threads too.
    std::atomic<bool> abortFlag{false};
    // The plug-in's process was found gone while a render asked for abort;
    // when it was last looked at.
    std::atomic<bool> peerGone{false};
    std::atomic<qint64> peerLookedAt{-kRenderPeerCheckMs};
    bool inputFetchFailed = false;
    bool writePending = false;
    bool renderRunning = false;
    // Requests that came during a render, served after it.
    struct QueuedRequest
    {
        QByteArray slot;
        uint32_t number = 0;
    };
    QList<QueuedRequest> queued;
    // One whole read at a time: the host keeps one buffer for a read's
    // blocks, named by its first.
    QMutex readLock;
    // Reads other than a fetch ahead that wait for the lock: a fetch gives
    // way to them at its next block.
    std::atomic<int> readersWaiting{0};
    // Fetches ahead: the image wanted (-1 none; a read of another gives up
    // between blocks), the one the watcher reads or read until its result
    // is taken (-1 none), and what the last one brought, until the switch
    // takes it. The generation grows when the host re-sends an image.
    QFutureWatcher<Fetched> fetchWatcher;
    std::atomic<ImageID> fetchTarget{-1};
    std::atomic<int> fetchGeneration{0};
    ImageID fetchReading = -1;
    // A show waits for the current image's pixels; the plug-in's requests
    // after it wait too.
    bool showPending = false;
    Fetched fetched;
    // Images whose last whole reads the host refused: its error and how
    // many reads in a row it gave it.
    struct Refusal
    {
        int32_t hostError = 0;
        int times = 0;
    };
    QHash<ImageID, Refusal> refusals;
    // The image whose pixels fetchScalingSource asked for (-1 none).
    ImageID scalingWanted = -1;
};

} // namespace amplon
