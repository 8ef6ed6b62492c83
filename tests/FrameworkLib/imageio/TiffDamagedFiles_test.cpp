/*
 * Feeds damaged TIFF data to the reader and checks that result code and image agree, whether the
 * bytes come from a file or from memory. The damage is made by hand in single tags, by cutting a
 * file short and by changing random bytes of a written one, and these tests share one helper for
 * the checks. The last test reads a good and a damaged file on several threads at once and counts
 * failures of the good one only.
 */
#include "TiffImageIO2.h"

#include "TiffTestFiles.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace TiffTestFiles;

namespace
{
// Reads bytes both from a file and from memory; neither may report success
// without a whole image.
void expectNoFalseSuccess(const QString& path, const QByteArray& bytes, bool mustFail)
{
    ASSERT_TRUE(writeFile(path, bytes));
    BFImageBufferPtr fromFile;
    const ReadImageResult file = TiffImageIO2(path).read(fromFile, ReadImageOptions());
    BFImageBufferPtr fromMemory;
    const ReadImageResult memory = TiffImageIO2::readTiffFromMemory(bytes, fromMemory, ReadImageOptions());
    for (const auto& pair : {std::make_pair(file, fromFile), std::make_pair(memory, fromMemory)}) {
        // Where the pixels cannot be recovered, the result must also carry a reason, not just the
        // failed code.
        if (mustFail) {
            EXPECT_EQ(pair.first.code, GenericResultCode::Failed);
            EXPECT_NE(pair.first.failReason, ReadImageFailReason::NoReason);
        }
        if (pair.first.Succeeded()) {
            ASSERT_TRUE(pair.second);
            EXPECT_GT(pair.second->Width(), 0);
        } else {
            // A failed read must leave the buffer null, so that a caller cannot pick up a
            // half-read image.
            EXPECT_FALSE(pair.second);
        }
    }
}

QByteArray ramp(int bytes)
{
    QByteArray data;
    // The cast keeps the low eight bits, so the values wrap: index 8 gives 248 and index 9 gives
    // 279 - 256 = 23. As 31 is odd, 256 bytes pass before the pattern repeats.
    for (int i = 0; i < bytes; ++i)
        data.append(char(i * 31));
    return data;
}

TEST(TiffDamagedFiles, DamagedHeadersAndStripsGiveErrors)
{
    QTemporaryDir dir;
    const QByteArray pixels = ramp(16 * 8 * 3);
    // Builds a fresh file description at each call, so the damage of one case does not reach the
    // next. The 384 bytes of pixels match 16 x 8 pixels of three 8-bit samples.
    const auto good = [&] { return TiffBuilder::simple(16, 8, 3, 8, 2, pixels); };
    struct Case {
        const char* name;
        QByteArray tiff;
        bool mustFail;  // false: libtiff may recover the pixels, which are all there
    };
    // The numbers passed to longs, shorts and remove are TIFF tags, such as 273 for strip offsets
    // and 279 for strip byte counts. "strip data missing" stores 100 bytes but announces 384, so
    // nothing can bring back the rest. The float case announces 30000 x 20000 x 3 x 4 bytes, about
    // 7.2 GB, over twelve.
    const Case cases[] = {
        {"strip offset beyond the end", good().longs(273, {0x7fffff00}).build(), true},
        {"strip data missing", good().pixels(pixels.left(100)).longs(279, {uint32_t(pixels.size())}).build(), true},
        {"strip byte count beyond the end", good().longs(279, {0x7ffffff0}).build(), false},
        {"strip byte count too small", good().longs(279, {10}).build(), false},
        {"huge dimensions", TiffBuilder::simple(0xffffffffu, 0xffffffffu, 3, 8, 2, pixels).build(), true},
        {"wide but short", TiffBuilder::simple(2000000000u, 1, 3, 8, 2, pixels).build(), true},
        {"zero width", TiffBuilder::simple(0, 8, 3, 8, 2, pixels).build(), true},
        {"bits per sample 12", TiffBuilder::simple(16, 8, 3, 12, 2, pixels).build(), true},
        {"bits per sample 0", TiffBuilder::simple(16, 8, 3, 0, 2, pixels).build(), true},
        {"bits per sample 64", TiffBuilder::simple(16, 8, 3, 64, 2, pixels).build(), true},
        {"samples per pixel 0", good().shorts(277, {0}).build(), true},
        {"samples per pixel 60000", good().shorts(277, {60000}).build(), true},
        {"no strip offsets", good().remove(273).build(), true},
        {"no bits per sample", good().remove(258).build(), true},
        {"no image length", good().remove(257).build(), true},
        {"lzw strip of garbage", good().shorts(259, {5}).build(), true},
        {"deflate strip of garbage", good().shorts(259, {8}).build(), true},
        {"unknown compression", good().shorts(259, {60000}).build(), true},
        // Headers announcing gigabytes over a few bytes of strips.
        {"float gigabytes in twelve bytes", TiffBuilder::simple(30000, 20000, 3, 32, 2, ramp(12)).shorts(339, {3}).build(), true},
        {"deflated gigabytes in twelve bytes", TiffBuilder::simple(30000, 20000, 3, 16, 2, ramp(12)).shorts(259, {8}).build(), true},
        {"not a tiff", QByteArray("II*\0garbage", 11), true},
        {"empty", QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNoFalseSuccess(dir.filePath("damaged.tif"), c.tiff, c.mustFail);
    }
}

TEST(TiffDamagedFiles, TruncatedFilesNeverSucceedWithoutAnImage)
{
    QTemporaryDir dir;
    const QByteArray whole = TiffBuilder::simple(16, 8, 3, 8, 2, ramp(16 * 8 * 3)).build();
    // Starts with an empty file and stays below the full size, so the whole, valid file is never
    // among the cuts.
    for (int length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        // Cut before the directory's end: nothing readable is left.
        expectNoFalseSuccess(dir.filePath("cut.tif"), whole.left(length), true);
    }
}

TEST(TiffDamagedFiles, MutatedWrittenFilesNeverCrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("source.tif");
    // The braces matter: with empty parentheses after QString this line would declare a function.
    // The target path goes to writeImage instead.
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    options.tiffCompression = "ZIP";
    writer.setSaveOptions(options);
    ASSERT_TRUE(writer.writeImage(patternImage(3, true, 2, 24, 20), path, nullptr).Succeeded());
    const QByteArray original = readFile(path);
    ASSERT_FALSE(original.isEmpty());

    // The fixed seed gives the same mutations on each run, so the round number in a failure
    // message is enough to find them again.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped. The
        // first state is 3554416254, which gives 13884438 and, with % 4 below, three changes in
        // round 0.
        return state >> 8;
    };
    for (int round = 0; round < 400; ++round) {
        QByteArray mutated = original;
        const int changes = 1 + int(next() % 4);
        for (int i = 0; i < changes; ++i)
            mutated[int(next() % uint32_t(mutated.size()))] = char(next());
        SCOPED_TRACE(round);
        // A change may hit a harmless byte or write the value already there, so reading may
        // succeed; only a result that contradicts its image is an error.
        expectNoFalseSuccess(dir.filePath("mutated.tif"), mutated, false);
    }
}
}  // namespace

namespace
{
// libtiff's errors are kept per handle: threads reading damaged files never
// make a good file fail elsewhere.
TEST(TiffDamagedFiles, ErrorsOnOneThreadDoNotReachAnother)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.tif");
    TiffImageIO2 writer(QString{});
    ImageSaveOptions options;
    options.tiffCompression = "ZIP";
    writer.setSaveOptions(options);
    ASSERT_TRUE(writer.writeImage(patternImage(3, false, 1, 64, 64), good, nullptr).Succeeded());
    QByteArray damaged = readFile(good);
    // The first 200 and at least the last 400 bytes stay as written, and every third byte between
    // them is overwritten.
    for (int i = 200; i < damaged.size() - 400; i += 3)
        damaged[i] = char(i);

    std::atomic<int> goodFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The loop variable t is captured by value because it changes while the threads run. The
        // other captures are references, which hold because the threads are joined before the test
        // ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                BFImageBufferPtr image;
                if (t % 2 == 0) {
                    // Threads 0, 2 and 4 read the damaged data and ignore the result; 1, 3 and 5
                    // make 180 reads of the good file between them.
                    TiffImageIO2::readTiffFromMemory(damaged, image, ReadImageOptions());
                } else if (!TiffImageIO2::readTiffFile(good, image, ReadImageOptions()).Succeeded()) {
                    ++goodFailures;
                }
            }
        });
    }
    // Joining comes before the count is read, so that no read is still running, and destroying an
    // unjoined thread would end the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(goodFailures.load(), 0);
}
}  // namespace
