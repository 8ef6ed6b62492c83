#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "BFImageBuffer.h"

class AbortTester;
class IPCMemoryBuffer;
class ProxyBase;

// Sends a rendered image to the plug-in tile by tile through one shared output
// buffer that lives as long as the writer and only grows. Each tile waits for
// the plug-in's acknowledgement of the previous one, serving the plug-in's
// requests meanwhile, so that the shared pixels are never overwritten while
// the plug-in reads them.
class HostPixelWriter
{
public:
    static constexpr int kTileSize = 500;
    static constexpr int64_t kInitialBufferSize = 2097152;
    // Longest wait for one acknowledgement.
    static constexpr int kAcknowledgeTimeoutMs = 60000;

    enum WriteResult
    {
        WriteDone = 0,
        WriteAborted = 1,
        WriteFailed = -1
    };

    // bufferSuffix: the channel name. Creates the output buffer
    // (InterProcessException when it cannot be made).
    HostPixelWriter(ProxyBase& proxy, std::string bufferSuffix);
    ~HostPixelWriter();

    // Writes source (its area in host coordinates). hostOrganization describes
    // the host layer to the plug-in. Returns WriteDone once every tile was
    // acknowledged, WriteAborted when abort was requested before or during the
    // write (or the host rejected a tile), WriteFailed on a channel failure, a
    // lost plug-in or a missing acknowledgement.
    int write(BFImageBuffer const& source, PixelOrganization const& hostOrganization, AbortTester& abort);

    // The plug-in's acknowledgement of the tile in flight arrived.
    void acknowledged() { m_writeInFlight.store(false); }
    bool writeInFlight() const { return m_writeInFlight.load(); }

    // Current file name of the output buffer.
    std::string bufferName() const;

private:
    // Serves the plug-in until the tile in flight is acknowledged. False when
    // no acknowledgement came in time or the plug-in went away.
    bool awaitAcknowledgement();

    ProxyBase& m_proxy;
    std::unique_ptr<IPCMemoryBuffer> m_buffer;
    std::atomic<bool> m_writeInFlight{false};
    // One write at a time owns the shared buffer.
    std::mutex m_writeLock;
};
