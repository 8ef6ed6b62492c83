/*
 * Runs the application's end of a session with the image editor's plug-in. A poll timer takes
 * requests from the channel, and the registered handlers store the host's environment and image
 * description, exchange parameters or start a render. m_stateLock guards that stored state, while
 * m_cacheLock guards the host image and mask, which are read on first use and dropped when a new
 * image is announced. A finished render returns through writeOutputPixels, which fits it to the
 * host's layout and passes it to the tile writer. A broken channel or a dead plug-in process leads
 * to endSession, which acts once.
 */
#include "RemoteHostAdapter.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <new>
#include <type_traits>
#include <stdexcept>

#include "BaseGraphicsApplication.h"
#include "EditParameterKeys.h"
#include "Exporter.h"
#include "FourCharCode.h"
#include "HostPixelReader.h"
#include "HostPixelWriter.h"
#include "IGeneralFilter.h"
#include "IPCMemoryBuffer.h"
#include "IPCNameRules.h"
#include "ImageMediaItem.h"
#include "Importer.h"
#include "InterProcessException.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaItemsPool.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "MessageText.h"
#include "ProcessLifecycle.h"
#include "ProxyChannel.h"
#include "SharedSettings.h"
#include "StandaloneHostAdapter.h"

namespace {

void logLine(QString const& text)
{
    LogToConsole(QStringLiteral("RemoteHostAdapter: ") + text);
}

// Largest parameter text either way; the text of one edit is far smaller.
constexpr int64_t kMaxParameterBytes = 64 << 20;

// Gives the sample value for full intensity or opacity: 255 for one byte, 32768 for two bytes, and
// 1 for float samples.
template <typename T>
T fullValue(int bytesPerChannel)
{
    return bytesPerChannel == 1 ? T(255) : bytesPerChannel == 2 ? T(32768) : T(1);
}

// Copies the render into out pixel by pixel, placing channels by each organization's ColorStart
// and AlphaIndex. T must match the sample size of all the buffers and their widths and heights
// must agree; inHostLayout sees to both. Positions count from each buffer's own corner, so the
// areas may start at different coordinates.
template <typename T>
void shapeForHost(BFImageBuffer const& render, BFImageBuffer& out, BFImageBuffer const* hostPixels)
{
    PixelOrganization const& from = render.organization;
    PixelOrganization const& to = out.organization;
    // Three colours going to one are mixed. Otherwise both sides have the same number of colours,
    // since inHostLayout refuses the other combinations.
    bool const grey = to.colorChannels == 1 && from.colorChannels == 3;
    for (int y = 0; y < render.Height(); ++y) {
        for (int x = 0; x < render.Width(); ++x) {
            auto in = [&](int c) { return *TypedSample<T>(render, render.area.left + x, render.area.top + y,
                                                          from.ColorStart() + c); };
            T* const pixel = TypedSample<T>(out, out.area.left + x, out.area.top + y, 0);
            if (grey) {
                // Rec. 709 weights: a grey host sees the brightness of the colours.
                double const luma = 0.2126 * double(in(0)) + 0.7152 * double(in(1)) + 0.0722 * double(in(2));
                // Integer samples are rounded by adding a half before the cut: 8-bit colours 100,
                // 200 and 50 give 167.91, then 168.41, stored as 168. Float samples keep the exact
                // mix.
                pixel[to.ColorStart() * out.channelStep] = std::is_floating_point<T>::value ? T(luma) : T(luma + 0.5);
            } else {
                for (int c = 0; c < to.colorChannels; ++c)
                    pixel[(to.ColorStart() + c) * out.channelStep] = in(c);
            }
            if (to.hasAlpha) {
                // The render has no transparency: the layer keeps its own.
                T const alpha = hostPixels ? *TypedSample<T>(*hostPixels, hostPixels->area.left + x,
                                                             hostPixels->area.top + y, hostPixels->organization.AlphaIndex())
                                           : fullValue<T>(int(sizeof(T)));
                pixel[to.AlphaIndex() * out.channelStep] = alpha;
            }
        }
    }
}

// A float host takes samples from 0 to 1; a render of integer samples is
// scaled from its own range.
BFImageBufferPtr asFloatSamples(BFImageBuffer const& render)
{
    // The render's own maximum is the divisor when it states one, otherwise the top of its integer
    // type. With a maximum of 255, a sample of 51 becomes 51 / 255 = 0.2.
    int const top = render.maxValue > 0 ? render.maxValue : (render.bytesPerSample == 1 ? 255 : 65535);
    // Channel layout and area stay those of the render, so the result may still need its channels
    // rearranged afterwards.
    auto out = std::make_shared<BFImageBuffer>(render.organization, render.area, 4);
    out->maxValue = 1;
    int const channels = render.organization.totalChannels;
    for (int y = render.area.top; y < render.area.bottom; ++y) {
        for (int x = render.area.left; x < render.area.right; ++x) {
            for (int c = 0; c < channels; ++c) {
                double const v = render.bytesPerSample == 1 ? double(*TypedSample<uint8_t>(render, x, y, c))
                                                            : double(*TypedSample<uint16_t>(render, x, y, c));
                *TypedSample<float>(*out, x, y, c) = float(v / top);
            }
        }
    }
    return out;
}

// The render in the host's channel layout and sample size: grey layers get the
// brightness of the rendered colours, layers with transparency their own
// alpha, float layers samples from 0 to 1. The render
// itself when it already matches; empty, with the reason, when it cannot be
// matched.
BFImageBufferPtr inHostLayout(BFImageBufferPtr render, PixelOrganization const& host, int hostBytes,
                              BFImageBufferPtr const& hostPixels, QString& why)
{
    // From here on render may name the float copy, which then passes the size test below. A planar
    // integer render is not converted and is refused by that test.
    if (hostBytes == 4 && (render->bytesPerSample == 1 || render->bytesPerSample == 2) && !render->IsPlanar())
        render = asFloatSamples(*render);
    PixelOrganization const& from = render->organization;
    if (render->bytesPerSample != hostBytes) {
        why = QStringLiteral("%1-byte samples for a host of %2-byte samples").arg(render->bytesPerSample).arg(hostBytes);
        return nullptr;
    }
    // ColorStart is compared as well because two layouts with the same channels can still differ
    // in where the colours begin. The result here is the caller's own buffer and not a copy, so
    // whoever changes it changes the render.
    if (from.colorChannels == host.colorChannels && from.hasAlpha == host.hasAlpha &&
        from.ColorStart() == host.ColorStart())
        return render;
    // Colours can be reduced from three to one but not invented: a render of three colours for a
    // host of four is refused.
    if (from.colorChannels != host.colorChannels && !(from.colorChannels == 3 && host.colorChannels == 1)) {
        why = QStringLiteral("%1 colour channels for a host of %2").arg(from.colorChannels).arg(host.colorChannels);
        return nullptr;
    }
    // The host's alpha is usable only if shapeForHost can read it with the same sample type and at
    // the same pixel positions, hence the tests of sample size, width and height. A mismatch
    // leaves the pointer null.
    BFImageBuffer const* alphaSource = nullptr;
    if (host.hasAlpha && hostPixels && hostPixels->organization.hasAlpha &&
        hostPixels->bytesPerSample == hostBytes && hostPixels->Width() == render->Width() &&
        hostPixels->Height() == render->Height())
        alphaSource = hostPixels.get();
    if (host.hasAlpha && !from.hasAlpha && !alphaSource) {
        // Full alpha would make a transparent layer opaque.
        why = QStringLiteral("the layer's transparency is not at hand");
        return nullptr;
    }
    // The new buffer keeps the render's area; moving it to the layer's position is left to
    // writeOutputPixels.
    auto out = std::make_shared<BFImageBuffer>(host, render->area, hostBytes);
    out->maxValue = render->maxValue;
    if (hostBytes == 1)
        shapeForHost<uint8_t>(*render, *out, alphaSource);
    else if (hostBytes == 2)
        shapeForHost<uint16_t>(*render, *out, alphaSource);
    else
        shapeForHost<float>(*render, *out, alphaSource);
    return out;
}

// A window of ours that someone may be looking at: none on a platform
// without a screen.
QWidget* windowInSight()
{
    // On these platforms a widget can count as visible although nobody can see it, so they are
    // ruled out before any widget is looked at.
    QString const platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return nullptr;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Tool tips and popups vanish by themselves and would make poor parents for a message box, so
    // they are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        Qt::WindowType const type = widget->windowType();
        if (widget->isVisible() && type != Qt::ToolTip && type != Qt::Popup)
            return widget;
    }
    return nullptr;
}

// The text's UTF-8 bytes, cut to at most `limit` at a character's start so
// the host never gets half a character.
QByteArray utf8Within(QString const& text, size_t limit)
{
    QByteArray bytes = text.toUtf8();
    if (size_t(bytes.size()) <= limit)
        return bytes;
    // bytes[end] is the first byte to be dropped, and it exists because the text is longer than
    // limit. Bytes of the form 10xxxxxx continue a character, so the cut moves back to a lead
    // byte. For "abcé" (5 bytes) and a limit of 4, bytes[4] is a continuation and bytes[3] a lead
    // byte, which leaves "abc".
    int end = int(limit);
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

} // namespace

// Registers the handlers before starting the poll, so that the first request already finds its
// handler. The writer and the base proxy are built from the same channel name, which also goes
// into the name of the output buffer.
RemoteHostAdapter::RemoteHostAdapter(const QString& channelName, int peerProcessId, QObject* parent)
    : IHostAdapter(parent),
      ClientProxy(channelName.toUtf8().toStdString(), peerProcessId),
      m_channelName(channelName),
      m_peerProcessId(peerProcessId)
{
    m_writer = std::make_unique<HostPixelWriter>(*this, channelName.toUtf8().toStdString());

    registerHandler(selSendEnvironment, &RemoteHostAdapter::ProcessSendEnvironment);
    registerHandler(selShowUI, &RemoteHostAdapter::ProcessShowUI);
    registerHandler(selHideUI, &RemoteHostAdapter::ProcessHideUI);
    registerHandler(selBringToFront, &RemoteHostAdapter::ProcessBringToFront);
    registerHandler(selQuit, &RemoteHostAdapter::ProcessQuit);
    registerHandler(selDetaching, &RemoteHostAdapter::ProcessDetaching);
    registerHandler(selSendOneImage, &RemoteHostAdapter::ProcessSendOneImage);
    registerHandler(selReattachImage, &RemoteHostAdapter::ProcessReattachImage);
    registerHandler(selRenderAll, &RemoteHostAdapter::ProcessRenderAll);
    registerHandler(selApplyingInNewLayer, &RemoteHostAdapter::ProcessApplyingInNewLayer);
    registerHandler(selSetParameters, &RemoteHostAdapter::ProcessSetParameters);
    registerHandler(selGetParameters, &RemoteHostAdapter::ProcessGetParameters);
    registerHandler(selGetParametersSize, &RemoteHostAdapter::ProcessGetParametersSize);
    registerHandler(selGetNewLayerParameters, &RemoteHostAdapter::ProcessGetNewLayerParameters);
    // The acknowledgement is what a writing thread waits for, so it is taken
    // wherever it arrives; the abort handling queues itself when needed.
    registerHandler(selWriteOutputPixelsResponse, &RemoteHostAdapter::ProcessWriteOutputPixelsResponse, true);
    registerHandler(selProgressAndAbort, &RemoteHostAdapter::ProcessProgressAndAbort, true);
    // Ping goes straight to the proxy on the thread that serves the channel, without the detour
    // over the main thread that registerHandler may take.
    mapSelectorToFunction(selPing, [this](msgBase* mb) { processPing(mb); });
    // A request of a newer plug-in is refused rather than left waiting for an
    // answer, which would hang the host.
    answerUnknownRequests([](int32_t selector) {
        logLine(QStringLiteral("the plug-in asked for what the application does not serve (selector %1)").arg(selector));
        return answerSelectorOf(selector);
    });

    connect(&m_pollTimer, &QTimer::timeout, this, &RemoteHostAdapter::processClientMessage);
    m_pollTimer.start(kPollIdleMs);
    // This clock measures how long the plug-in has been silent; processClientMessage restarts it
    // after a served request.
    m_peerCheckTimer.start();
    SetAbortRequested(false);
    // Lies below any real fraction, so that the first report counts as progress even when it is 0.
    m_bestProgress = -1.0;
    m_progressChanged.store(false);
}

// Taking the cache lock waits for a thread that is still inside hostImage() or hostMask() before
// the buffers are let go.
RemoteHostAdapter::~RemoteHostAdapter()
{
    m_pollTimer.stop();
    QMutexLocker locker(&m_cacheLock);
    m_cachedImage.reset();
    m_cachedMask.reset();
}

// Wraps a member function so that it runs on this object's thread, unless anyThread allows the
// serving thread. A render thread that waits for pixels or an acknowledgement serves the channel
// too, so requests can arrive on threads that must not touch widgets or the timer.
void RemoteHostAdapter::registerHandler(int32_t selector, MemberHandler handler, bool anyThread)
{
    mapSelectorToFunction(selector, [this, handler, anyThread](msgBase* mb) {
        if (anyThread || onMainThread()) {
            (this->*handler)(mb);
            return;
        }
        // The queued call runs after this function has returned, so it gets its own copy of the
        // whole message slot and does not rely on mb. The shared pointer keeps that copy alive
        // until the handler is done.
        auto copy = std::make_shared<std::array<unsigned char, MessageSlotSize>>();
        std::memcpy(copy->data(), mb, MessageSlotSize);
        QMetaObject::invokeMethod(
            this, [this, handler, copy]() { (this->*handler)(reinterpret_cast<msgBase*>(copy->data())); },
            Qt::QueuedConnection);
    });
}

// The main thread here means the thread this object lives in, which is also where its queued calls
// run.
bool RemoteHostAdapter::onMainThread() const
{
    return QThread::currentThread() == thread();
}

// A QTimer may be started only from its own thread, so calls from other threads are posted and
// take effect a little later.
void RemoteHostAdapter::restartPoll(int ms)
{
    if (onMainThread())
        m_pollTimer.start(ms);
    else
        QMetaObject::invokeMethod(this, [this, ms]() { m_pollTimer.start(ms); }, Qt::QueuedConnection);
}

// Zero tells that polling has stopped.
int RemoteHostAdapter::pollInterval() const
{
    return m_pollTimer.isActive() ? m_pollTimer.interval() : 0;
}

// ---------------------------------------------------------------- host queries

void RemoteHostAdapter::foregroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3)
{
    // Until the plug-in has sent its environment the arguments stay as the caller set them, so
    // callers should pass in usable defaults.
    QMutexLocker locker(&m_stateLock);
    if (!m_environment)
        return;
    colorModel = 0;
    c0 = m_environment->foregroundColor[0];
    c1 = m_environment->foregroundColor[1];
    c2 = m_environment->foregroundColor[2];
    c3 = m_environment->foregroundColor[3];
}

void RemoteHostAdapter::backgroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_environment)
        return;
    colorModel = 0;
    c0 = m_environment->backgroundColor[0];
    c1 = m_environment->backgroundColor[1];
    c2 = m_environment->backgroundColor[2];
    c3 = m_environment->backgroundColor[3];
}

// The yes-or-no queries on the environment, this one and those that follow, answer false until
// ProcessSendEnvironment has stored one.
bool RemoteHostAdapter::outputOnNewLayerAvailable()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->outputOnNewLayerAvailable != 0;
}

bool RemoteHostAdapter::maskFromLayerTransparency()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->maskFromLayerTransparency != 0;
}

bool RemoteHostAdapter::wholeAreaSelected()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->wholeAreaSelected != 0;
}

bool RemoteHostAdapter::hasParameterBlock()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->hasParameterBlock != 0;
}

bool RemoteHostAdapter::inSmartLayer()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->inSmartLayer != 0;
}

bool RemoteHostAdapter::playedBackInAction()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->playedBackInAction != 0;
}

bool RemoteHostAdapter::selectionMatchesLayer()
{
    return selectionBounds() == layerArea();
}

QString RemoteHostAdapter::hostApplicationName()
{
    return hostDisplayName(m_peerProcessId);
}

// Empty while no environment is known or when the host gave a version of 0 or less.
QString RemoteHostAdapter::hostVersion()
{
    QMutexLocker locker(&m_stateLock);
    return m_environment && m_environment->hostVersion > 0 ? QString::number(m_environment->hostVersion) : QString();
}

// Returns a copy, so the lock is free again before the caller works with it. One copy is
// consistent in itself, whereas two calls may straddle the arrival of a new image.
HostImageDescription RemoteHostAdapter::description() const
{
    QMutexLocker locker(&m_stateLock);
    return m_description;
}

bool RemoteHostAdapter::selectionExists()
{
    HostImageDescription const d = description();
    return d.isValid() && d.selectionExists;
}

// Without a valid description the area queries return a default rectangle, and the name and sample
// size queries return an empty string and 0.
IntRect RemoteHostAdapter::documentArea()
{
    HostImageDescription const d = description();
    return d.isValid() ? d.documentArea : IntRect();
}

IntRect RemoteHostAdapter::layerArea()
{
    HostImageDescription const d = description();
    return d.isValid() ? d.layerArea : IntRect();
}

IntRect RemoteHostAdapter::selectionBounds()
{
    HostImageDescription const d = description();
    return d.isValid() ? d.selectionBounds : IntRect();
}

bool RemoteHostAdapter::hasHostMask()
{
    HostImageDescription const d = description();
    return d.isValid() && d.hasHostMask;
}

QString RemoteHostAdapter::documentName()
{
    HostImageDescription const d = description();
    return d.isValid() ? d.documentName : QString();
}

int RemoteHostAdapter::hostBytesPerChannel()
{
    HostImageDescription const d = description();
    return d.isValid() ? d.bytesPerChannel : 0;
}

PixelOrganization RemoteHostAdapter::hostPixelOrganization()
{
    return description().pixelOrganization();
}

bool RemoteHostAdapter::applyingInNewLayer()
{
    return m_applyingInNewLayer.load();
}

bool RemoteHostAdapter::workRequested()
{
    return m_workRequested.load();
}

// Mode 0 stands for no current filter.
int RemoteHostAdapter::filterMode()
{
    IGeneralFilter const* general = IGeneralFilter::current();
    return general ? general->filterModeCode() : 0;
}

void RemoteHostAdapter::setExporter(std::shared_ptr<Exporter> exporter)
{
    m_exporter = std::move(exporter);
}

void RemoteHostAdapter::setImporter(std::shared_ptr<Importer> importer)
{
    m_importer = std::move(importer);
}

// An exporter given through setExporter takes precedence over the application's own. The result is
// null when neither exists, so callers have to test it.
std::shared_ptr<Exporter> RemoteHostAdapter::exporter() const
{
    if (m_exporter)
        return m_exporter;
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    return app ? app->exporter() : std::shared_ptr<Exporter>();
}

// Chosen in the same way as the exporter, and it can likewise be null.
std::shared_ptr<Importer> RemoteHostAdapter::importer() const
{
    if (m_importer)
        return m_importer;
    auto* app = qobject_cast<BaseGraphicsApplication*>(QCoreApplication::instance());
    return app ? app->importer() : std::shared_ptr<Importer>();
}

MediaItemPtr RemoteHostAdapter::firstPoolItem()
{
    return mediaItemsPool()->firstItem();
}

// ---------------------------------------------------------------- progress and abort

bool RemoteHostAdapter::AbortRequested()
{
    return ProgressAbortDelegate::AbortRequested();
}

// Records the highest fraction so far and leaves the sending to the poll, so several reports
// between two ticks make one message. A lower value is ignored: after 0.4, a report of 0.3 changes
// nothing. Once an abort is requested no progress is recorded.
void RemoteHostAdapter::UpdateProgress(double fraction)
{
    if (AbortRequested())
        return;
    QMutexLocker locker(&m_progressLock);
    if (fraction > m_bestProgress) {
        m_bestProgress = fraction;
        m_progressChanged.store(true);
    }
}

// Has to run before a new piece of work: an old abort flag would stop it at once, and the old
// maximum would hide its progress until it was passed.
void RemoteHostAdapter::resetForNewWork()
{
    SetAbortRequested(false);
    QMutexLocker locker(&m_progressLock);
    m_bestProgress = -1.0;
    m_progressChanged.store(false);
}

// ---------------------------------------------------------------- poll

void RemoteHostAdapter::processClientMessage()
{
    // A broken channel is tested first, because there is nothing left to serve or to send on it.
    if (isBroken()) {
        logLine(QStringLiteral("the channel to the plug-in is broken; ending the session"));
        endSession();
        return;
    }
    // The request served next may itself be the detach message. A deadline it sets where none
    // stood before must survive this tick, so the earlier state is remembered.
    bool const deadlineBefore = m_detachDeadline.has_value();
    bool served = false;
    try {
        served = checkAndServeOneRequest(0);
    } catch (std::bad_alloc const&) {
        // A request the memory cannot serve fails alone; the session goes on.
        logLine(QStringLiteral("a request of the plug-in failed: out of memory"));
        // The request counts as served because it still shows that the plug-in is alive.
        served = true;
    } catch (...) {
        // An error that comes with a broken channel ends the session quietly; with the channel
        // intact it is a different problem and is passed on.
        if (isBroken()) {
            logLine(QStringLiteral("the channel to the plug-in broke while serving it; ending the session"));
            endSession();
            return;
        }
        throw;
    }
    if (served) {
        m_peerCheckTimer.restart();
        // A request that follows a detach shows that the plug-in is back, so the pending deadline
        // is dropped.
        if (deadlineBefore && m_detachDeadline)
            m_detachDeadline.reset();
    } else {
        if (m_detachDeadline && m_detachDeadline->hasExpired())
            emit cancelled();
        // A served request is proof enough of life, so the process itself is looked up only after
        // a silence longer than kPeerCheckMs.
        if (m_peerCheckTimer.elapsed() > kPeerCheckMs) {
            if (isRemoteProcessRunning()) {
                m_peerCheckTimer.restart();
            } else {
                logLine(QStringLiteral("the plug-in process %1 is no longer running").arg(m_peerProcessId));
                endSession();
                return;
            }
        }
    }
    // The flag is cleared before the value is read. A report arriving in between sets it again and
    // costs one more message, whereas clearing it afterwards could lose that report.
    if (!isBroken() && m_progressChanged.exchange(false)) {
        double best;
        {
            QMutexLocker locker(&m_progressLock);
            best = m_bestProgress;
        }
        msgProgressAndAbort progress;
        // Progress travels in whole thousandths, cut and not rounded: 0.4567 is sent as 456 of
        // 1000.
        progress.progress = int32_t(best * 1000);
        progress.total = 1000;
        postMessage(progress);
    }
}

// Several places can notice the loss, namely the poll and any failed send, and the flag lets just
// the first of them through. Must run on this object's thread, because it stops the timer and may
// open a message box.
void RemoteHostAdapter::endSession()
{
    if (m_sessionEnded)
        return;
    m_sessionEnded = true;
    m_pollTimer.stop();
    // Makes a render or a write still under way stop at its next test instead of working for a
    // host that is gone.
    SetAbortRequested(true);
    // A plug-in that died cannot remove what it made: its queues go with us,
    // the rest now.
    if (!isRemoteProcessRunning())
        takeOverDeadPeersObjects();
    reportPeerLostAndQuit();
}

// Logs the reason in any case, then either quits directly or shows a box whose closing quits.
void RemoteHostAdapter::reportPeerLostAndQuit()
{
    logLine(QStringLiteral("the session with the plug-in is over; the application ends"));
    // Which program went, and what it means for the user's edit.
    const QString text = tr("The image editor that started Lumivane X7 (process %1) has closed or no longer "
                            "answers, so the edit cannot be handed back to it. Lumivane X7 closes now.")
                             .arg(m_peerProcessId);
    logLine(text);
    // Nobody may be there to close a message: without a window in sight there
    // is none, and the one shown closes by itself.
    QWidget* const window = windowInSight();
    // Quitting directly keeps a process without a visible window from waiting for a click that
    // cannot come.
    if (!window) {
        QCoreApplication::quit();
        return;
    }
    const QString notice = tr("An unexpected error has occurred.  The filter will now exit.");
    logLine(QStringLiteral("shown: %1").arg(notice));
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Lumivane"),
                                notice, QMessageBox::Ok, window);
    box->setInformativeText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // The user's click and the timer's reject both end in finished(), so there is a single way to
    // quit. It is connected before the box opens.
    connect(box, &QDialog::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    // The box is the timer's context, so the call is dropped if the user has closed the box and it
    // was deleted first.
    QTimer::singleShot(kPeerLostNoticeMs, box, &QDialog::reject);
    // open() returns at once and leaves the event loop running, which the timer needs in order to
    // fire.
    box->open();
}

// ---------------------------------------------------------------- outgoing

void RemoteHostAdapter::onOK()
{
    logStartupTiming("RemoteHostAdapter::onOK before sendMessage");
    // After a failed send the session is ending and its poll is stopped; going on would start the
    // timer again.
    if (!sendToPlugin([&] { sendMessage(msgOnOK()); }))
        return;
    restartPoll(kPollIdleMs);
    logStartupTiming("RemoteHostAdapter::onOK after sendMessage");
}

void RemoteHostAdapter::onCancel()
{
    sendToPlugin([&] { sendMessage(msgOnCancel()); });
}

void RemoteHostAdapter::onFinishedRendering(int ImageID, int result)
{
    msgFinishedRenderingImage message;
    message.imageId = ImageID;
    message.result = result;
    sendToPlugin([&] { sendMessage(message); });
}

// Runs send and answers false if the channel proved broken, in which case the session is ended. A
// runtime error while the channel still works is rethrown, since it does not mean that the plug-in
// is lost.
bool RemoteHostAdapter::sendToPlugin(std::function<void()> const& send)
{
    try {
        send();
        return true;
    } catch (std::runtime_error const& e) {
        if (!isBroken())
            throw;
        logLine(QStringLiteral("the plug-in cannot be reached (%1); ending the session").arg(QString::fromUtf8(e.what())));
    }
    // Sending is possible from other threads, but endSession stops a timer and may show a window,
    // so there it is queued to this object's thread.
    if (onMainThread())
        endSession();
    else
        QMetaObject::invokeMethod(this, [this]() { endSession(); }, Qt::QueuedConnection);
    return false;
}

void RemoteHostAdapter::requestCancel()
{
    onCancel();
}

// ---------------------------------------------------------------- handlers

void RemoteHostAdapter::ProcessSendEnvironment(msgBase* mb)
{
    msgSendEnvironment const environment = messageAs<msgSendEnvironment>(mb);
    QMutexLocker locker(&m_stateLock);
    m_environment = environment;
}

void RemoteHostAdapter::ProcessShowUI(msgBase*)
{
    // The request is noted even when the window stays closed: after a failed read there is no
    // image to edit, so showUI() is withheld.
    m_workRequested.store(true);
    restartPoll(kPollUserInterfaceMs);
    if (!m_imageReadFailed.load())
        emit showUI();
}

void RemoteHostAdapter::ProcessHideUI(msgBase*)
{
    logStartupTiming("RemoteHostAdapter::ProcessHideUI before emit hideUI()");
    emit hideUI();
    logStartupTiming("RemoteHostAdapter::ProcessHideUI after emit hideUI()");
}

void RemoteHostAdapter::ProcessBringToFront(msgBase*)
{
    // The window is found by its object name. Renaming it would make this request do nothing,
    // without any message.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("FilterWindow")) {
            widget->activateWindow();
            widget->raise();
            return;
        }
    }
}

void RemoteHostAdapter::ProcessQuit(msgBase*)
{
    // Set before the signal, because directly connected slots run inside the emit and should
    // already find it.
    setPeerQuit(true);
    emit exitApplication();
}

void RemoteHostAdapter::ProcessDetaching(msgBase* mb)
{
    msgDetaching const message = messageAs<msgDetaching>(mb);
    peerChannel()->setOwnership(true);
    // The value is in seconds, so 30 gives a deadline 30000 ms from now, and a value below 1
    // removes the deadline. Widening before the multiplication keeps large values from overflowing
    // an int.
    if (message.value >= 1)
        m_detachDeadline = QDeadlineTimer(qint64(message.value) * 1000);
    else
        m_detachDeadline.reset();
}

// Turns the host's message into a checked description, or into nothing with the reason logged.
// With readProfile false the colour profile is left out, and the caller has to supply it if it
// needs one. An empty profile name is fine and means no profile.
std::optional<HostImageDescription> RemoteHostAdapter::describe(msgSendOneImage const& message, bool readProfile)
{
    HostImageDescription d = HostImageDescription::fromMessage(message);
    QString problem = d.problem();
    if (problem.isEmpty() && readProfile) {
        std::string const profileName = MessageText::readName(message.profileBufferName);
        if (!profileName.empty()) {
            // The name comes from another process, so its form is checked before it is used to
            // open anything.
            if (!IPCNameRules::isValidObjectName(profileName)) {
                problem = QStringLiteral("invalid profile buffer name");
            } else {
                IPCMemoryBuffer profile(false);
                // The name has to be set before newBuffer(), which works with it.
                profile.setCurrentName(profileName);
                profile.newBuffer();
                if (uint64_t(profile.GetSize()) > HostImageDescription::kMaxProfileBytes) {
                    problem = QStringLiteral("colour profile too large");
                } else {
                    auto const* bytes = static_cast<unsigned char const*>(profile.GetAddress());
                    // The bytes are copied because the buffer object ends with this block, while
                    // the description lives on and is handed out in copies.
                    d.profileBytes = std::make_shared<std::vector<unsigned char>>(bytes, bytes + profile.GetSize());
                }
            }
        }
    }
    if (!problem.isEmpty()) {
        logLine(QStringLiteral("host image rejected: ") + problem);
        return std::nullopt;
    }
    return d;
}

void RemoteHostAdapter::ProcessSendOneImage(msgBase* mb)
{
    msgSendOneImage const message = messageAs<msgSendOneImage>(mb);
    // Stored before the description is checked, so that a later refusal can still name the image
    // the host is waiting for.
    m_lastImageId.store(message.imageId);
    std::optional<HostImageDescription> d = describe(message, true);
    {
        QMutexLocker locker(&m_stateLock);
        // A rejected image replaces the old description with an empty one; otherwise the host
        // queries would go on describing the previous image.
        m_description = d ? *d : HostImageDescription();
    }
    {
        // A new image: whatever was read of the previous one is stale.
        QMutexLocker locker(&m_cacheLock);
        m_cachedImage.reset();
        m_cachedMask.reset();
    }
    // Blocks showUI(), rendering and output for a rejected image until a usable one arrives or a
    // later read clears it.
    m_imageReadFailed.store(!d.has_value());
    resetForNewWork();
    if (!d)
        return;
    // The pool's item for this image; the render reads its pixels through
    // the host image reader, which asks hostImage() and hostMask().
    if (std::shared_ptr<Importer> taker = importer())
        taker->addHostImage(d->layerArea, nullptr);
    else
        logLine(QStringLiteral("no importer: the host image has no media item, so nothing can render it"));
}

// Takes over a new description for an image already being worked on, in filter modes 1 and 2. The
// colour profile is kept, a cached mask moves along with the selection, and the cached image is
// replaced by a constant one without asking the host for pixels.
void RemoteHostAdapter::ProcessReattachImage(msgBase* mb)
{
    int const mode = filterMode();
    if (mode != 1 && mode != 2)
        return;
    msgSendOneImage const message = messageAs<msgSendOneImage>(mb);
    // Has to be read before the description is replaced below, since the shift of the mask is the
    // difference between the old and new selection.
    IntRect const oldSelection = selectionBounds();
    std::optional<HostImageDescription> d = describe(message, false);
    if (!d) {
        QMutexLocker locker(&m_stateLock);
        m_description = HostImageDescription();
        m_imageReadFailed.store(true);
        return;
    }
    {
        QMutexLocker locker(&m_stateLock);
        // describe() was told not to read the profile, so the one already known is carried over
        // under the same lock that replaces the description.
        d->profileBytes = m_description.profileBytes;
        m_description = *d;
    }
    resetForNewWork();
    BFImageBufferPtr image;
    try {
        image = std::make_shared<BFImageBuffer>(d->pixelOrganization(), d->layerArea, d->bytesPerChannel);
    } catch (std::bad_alloc const&) {
        logLine(QStringLiteral("no memory for the reattached layer"));
        m_imageReadFailed.store(true);
        return;
    }
    // Integer layers are filled with full colour and zero alpha, float layers with zeros
    // throughout. Once cached, this image keeps hostImage() from reading the host.
    if (image->data != nullptr && !image->area.IsEmpty()) {
        PixelOrganization const& org = image->organization;
        for (int y = image->area.top; y < image->area.bottom; ++y) {
            for (int x = image->area.left; x < image->area.right; ++x) {
                for (int c = 0; c < org.totalChannels; ++c) {
                    bool const alpha = org.hasAlpha && c == org.AlphaIndex();
                    if (d->bytesPerChannel == 1)
                        *TypedSample<uint8_t>(*image, x, y, c) = alpha ? 0 : 255;
                    else if (d->bytesPerChannel == 2)
                        *TypedSample<uint16_t>(*image, x, y, c) = alpha ? 0 : 32768;
                    else
                        *TypedSample<float>(*image, x, y, c) = 0.0f;
                }
            }
        }
    }
    QMutexLocker locker(&m_cacheLock);
    m_cachedImage = image;
    if (m_cachedMask) {
        IntRect const newSelection = d->selectionBounds;
        // A selection that moves from left 100, top 50 to left 130, top 40 shifts the mask by (30,
        // -10).
        Vector2<int> const shift(newSelection.left - oldSelection.left, newSelection.top - oldSelection.top);
        // A new object is moved instead of the cached one, so a thread that still holds the old
        // mask does not see its area change.
        auto moved = std::make_shared<BFImageBuffer>(*m_cachedMask);
        moved->area.Offset(shift);
        m_cachedMask = moved;
    }
}

// Reports the end of a run that never began, with result -1 for the image announced last, so the
// host does not go on waiting for it.
void RemoteHostAdapter::failRenderAll(QString const& reason)
{
    logLine(QStringLiteral("render-all refused: ") + reason);
    onFinishedRendering(m_lastImageId.load(), -1);
}

// Starts a render of the pool's items, or refuses it with a reason through failRenderAll. Each
// early return reports to the host first, because the host waits for a finished message in any
// case.
void RemoteHostAdapter::ProcessRenderAll(msgBase*)
{
    logStartupTiming("RemoteHostAdapter::ProcessRenderAll()");
    restartPoll(kPollRenderingMs);
    m_workRequested.store(true);
    // Held for the whole handler, so that the exporter tested here is also the one started at the
    // end.
    std::shared_ptr<Exporter> const renderer = exporter();
    // A second request while the first one renders would take over its run,
    // whose end the host then never heard of; it is refused instead.
    if (renderer && renderer->isExporting()) {
        failRenderAll(QStringLiteral("a render of everything is under way"));
        return;
    }
    // Must come after the test for a running export: it clears the abort flag and the progress,
    // which would otherwise be those of the run under way.
    resetForNewWork();
    if (!description().isValid()) {
        failRenderAll(QStringLiteral("no usable host image"));
        return;
    }
    if (m_imageReadFailed.load()) {
        failRenderAll(QStringLiteral("the host image could not be read"));
        return;
    }
    if (!renderer) {
        failRenderAll(QStringLiteral("no exporter"));
        return;
    }
    if (MediaCache* cache = MediaCache::instance())
        cache->resume();
    MediaList const items = mediaItemsPool()->watchAllMediaItems();
    // A run that does not start has told the host nothing yet; one that
    // started reports its own end.
    if (!renderer->exportItems(items, true))
        failRenderAll(items.isEmpty() ? QStringLiteral("the pool holds no item for the host image")
                                      : QStringLiteral("the exporter could not start"));
}

void RemoteHostAdapter::ProcessApplyingInNewLayer(msgBase* mb)
{
    m_applyingInNewLayer.store(messageAs<msgApplyingInNewLayer>(mb).newLayer != 0);
}

// Builds the text that the plug-in stores: one digit for the new-layer choice, then the first pool
// item's edit without crop and rotation. The removal acts on a local edit, so the item keeps its
// own. Nothing is cached, and the size request and the text request each build it anew.
QByteArray RemoteHostAdapter::flattenedParameters()
{
    MediaParams edit;
    mediaItemsPool()->firstItemParameters(edit);
    Importer::removeCropAndRotation(edit);
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // The rule of the General page's box: a result goes on a new layer
    // exactly when the box shows checked.
    bool const newLayer = settings.value(QStringLiteral("Output On New Layer"), 1).toInt() > 0;
    settings.endGroup();
    // A setting of 1 or 2 gives a leading "1" and 0 gives "0"; a setting that was never stored
    // counts as 1.
    QString const text = (newLayer ? QStringLiteral("1") : QStringLiteral("0")) + edit.toXmlString(false, QString(), true);
    return text.toLocal8Bit();
}

void RemoteHostAdapter::ProcessGetParametersSize(msgBase*)
{
    msgGetParametersSizeResponse answer;
    // Counts encoded bytes, not characters, and no closing zero.
    answer.value = int32_t(flattenedParameters().size());
    sendResponse(answer);
}

void RemoteHostAdapter::ProcessGetParameters(msgBase* mb)
{
    logStartupTiming("RemoteHostAdapter::ProcessGetParameters");
    msgGetParameters const message = messageAs<msgGetParameters>(mb);
    msgGetParametersResponse answer;
    std::string const name = MessageText::readName(message.bufferName);
    if (!IPCNameRules::isValidObjectName(name)) {
        logLine(QStringLiteral("parameter buffer name rejected"));
        // The rejection still goes out as a response below, since the plug-in waits for one.
        answer.value = -1;
    } else {
        IPCMemoryBuffer buffer(false);
        buffer.setCurrentName(name);
        buffer.newBuffer();
        QByteArray const text = flattenedParameters();
        // The text may have grown since its size was asked, so no more is copied than the buffer
        // holds: 1000 bytes for a buffer of 800 are cut to 800. In a larger buffer the rest is
        // left untouched.
        int64_t const n = std::min<int64_t>(text.size(), buffer.GetSize());
        std::memcpy(buffer.GetAddress(), text.constData(), size_t(n));
    }
    logStartupTiming("RemoteHostAdapter::ProcessGetParameters Before send response");
    sendResponse(answer);
}

// Reads an edit from the plug-in's buffer and, where the settings or a smart layer call for it,
// gives it to the first pool item. Every way out sends exactly one response, with -1 when the
// parameters were not taken.
void RemoteHostAdapter::ProcessSetParameters(msgBase* mb)
{
    msgSetParameters const message = messageAs<msgSetParameters>(mb);
    msgSetParametersResponse answer;
    std::string const name = MessageText::readName(message.bufferName);
    if (!IPCNameRules::isValidObjectName(name)) {
        logLine(QStringLiteral("parameter buffer name rejected"));
        answer.value = -1;
        sendResponse(answer);
        return;
    }
    IPCMemoryBuffer buffer(false);
    buffer.setCurrentName(name);
    buffer.newBuffer();
    // The limit of 67108864 bytes also keeps the size within an int for the conversion that
    // follows.
    if (buffer.GetSize() > kMaxParameterBytes) {
        logLine(QStringLiteral("parameter text too large"));
        answer.value = -1;
        sendResponse(answer);
        return;
    }
    // The length is passed explicitly, so the text does not need a closing zero.
    QString text = QString::fromUtf8(static_cast<char const*>(buffer.GetAddress()), int(buffer.GetSize()));
    // Our text form closes with "]" or "}"; whatever follows is buffer padding.
    int const end = std::max(text.lastIndexOf(QLatin1Char(']')), text.lastIndexOf(QLatin1Char('}')));
    // The later of the two brackets counts. For "{a}" followed by zeros it is at index 2, and
    // left(3) keeps just the text; with no bracket at all the text becomes empty.
    text = end >= 0 ? text.left(end + 1) : QString();
    MediaParams edit;
    QString error;
    if (!MediaParams::fromXmlString(text, edit, 2, &error)) {
        // The item keeps its edit; the plug-in learns that nothing was taken.
        logLine(QStringLiteral("parameter text not readable: ") + error);
        answer.value = -1;
        sendResponse(answer);
        return;
    }
    // A text of a version that knew only plain setting texts gets the
    // localised ones built from them.
    static constexpr std::array<std::pair<int, int>, 3> kLocalisedTexts{{
        {EditKey::SettingMultiName, fourCharCode("SEna")},
        {EditKey::SettingMultiCategory, fourCharCode("SEca")},
        {EditKey::SettingMultiDescription, fourCharCode("SEde")},
    }};
    for (auto const& [localised, plain] : kLocalisedTexts) {
        // A localised text already present in the current layer or in the global values is left
        // alone, and a missing plain text creates nothing. A value built here has a single entry,
        // for "en-us".
        if (!edit.currentLayer().values.contains(localised) && !edit.global().values.contains(localised)
            && edit.value(plain).isValid())
            edit.setValue(localised, QVariantMap{{QStringLiteral("en-us"), edit.value(plain).toString()}});
    }
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    bool const autoApply = settings.value(QStringLiteral("AutoApplyPrevious"), true).toBool();
    settings.endGroup();
    // In a smart layer the edit is applied whatever the setting says. When neither condition
    // holds, the text has been checked but is not used, and the answer keeps its initial value.
    if (autoApply || inSmartLayer()) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(firstPoolItem());
        if (image) {
            // The item gets a new history made from this edit, in place of the one it had.
            image->setHistory(MediaParamsHistory(edit, QString()));
            image->updateCropCache(0);
        } else {
            logLine(QStringLiteral("no media item to apply the parameters to"));
            answer.value = -1;
        }
    }
    sendResponse(answer);
}

void RemoteHostAdapter::ProcessGetNewLayerParameters(msgBase*)
{
    int const mode = filterMode();
    msgGetNewLayerParametersResponse answer;
    // The three flags depend on the mode alone: mode 2 gives 0, 0, 0, mode 3 gives 1, 1, 0, mode 4
    // gives 1, 0, 1, and no filter at all gives 1, 0, 0.
    answer.filterModeNot2 = mode != 2 ? 1 : 0;
    answer.filterModeIs3 = mode == 3 ? 1 : 0;
    answer.filterModeIs4 = mode == 4 ? 1 : 0;
    if (IGeneralFilter const* general = IGeneralFilter::current()) {
        QByteArray const primary = utf8Within(general->newLayerPrimaryText(), sizeof(answer.primaryText));
        QByteArray const secondary = utf8Within(general->newLayerSecondaryText(), sizeof(answer.secondaryText));
        std::memcpy(answer.primaryText, primary.constData(), size_t(primary.size()));
        std::memcpy(answer.secondaryText, secondary.constData(), size_t(secondary.size()));
        // The limit is 64 UTF-16 units and the copy is counted in bytes, so ten units copy twenty
        // bytes.
        QString const display = general->newLayerDisplayText().left(64);
        std::memcpy(answer.displayText, display.utf16(), size_t(display.size()) * sizeof(char16_t));
    }
    sendResponse(answer);
}

void RemoteHostAdapter::ProcessWriteOutputPixelsResponse(msgBase* mb)
{
    // The abort has to be set before the acknowledgement. A writer on another thread goes on as
    // soon as the flag falls, and in the other order it could send a further tile or report
    // success for a rejected one.
    if (messageAs<msgWriteOutputPixelsResponse>(mb).value != 0)
        SetAbortRequested(true);
    m_writer->acknowledged();
}

// Also called with a null message by readScaledInputPixels, so the argument must stay unused.
void RemoteHostAdapter::ProcessProgressAndAbort(msgBase*)
{
    // The flag holds at once, so that a write under way on this thread stops
    // at its next tile; the signal belongs to the main thread.
    SetAbortRequested(true);
    if (!onMainThread()) {
        // Only the signal waits for the main thread: setting the flag again
        // there could abort a run the host started meanwhile.
        QMetaObject::invokeMethod(this, [this]() { emit cancelled(); }, Qt::QueuedConnection);
        return;
    }
    emit cancelled();
}

// ---------------------------------------------------------------- pixels

int RemoteHostAdapter::readScaledInputPixels(BFImageBuffer& destination, int rate)
{
    // The reader gets this adapter as its abort tester as well, so a cancel that arrives while it
    // waits for a tile keeps it from asking for the next.
    HostPixelReader reader(*this, m_channelName.toUtf8().toStdString(), this);
    int const result = reader.readImage(destination, rate);
    if (result == HostPixelReader::ReadCancelled) {
        // The host's user cancelled: the run that asked for the pixels stops
        // and ends as cancelled, as on the host's abort message.
        ProcessProgressAndAbort(nullptr);
        // The cancel message leaves from the event loop and not from inside the read, whose caller
        // may still hold m_cacheLock.
        QTimer::singleShot(0, this, &RemoteHostAdapter::requestCancel);
    }
    return result;
}

// Expects m_cacheLock to be held, as hostImage() does, because it changes m_cachedImage. Lack of
// memory is absorbed and leaves no image; other exceptions are passed on after the read is marked
// as failed.
void RemoteHostAdapter::loadHostImage()
{
    try {
        readHostImage();
    } catch (std::bad_alloc const&) {
        // The caller gets no image and the read counts as failed.
        logLine(QStringLiteral("no memory for the host image"));
        m_cachedImage.reset();
        m_imageReadFailed.store(true);
    } catch (...) {
        // No memory for the image or no shared buffer: nothing of it may go back.
        m_imageReadFailed.store(true);
        throw;
    }
}

void RemoteHostAdapter::readHostImage()
{
    // Cleared up front, so that a good read makes output possible again after an earlier failure.
    m_imageReadFailed.store(false);
    HostImageDescription const d = description();
    if (!d.isValid()) {
        // Nothing to read; callers get no image.
        m_imageReadFailed.store(true);
        return;
    }
    auto image = std::make_shared<BFImageBuffer>(d.pixelOrganization(), d.layerArea, d.bytesPerChannel);
    // Where no tile arrives the image must not carry stale memory.
    if (image->data != nullptr)
        std::memset(image->data, 0, size_t(image->bufferSize));
    // The image is cached before its pixels arrive. After a failed read it stays there with what
    // did arrive, and m_imageReadFailed keeps writeOutputPixels from sending anything made from
    // it.
    m_cachedImage = image;
    int const result = readScaledInputPixels(*image, 1);
    if (result == HostPixelReader::ReadDone)
        return;
    if (result == HostPixelReader::ReadAborted) {
        // The run was cancelled while the image came in: nothing of it is
        // kept, and the next run reads it again.
        m_cachedImage.reset();
        return;
    }
    // Reached for a channel failure and also when the host's user cancelled. A plain abort has
    // returned above and does not count as a failure.
    m_imageReadFailed.store(true);
}

// Expects m_cacheLock to be held. The mask is a single grey channel covering the whole layer area
// in the host's sample size. When the host has no mask, the cached one is dropped and stays null.
void RemoteHostAdapter::loadHostMask()
{
    HostImageDescription const d = description();
    if (!d.isValid() || !d.hasHostMask) {
        m_cachedMask.reset();
        return;
    }
    PixelOrganization org(ColorModelGray, 1, false);
    org.SetColorSpace(PixelOrganization::kColorSpaceUnassigned);
    BFImageBufferPtr mask;
    try {
        mask = std::make_shared<BFImageBuffer>(org, d.layerArea, d.bytesPerChannel);
    } catch (std::bad_alloc const&) {
        logLine(QStringLiteral("no memory for the host mask"));
        m_cachedMask.reset();
        return;
    }
    // readMask() fills just the selection's bounds, so the zeros set here are what the mask holds
    // outside them.
    if (mask->data != nullptr)
        std::memset(mask->data, 0, size_t(mask->bufferSize));
    m_cachedMask = mask;
    HostPixelReader reader(*this, m_channelName.toUtf8().toStdString(), this);
    // A mask cut short by a cancel is not kept; the next run reads it again.
    if (!reader.readMask(*mask, d.selectionBounds))
        m_cachedMask.reset();
}

// The lock is held during the read, so a second thread waits and then gets the same image instead
// of reading it again. The result is null without a valid description, after an abort or when
// memory runs out.
BFImageBufferPtr RemoteHostAdapter::hostImage()
{
    QMutexLocker locker(&m_cacheLock);
    if (!m_cachedImage)
        loadHostImage();
    return m_cachedImage;
}

// Null means that there is no mask to apply or that it could not be loaded; the next call then
// tries again.
BFImageBufferPtr RemoteHostAdapter::hostMask()
{
    QMutexLocker locker(&m_cacheLock);
    if (!m_cachedMask)
        loadHostMask();
    return m_cachedMask;
}

// Checks a finished render, fits it to the host's layout and position and sends it, answering with
// a WriteResult. The tests run from cheap to costly, and nothing is sent until all of them have
// passed.
int RemoteHostAdapter::writeOutputPixels(BFImageBufferPtr source)
{
    if (!source)
        return HostPixelWriter::WriteFailed;
    // Never hand back an image made from a failed read: it would overwrite the
    // user's layer with blank pixels.
    if (m_imageReadFailed.load()) {
        logLine(QStringLiteral("output not written: the host image was never read completely"));
        return HostPixelWriter::WriteFailed;
    }
    if (AbortRequested())
        return HostPixelWriter::WriteAborted;
    PixelOrganization const host = hostPixelOrganization();
    BFImageBufferPtr hostPixels;
    if (host.hasAlpha) {
        // The lock covers just the copy of the pointer. It must not be held during the write,
        // which serves requests whose handlers may take the same lock.
        QMutexLocker locker(&m_cacheLock);
        hostPixels = m_cachedImage;
    }
    // A render has its own origin; the host takes the pixels at the layer's.
    IntRect const layer = layerArea();
    // Sizes must agree exactly, since no scaling happens on this path.
    if (source->Width() != layer.Width() || source->Height() != layer.Height()) {
        logLine(QStringLiteral("output not written: %1 x %2 pixels do not fit the host layer of %3 x %4")
                    .arg(source->Width())
                    .arg(source->Height())
                    .arg(layer.Width())
                    .arg(layer.Height()));
        return HostPixelWriter::WriteFailed;
    }
    QString why;
    BFImageBufferPtr const shaped = inHostLayout(source, host, hostBytesPerChannel(), hostPixels, why);
    if (!shaped) {
        logLine(QStringLiteral("output not written: ") + why);
        return HostPixelWriter::WriteFailed;
    }
    // inHostLayout may return the render itself, so the area is moved on a separate object and the
    // caller's buffer keeps its origin.
    BFImageBuffer placed(*shaped);
    // A render at (0, 0) for a layer at (120, -40) is moved by (120, -40). The source's corner
    // serves for the shaped buffer too, because reshaping keeps the area.
    placed.area.Offset(Vector2<int>(layer.left - source->area.left, layer.top - source->area.top));
    return m_writer->write(placed, host, *this);
}
