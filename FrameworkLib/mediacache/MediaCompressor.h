#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "BFImageBuffer.h"
#include "ReadImageResult.h"
#include "WriteImageResult.h"

// One cached raster held in compressed form (CompressedRasterForm), for the
// media cache's memory lanes and, byte for byte, for its disk cache files.
//
// compress and decompress may run on any thread, also at once on one
// compressor: both hold the keyed lock on the compressor's address for their
// whole run. writeToDisk and readFromDisk work on a snapshot of the bytes and
// may run beside them.
class MediaCompressor
{
public:
    MediaCompressor() = default;
    MediaCompressor(const MediaCompressor&) = delete;
    MediaCompressor& operator=(const MediaCompressor&) = delete;

    // Replaces the compressed form by that of raster. False, with the previous
    // form kept, when the raster cannot be encoded (no pixels, an unsupported
    // layout, out of memory): the caller must then keep the raster.
    bool compress(const BFImageBufferPtr& raster);

    // A new raster rebuilt from the compressed form; empty when there is none
    // or it is damaged (isValid then turns false).
    BFImageBufferPtr decompress();

    // Writes the form to path atomically (a temporary file renamed over it,
    // unsynced: a cache file lost to a crash is rendered again), holding the
    // path's keyed lock so two writers of one file never interleave. Fails
    // without a form or when the file cannot be written.
    WriteImageResult writeToDisk(const QString& path) const;

    // Replaces the form by the whole content of path; on failure no form is
    // left. The content is checked only by the next decompress.
    ReadImageResult readFromDisk(const QString& path);

    // Length in bytes of the form, 0 without one. Lock-free, for budgets.
    uint64_t compressedSize() const { return m_size.load(std::memory_order_acquire); }

    // True once a form was made or read and not found damaged since.
    bool isValid() const { return m_valid.load(std::memory_order_acquire); }

    // A snapshot of the form (implicitly shared, never edited).
    QByteArray compressedData() const;
    void setCompressedData(const QByteArray& form);

private:
    mutable std::mutex m_formMutex;  // guards m_form only, for short swaps
    QByteArray m_form;
    std::atomic<uint64_t> m_size{0};
    std::atomic<bool> m_valid{false};
};

using MediaCompressorPtr = std::shared_ptr<MediaCompressor>;
