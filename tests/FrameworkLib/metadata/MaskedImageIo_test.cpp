// An Exiv2 source over a file's bytes with masks written over them, the file
// itself untouched.
#include "ConsoleLines.h"
#include "MappedFileGuard.h"
#include "MaskedImageIo.h"
#include "MetadataTestFiles.h"
#include "XmpPacketText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>

namespace {

using MetadataTestFiles::pattern;

QByteArray served(Exiv2::BasicIo& io)
{
    return QByteArray(reinterpret_cast<const char*>(io.mmap()), int(io.size()));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mask at the start, one across a page's end and one at the file's end
// are served; one past the end is passed over. The file and the bytes the
// memory copy was made from keep theirs.
TEST(MaskedImageIo, ServesTheMasksAndLeavesTheBytesAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("masked.tif");
    const QByteArray original = pattern(3 * 4096 + 100);
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, original));
    const QVector<EmbeddedXmp::Mask> masks = {
        { 0, "ab" },
        { 4094, "cdef" },
        { original.size() - 1, "g" },
        { original.size(), "h" },
    };
    QByteArray expected = original;
    expected.replace(0, 2, "ab").replace(4094, 4, "cdef").replace(original.size() - 1, 1, "g");

    const Exiv2::BasicIo::AutoPtr fromFile = MaskedImageIo::forFile(path, masks);
    ASSERT_TRUE(fromFile.get());
    EXPECT_EQ(served(*fromFile), expected);
    EXPECT_EQ(readAll(path), original);

    const QByteArray bytes = original;
    const Exiv2::BasicIo::AutoPtr fromBytes =
        MaskedImageIo::forBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), masks);
    ASSERT_TRUE(fromBytes.get());
    EXPECT_EQ(served(*fromBytes), expected);
    EXPECT_EQ(bytes, original);
}

// The file a read in memory came from stands in for it only with the same
// size and no packet over a bound once masked: a file that changed
// meanwhile is not taken.
TEST(MaskedImageIo, TheFileOfAReadInMemoryStandsInOnlyWhenItIsTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("read.jpg");
    const QByteArray signature("http://ns.adobe.com/xap/1.0/", 29);
    const QByteArray names = XmpPacketText::distinctNames(5001);
    const int length = 2 + signature.size() + names.size();
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE1", 4) + char(length >> 8) + char(length & 0xFF) +
                            signature + names + QByteArray("\xFF\xD9", 2);
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, jpeg));
    const QVector<EmbeddedXmp::Mask> masks = { { 6, "x" } };
    const size_t size = size_t(jpeg.size());
    EXPECT_TRUE(MaskedImageIo::forFileRead(path, size, masks).get());
    EXPECT_FALSE(MaskedImageIo::forFileRead(path, size - 1, masks).get());
    // No mask for the file's packet: the bytes read had none there.
    EXPECT_FALSE(MaskedImageIo::forFileRead(path, size, {}).get());
    EXPECT_FALSE(MaskedImageIo::forFileRead(dir.filePath("missing.jpg"), size, masks).get());
    // Nor is the file itself taken when its masks miss its packet: it was
    // rewritten, or cut shorter than where they fall, since it was checked.
    EXPECT_TRUE(MaskedImageIo::forFile(path, masks).get());
    EXPECT_FALSE(MaskedImageIo::forFile(path, {}).get());
    EXPECT_FALSE(MaskedImageIo::forFile(path, { { jpeg.size(), "x" } }).get());
}

// What is no regular file with bytes gives no source, at once: a pipe no
// one writes to, an empty file, a file of the kernel's that says it is
// empty, a folder.
TEST(MaskedImageIo, WhatHasNoBytesToMapGivesNoSource)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(MetadataTestFiles::writeFile(empty, QByteArray()));
    for (const QString& path : { pipe, empty, QStringLiteral("/proc/self/status"), dir.path() }) {
        EXPECT_FALSE(MaskedImageIo::forFile(path, { { 0, "x" } }).get()) << path.toStdString();
        EXPECT_FALSE(MaskedImageIo::forFileRead(path, 100, { { 0, "x" } }).get()) << path.toStdString();
    }
}

// Holds every guard slot for its life, as many files mapped at once would:
// a refused file can then only be copied.
class AllGuardsTaken
{
public:
    AllGuardsTaken()
    {
        for (int slot; (slot = MappedFileGuard::watch(region_, sizeof(region_))) >= 0;)
            slots_.push_back(slot);
    }
    ~AllGuardsTaken()
    {
        for (const int slot : slots_)
            MappedFileGuard::release(slot);
    }

private:
    unsigned char region_[1] = {};
    std::vector<int> slots_;
};

// With no guard free, a file is copied and masked as a mapped one is; a file
// too large to copy gives no source, its bytes never asked for in memory,
// and the log says why.
TEST(MaskedImageIo, AFileThatCannotBeMappedIsCopiedUpToABound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("copied.tif");
    const QByteArray original = pattern(2 * 4096 + 10);
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, original));
    // Sparse: it takes no room on disk.
    const QString huge = dir.filePath("huge.tif");
    ASSERT_TRUE(MetadataTestFiles::writeFile(huge, QByteArray()));
    ASSERT_TRUE(QFile::resize(huge, qint64(MaskedImageIo::kLargestCopy) + 4096));

    const AllGuardsTaken guards;
    ASSERT_LT(MappedFileGuard::watch(&original, 1), 0);
    const Exiv2::BasicIo::AutoPtr io = MaskedImageIo::forFile(path, { { 4095, "ab" } });
    ASSERT_TRUE(io.get());
    EXPECT_EQ(served(*io), QByteArray(original).replace(4095, 2, "ab"));
    EXPECT_FALSE(dynamic_cast<const MaskedImageIo&>(*io).wasCutShort());
    EXPECT_EQ(readAll(path), original);
    const ConsoleLines console;
    EXPECT_FALSE(MaskedImageIo::forFile(huge, { { 0, "x" } }).get());
    EXPECT_EQ(console.count(QStringLiteral("the metadata of %1 is not read").arg(huge)), 1)
        << console.text().toStdString();
}

// Another program cutting the mapped file shorter leaves zeros past its new
// end, and the source says so.
TEST(MaskedImageIo, AFileCutShorterWhileMappedSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.tif");
    const qint64 size = 4 * 1024 * 1024;
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, pattern(size)));
    const Exiv2::BasicIo::AutoPtr io = MaskedImageIo::forFile(path, { { 0, "x" } });
    ASSERT_TRUE(io.get());
    const auto& masked = dynamic_cast<const MaskedImageIo&>(*io);
    EXPECT_FALSE(masked.wasCutShort());
    ASSERT_TRUE(QFile::resize(path, 8192));
    const volatile unsigned char* bytes = io->mmap();
    EXPECT_EQ(bytes[size - 1], 0);
    EXPECT_EQ(bytes[0], 'x');
    EXPECT_TRUE(masked.wasCutShort());
}

} // namespace
