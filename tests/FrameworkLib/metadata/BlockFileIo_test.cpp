// The block-wise file source: addressing, reading in cached blocks, and
// metadata written back through it.
#include <gtest/gtest.h>

#include "BlockFileIo.h"
#include "MetadataTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using namespace MetadataTestFiles;

namespace {

// Checks BlockFileIo, an Exiv2 source that fetches a file in blocks and keeps them in memory,
// against files made through the plain file source. Tests either open a whole image through it or
// drive open, seek, read and mmap directly with 1024-byte blocks. They cover the address form,
// equal results for both sources, exceptions when data cannot be had, and metadata written back.
// Files live in a temporary directory that goes with the fixture.
class BlockFileIoTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    static std::unique_ptr<Exiv2::Image> openThroughBlocks(const QString& file, BlockFileIo** source = nullptr)
    {
        auto* io = new BlockFileIo(BlockFileIo::urlForPath(file), BlockFileIo::kBlockSize);
        // The image takes ownership of the source below, so the pointer handed out here is valid
        // only as long as the returned image lives.
        if (source)
            *source = io;
        Exiv2::BasicIo::AutoPtr owned(io);
        std::unique_ptr<Exiv2::Image> image(Exiv2::ImageFactory::open(owned).release());
        image->readMetadata();
        return image;
    }

    QString jpegWithMake(const QString& name, const char* make)
    {
        const QString file = path(name);
        writeFile(file, jpegOf(400, 300, 10, 200, 30));
        std::unique_ptr<Exiv2::Image> image = openFile(file);
        image->exifData()["Exif.Image.Make"] = make;
        image->xmpData()["Xmp.dc.title"] = "Title";
        image->writeMetadata();
        return file;
    }

    QTemporaryDir dir_;
};

TEST_F(BlockFileIoTest, PathsSurviveTheAddress)
{
    // A literal percent sign must itself be escaped, or decoding would misread the characters
    // after it. The last name adds UTF-8 letters and an apostrophe.
    for (const QString& name : {QStringLiteral("with blanks.jpg"), QStringLiteral("100% sure.jpg"),
                                QString::fromUtf8("caf\xc3\xa9 \xc3\xa0 l'eau.jpg")}) {
        const QString file = path(name);
        const std::string url = BlockFileIo::urlForPath(file);
        EXPECT_EQ(url.compare(0, 12, "blockfile://"), 0);
        EXPECT_EQ(url.find(' '), std::string::npos);
        EXPECT_EQ(BlockFileIo(url, 1024).filePath(), file.toStdString());
    }
}

TEST_F(BlockFileIoTest, ReadsTheSameMetadataAsThePlainSource)
{
    const QString file = jpegWithMake("a.jpg", "Blocky");
    BlockFileIo* source = nullptr;
    std::unique_ptr<Exiv2::Image> image = openThroughBlocks(file, &source);
    EXPECT_EQ(image->exifData()["Exif.Image.Make"].toString(), "Blocky");
    EXPECT_EQ(image->pixelWidth(), 400);

    // Read blocks are served from memory afterwards.
    const int reads = source->rangeReads();
    ASSERT_EQ(source->open(), 0);
    Exiv2::byte head[16];
    EXPECT_EQ(source->read(head, 16), 16);
    // The header was fetched while the metadata was read, so reading it again must not raise the
    // count.
    EXPECT_EQ(source->rangeReads(), reads);
    const QByteArray bytes = readFile(file);
    const Exiv2::byte* all = source->mmap();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(all), int(source->size())), bytes);
    source->munmap();
    source->close();
}

TEST_F(BlockFileIoTest, EmptyAndMissingFilesDoNotOpen)
{
    ASSERT_TRUE(writeFile(path("empty.jpg"), QByteArray()));
    for (const QString& file : {path("empty.jpg"), path("missing.jpg")}) {
        BlockFileIo source(BlockFileIo::urlForPath(file), 1024);
        EXPECT_THROW(source.open(), Exiv2::AnyError);
    }
}

TEST_F(BlockFileIoTest, BlocksOfAVanishedFileAreErrorsNotBytes)
{
    const QString file = jpegWithMake("gone.jpg", "Gone");
    BlockFileIo source(BlockFileIo::urlForPath(file), 1024);
    // Makes sure offset 2048, the start of the third block, lies well inside the file, so the
    // later failure comes from the fetch and not from the end of the file.
    ASSERT_GT(source.fileLength(), 2048 + 16);
    ASSERT_EQ(source.open(), 0);
    Exiv2::byte head[16];
    ASSERT_EQ(source.read(head, 16), 16);
    ASSERT_TRUE(QFile::remove(file));
    // The first block is in memory; the next one cannot be fetched.
    ASSERT_EQ(source.seek(0, Exiv2::BasicIo::beg), 0);
    EXPECT_EQ(source.read(head, 16), 16);
    ASSERT_EQ(source.seek(2048, Exiv2::BasicIo::beg), 0);
    EXPECT_THROW(source.read(head, 16), Exiv2::AnyError);
    // Mapping needs the whole file, so one block in memory is not enough.
    EXPECT_THROW(source.mmap(), Exiv2::AnyError);
}

TEST_F(BlockFileIoTest, FileTooLargeToHoldIsAnErrorNotACrash)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead of throwing";
#endif
    QFile sparse(path("huge.tif"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 1 << 40 does not fit an int. The file has a size of
    // one terabyte but holds no data.
    if (!sparse.resize(qint64(1) << 40))
        GTEST_SKIP() << "no sparse terabyte file here";
    sparse.close();
    BlockFileIo source(BlockFileIo::urlForPath(sparse.fileName()), 1024);
    try {
        source.open();
    } catch (const Exiv2::AnyError&) {
        // An Exiv2 error is the pass; another exception type, such as a bare std::bad_alloc, would
        // escape and fail the test.
        return;
    }
    GTEST_SKIP() << "this system reserves a terabyte without complaint";
}

TEST_F(BlockFileIoTest, WrittenMetadataReachTheFile)
{
    const QString file = jpegWithMake("w.jpg", "Before");
    std::unique_ptr<Exiv2::Image> image = openThroughBlocks(file);
    image->exifData()["Exif.Image.Make"] = "After";
    image->writeMetadata();
    // Destroys the image and its source before the file is opened again, so the check reads what
    // is on disk.
    image.reset();

    std::unique_ptr<Exiv2::Image> plain = openFile(file);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->exifData()["Exif.Image.Make"].toString(), "After");
    EXPECT_EQ(plain->pixelWidth(), 400);
}

} // namespace
