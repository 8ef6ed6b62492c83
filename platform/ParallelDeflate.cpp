#include "ParallelDeflate.h"

#include "ParallelTasks.h"

#include <zlib.h>

#include <algorithm>

namespace
{
// zlib counts in unsigned int; larger ranges are handed over in steps.
constexpr size_t kStep = size_t(1) << 30;

constexpr size_t kPieceBytes = ParallelDeflate::pieceBytes;
// What deflate may look back at: the end of the piece before.
constexpr size_t kWindowBytes = 32768;

bool deflateWhole(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    const size_t start = output.size();
    size_t consumed = 0;
    int result = Z_OK;
    uint8_t chunk[65536];
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < size) {
            const size_t step = std::min(kStep, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = uInt(step);
            consumed += step;
        }
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        result = ::deflate(&stream, consumed == size ? Z_FINISH : Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            deflateEnd(&stream);
            output.resize(start);
            return false;
        }
        output.insert(output.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
    }
    deflateEnd(&stream);
    return true;
}

// One piece of a stream coded in pieces: raw deflate blocks that go on
// from the window before it, ending on a byte boundary (a sync flush), or
// with the stream's final block for the last piece.
bool deflatePiece(const uint8_t* data, size_t begin, size_t end, bool last, std::vector<uint8_t>& coded)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const size_t window = std::min(kWindowBytes, begin);
    bool good = window == 0 || deflateSetDictionary(&stream, data + begin - window, uInt(window)) == Z_OK;
    coded.resize(size_t(deflateBound(&stream, uLong(end - begin))) + 64);
    stream.next_in = const_cast<Bytef*>(data + begin);
    stream.avail_in = uInt(end - begin);
    size_t produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    // deflate is called again only when it filled the room it was given.
    while (good) {
        if (produced == coded.size())
            coded.resize(coded.size() * 2);
        stream.next_out = coded.data() + produced;
        stream.avail_out = uInt(coded.size() - produced);
        const int result = ::deflate(&stream, flush);
        produced = coded.size() - stream.avail_out;
        if (result == Z_STREAM_END)
            break;
        good = (result == Z_OK || result == Z_BUF_ERROR) && (stream.avail_out == 0 || !last);
        if (good && !last && stream.avail_out != 0) {
            good = stream.avail_in == 0;
            break;
        }
    }
    deflateEnd(&stream);
    coded.resize(good ? produced : 0);
    // The pieces of one channel are all held until they are joined: keep
    // only what each produced, not its worst-case room.
    coded.shrink_to_fit();
    return good;
}
}  // namespace

ParallelDeflate::ParallelDeflate(const uint8_t* data, size_t size)
    : data_(data),
      size_(size),
      pieces_(size <= kPieceBytes ? 1 : (size + kPieceBytes - 1) / kPieceBytes),
      checks_(pieces_.size(), 0),
      good_(pieces_.size(), 0)
{
}

void ParallelDeflate::addTo(ParallelTasks& tasks)
{
    for (size_t i = 0; i < pieces_.size(); ++i)
        tasks.add([this, i] { codePiece(i); });
}

void ParallelDeflate::codePiece(size_t index)
{
    // An input of one piece is a plain zlib stream of its own.
    if (pieces_.size() == 1) {
        good_[0] = deflateWhole(data_, size_, pieces_[0]);
        return;
    }
    const size_t begin = index * kPieceBytes;
    const size_t end = std::min(size_, begin + kPieceBytes);
    checks_[index] = adler32(adler32(0, nullptr, 0), data_ + begin, uInt(end - begin));
    good_[index] = deflatePiece(data_, begin, end, index + 1 == pieces_.size(), pieces_[index]);
}

bool ParallelDeflate::finish(std::vector<uint8_t>& output)
{
    const size_t count = pieces_.size();
    size_t total = 6;
    for (size_t i = 0; i < count; ++i) {
        if (!good_[i])
            return false;
        total += pieces_[i].size();
    }
    if (count == 1) {
        output.insert(output.end(), pieces_[0].begin(), pieces_[0].end());
        return true;
    }
    uLong check = checks_[0];
    for (size_t i = 1; i < count; ++i) {
        const size_t length = std::min(size_, (i + 1) * kPieceBytes) - i * kPieceBytes;
        check = adler32_combine(check, checks_[i], z_off_t(length));
    }
    output.reserve(output.size() + total);
    // The header zlib writes for its default level and a 32 KB window.
    output.push_back(0x78);
    output.push_back(0x9C);
    for (std::vector<uint8_t>& piece : pieces_) {
        output.insert(output.end(), piece.begin(), piece.end());
        std::vector<uint8_t>().swap(piece);
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        output.push_back(uint8_t(check >> shift));
    return true;
}

bool ParallelDeflate::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    // One input of one piece needs no helper threads.
    if (size <= kPieceBytes)
        return deflateWhole(data, size, output);
    ParallelDeflate coder(data, size);
    ParallelTasks tasks;
    coder.addTo(tasks);
    tasks.run();
    return coder.finish(output);
}
