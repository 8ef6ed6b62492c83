#include "RemoteHostAdapter.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>
#include <QWidget>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "BFImageUtilsScaling.h"
#include "BottomUpBlocks.h"
#include "CallCancelled.h"
#include "EightBitCopy.h"
#include "FlattenedSettings.h"
#include "FourCharCode.h"
#include "GeneralFilter.h"
#include "InterProcessException.h"
#include "MessageText.h"
#include "ParameterKeys.h"
#include "ProductIdentity.h"
#include "ProxyChannel.h"
#include "ScaleBuffer.h"
#include "ShellMessages.h"

namespace amplon {

namespace {

constexpr int kRemoteSeed = 10075;

WireRect ToWire(IntRect const& r)
{
    return WireRect::fromLTRB(r.left, r.top, r.right, r.bottom);
}

void Log(QString const& text)
{
    qWarning().noquote() << "plug-in link:" << text;
}

// The four keys with which a host keeps a setting by its category, kind and
// name rather than by its values.
bool NamesAStoredSetting(FilterParameters const& parameters)
{
    return parameters.size() == 4 && parameters.contains(keys::SettingCategory) &&
           parameters.contains(keys::SettingUserMade) && parameters.contains(keys::SettingName);
}

// A window of ours that someone may be looking at.
QWidget* WindowInSight()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        Qt::WindowType const type = widget->windowType();
        if (widget->isVisible() && type != Qt::ToolTip && type != Qt::Popup)
            return widget;
    }
    return nullptr;
}

// The selectors served while a render runs: ping, write answers, abort.
bool ServedDuringRender(int32_t selector)
{
    return selector == plugin::Ping || selector == plugin::WriteOutputPixelsResponse ||
           selector == plugin::ProgressAndAbort;
}

template <class T>
T const& As(msgBase* m)
{
    return *reinterpret_cast<T const*>(m);
}

// The named shared buffer of a request, opened; null (logged) when its
// name is no name or it cannot be opened.
std::unique_ptr<IPCMemoryBuffer> OpenNamed(char const (&field)[32])
{
    std::string const name = MessageText::readName(field);
    auto buffer = std::make_unique<IPCMemoryBuffer>(false);
    buffer->setCurrentName(name);
    try
    {
        buffer->newBuffer();
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("the shared buffer '%1' cannot be opened: %2").arg(QString::fromStdString(name), e.what()));
        return nullptr;
    }
    return buffer;
}

// An RGB colour of the environment record.
void EnvironmentColour(uint16_t const (&components)[4], int& space, HostColour& out)
{
    space = 0;
    for (int i = 0; i < 4; ++i)
        out.components[i] = int16_t(components[i]);
}

// One block the host wrote into the shared buffer, whose rows are the
// target's row bytes apart from its start.
void CopyBlock(IPCMemoryBuffer const& shared, IntRect const& block, BFImageBuffer& target)
{
    auto const* from = static_cast<unsigned char const*>(shared.GetAddress());
    size_t const bytes = size_t(block.Width()) * size_t(target.pixelStride);
    for (int y = block.top; y < block.bottom; ++y)
        std::memcpy(target(Vector2<int>(block.left, y), 0), from + int64_t(y - block.top) * target.rowStride, bytes);
}

// pixels as four bytes B, G, R, A a pixel, packed, without correction:
// RGB as it is; CMYK samples, which the host sends as full scale less the
// ink, as C K / 255 (rounded) and so on; opaque without alpha.
void UncorrectedBgra(Image<unsigned char> const& pixels, unsigned char* out)
{
    PixelOrganization const& layout = pixels.organization;
    bool const cmyk = layout.colorModel == ColorModelCMYK;
    int const start = layout.ColorStart();
    int const alpha = layout.hasAlpha ? layout.AlphaIndex() : -1;
    for (int y = pixels.area.top; y < pixels.area.bottom; ++y)
        for (int x = pixels.area.left; x < pixels.area.right; ++x, out += 4)
        {
            unsigned char const* p = pixels.PixelAt(x, y);
            unsigned char const* c = p + start;
            for (int i = 0; i < 3; ++i)
                out[2 - i] = cmyk ? (unsigned char)((c[i] * c[3] + 127) / 255) : c[i];
            out[3] = alpha >= 0 ? p[alpha] : 255;
        }
}

} // namespace

RemoteHostAdapter::RemoteHostAdapter(QString const& channelName, int clientPid)
    : ClientProxy(channelName.toStdString(), clientPid),
      outData("OutData", channelName.toStdString(), 0x200000, false),
      correctionSource(std::make_unique<IPCMemoryBuffer>("CCOutBuffer", channelName.toStdString(), kCorrectionBytes,
                                                         false)),
      correctionResult(std::make_unique<IPCMemoryBuffer>("CCInBuffer", channelName.toStdString(), kCorrectionBytes,
                                                         false))
{
    clock.start();
    serve(plugin::SendEnvironment, &RemoteHostAdapter::onEnvironment);
    serve(plugin::ShowUI, &RemoteHostAdapter::onShowUI);
    serve(plugin::HideUI, &RemoteHostAdapter::onHideUI);
    serve(plugin::BringToFront, &RemoteHostAdapter::onBringToFront);
    serve(plugin::Quit, &RemoteHostAdapter::onQuit);
    serve(plugin::Detaching, &RemoteHostAdapter::onDetaching);
    serve(plugin::SendOneImage, &RemoteHostAdapter::onImage);
    serve(plugin::RenderAll, &RemoteHostAdapter::onRenderAll);
    serve(plugin::SetParameters, &RemoteHostAdapter::onSetParameters);
    serve(plugin::GetParameters, &RemoteHostAdapter::onGetParameters);
    serve(plugin::GetParametersSize, &RemoteHostAdapter::onGetParametersSize);
    serve(plugin::GetNewLayerParameters, &RemoteHostAdapter::onGetNewLayerParameters);
    serve(plugin::WriteOutputPixelsResponse, &RemoteHostAdapter::onWriteAnswer);
    serve(plugin::ProgressAndAbort, &RemoteHostAdapter::onAbort);
    // A request of a newer plug-in is refused rather than left waiting for an
    // answer, which would hang the host; the pair speaks the older numbering.
    answerUnknownRequests([](int32_t selector) {
        Log(QStringLiteral("the plug-in asked for what the application does not serve (selector %1)").arg(selector));
        return olderAnswerSelectorOf(selector);
    });
    pollTimer.setInterval(kPollMs);
    connect(&pollTimer, &QTimer::timeout, this, &RemoteHostAdapter::processClientMessage);
    pollTimer.start();
    lastContact.start();
    connect(&fetchWatcher, &QFutureWatcherBase::finished, this, &RemoteHostAdapter::fetchFinished);
    connect(this, &RemoteHostAdapter::imageFetched, this, &RemoteHostAdapter::showFetched);
    connect(this, &RemoteHostAdapter::imageFetched, this, &RemoteHostAdapter::scalingSourceFetched);
    // Pixels may come to be held on a worker: the build starts here.
    connect(this, &IHostAdapter::hostPixelsArrived, this, [this](ImageID id) {
        if (id == currentImage)
            BuildImagePyramid();
    });
    connect(&pyramid, &ImagePyramid::PyramidCompleted, this, &RemoteHostAdapter::PyramidCompleted);
}

RemoteHostAdapter::~RemoteHostAdapter()
{
    pollTimer.stop();
    // A correction on the pool waiting for the host's answer gives up at
    // once, and so does a fetch still reading, at its next block or wait;
    // no job on the pool calls this adapter from here on.
    cancelWaitingCalls();
    closeCallGate();
    DestroyImagePyramid();
    if (fetchWatcher.isRunning())
    {
        fetchTarget = -1;
        fetchWatcher.waitForFinished();
    }
}

void RemoteHostAdapter::serve(int32_t selector, Handler handler)
{
    mapSelectorToFunction(selector, [this, selector, handler](msgBase* m) {
        if ((renderRunning || showPending) && !ServedDuringRender(selector))
        {
            // The whole slot, and the number its answer must bear.
            queued.append({QByteArray(reinterpret_cast<char const*>(m), int(MessageSlotSize)), servedRequestNumber()});
            return;
        }
        (this->*handler)(m);
    });
}

void RemoteHostAdapter::serveQueued()
{
    if (renderRunning || showPending || queued.isEmpty())
        return;
    QueuedRequest request = queued.takeFirst();
    routeIncomingRequest(reinterpret_cast<msgBase*>(request.slot.data()), request.number);
    if (!queued.isEmpty())
        QTimer::singleShot(0, this, &RemoteHostAdapter::serveQueued);
}

void RemoteHostAdapter::processClientMessage()
{
    bool const hadDeadline = detachDeadline.has_value();
    bool served = false;
    try
    {
        served = checkAndServeOneRequest(0);
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("a request failed: %1").arg(e.what()));
        served = true;
    }
    if (served)
    {
        lastContact.restart();
        bool const setNow = !hadDeadline && detachDeadline.has_value();
        if (!setNow)
        {
            if (hadDeadline)
            {
                abortFlag = false; // a new client
                resumeCalls();
                correctionUnanswered = false;
            }
            detachDeadline.reset();
        }
        return;
    }
    if (detachDeadline && clock.elapsed() >= *detachDeadline)
    {
        // Nobody came back: end through the event loop, so that the objects
        // this side now owns are removed on the way out.
        Log(QStringLiteral("no new client came after the plug-in detached; ending"));
        pollTimer.stop();
        QCoreApplication::exit(0);
        return;
    }
    if (!peerGone && lastContact.elapsed() <= kPeerCheckMs)
        return;
    if (!peerGone && isRemoteProcessRunning())
    {
        lastContact.restart();
        return;
    }
    peerLost();
}

void RemoteHostAdapter::peerLost()
{
    pollTimer.stop();
    abortFlag = true;
    Log(QStringLiteral("the plug-in's process %1 is gone; ending").arg(peerProcessId()));
    // It cannot remove what it made: its queues go with us, the rest now.
    takeOverDeadPeersObjects();
    QString const text = QCoreApplication::translate(
        "RemoteHostAdapter", "An unexpected error has occurred.  The filter will now exit.");
    // A failure, never reported as success: the run ends with 1.
    QWidget* const window = WindowInSight();
    if (ShellMessages::hasHandler() || !window)
    {
        // Without a window nobody would close a box: the message is logged.
        if (ShellMessages::hasHandler())
            ShellMessages::critical(window, text);
        else
            Log(text);
        QCoreApplication::exit(1);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Critical, ProductIdentity::productFamilyName(), text, QMessageBox::Ok,
                                window);
    box->setObjectName(QStringLiteral("peerLost"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    connect(box, &QDialog::finished, QCoreApplication::instance(), [] { QCoreApplication::exit(1); });
    // Nobody may be there to close it: the run ends anyway, its shared
    // objects with it.
    QTimer::singleShot(kPeerLostNoticeMs, box, &QDialog::reject);
    box->open();
}

ImageRecord const* RemoteHostAdapter::current() const
{
    auto const it = records.constFind(currentImage);
    return it == records.constEnd() ? nullptr : &it.value();
}

void RemoteHostAdapter::onEnvironment(msgBase* m)
{
    environment = As<plugin::Environment>(m);
}

void RemoteHostAdapter::onShowUI(msgBase*)
{
    pollTimer.start(kPollMs);
    resumeCalls();
    // A host showing the dialog again may answer corrections now.
    correctionUnanswered = false;
    // The pixels come on a worker; the show, and the plug-in's requests
    // after it, wait for them. A strip's fetch of another image gives way:
    // the show replaces the window that asked for it.
    showPending = true;
    fetchAhead(currentImage);
}

void RemoteHostAdapter::showFetched(ImageID id, bool handedOver)
{
    if (!showPending)
        return;
    showPending = false;
    if (handedOver)
        setCurrentImage(id, true);
    inputFetchFailed = !handedOver;
    finishShow();
}

void RemoteHostAdapter::finishShow()
{
    if (!inputFetchFailed && current())
        emit showUI();
    QTimer::singleShot(0, this, &RemoteHostAdapter::serveQueued);
}

void RemoteHostAdapter::onHideUI(msgBase*)
{
    emit hideUI();
}

void RemoteHostAdapter::onBringToFront(msgBase*)
{
    // While the host has focus no window of ours is active: the program's
    // own window is the one brought forward.
    QWidget* const window = frontWindow ? frontWindow() : nullptr;
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
    // A window manager that keeps focus where it is still shows the window
    // wants attention.
    if (!window->isActiveWindow())
        QApplication::alert(window);
}

void RemoteHostAdapter::onQuit(msgBase*)
{
    emit exitApplication();
}

void RemoteHostAdapter::onDetaching(msgBase* m)
{
    peerChannel()->setOwnership(true);
    int32_t const seconds = As<plugin::SelectorAndValue<plugin::Detaching>>(m).value;
    if (seconds >= 1)
        detachDeadline = clock.elapsed() + qint64(seconds) * 1000;
    else
        detachDeadline.reset();
}

void RemoteHostAdapter::onImage(msgBase* m)
{
    ImageRecord record;
    QString why;
    if (!ImageRecord::FromMessage(As<plugin::OneImage>(m), record, why))
    {
        Log(QStringLiteral("an image message was refused: ") + why);
        return;
    }
    bool const resent = records.contains(record.id);
    {
        QMutexLocker const lock(&imageLock);
        records.insert(record.id, record);
        if (record.id == currentImage)
        {
            ++inputGeneration;
            std::atomic_store(&inputCache, std::shared_ptr<BFImageBuffer>());
            std::atomic_store(&eightBitInput, std::shared_ptr<BFImageBuffer>());
        }
    }
    settings.insert(record.id, FilterParameters());
    seeds.insert(record.id, kRemoteSeed);
    // Its pixels may differ from what is cached or being fetched under the
    // same id: a fetch of it reads again.
    if (fetched.id == record.id)
        fetched = Fetched();
    if (fetchReading == record.id)
        ++fetchGeneration;
    if (record.id == currentImage)
        maskCache.reset();
    setCurrentImage(record.id, false);
    if (resent)
        emit hostImageResent(record.id);
}

void RemoteHostAdapter::onRenderAll(msgBase*)
{
    pollTimer.start(kPollMs);
    abortFlag = false;
    resumeCalls();
    renderRunning = true;
    emit renderRunningChanged(true);
    emit RenderFiles(imageIDs());
    renderRunning = false;
    emit renderRunningChanged(false);
    QTimer::singleShot(0, this, &RemoteHostAdapter::serveQueued);
}

void RemoteHostAdapter::onSetParameters(msgBase* m)
{
    plugin::SetParametersAnswer answer;
    answer.value = -1;
    std::unique_ptr<IPCMemoryBuffer> buffer = OpenNamed(As<plugin::BufferName>(m).name);
    if (buffer && buffer->GetSize() > kLargestSettingsBytes)
        Log(QStringLiteral("a settings buffer of %1 bytes was refused").arg(buffer->GetSize()));
    else if (buffer && current())
    {
        QByteArray const bytes(static_cast<char const*>(buffer->GetAddress()), int(buffer->GetSize()));
        FilterParameters parameters;
        QString why;
        if (FlattenedSettings::Read(bytes, parameters, why))
        {
            // Keys the host leaves out take the filter's defaults, as they
            // do for an image opened on its own; missing ones would read as
            // zeros. A stored setting named by its folder and name stays as
            // it came, for the general filter to load from its file.
            GeneralFilter* general = GeneralFilter::instance();
            if (general && !NamesAStoredSetting(parameters))
            {
                FilterParameters filled;
                general->filter->setDefaultParameters(filled);
                for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
                    filled.insert(it.key(), it.value());
                parameters = filled;
            }
            setImageParameters(currentImage, parameters);
            answer.value = 0;
        }
        else
            Log(QStringLiteral("settings were refused: ") + why);
    }
    sendResponse(answer);
}

FilterParameters RemoteHostAdapter::parametersForPeer() const
{
    FilterParameters parameters = settings.value(currentImage);
    QSettings store;
    parameters.insert(FourCharCode("NLnl"), store.value(QStringLiteral("FilterDialog/Output On New Layer"), true).toBool());
    return parameters;
}

void RemoteHostAdapter::onGetParameters(msgBase* m)
{
    plugin::GetParametersAnswer answer;
    answer.value = -1;
    std::unique_ptr<IPCMemoryBuffer> buffer = OpenNamed(As<plugin::BufferName>(m).name);
    if (buffer)
    {
        QByteArray const bytes = FlattenedSettings::Write(parametersForPeer());
        if (bytes.size() <= buffer->GetSize())
        {
            std::memcpy(buffer->GetAddress(), bytes.constData(), size_t(bytes.size()));
            answer.value = 0;
        }
        else
            Log(QStringLiteral("%1 bytes of settings do not fit the plug-in's %2").arg(bytes.size()).arg(buffer->GetSize()));
    }
    sendResponse(answer);
}

void RemoteHostAdapter::onGetParametersSize(msgBase*)
{
    plugin::GetParametersSizeAnswer answer;
    answer.value = FlattenedSettings::Write(parametersForPeer()).size();
    sendResponse(answer);
}

void RemoteHostAdapter::onGetNewLayerParameters(msgBase*)
{
    plugin::NewLayerParameters answer;
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        QByteArray const name = general->displayName().toUtf8().left(32);
        QByteArray const title = general->fullProductName().toUtf8().left(32);
        std::memcpy(answer.filterName, name.constData(), size_t(name.size()));
        std::memcpy(answer.filterTitle, title.constData(), size_t(title.size()));
        answer.outputModeIs3 = general->newLayerMode() == 3;
        answer.outputModeIs4 = general->newLayerMode() == 4;
        QString const description = general->newLayerName().left(64);
        for (int i = 0; i < description.size(); ++i)
            answer.description[i] = description[i].unicode();
    }
    sendResponse(answer);
}

void RemoteHostAdapter::onWriteAnswer(msgBase* m)
{
    if (As<plugin::SelectorAndValue<plugin::WriteOutputPixelsResponse>>(m).value != 0)
        abortFlag = true;
    writePending = false;
}

void RemoteHostAdapter::onAbort(msgBase*)
{
    abortFlag = true;
}

bool RemoteHostAdapter::setCurrentImage(ImageID id, bool loadNow)
{
    if (!records.contains(id))
        return false;
    if (id != currentImage)
    {
        {
            QMutexLocker const lock(&imageLock);
            currentImage = id;
            ++inputGeneration;
            std::atomic_store(&inputCache, std::shared_ptr<BFImageBuffer>());
            std::atomic_store(&eightBitInput, std::shared_ptr<BFImageBuffer>());
        }
        maskCache.reset();
        DestroyImagePyramid();
        emit currentImageChanged(id);
    }
    if (loadNow && fetched.id == id && fetched.eightBit && !std::atomic_load(&eightBitInput))
    {
        std::atomic_store(&inputCache, fetched.input);
        std::atomic_store(&eightBitInput, fetched.eightBit);
        fetched = Fetched();
        emit hostPixelsArrived(id);
    }
    if (loadNow)
        makeEightBit();
    return true;
}

void RemoteHostAdapter::fetchAhead(ImageID id)
{
    // Pixels fetched for another image are not taken now.
    if (fetched.id != id)
        fetched = Fetched();
    if (!records.contains(id))
    {
        fetchTarget = -1;
        emit imageFetched(id, false);
        return;
    }
    // Nothing to read for the current image with its pixels, or for pixels
    // fetched already.
    bool const held = id == currentImage && (std::atomic_load(&inputCache) || std::atomic_load(&eightBitInput));
    if (held || (fetched.id == id && fetched.eightBit))
    {
        fetchTarget = -1;
        emit imageFetched(id, true);
        return;
    }
    fetchTarget = id;
    // A read of id going, or ended with its result not taken yet, serves;
    // a read of another gives up at its next block and id is read after it.
    if (fetchReading < 0)
        startFetch(id);
}

void RemoteHostAdapter::dropFetch()
{
    if (showPending)
        return;
    fetchTarget = -1;
    fetched = Fetched();
    // The preview still waits for the current image's own pixels.
    if (scalingWanted >= 0 && scalingWanted == currentImage)
        fetchAhead(currentImage);
}

bool RemoteHostAdapter::fetchScalingSource()
{
    if (!current())
        return false;
    scalingWanted = currentImage;
    if (fetchTarget < 0 || fetchTarget == currentImage)
        fetchAhead(currentImage);
    return true;
}

void RemoteHostAdapter::scalingSourceFetched(ImageID id, bool handedOver)
{
    // A switch's fetch it waited for failed: the current image stays, and
    // its own pixels are fetched now.
    if (id != scalingWanted && !handedOver && scalingWanted >= 0 && scalingWanted == currentImage &&
        fetchTarget < 0 && fetchReading < 0)
    {
        fetchAhead(currentImage);
        return;
    }
    if (id != scalingWanted || id != currentImage)
        return;
    scalingWanted = -1;
    // Taken without a read: what the fetch brought, or what is held.
    bool const readless =
        (fetched.id == id && fetched.eightBit) || std::atomic_load(&inputCache) || std::atomic_load(&eightBitInput);
    if (handedOver && readless)
        setCurrentImage(id, true);
    else
        emit hostPixelsRefused(id);
}

void RemoteHostAdapter::startFetch(ImageID id)
{
    ImageRecord const record = records.value(id);
    int const generation = fetchGeneration;
    fetchReading = id;
    fetchWatcher.setFuture(
        QtConcurrent::run([this, record, generation] { return fetchWhole(record, generation); }));
}

bool RemoteHostAdapter::fetchOutdated(ImageID id, int generation) const
{
    return fetchTarget != id || fetchGeneration != generation;
}

RemoteHostAdapter::Fetched RemoteHostAdapter::fetchWhole(ImageRecord const& record, int generation)
{
    Fetched result;
    result.id = record.id;
    result.generation = generation;
    try
    {
        auto input = std::make_shared<BFImageBuffer>(record.Organization(), record.layerArea, record.bytesPerChannel);
        ImageID const id = record.id;
        bool gaveWay = false;
        auto const stop = [this, id, generation, &gaveWay] {
            gaveWay = readersWaiting > 0;
            return gaveWay || fetchOutdated(id, generation);
        };
        int const read = readBlocks(*input, stop, &result.hostError);
        if (read != 0)
        {
            result.stopped = gaveWay || fetchOutdated(id, generation);
            result.refused = read == kHostRefused;
            return result;
        }
        result.eightBit = input->bytesPerSample == 1 ? input : EightBitCopy::Of(*input);
        result.input = input;
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("host image %1 could not be read: %2").arg(record.id).arg(e.what()));
    }
    return result;
}

void RemoteHostAdapter::fetchFinished()
{
    Fetched result = fetchWatcher.result();
    fetchReading = -1;
    ImageID const wanted = fetchTarget;
    // Given up, or of pixels the host has re-sent since, or no longer
    // wanted: what is wanted now is read, unless a read it gave way to
    // brought it.
    if (result.id != wanted || result.generation != fetchGeneration || result.stopped)
    {
        if (wanted >= 0 && records.contains(wanted))
            fetchAhead(wanted);
        return;
    }
    fetchTarget = -1;
    ImageID const id = result.id;
    bool const handedOver = result.eightBit && records.contains(id);
    if (result.refused && !callsCancelled())
    {
        Refusal& refusal = refusals[id];
        refusal.times = refusal.hostError == result.hostError ? refusal.times + 1 : 1;
        refusal.hostError = result.hostError;
    }
    else if (handedOver)
        refusals.remove(id);
    if (handedOver)
        fetched = std::move(result);
    else if (!callsCancelled())
        Log(QStringLiteral("the host did not hand over image %1; image %2 stays current").arg(id).arg(currentImage));
    emit imageFetched(id, handedOver);
}

void RemoteHostAdapter::setImageParameters(ImageID id, FilterParameters const& parameters)
{
    if (settings.contains(id))
        settings.insert(id, parameters);
}

bool RemoteHostAdapter::removeRecord(ImageID id)
{
    QMutexLocker const lock(&imageLock);
    // A read of it on its way holds nothing once it ends.
    if (id == currentImage)
        ++inputGeneration;
    return records.remove(id) > 0;
}

void RemoteHostAdapter::removeImages(QList<int> const& ids)
{
    if (!environment || environment->imagesMayBeRemoved == 0)
        return;
    QList<int> removed;
    for (int id : ids)
        if (removeRecord(id))
        {
            if (fetched.id == id)
                fetched = Fetched();
            settings.remove(id);
            seeds.remove(id);
            removed.append(id);
        }
    if (!removed.isEmpty())
        emit FilesRemoved(removed);
}

int RemoteHostAdapter::bytesPerChannel()
{
    return current() ? current()->bytesPerChannel : 0;
}

IntRect RemoteHostAdapter::documentArea()
{
    return current() ? current()->documentArea : IntRect(0, 0, 0, 0);
}

IntRect RemoteHostAdapter::layerArea()
{
    return current() ? current()->layerArea : IntRect(0, 0, 0, 0);
}

IntRect RemoteHostAdapter::selectionBounds()
{
    return current() ? current()->selectionBounds : IntRect(0, 0, 0, 0);
}

QString RemoteHostAdapter::currentImageName()
{
    return current() ? current()->name : QString();
}

QString RemoteHostAdapter::imageName(ImageID id)
{
    auto const it = records.constFind(id);
    return it == records.constEnd() ? QString() : it->name;
}

bool RemoteHostAdapter::hasMask()
{
    return current() && current()->hasMask;
}

bool RemoteHostAdapter::hasSelection()
{
    return current() && current()->hasSelection;
}

PixelOrganization RemoteHostAdapter::inputPixelOrganization(BFImageBuffer const*)
{
    if (!current())
    {
        PixelOrganization none(ColorModelSingleChannel, 0, false);
        none.totalChannels = 0;
        return none;
    }
    return current()->Organization();
}

bool RemoteHostAdapter::isStandalone()
{
    return environment && environment->standalone != 0;
}

bool RemoteHostAdapter::outputOnNewLayerAvailable()
{
    return environment && environment->outputOnNewLayerAvailable != 0;
}

bool RemoteHostAdapter::maskFromLayerTransparency()
{
    return environment && environment->maskFromLayerTransparency != 0;
}

bool RemoteHostAdapter::playedBackInAction()
{
    return environment && environment->playedBackInAction != 0;
}

void RemoteHostAdapter::foregroundColor(int& space, HostColour& out)
{
    if (environment)
        EnvironmentColour(environment->foreground, space, out);
}

void RemoteHostAdapter::backgroundColor(int& space, HostColour& out)
{
    if (environment)
        EnvironmentColour(environment->background, space, out);
}

bool RemoteHostAdapter::refusedByHost(ImageID id) const
{
    auto const refusal = refusals.constFind(id);
    return refusal != refusals.constEnd() && refusal->times >= 2 && refusal->hostError != plugin::kHostMemoryFull;
}

int RemoteHostAdapter::readBlocks(BFImageBuffer& target, std::function<bool()> const& stop, int32_t* refusedWith)
{
    if (QThread::currentThread() == thread())
        Log(QStringLiteral("the host's pixels are read on the GUI thread"));
    std::unique_lock<QMutex> oneRead(readLock, std::defer_lock);
    // A read that is no fetch ahead (the GUI's, a render's) waits for one
    // block of a fetch, not its whole image: the fetch gives way at its next
    // block and reads again after it.
    if (stop)
        oneRead.lock();
    else if (!oneRead.try_lock())
    {
        ++readersWaiting;
        oneRead.lock();
        --readersWaiting;
    }
    int64_t const rowBytes = target.rowStride;
    IPCMemoryBuffer shared("In", channelName(), rowBytes * kBlockSide, false);
    int64_t const pixelBytes = target.pixelStride;
    bool first = true;
    for (IntRect const& block : BottomUpBlocks::Of(target.area, kBlockSide))
    {
        if (stop && stop())
            return 1;
        plugin::ReadInput request;
        request.area = ToWire(block);
        request.newBuffer = first ? 1 : 0;
        first = false;
        request.rowBytes = int32_t(rowBytes);
        request.bytesPerChannel = target.bytesPerSample;
        request.channels = int32_t(pixelBytes / target.bytesPerSample);
        MessageText::writeName(request.bufferName, shared.currentName());
        int32_t hostError = 0;
        try
        {
            hostError = callRemoteFunction<plugin::ReadInput, plugin::ReadInputResponse>(request, kAnswerTimeoutMs, false)
                            ->value;
        }
        catch (CallCancelled const&)
        {
            Log(QStringLiteral("reading the host image was cancelled"));
            return 1;
        }
        catch (std::runtime_error const& e)
        {
            Log(QStringLiteral("reading the host image failed: %1").arg(e.what()));
            return -1;
        }
        if (hostError == plugin::kHostCancelled)
        {
            // Possibly on a worker: the cancel goes out from this object's
            // thread.
            QMetaObject::invokeMethod(this, &RemoteHostAdapter::requestCancel, Qt::QueuedConnection);
            return 1;
        }
        // The host's own answer, not a failed link.
        if (hostError != 0)
        {
            if (refusedWith)
                *refusedWith = hostError;
            return kHostRefused;
        }
        CopyBlock(shared, block, target);
    }
    return 0;
}

RemoteHostAdapter::Input RemoteHostAdapter::fetchInput()
{
    Input input;
    {
        // Possibly on a worker while the GUI thread switches images.
        QMutexLocker const lock(&imageLock);
        if (ImageRecord const* record = current())
            input.record = *record;
        input.generation = inputGeneration;
        input.pixels = std::atomic_load(&inputCache);
    }
    if (input.pixels || !input.record)
        return input;
    if (takeFetchOfCurrent())
    {
        input.pixels = std::atomic_load(&inputCache);
        return input;
    }
    inputFetchFailed = false;
    std::shared_ptr<BFImageBuffer> pixels;
    try
    {
        pixels = std::make_shared<BFImageBuffer>(input.record->Organization(), input.record->layerArea,
                                                 input.record->bytesPerChannel);
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("no memory for the host image: %1").arg(e.what()));
        inputFetchFailed = true;
        return input;
    }
    // Filled here and held only once whole: a fetch on the GUI thread
    // takes what is held without a read, never pixels still coming.
    if (readBlocks(*pixels) != 0)
    {
        // A partly read image is no image: the next read asks again.
        inputFetchFailed = true;
        return input;
    }
    // The caller gets the image it asked for; the adapter holds it only if
    // it is still the current one.
    holdInput(inputCache, pixels, input.generation);
    input.pixels = pixels;
    return input;
}

bool RemoteHostAdapter::holdInput(std::shared_ptr<BFImageBuffer>& slot, std::shared_ptr<BFImageBuffer> const& pixels,
                                  int generation)
{
    QMutexLocker const lock(&imageLock);
    if (generation != inputGeneration)
        return false;
    std::atomic_store(&slot, pixels);
    return true;
}

bool RemoteHostAdapter::takeFetchOfCurrent()
{
    // The preview's fetch of this very image brings what a read here would:
    // waiting for it costs less than reading the host a second time beside
    // it, which it would give way to and then read again.
    if (QThread::currentThread() != thread() || fetchReading != currentImage)
        return false;
    fetchWatcher.waitForFinished();
    Fetched const result = fetchWatcher.result();
    if (result.id != currentImage || result.generation != fetchGeneration || result.stopped || !result.input)
        return false;
    std::atomic_store(&inputCache, result.input);
    std::atomic_store(&eightBitInput, result.eightBit);
    emit hostPixelsArrived(currentImage);
    return true;
}

bool RemoteHostAdapter::makeEightBit()
{
    if (std::atomic_load(&eightBitInput))
        return true;
    return eightBitOf(fetchInput()) != nullptr;
}

std::shared_ptr<BFImageBuffer> RemoteHostAdapter::eightBitOf(Input const& input)
{
    if (!input.pixels)
        return nullptr;
    {
        QMutexLocker const lock(&imageLock);
        std::shared_ptr<BFImageBuffer> held = std::atomic_load(&eightBitInput);
        if (held && input.generation == inputGeneration)
            return held;
    }
    std::shared_ptr<BFImageBuffer> const eightBit =
        input.pixels->bytesPerSample == 1 ? input.pixels : EightBitCopy::Of(*input.pixels);
    if (holdInput(eightBitInput, eightBit, input.generation))
        emit hostPixelsArrived(input.record->id);
    return eightBit;
}

std::shared_ptr<BFImageBuffer const> RemoteHostAdapter::thumbnailSource(ImageID id, QSize)
{
    // The link reads the current image only, and the preview reads it
    // whole: those pixels, as the preview shows them, are handed over
    // rather than asking the host a second time. The window reduces them
    // on the pool. Asked on the GUI thread while a read on the pool may be
    // making them.
    return id == currentImage ? std::atomic_load(&eightBitInput) : nullptr;
}

std::shared_ptr<Image<unsigned char> const> RemoteHostAdapter::scalingSource(Vector2<int> const& scaledSize)
{
    std::shared_ptr<BFImageBuffer> const held = std::atomic_load(&eightBitInput);
    if (!held)
        return nullptr;
    // A tent scaled straight from the whole image would skip most of its
    // pixels.
    if (std::shared_ptr<Image<unsigned char>> const level = levelToScaleFrom(scaledSize))
        return level;
    // A typed header on the held pixels, which it keeps alive.
    return std::shared_ptr<Image<unsigned char> const>(new Image<unsigned char>(*held),
                                                       [held](Image<unsigned char> const* header) { delete header; });
}

bool RemoteHostAdapter::hasWholeSource(ImageID id)
{
    return id >= 0 && id == currentImage;
}

int RemoteHostAdapter::readWholeSource(ImageID id, BFImageBuffer& out)
{
    if (!hasWholeSource(id))
        return -1;
    // As a file's source is limited: the sharpest method keeps the detail.
    return scaleInput(out, fetchInput(), Vector2<int>(out.Width(), out.Height()), BFImageUtils::Lanczos);
}

int RemoteHostAdapter::readInputPixels(BFImageBuffer& out)
{
    if (out.area.IsEmpty())
        return 0;
    return copyInput(out, fetchInput());
}

std::shared_ptr<BFImageBuffer> RemoteHostAdapter::inputAs(int bytesPerSample, Input const& input)
{
    if (!input.pixels)
        return nullptr;
    if (bytesPerSample == input.pixels->bytesPerSample)
        return input.pixels;
    return bytesPerSample == 1 ? eightBitOf(input) : nullptr;
}

int RemoteHostAdapter::copyInput(BFImageBuffer& out, Input const& input)
{
    std::shared_ptr<BFImageBuffer> const source = inputAs(out.bytesPerSample, input);
    if (!source)
        return -1;
    IntRect const area = out.area.Intersection(source->area);
    if (!area.IsEmpty())
        out.CopyFrom(area, *source);
    return 0;
}

BFResult RemoteHostAdapter::readScaledInputPixels(BFImageBuffer& out, Vector2<int> const& scaledSize)
{
    // One snapshot for the size, the layout and the pixels: a render's
    // read on a worker may see the GUI thread switch images meanwhile.
    Input const input = fetchInput();
    if (!input.pixels)
        return BFResult(BFResult::kFailure);
    if (out.area.IsEmpty() && scaledSize.x == input.record->layerArea.Width()
        && scaledSize.y == input.record->layerArea.Height())
        return BFResult(0);
    return BFResult(scaleInput(out, input, scaledSize, BFImageUtils::Bilinear));
}

int RemoteHostAdapter::scaleInput(BFImageBuffer& out, Input const& input, Vector2<int> const& scaledSize,
                                  int interpolation)
{
    if (!input.pixels)
        return -1;
    IntRect const layer = input.record->layerArea;
    if (scaledSize.x == layer.Width() && scaledSize.y == layer.Height())
        return copyInput(out, input);
    std::shared_ptr<BFImageBuffer> const source = inputAs(out.bytesPerSample, input);
    if (!source)
        return -1;
    ImageResize::ScaleBuffer(out, *source, source->bytesPerSample, input.record->Organization(), layer,
                             IntRect(0, 0, scaledSize.x, scaledSize.y), QThread::idealThreadCount(), interpolation);
    return 0;
}

int RemoteHostAdapter::readScaledInputPixelsFromPyramid(Image<unsigned char>& out, Vector2<int> const& scaledSize,
                                                        bool usePyramid)
{
    if (out.area.IsEmpty())
        return 0;
    if (std::shared_ptr<Image<unsigned char>> const level = usePyramid ? levelToScaleFrom(scaledSize) : nullptr)
    {
        ImageResize::ScaleBuffer(out, *level, 1, level->organization, level->area,
                                 IntRect(0, 0, scaledSize.x, scaledSize.y), QThread::idealThreadCount());
        return 0;
    }
    return readScaledInputPixels(out, scaledSize).code;
}

std::shared_ptr<Image<unsigned char>> RemoteHostAdapter::levelToScaleFrom(Vector2<int> const& size) const
{
    std::shared_ptr<BFImageBuffer> const held = std::atomic_load(&eightBitInput);
    if (!held)
        return nullptr;
    // Level 0 is a header on the held pixels, kept alive by the list: while
    // the list is at hand, no other pixels can be where they are.
    std::shared_ptr<ImagePyramid::LevelList const> const ready = pyramid.readyLevelsOnAnyThread();
    if (!ready || ready->empty() || ready->front()->data != held->data)
        return nullptr;
    std::shared_ptr<Image<unsigned char>> const level = ImagePyramid::LevelAmong(*ready, IntRect(0, 0, size.x, size.y));
    if (!level || level->area == held->area || level->Width() < size.x || level->Height() < size.y)
        return nullptr;
    return level;
}

bool RemoteHostAdapter::fetchMask()
{
    if (maskCache)
        return true;
    ImageRecord const* record = current();
    if (!record)
        return false;
    maskCache = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), record->selectionBounds,
                                                record->bytesPerChannel);
    int64_t const rowBytes = maskCache->rowStride;
    IPCMemoryBuffer shared("MaskBuffer", channelName(), rowBytes * kBlockSide, false);
    bool first = true;
    for (IntRect const& block : BottomUpBlocks::Of(maskCache->area, kBlockSide))
    {
        plugin::ReadMask request;
        request.area = ToWire(block);
        request.newBuffer = first ? 1 : 0;
        first = false;
        request.rowBytes = int32_t(rowBytes);
        request.bytesPerChannel = maskCache->bytesPerSample;
        MessageText::writeName(request.bufferName, shared.currentName());
        std::shared_ptr<plugin::ReadMaskResponse> answer;
        try
        {
            answer = callRemoteFunction<plugin::ReadMask, plugin::ReadMaskResponse>(request, kAnswerTimeoutMs, false);
        }
        catch (std::runtime_error const& e)
        {
            Log(QStringLiteral("reading the host's mask failed: %1").arg(e.what()));
            maskCache.reset();
            return false;
        }
        if (!answer->maskPresent)
        {
            // No mask: everything is selected.
            if (maskCache->bytesPerSample == 1)
                Image<unsigned char>(*maskCache).Fill(255, maskCache->area);
            else
                Image<unsigned short>(*maskCache).Fill(32768, maskCache->area);
            return true;
        }
        CopyBlock(shared, block, *maskCache);
    }
    return true;
}

BFResult RemoteHostAdapter::readMaskPixels(IntRect const& area, BFImageBuffer& out)
{
    if (!fetchMask())
        return BFResult(BFResult::kFailure);
    if (out.bytesPerSample == maskCache->bytesPerSample)
    {
        IntRect const copied = area.Intersection(maskCache->area).Intersection(out.area);
        if (!copied.IsEmpty())
            out.CopyFrom(copied, *maskCache);
        return BFResult(BFResult::kSuccess);
    }
    if (out.bytesPerSample == 1 && maskCache->bytesPerSample == 2)
    {
        EightBitCopy::Into(out, *maskCache);
        return BFResult(BFResult::kSuccess);
    }
    return BFResult(BFResult::kFailure);
}

int RemoteHostAdapter::readScaledMaskPixels(BFImageBuffer& out, Vector2<int> const& scaledSize)
{
    if (out.area.IsEmpty())
        return 0;
    if (out.bytesPerSample != 1 || out.pixelStride != 1)
    {
        Log(QStringLiteral("a scaled mask is read into one 8-bit channel only"));
        return -1;
    }
    // Outside the scaled selection nothing is selected.
    Image<unsigned char>(out).Fill(0, out.area);
    if (!fetchMask())
        return -1;
    ImageRecord const* record = current();
    if (!record || record->layerArea.Width() <= 0)
        return -1;
    IntRect const layer = record->layerArea;
    IntRect const whole(0, 0, scaledSize.x, scaledSize.y);
    double const factor = double(scaledSize.x) / layer.Width();
    IntRect const target = record->selectionBounds.ScaledWithRounding(factor).Intersection(whole);
    // A selection this small scaled is no mask worth showing.
    if (target.Width() <= 9 || target.Height() <= 9)
        return 0;
    Image<unsigned char> scaled(PixelOrganization::SingleChannel(), target);
    // The scaler reads a margin around the selection: there the mask is 0.
    IntRect wanted;
    BFImageUtils::ScaleImageInputAreaDesired(target, layer, whole, BFImageUtils::Bilinear, wanted);
    Image<unsigned char> source(PixelOrganization::SingleChannel(), wanted.Union(maskCache->area));
    source.Fill(0, source.area);
    if (maskCache->bytesPerSample == 1)
        source.CopyFrom(Image<unsigned char>(*maskCache), maskCache->area);
    else
        EightBitCopy::Into(source, *maskCache);
    BFImageUtils::ScaleImage(scaled, source, layer, whole, BFImageUtils::Bilinear);
    out.CopyFrom(target.Intersection(out.area), scaled);
    return 0;
}

BFResult RemoteHostAdapter::writeOutputPixels(BFImageBuffer& rendered)
{
    // A write skipped for an abort says so.
    if (abortFlag)
        return BFResult(BFResult::kAborted);
    try
    {
        checkAndServeOneRequest(0);
        QElapsedTimer waiting;
        waiting.start();
        while (writePending)
        {
            // A plug-in that is gone answers nothing: the render stops.
            if (!isRemoteProcessRunning())
            {
                peerGone = true;
                abortFlag = true;
                return BFResult(BFResult::kAborted);
            }
            if (waiting.elapsed() > 10000)
            {
                Log(QStringLiteral("the plug-in did not answer the last write within 10 s"));
                return BFResult(BFResult::kFailure);
            }
            checkAndServeOneRequest(kRenderPeerCheckMs);
        }
        if (abortFlag)
            return BFResult(BFResult::kAborted);
        int64_t const packed = int64_t(CalcPaddedRowSize(uint64_t(rendered.Width()) * uint64_t(rendered.pixelStride)));
        bool const renewed = outData.ResizeIfNeeded(packed * rendered.Height());
        auto* to = static_cast<unsigned char*>(outData.GetAddress());
        for (int y = 0; y < rendered.Height(); ++y)
            std::memcpy(to + int64_t(y) * packed, rendered(Vector2<int>(rendered.area.left, rendered.area.top + y), 0),
                        size_t(rendered.Width() * rendered.pixelStride));
        PixelOrganization const organization = inputPixelOrganization();
        plugin::WriteOutput message;
        message.area = ToWire(rendered.area);
        message.rowBytes = int32_t(packed);
        message.bytesPerChannel = rendered.bytesPerSample;
        message.channels = int32_t(rendered.pixelStride / rendered.bytesPerSample);
        message.colorModel = int32_t(organization.colorModel);
        message.colorChannels = organization.colorChannels;
        message.alpha = organization.hasAlpha ? 1 : 0;
        MessageText::writeName(message.bufferName, outData.currentName());
        message.newBuffer = renewed ? 1 : 0;
        writePending = true;
        sendMessage(message);
        return BFResult(BFResult::kSuccess);
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("a write to the host failed: %1").arg(e.what()));
        return BFResult(BFResult::kFailure);
    }
}

bool RemoteHostAdapter::convertColor(int fromSpace, HostColour const& in, int toSpace, HostColour& out)
{
    if (fromSpace == toSpace)
    {
        out = in;
        return true;
    }
    if (fromSpace < 0 || fromSpace > 255 || toSpace < 0 || toSpace > 255 || isBroken())
    {
        Log(QStringLiteral("a colour from space %1 to space %2 cannot be asked of the host").arg(fromSpace).arg(toSpace));
        return false;
    }
    plugin::Colour request;
    request.sourceSpace = uint8_t(fromSpace);
    request.targetSpace = uint8_t(toSpace);
    for (int i = 0; i < 4; ++i)
        request.colour[i] = uint16_t(in.components[i]);
    try
    {
        auto const answer = callRemoteFunction<plugin::Colour, plugin::Colour>(request, kAnswerTimeoutMs, false);
        // The plug-in answers with its input and a nonzero result when
        // neither the host nor its own fallbacks convert the pair.
        if (answer->result != 0)
        {
            Log(QStringLiteral("the host could not convert a colour from space %1 to space %2")
                    .arg(fromSpace)
                    .arg(toSpace));
            return false;
        }
        for (int i = 0; i < 4; ++i)
            out.components[i] = int16_t(answer->colour[i]);
        return true;
    }
    catch (std::exception const& e)
    {
        Log(QStringLiteral("a colour conversion through the host failed: %1").arg(e.what()));
        return false;
    }
}

void RemoteHostAdapter::colorCorrect(Image<unsigned char>& pixels, Vector2<int> offset, void* out32)
{
    PixelOrganization const& layout = pixels.organization;
    int const width = pixels.Width(), height = pixels.Height();
    if (width <= 0 || height <= 0)
        return;
    bool const rgb = layout.colorModel == ColorModelRGB && layout.colorChannels == 3;
    bool const cmyk = layout.colorModel == ColorModelCMYK && layout.colorChannels == 4;
    // The host shows RGB and CMYK; in place only RGB fits back.
    if (layout.IsPlanar() || pixels.bytesPerSample != 1 || !(rgb || (cmyk && out32)))
    {
        Log(QStringLiteral("the host corrects interleaved 8-bit RGB or CMYK for the display; pixels left as they are"));
        return;
    }
    QMutexLocker const lock(&correctionLock);
    int const pixel = int(pixels.pixelStride);
    // In place the host writes three bytes a pixel, and a host that cannot
    // correct leaves the buffer as it was: only pixels of three bytes read
    // back alike either way. Others come back through the 32-bit buffer.
    if (!out32 && pixel != 3)
    {
        std::vector<unsigned char> shown(size_t(width) * size_t(height) * 4);
        colorCorrectLocked(pixels, offset, shown.data());
        int const start = layout.ColorStart();
        unsigned char const* from = shown.data();
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column, from += 4)
            {
                unsigned char* to = pixels.PixelAt(pixels.area.left + column, pixels.area.top + row) + start;
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        return;
    }
    colorCorrectLocked(pixels, offset, out32);
}

void RemoteHostAdapter::colorCorrectLocked(Image<unsigned char>& pixels, Vector2<int> offset, void* out32)
{
    PixelOrganization const& layout = pixels.organization;
    int const width = pixels.Width(), height = pixels.Height();
    int const pixel = int(pixels.pixelStride);
    int64_t const packed = int64_t(CalcPaddedRowSize(uint64_t(width) * uint64_t(pixel)));
    int64_t const result = int64_t(width) * height * 4;
    // Once the late answer came, the host is asked once more.
    if (correctionUnanswered && lateAnswersDropped() != lateAnswersWhenUnanswered)
        correctionUnanswered = false;
    if (correctionUnanswered)
    {
        if (out32)
            UncorrectedBgra(pixels, static_cast<unsigned char*>(out32));
        return;
    }
    try
    {
        if (!correctionSource)
            correctionSource = std::make_unique<IPCMemoryBuffer>("CCOutBuffer", channelName(), packed * height, false);
        bool const newSource = correctionSource->ResizeIfNeeded(packed * height) || !correctionSourceNamed;
        correctionSourceNamed = true;
        auto* to = static_cast<unsigned char*>(correctionSource->GetAddress());
        for (int y = 0; y < height; ++y)
            std::memcpy(to + int64_t(y) * packed, pixels.PixelAt(pixels.area.left, pixels.area.top + y),
                        size_t(width) * size_t(pixel));

        plugin::ColourCorrection request;
        request.enSelector = plugin::ColorCorrect;
        int const x = std::max(0, offset.x), y = std::max(0, offset.y);
        request.rect = WireRect::fromLTRB(x, y, x + width, y + height);
        request.rowBytes = int32_t(packed);
        request.totalChannels = layout.totalChannels;
        request.pixelBytes = pixel;
        request.colourModel = uint8_t(layout.colorModel);
        request.colourChannels = uint8_t(layout.colorChannels);
        request.alpha = layout.hasAlpha ? 1 : 0;
        MessageText::writeName(request.sourceName, correctionSource->currentName());
        request.openSourceAgain = newSource ? 1 : 0;
        request.inPlace = out32 ? 0 : 1;
        if (out32)
        {
            if (!correctionResult)
                correctionResult = std::make_unique<IPCMemoryBuffer>("CCInBuffer", channelName(), result, false);
            request.openResultAgain = correctionResult->ResizeIfNeeded(result) || !correctionResultNamed ? 1 : 0;
            correctionResultNamed = true;
            // A host that fails leaves the buffer as it is: it then holds
            // the picture uncorrected, not an earlier request's pixels.
            UncorrectedBgra(pixels, static_cast<unsigned char*>(correctionResult->GetAddress()));
            MessageText::writeName(request.resultName, correctionResult->currentName());
        }
        bool sent = false;
        auto const answer = callRemoteFunctionOrGiveUp<plugin::ColourCorrection, plugin::ColourCorrectionAnswer>(
            request, kCorrectionAnswerMs, &sent);
        if (!answer && !sent)
        {
            // The channel was busy with another call all that time, which
            // says nothing of the host: this picture is shown as it came,
            // the next asks again.
            if (out32)
                UncorrectedBgra(pixels, static_cast<unsigned char*>(out32));
            return;
        }
        if (!answer)
        {
            correctionUnanswered = true;
            lateAnswersWhenUnanswered = lateAnswersDropped();
        }
        int32_t const hostError = answer ? answer->value : -1;
        if (hostError != 0)
        {
            // A host that does not serve the correction ("not supported"),
            // failed at it or left it unanswered: the picture is shown as it
            // came.
            if (!uncorrectedSaid)
                Log(answer ? QStringLiteral("the host cannot correct the preview for the display (%1); it is shown "
                                            "uncorrected")
                                 .arg(hostError)
                           : QStringLiteral("the host did not answer the display correction within %1 s; the "
                                            "preview is shown uncorrected")
                                 .arg(kCorrectionAnswerMs / 1000));
            uncorrectedSaid = true;
            if (out32)
                UncorrectedBgra(pixels, static_cast<unsigned char*>(out32));
            return;
        }
        if (out32)
        {
            std::memcpy(out32, correctionResult->GetAddress(), size_t(result));
            return;
        }
        // In place the host writes three bytes a pixel, R, G, B.
        auto const* from = static_cast<unsigned char const*>(correctionSource->GetAddress());
        for (int row = 0; row < height; ++row)
            std::memcpy(pixels.PixelAt(pixels.area.left, pixels.area.top + row), from + int64_t(row) * packed,
                        size_t(width) * 3);
    }
    catch (std::exception const& e)
    {
        // The picture stays as it came (out32 uncorrected): the preview
        // still shows it, and the line says why its colour is not the
        // host's.
        // Given up as the dialog is cancelled or the adapter goes: nobody
        // sees the picture.
        if (!callsCancelled())
            Log(QStringLiteral("display correction through the host failed: %1").arg(e.what()));
        if (out32)
            UncorrectedBgra(pixels, static_cast<unsigned char*>(out32));
    }
}

bool RemoteHostAdapter::AbortRequested()
{
    // A broken channel stops the render rather than throwing through it.
    if (abortFlag || isBroken() || callsCancelled())
        return true;
    // Nobody would take the result of a render for a host that is gone: it
    // stops, and the poll then ends the program.
    qint64 const now = clock.elapsed();
    if (now - peerLookedAt.load() >= kRenderPeerCheckMs)
    {
        peerLookedAt = now;
        if (!isRemoteProcessRunning())
        {
            peerGone = true;
            abortFlag = true;
            return true;
        }
    }
    plugin::Progress message;
    message.progress = -1;
    postMessage(message);
    return abortFlag;
}

void RemoteHostAdapter::UpdateProgress(double fraction)
{
    if (abortFlag || isBroken())
        return;
    plugin::Progress message;
    message.progress = int32_t(fraction * 1000.0);
    postMessage(message);
}

void RemoteHostAdapter::onOK()
{
    sendMessage(plugin::SelectorOnly<plugin::OnOK>());
}

void RemoteHostAdapter::onCancel()
{
    // A render thread waiting for the host ends its wait.
    cancelWaitingCalls();
    sendMessage(plugin::SelectorOnly<plugin::OnCancel>());
}

void RemoteHostAdapter::onFinishedRendering(ImageID id, int result)
{
    plugin::FinishedRendering message;
    message.imageId = id;
    message.result = result;
    sendMessage(message);
}

void RemoteHostAdapter::requestCancel()
{
    DestroyImagePyramid();
    onCancel();
}

void RemoteHostAdapter::BuildImagePyramid()
{
    std::shared_ptr<BFImageBuffer> const held = std::atomic_load(&eightBitInput);
    if (!held || held == pyramidSource)
        return;
    DestroyImagePyramid();
    pyramidSource = held;
    // The host's mask, over the selection's bounds, is halved with the image.
    std::shared_ptr<Image<unsigned char>> mask;
    if (hasMask())
    {
        mask = std::make_shared<Image<unsigned char>>(PixelOrganization::SingleChannel(), selectionBounds());
        BFResult const read = readMaskPixels(mask->area, *mask);
        if (!read.Succeeded())
        {
            Log(QStringLiteral("no image pyramid for the host image: its mask could not be read (%1); the preview "
                               "scales from the whole image")
                    .arg(read.code));
            DestroyImagePyramid();
            return;
        }
    }
    // The level header shares the held pixels, and the level runs share it.
    BFResult const built = pyramid.buildPyramid(std::make_shared<Image<unsigned char>>(*held), mask);
    if (!built.Succeeded())
    {
        Log(QStringLiteral("no image pyramid for the host image (%1); the preview scales from the whole image")
                .arg(built.code));
        DestroyImagePyramid();
    }
}

void RemoteHostAdapter::DestroyImagePyramid()
{
    // A level still being scaled is cancelled, not waited for: it shares
    // the pixels it reads and writes and reports to nobody once dropped, so
    // no request of the plug-in turns the event loop or hangs on a busy pool.
    pyramid.reset();
    pyramidSource.reset();
}

void RemoteHostAdapter::PyramidCompleted()
{
    emit ImagePyramidDone();
}

} // namespace amplon
