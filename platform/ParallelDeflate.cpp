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

bool ParallelDeflate::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    if (size <= kPieceBytes)
        return deflateWhole(data, size, output);
    // One zlib stream made of pieces coded at once, each with the end of the
    // one before as its window: a plain inflate reads it as any other. The
    // pieces have a fixed size, so the bytes do not depend on the machine.
    const size_t count = (size + kPieceBytes - 1) / kPieceBytes;
    std::vector<std::vector<uint8_t>> pieces(count);
    std::vector<uLong> checks(count);
    std::vector<char> good(count, 0);
    ParallelTasks tasks;
    for (size_t i = 0; i < count; ++i) {
        tasks.add([&, i] {
            const size_t begin = i * kPieceBytes;
            const size_t end = std::min(size, begin + kPieceBytes);
            checks[i] = adler32(adler32(0, nullptr, 0), data + begin, uInt(end - begin));
            good[i] = deflatePiece(data, begin, end, i + 1 == count, pieces[i]);
        });
    }
    tasks.run();
    size_t total = 6;
    for (size_t i = 0; i < count; ++i) {
        if (!good[i])
            return false;
        total += pieces[i].size();
    }
    uLong check = checks[0];
    for (size_t i = 1; i < count; ++i) {
        const size_t length = std::min(size, (i + 1) * kPieceBytes) - i * kPieceBytes;
        check = adler32_combine(check, checks[i], z_off_t(length));
    }
    output.reserve(output.size() + total);
    // The header zlib writes for its default level and a 32 KB window.
    output.push_back(0x78);
    output.push_back(0x9C);
    for (const std::vector<uint8_t>& piece : pieces)
        output.insert(output.end(), piece.begin(), piece.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        output.push_back(uint8_t(check >> shift));
    return true;
}

