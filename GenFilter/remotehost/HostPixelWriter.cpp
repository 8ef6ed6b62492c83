/*
 * Hands a rendered image to the plug-in as a series of tiles, copied one after another through a
 * single shared buffer. write() holds m_writeLock for the whole transfer and alternates between
 * awaiting the acknowledgement, copying a tile and announcing it by message. The flag
 * m_writeInFlight ties the steps together: it is set before a tile is announced and must be
 * cleared through acknowledged() before the buffer may be filled again.
 */
#include "HostPixelWriter.h"

#include <QElapsedTimer>

#include <stdexcept>

#include "AbortTester.h"
#include "HostImageDescription.h"
#include "HostPixelReader.h"
#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"
#include "MessageText.h"
#include "PluginMessages.h"
#include "ProcessActivity.h"
#include "ProxyBase.h"

namespace {

// Ties the end of the activity to the scope, so that an early return or an exception in write()
// ends it too.
struct ActivityGuard
{
    ActivityGuard() { BeginActivity(); }
    ~ActivityGuard() { EndActivity(); }
};

} // namespace

HostPixelWriter::HostPixelWriter(ProxyBase& proxy, std::string bufferSuffix)
    : m_proxy(proxy), m_buffer(std::make_unique<IPCMemoryBuffer>("OutData", bufferSuffix, kInitialBufferSize, true))
{
}

HostPixelWriter::~HostPixelWriter() = default;

std::string HostPixelWriter::bufferName() const
{
    return m_buffer->currentName();
}

// True at once when no tile is in flight. A wait that fails leaves the flag set, so the next
// write() begins by waiting for that late answer.
bool HostPixelWriter::awaitAcknowledgement()
{
    QElapsedTimer waited;
    waited.start();
    while (m_writeInFlight.load()) {
        if (m_proxy.isBroken() || !m_proxy.isRemoteProcessRunning())
            return false;
        if (!m_proxy.checkAndServeOneRequest(0))
            m_proxy.checkAndServeOneRequest(50);
        if (m_writeInFlight.load() && waited.elapsed() > kAcknowledgeTimeoutMs)
            return false;
    }
    return true;
}

int HostPixelWriter::write(BFImageBuffer const& source, PixelOrganization const& hostOrganization, AbortTester& abort)
{
    if (abort.AbortRequested())
        return WriteAborted;
    PixelOrganization const& org = source.organization;
    if (source.data == nullptr || source.IsPlanar() ||
        HostImageDescription::imageBytes(source.area, source.bytesPerSample, org.totalChannels) == 0)
        return WriteFailed;

    std::lock_guard<std::mutex> exclusive(m_writeLock);
    ActivityGuard activity;
    try {
        std::vector<IntRect> const tiles = source.area.DivideIntoBlocks(kTileSize);
        int const largest = HostPixelReader::largestBlockSide(tiles);
        IntRect const stagingArea(0, 0, largest, largest);
        // One square staging size for the whole image keeps rowBytes constant: with a largest side
        // of 620, the tile at left 500 is staged as columns 500 to 1120.
        int64_t const rowBytes = BFImageBuffer::calculateRowStride(org, stagingArea, source.bytesPerSample);
        int64_t const stagingBytes = rowBytes * largest;
        if (rowBytes > INT32_MAX || stagingBytes > IPCMemoryBuffer::MaxPayloadSize)
            return WriteFailed;

        for (size_t i = 0; i < tiles.size(); ++i) {
            IntRect const& tile = tiles[i];
            if (!awaitAcknowledgement())
                return WriteFailed;
            // A rejected tile sets the abort before it counts as acknowledged, so this test has to
            // follow the wait.
            if (abort.AbortRequested())
                return WriteAborted;
            // The buffer may be replaced here because the plug-in has finished with the previous
            // tile. Address and name are fetched afterwards, since a new buffer may change them.
            bool const createdAgain = m_buffer->ResizeIfNeeded(stagingBytes);
            IntRect const at(tile.left, tile.top, tile.left + largest, tile.top + largest);
            BFImageBuffer staging(m_buffer->GetAddress(), uint64_t(m_buffer->GetSize()), at, int(rowBytes),
                                  source.bytesPerSample, org);
            staging.CopyFrom(tile, source);

            msgWriteOutputPixels message;
            message.tile = WireRect::fromLTRB(tile.left, tile.top, tile.right, tile.bottom);
            message.rowBytes = int32_t(rowBytes);
            message.bytesPerChannel = source.bytesPerSample;
            message.totalChannels = org.totalChannels;
            message.layoutCode = int32_t(hostOrganization.colorModel);
            message.colorChannels = hostOrganization.colorChannels;
            message.hasAlpha = hostOrganization.hasAlpha ? 1 : 0;
            MessageText::writeName(message.bufferName, m_buffer->currentName());
            message.bufferCreatedAgain = createdAgain ? 1 : 0;
            m_writeInFlight.store(true);
            m_proxy.sendMessage(message);
        }
        // The last tile counts only once the plug-in has taken it.
        if (!awaitAcknowledgement())
            return WriteFailed;
        if (abort.AbortRequested())
            return WriteAborted;
    } catch (InterProcessException const&) {
        return WriteFailed;
    } catch (std::runtime_error const&) {
        return WriteFailed;
    }
    return WriteDone;
}
