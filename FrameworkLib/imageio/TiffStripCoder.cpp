#include "TiffStripCoder.h"

#include "DngTiffDirectory.h"
#include "ParallelTasks.h"
#include "PiecewiseDeflate.h"

#include <tiffio.h>

#include <algorithm>
#include <system_error>

namespace {

// Raw samples coded on one core at a time: a 30 MiB strip on one core would
// take longer than the render before it. A piece of 1 MiB codes faster than
// larger ones (its window stays in the core's cache), the cores finish
// together, and the file's writes follow the coding from its start.
constexpr size_t kPieceBytes = size_t(1) << 20;

constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kStripByteCounts = 279;

// The 32-bit values of an entry that holds count of them; false for any other.
bool longValues(const DngTiffDirectory& directory, uint16_t tag, uint32_t count, std::vector<uint64_t>& values,
                uint64_t& at)
{
    const DngTiffDirectory::Entry* entry = directory.find(tag);
    std::vector<double> numbers;
    if (!entry || entry->type != DngTiffDirectory::Long || entry->count != count || !directory.numbers(tag, numbers))
        return false;
    values.assign(numbers.begin(), numbers.end());
    at = entry->valueOffset;
    return true;
}

void putLong(QByteArray& bytes, uint64_t at, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[int(at) + i] = char(uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

} // namespace

TiffStripCoder::TiffStripCoder(uint32_t length, uint32_t stripRows, int64_t rowBytes, Rows rows)
{
    stripRows = std::max<uint32_t>(1, stripRows);
    for (uint32_t first = 0; first < length; first += stripRows) {
        const uint32_t count = std::min(stripRows, length - first);
        const std::vector<size_t> pieces =
            PiecewiseDeflate::cut(size_t(count) * size_t(rowBytes), kPieceBytes, size_t(rowBytes));
        const uint32_t pieceRows = uint32_t(pieces.front() / size_t(std::max<int64_t>(1, rowBytes)));
        m_firstRows.push_back(first);
        m_coders.push_back(std::make_unique<PiecewiseDeflate>(
            pieces, [rows, first, pieceRows, pieces, rowBytes](size_t index, std::vector<uint8_t>& scratch) {
                return rows(first + uint32_t(index) * pieceRows, uint32_t(pieces[index] / size_t(rowBytes)), scratch);
            }));
    }
}

TiffStripCoder::~TiffStripCoder()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TiffStripCoder::start()
{
    if (m_started)
        return;
    m_started = true;
    auto tasks = std::make_shared<ParallelTasks>();
    const auto told = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieceDone.notify_all();
    };
    for (const std::unique_ptr<PiecewiseDeflate>& coder : m_coders)
        coder->addTo(*tasks, told);
    // A piece that runs out of memory is left uncoded, which wait() tells.
    // A run that ends before coding every piece (it could not even start
    // them) wakes the streamed write, which then finds a piece uncoded.
    const auto run = [this, tasks] {
        try {
            tasks->run();
        } catch (...) {
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runEnded = true;
        m_pieceDone.notify_all();
    };
    try {
        m_thread = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
}

bool TiffStripCoder::wait()
{
    start();
    if (m_thread.joinable())
        m_thread.join();
    if (!m_waited) {
        m_waited = true;
        m_good = std::all_of(m_coders.begin(), m_coders.end(),
                             [](const std::unique_ptr<PiecewiseDeflate>& coder) { return coder->good(); });
    }
    return m_good;
}

bool TiffStripCoder::writeInto(TIFF* tif)
{
    if (!wait())
        return false;
    for (uint32_t strip = 0; strip < strips(); ++strip) {
        // libtiff only reads the bytes of a raw strip, and appends each part
        // to the strip written last.
        const bool written = m_coders[strip]->finish([tif, strip](const uint8_t* bytes, size_t size) {
            return TIFFWriteRawStrip(tif, strip, const_cast<uint8_t*>(bytes), tmsize_t(size)) >= 0;
        });
        if (!written)
            return false;
    }
    return true;
}

bool TiffStripCoder::writePlaceholders(TIFF* tif) const
{
    uint8_t zero = 0;
    for (uint32_t strip = 0; strip < strips(); ++strip)
        if (TIFFWriteRawStrip(tif, strip, &zero, 1) < 0)
            return false;
    return true;
}

void TiffStripCoder::waitFor(uint32_t strip, size_t piece)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_pieceDone.wait(lock, [&] { return m_runEnded || m_coders[strip]->isDone(piece); });
}

TiffStripCoder::Written TiffStripCoder::writeOverSkeleton(const QByteArray& skeleton, const Sink& sink,
                                                          const WriteAt& writeAt, const Aborted& aborted)
{
    start();
    const auto* data = reinterpret_cast<const uint8_t*>(skeleton.constData());
    std::vector<DngTiffDirectory> chain;
    std::vector<uint64_t> offsets, counts;
    uint64_t offsetsAt = 0, countsAt = 0;
    if (DngTiffDirectory::readChain(data, size_t(skeleton.size()), chain) != DngTiffDirectory::NoError
        || chain.empty() || !longValues(chain[0], kStripOffsets, strips(), offsets, offsetsAt)
        || !longValues(chain[0], kStripByteCounts, strips(), counts, countsAt))
        return Written::OtherLayout;
    // The placeholders one after another at the end, two bytes apart, after
    // everything else.
    const uint64_t start = offsets.empty() ? 0 : offsets[0];
    for (uint32_t strip = 0; strip < strips(); ++strip)
        if (counts[strip] != 1 || offsets[strip] != start + 2 * uint64_t(strip))
            return Written::OtherLayout;
    if (start + 2 * uint64_t(strips()) != uint64_t(skeleton.size()) || offsetsAt + 4 * uint64_t(strips()) > start
        || countsAt + 4 * uint64_t(strips()) > start)
        return Written::OtherLayout;

    // The head as Exiv2 wrote it for now, the strips as they come.
    bool refused = false;
    const Sink toFile = [&sink, &refused](const uint8_t* bytes, size_t size) {
        refused = refused || !sink(bytes, size);
        return !refused;
    };
    QByteArray head = skeleton.left(int(start));
    if (!toFile(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size())))
        return Written::NotWritten;
    const bool bigEndian = chain[0].bigEndian();
    const uint8_t pad = 0;
    uint64_t at = start;
    for (uint32_t strip = 0; strip < strips(); ++strip) {
        PiecewiseDeflate& coder = *m_coders[strip];
        for (size_t piece = 0; piece < coder.pieceCount(); ++piece) {
            // A slow destination takes as long as the coding: the abort is
            // heard piece by piece.
            if (aborted && aborted())
                return Written::Aborted;
            waitFor(strip, piece);
            if (!coder.handOut(piece, toFile))
                return refused ? Written::NotWritten : Written::NotCoded;
        }
        const uint64_t size = coder.size();
        if (at + size > UINT32_MAX)
            return Written::NotWritten;
        putLong(head, offsetsAt + 4 * uint64_t(strip), uint32_t(at), bigEndian);
        putLong(head, countsAt + 4 * uint64_t(strip), uint32_t(size), bigEndian);
        if ((size & 1) && !toFile(&pad, 1))
            return Written::NotWritten;
        at += size + (size & 1);
    }
    if (!writeAt(0, reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size())))
        return Written::NotWritten;
    return Written::Done;
}
