#include "PiecewiseDeflate.h"

#include "OneShotDeflate.h"
#include "ParallelTasks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes input(size_t size, int kind)
{
    Bytes bytes(size);
    uint32_t state = 11;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        switch (kind) {
        case 0: bytes[i] = uint8_t((i / 6) % 251); break;       // long matches
        case 1: bytes[i] = uint8_t(state >> 24); break;         // stored blocks
        case 2: bytes[i] = uint8_t((state >> 29) + i / 4096); break;  // literals of a few values
        default: bytes[i] = (i / 50000) % 2 ? uint8_t(state >> 24) : uint8_t(i % 7); break;  // blocks of each kind
        }
    }
    return bytes;
}

// The whole of coded as one zlib stream: what inflate gives back, or
// nothing when the stream does not end exactly at coded's end.
bool inflateWhole(const Bytes& coded, size_t size, Bytes& output)
{
    output.assign(size + 1, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(coded.data());
    stream.avail_in = uInt(coded.size());
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    output.resize(stream.total_out);
    inflateEnd(&stream);
    return whole;
}

Bytes code(const Bytes& data, size_t pieceBytes, size_t unit = 1)
{
    PiecewiseDeflate coder(PiecewiseDeflate::cut(data.size(), pieceBytes, unit),
                           [&data, pieceBytes, unit](size_t index, std::vector<uint8_t>& scratch) {
                               // Every other piece comes through the scratch copy.
                               const size_t step = std::max<size_t>(1, pieceBytes / unit) * unit;
                               const uint8_t* at = data.data() + index * step;
                               if (index % 2 == 0)
                                   return at;
                               scratch.assign(at, at + std::min(step, data.size() - index * step));
                               return const_cast<const uint8_t*>(scratch.data());
                           });
    ParallelTasks tasks;
    coder.addTo(tasks);
    tasks.run();
    EXPECT_TRUE(coder.good());
    const size_t told = coder.size();
    Bytes coded;
    EXPECT_TRUE(coder.finish([&coded](const uint8_t* bytes, size_t size) {
        coded.insert(coded.end(), bytes, bytes + size);
        return true;
    }));
    EXPECT_EQ(coded.size(), told);
    return coded;
}

}  // namespace

// Matches, stored blocks, literal runs and blocks of every kind one after
// another, in one piece, in pieces cut at any byte, and in pieces of whole
// rows: one zlib stream that zlib's inflate reads back whole, about as small
// as one coded on one core and with its header.
TEST(PiecewiseDeflate, PiecesJoinIntoOneStreamInflateReadsBack)
{
    struct Case
    {
        const char* name;
        size_t size;
        int kind;
        size_t pieceBytes;
        size_t unit;
    };
    const Case cases[] = {
        {"empty", 0, 0, 4096, 1},
        {"one piece", 3000, 0, 4096, 1},
        {"matches in pieces", size_t(3) << 20, 0, 65536, 1},
        {"stored blocks in pieces", size_t(1) << 20, 1, 100000, 1},
        {"literals in pieces", size_t(2) << 20, 2, 300001, 1},
        {"every kind in pieces", size_t(3) << 20, 3, 123457, 1},
        {"rows of 36000 bytes", 36000 * 200, 2, size_t(1) << 20, 36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = input(c.size, c.kind);
        const Bytes coded = code(data, c.pieceBytes, c.unit);
        Bytes output;
        ASSERT_TRUE(inflateWhole(coded, data.size(), output));
        EXPECT_TRUE(output == data);
        Bytes oneCore;
        ASSERT_TRUE(OneShotDeflate::deflate(data.data(), data.size(), oneCore));
        if (data.size() <= c.pieceBytes) {
            EXPECT_TRUE(coded == oneCore) << "one piece is coded as on one core";
        }
        // The header names the level the pieces are coded at.
        ASSERT_GE(coded.size(), 2u);
        EXPECT_EQ(Bytes(coded.begin(), coded.begin() + 2), Bytes(oneCore.begin(), oneCore.begin() + 2));
        EXPECT_LE(coded.size(), oneCore.size() + PiecewiseDeflate::cut(c.size, c.pieceBytes, c.unit).size() * 2048);
    }
}

TEST(PiecewiseDeflate, CutGivesPiecesOfWholeUnits)
{
    EXPECT_EQ(PiecewiseDeflate::cut(0, 100), std::vector<size_t>{0});
    EXPECT_EQ(PiecewiseDeflate::cut(250, 100), (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(PiecewiseDeflate::cut(36000 * 873, size_t(4) << 20, 36000),
              (std::vector<size_t>{36000 * 116, 36000 * 116, 36000 * 116, 36000 * 116, 36000 * 116, 36000 * 116,
                                   36000 * 116, 36000 * 61}));
    EXPECT_EQ(PiecewiseDeflate::cut(10, 100, 36), std::vector<size_t>{10});
}

// A sink that takes no more stops the stream: finish says so.
TEST(PiecewiseDeflate, ARefusingSinkFailsTheStream)
{
    const Bytes data = input(size_t(1) << 20, 3);
    PiecewiseDeflate coder(PiecewiseDeflate::cut(data.size(), 200000),
                           [&data](size_t index, std::vector<uint8_t>&) { return data.data() + index * 200000; });
    ParallelTasks tasks;
    coder.addTo(tasks);
    tasks.run();
    int parts = 0;
    EXPECT_FALSE(coder.finish([&parts](const uint8_t*, size_t) { return ++parts < 3; }));
    EXPECT_EQ(parts, 3);
}
