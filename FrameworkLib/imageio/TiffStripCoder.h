#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PiecewiseDeflate;
typedef struct tiff TIFF;

// The Deflate strips of a TIFF, coded on all the cores on a thread of
// their own while the writer goes on with the rest of the file, each strip
// one zlib stream in pieces of whole rows (PiecewiseDeflate).
//
// With metadata to carry over, the file need not wait for them: the writer
// makes it with a byte for each strip, has Exiv2 add the metadata to that
// small file, and writeOverSkeleton() then writes the result with the coded
// strips where Exiv2 put the bytes (one after another at its end, each
// padded to an even length): the file Exiv2 would have made from the whole
// one, without copying the strips through it. The strips go to the file
// piece by piece as they are coded; the head, which says where they lie,
// is written over its place last.
class TiffStripCoder
{
public:
    // The rows [first, first + rows) of the image, packed at the file's
    // sample range into scratch (sized to hold them), or where they lie.
    using Rows = std::function<const uint8_t*(uint32_t first, uint32_t rows, std::vector<uint8_t>& scratch)>;
    // Takes each part of the file in order; false stops.
    using Sink = std::function<bool(const uint8_t* bytes, size_t size)>;
    // Writes bytes over the file's from offset on; false when it cannot.
    using WriteAt = std::function<bool(uint64_t offset, const uint8_t* bytes, size_t size)>;
    // Asked between pieces; true stops the writing.
    using Aborted = std::function<bool()>;
    enum class Written { Done, NotWritten, NotCoded, OtherLayout, Aborted };

    // rowBytes bytes a row, length rows in strips of stripRows.
    TiffStripCoder(uint32_t length, uint32_t stripRows, int64_t rowBytes, Rows rows);
    ~TiffStripCoder();
    TiffStripCoder(const TiffStripCoder&) = delete;
    TiffStripCoder& operator=(const TiffStripCoder&) = delete;

    uint32_t strips() const { return uint32_t(m_coders.size()); }
    // Starts the coding (on the calling thread when no other can be had).
    void start();
    // Waits for the coding; false when a strip could not be coded.
    bool wait();

    // Each strip into the TIFF in turn; waits first.
    bool writeInto(TIFF* tif);
    // One byte for each strip, where the strips go.
    bool writePlaceholders(TIFF* tif) const;
    // The file from skeleton, the bytes Exiv2 made of the placeholder file,
    // into sink and, for its head, writeAt: OtherLayout, with nothing
    // written, when its strips do not lie as described above; NotCoded when
    // a strip could not be coded, NotWritten when the file refused bytes,
    // Aborted when aborted said so before a piece. Each piece's memory goes
    // as it is written.
    Written writeOverSkeleton(const QByteArray& skeleton, const Sink& sink, const WriteAt& writeAt,
                              const Aborted& aborted);

private:
    // Waits until piece of strip is done, or the coding run has ended.
    void waitFor(uint32_t strip, size_t piece);

    std::vector<std::unique_ptr<PiecewiseDeflate>> m_coders;
    std::mutex m_mutex;
    std::condition_variable m_pieceDone;
    std::vector<uint32_t> m_firstRows;
    std::thread m_thread;
    bool m_started = false;
    bool m_runEnded = false; // under m_mutex
    bool m_waited = false;
    bool m_good = false;
};
