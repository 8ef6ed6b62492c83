#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <functional>
#include <array>
#include <memory>
#include <optional>

#include "BFImageBuffer.h"
#include "ClientProxy.h"
#include "HostImageDescription.h"
#include "IHostAdapter.h"
#include "MediaItem.h"
#include "MediaItemsPoolClient.h"
#include "PluginMessages.h"
#include "ProgressAbortDelegate.h"

class Exporter;
class HostPixelWriter;
class Importer;
class MediaParams;

// The host adapter of the plug-in server mode. It talks to the host filter
// plug-in over the shared-memory channel: it polls the plug-in's requests on
// the main thread, keeps what the plug-in reports about the host, reads the host
// layer and mask on demand, renders everything through the exporter when asked,
// reports progress and sends the finished image back.
//
// Everything the plug-in sends is checked before it is used; a plug-in that
// goes away ends the session instead of leaving the application waiting.
class RemoteHostAdapter : public IHostAdapter,
                          public ClientProxy,
                          public ProgressAbortDelegate,
                          public MediaItemsPoolClient
{
    Q_OBJECT

public:
    // Poll intervals: idle, while the user interface is up, while rendering.
    static constexpr int kPollIdleMs = 10;
    static constexpr int kPollUserInterfaceMs = 100;
    static constexpr int kPollRenderingMs = 20;
    // A plug-in silent for longer than this is checked for life.
    static constexpr int kPeerCheckMs = 3000;
    // The message that the plug-in is gone closes itself after this long.
    static constexpr int kPeerLostNoticeMs = 10000;

    // Opens the plug-in's channel and creates ours; throws what the channel
    // throws (the plug-in has not created its channel, a bad name or id).
    RemoteHostAdapter(const QString& channelName, int peerProcessId, QObject* parent = nullptr);
    ~RemoteHostAdapter() override;

    // ---- IHostAdapter
    void foregroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override;
    void backgroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override;
    bool outputOnNewLayerAvailable() override;
    bool maskFromLayerTransparency() override;
    bool wholeAreaSelected() override;
    bool selectionMatchesLayer() override;
    bool isStandalone() override { return false; }
    QString hostApplicationName() override;
    // The host's major version as the plug-in told it; empty before the
    // environment came, or when the host or an older plug-in did not say.
    QString hostVersion() override;
    bool hasParameterBlock() override;
    bool inSmartLayer() override;
    bool playedBackInAction() override;
    bool selectionExists() override;
    IntRect documentArea() override;
    bool applyingInNewLayer() override;
    bool workRequested() override;
    int launchMode() override { return PluginServer; }

    // ---- Own operations
    virtual int hostBytesPerChannel();
    // Sends the rendered image to the host: 0 done, 1 aborted (nothing more is
    // written once an abort was requested), -1 failure. Any thread.
    virtual int writeOutputPixels(BFImageBufferPtr source);
    bool AbortRequested() override;
    // Render code reports progress here from any thread; the poll sends it.
    void UpdateProgress(double fraction) override;
    virtual QString documentName();
    virtual IntRect selectionBounds();
    virtual PixelOrganization hostPixelOrganization();
    IntRect layerArea();
    bool hasHostMask();

    // The host layer, read on first use and kept; empty without a usable
    // image description. Where the read failed the pixels are zero; see
    // imageReadFailed().
    BFImageBufferPtr hostImage();
    // The host mask, read on first use and kept; empty without a host mask.
    BFImageBufferPtr hostMask();
    // 0 success, 1 cancelled by the host's user, 2 stopped by an abort of
    // the run, -1 failure.
    int readScaledInputPixels(BFImageBuffer& destination, int rate);
    bool imageReadFailed() const { return m_imageReadFailed.load(); }

    // The application's exporter, which renders everything on the render-all
    // message. Without one a render-all is answered as failed.
    void setExporter(std::shared_ptr<Exporter> exporter);
    // The application's importer, which takes each host image into the
    // pool. Unless set, the application's own are used.
    void setImporter(std::shared_ptr<Importer> importer);

    // Current poll interval in milliseconds; 0 when polling stopped.
    int pollInterval() const;

    // The parameter text the plug-in stores with the host document: the
    // edit of the pool's first item.
    QByteArray flattenedParameters();

signals:
    void cancelled();

public slots:
    void onOK() override;
    void onCancel() override;
    void onFinishedRendering(int ImageID, int result) override;

protected:
    // Logs that the plug-in went away and ends the application; the poll has
    // already stopped and the abort flag is set. Over a window in sight a
    // message says so first, for at most kPeerLostNoticeMs.
    virtual void reportPeerLostAndQuit();

private slots:
    void processClientMessage();
    void requestCancel();
    void ProcessProgressAndAbort(msgBase* mb);

private:
    // The whole-edit filter's current mode ('FiMO'); 0 while no filter is known.
    int filterMode();
    using MemberHandler = void (RemoteHostAdapter::*)(msgBase*);
    // Handlers touch Qt objects, so a request served on a writing thread is
    // handled on the main thread; anyThread handlers run where they are served.
    void registerHandler(int32_t selector, MemberHandler handler, bool anyThread = false);
    bool onMainThread() const;
    void restartPoll(int ms);
    void endSession();
    // Runs a send; when the channel turned out broken, ends the session and
    // answers false instead of throwing.
    bool sendToPlugin(std::function<void()> const& send);
    void resetForNewWork();
    void failRenderAll(QString const& reason);
    std::shared_ptr<Exporter> exporter() const;
    std::shared_ptr<Importer> importer() const;
    // The pool's first item, whose edit the plug-in reads and sets; empty
    // while the pool holds none.
    MediaItemPtr firstPoolItem();

    void ProcessSendEnvironment(msgBase* mb);
    void ProcessShowUI(msgBase* mb);
    void ProcessHideUI(msgBase* mb);
    void ProcessBringToFront(msgBase* mb);
    void ProcessQuit(msgBase* mb);
    void ProcessDetaching(msgBase* mb);
    void ProcessSendOneImage(msgBase* mb);
    void ProcessReattachImage(msgBase* mb);
    void ProcessRenderAll(msgBase* mb);
    void ProcessApplyingInNewLayer(msgBase* mb);
    void ProcessSetParameters(msgBase* mb);
    void ProcessGetParameters(msgBase* mb);
    void ProcessGetParametersSize(msgBase* mb);
    void ProcessGetNewLayerParameters(msgBase* mb);
    void ProcessWriteOutputPixelsResponse(msgBase* mb);

    // The description of a msgSendOneImage, checked; nullopt (and logged) when
    // the plug-in sent geometry we cannot take.
    std::optional<HostImageDescription> describe(msgSendOneImage const& message, bool readProfile);
    HostImageDescription description() const;
    void loadHostImage();
    void readHostImage();
    void loadHostMask();

    std::optional<msgSendEnvironment> m_environment;
    QTimer m_pollTimer;
    QElapsedTimer m_peerCheckTimer;
    QString m_channelName;
    int m_peerProcessId = 0;
    std::unique_ptr<HostPixelWriter> m_writer;
    BFImageBufferPtr m_cachedMask;
    BFImageBufferPtr m_cachedImage;
    // Monotonic, so a wait across midnight or a clock change behaves.
    std::optional<QDeadlineTimer> m_detachDeadline;
    double m_bestProgress = -1.0;
    std::atomic<bool> m_progressChanged{false};
    std::atomic<bool> m_imageReadFailed{false};
    std::atomic<bool> m_applyingInNewLayer{false};
    std::atomic<bool> m_workRequested{false};
    QMutex m_cacheLock;
    // Guards the environment and the description, which render threads read
    // while the main thread replaces them.
    mutable QMutex m_stateLock;
    QMutex m_progressLock;
    HostImageDescription m_description;
    std::shared_ptr<Exporter> m_exporter;
    std::shared_ptr<Importer> m_importer;
    bool m_sessionEnded = false;
    // Identifier of the last image the plug-in sent, also when it was rejected.
    std::atomic<int> m_lastImageId{0};
};
