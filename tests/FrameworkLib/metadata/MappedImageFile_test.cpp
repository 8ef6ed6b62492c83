// Holding an image file in memory once for a metadata read.
#include <gtest/gtest.h>

#include "MappedImageFile.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using MetadataTestFiles::pattern;

TEST(MappedImageFile, HoldsTheWholeFileReadOrMapped)
{
    QTemporaryDir dir;
    // Small files are read, larger ones mapped; both give every byte.
    for (const qint64 size : {qint64(1), qint64(4096), qint64(MappedImageFile::kLargestRead),
                              qint64(MappedImageFile::kLargestRead) + 1, qint64(3 * 1024 * 1024 + 17)}) {
        const QString path = dir.filePath(QStringLiteral("f%1.jpg").arg(size));
        const QByteArray bytes = pattern(size);
        ASSERT_TRUE(MetadataTestFiles::writeFile(path, bytes));
        const MappedImageFile file(path);
        ASSERT_TRUE(file.isMapped()) << size;
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(std::memcmp(file.data(), bytes.constData(), size_t(size)), 0) << size;
        // The content hash of the bytes in memory is the file's.
        EXPECT_EQ(MetaDataIO::ComputeImageHash(file.data(), file.size()), MetaDataIO::ComputeImageHash(path)) << size;

        const QFileInfo info(path);
        EXPECT_EQ(file.lastModified(), info.lastModified().toUTC());
        EXPECT_EQ(file.lastModified().timeSpec(), Qt::UTC);
        const QDateTime birth = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        EXPECT_EQ(file.birthTime(), birth.toUTC());
    }
}

// Small files share one buffer per thread from one read to the next; files
// held at once, a larger one after a smaller and a file that fails to read
// in between each still give their own bytes.
TEST(MappedImageFile, SmallFilesReadOneAfterAnotherOrAtOnceKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    const QString large = dir.filePath(QStringLiteral("large.jpg"));
    const QByteArray smallBytes = pattern(3000);
    QByteArray largeBytes = pattern(200000);
    largeBytes[0] = 'L';
    ASSERT_TRUE(MetadataTestFiles::writeFile(small, smallBytes));
    ASSERT_TRUE(MetadataTestFiles::writeFile(large, largeBytes));
    {
        const MappedImageFile first(small);
        const MappedImageFile second(large);
        const MappedImageFile third(small);
        ASSERT_TRUE(first.isMapped() && second.isMapped() && third.isMapped());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(first.data()), int(first.size())), smallBytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(second.data()), int(second.size())), largeBytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(third.data()), int(third.size())), smallBytes);
    }
    for (const QString& path : {small, large, dir.filePath(QStringLiteral("missing.jpg")), small}) {
        const MappedImageFile file(path);
        if (path.endsWith(QLatin1String("missing.jpg"))) {
            EXPECT_FALSE(file.isMapped());
            continue;
        }
        ASSERT_TRUE(file.isMapped()) << path.toStdString();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.data()), int(file.size())),
                  path == small ? smallBytes : largeBytes);
    }
}

TEST(MappedImageFile, HoldsNothingButNonEmptyRegularFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(MetadataTestFiles::writeFile(dir.filePath("empty.jpg"), QByteArray()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    // A FIFO named like an image must not make the read wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.jpg")).constData(), 0600), 0);
    for (const QString& path : {QString(), dir.filePath("missing.jpg"), dir.filePath("empty.jpg"),
                                dir.filePath("folder.jpg"), dir.filePath("fifo.jpg")}) {
        const MappedImageFile file(path);
        EXPECT_FALSE(file.isMapped()) << path.toStdString();
        EXPECT_EQ(file.size(), 0);
        EXPECT_FALSE(file.lastModified().isValid());
    }
}

TEST(MappedImageFile, AFileCutShorterWhileMappedReadsAsZerosAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dng");
    const qint64 size = 4 * 1024 * 1024;
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, pattern(size)));
    const MappedImageFile file(path);
    ASSERT_TRUE(file.isMapped());
    EXPECT_FALSE(file.wasCutShort());
    const unsigned char first = file.data()[100];
    EXPECT_EQ(first, (unsigned char)((100 * 31 + 100 / 7) % 251));

    // Another program truncates the file in place.
    ASSERT_TRUE(QFile::resize(path, 8192));
    const volatile unsigned char* bytes = file.data();
    EXPECT_EQ(bytes[size - 1], 0);
    EXPECT_EQ(bytes[3 * 1024 * 1024], 0);
    EXPECT_TRUE(file.wasCutShort());
    // What is still in the file reads as before.
    EXPECT_EQ(bytes[100], first);

    // A second mapping of the file, made after the cut, is whole and not cut.
    const MappedImageFile again(path);
    EXPECT_TRUE(again.isMapped());
    EXPECT_EQ(again.size(), 8192);
    EXPECT_FALSE(again.wasCutShort());
}

TEST(MappedImageFileDeathTest, ABusErrorOutsideItsMappingsStillEndsTheProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.bin");
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, pattern(2 * 1024 * 1024)));
    // The guard is in place once any file has been mapped.
    const MappedImageFile mapped(path);
    ASSERT_TRUE(mapped.isMapped());
    EXPECT_EXIT(
        {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            void* own = ::mmap(nullptr, 2 * 1024 * 1024, PROT_READ, MAP_SHARED, fd, 0);
            if (::ftruncate(fd, 0) == 0)
                std::fprintf(stderr, "%d\n", int(static_cast<const volatile unsigned char*>(own)[1024 * 1024]));
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
    // So does a bus error signal sent to the program.
    EXPECT_EXIT(
        {
            ::raise(SIGBUS);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

} // namespace
