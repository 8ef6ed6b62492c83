#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>

#include "GeneralFilter.h"
#include "ImageIO.h"
#include "ParameterKeys.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "Renderer.h"
#include "ShellTestFiles.h"
#include "StandaloneHostAdapter.h"
#include "StreamedImageFile.h"
#include "TiffFile.h"

using namespace amplon;
using namespace amplon::test;

namespace {

QStringList FolderEntries(QString const& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A photograph-like JPEG with EXIF, GPS, IPTC and XMP, as a camera leaves it.
QString TaggedJpeg(QString const& path, int width, int height)
{
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height),
                                        QStringLiteral("plasma:"), QStringLiteral("-quality"), QStringLiteral("92"), path});
    RunTool(QStringLiteral("exiftool"),
            {QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Brackenfold"),
             QStringLiteral("-EXIF:DateTimeOriginal=2026:05:04 10:11:12"), QStringLiteral("-GPSLatitude=51.5"),
             QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-IPTC:Keywords=harbour"),
             QStringLiteral("-XMP-dc:Title=Quay"), path});
    return path;
}

} // namespace

// The file written band by band as a render hands its rows over is the
// file ImageIO::write makes of the whole image, byte for byte: JPEG and
// TIFF, 8 and 16 bits, with profile, resolution and the carried metadata,
// for bands of one row, of a few, and the whole image at once.
TEST(StreamedSave, BandsOfAnyHeightGiveTheFileOfTheWholeImageWrite)
{
    QTemporaryDir dir;
    ImageIO io;
    io.read(TaggedJpeg(dir.filePath(QStringLiteral("source.jpg")), 90, 70));
    io.iccProfile = TestProfile();
    FilterParameters const parameters{{keys::ResizedResolution, 300.0}};
    int const width = 130, height = 97;
    for (int depth : {1, 2})
    {
        auto pixels = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                      IntRect(0, 0, width, height), depth);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
            {
                unsigned char* row = static_cast<unsigned char*>(pixels->data) + y * pixels->rowStride;
                int const v = (x * 7 + y * 13) % 256;
                if (depth == 1)
                    row[x] = static_cast<unsigned char>(v);
                else
                    reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v * 128 + y % 128);
            }
        for (char const* suffix : {"jpg", "tif"})
        {
            QString const whole = dir.filePath(QStringLiteral("whole.%1").arg(QLatin1String(suffix)));
            auto handed = pixels;
            io.write(QString(), whole, parameters, handed, 0.9f);
            QByteArray const expected = FileBytes(whole);
            ASSERT_FALSE(expected.isEmpty());
            for (int band : {1, 7, 64, height})
            {
                QString const path = dir.filePath(QStringLiteral("streamed.%1").arg(QLatin1String(suffix)));
                QFile::remove(path);
                auto file = io.streamedWrite(path, parameters, Vector2<int>(width, height), 0.9f);
                for (int top = 0; top < height; top += band)
                    file->Rows(BFImageBuffer(*pixels, IntRect(0, top, width, std::min(height, top + band))));
                file->Commit();
                EXPECT_EQ(FileBytes(path), expected) << suffix << ", " << depth * 8 << " bits, bands of " << band;
            }
        }
    }
    EXPECT_EQ(FolderEntries(dir.path()),
              QStringList({"source.jpg", "streamed.jpg", "streamed.tif", "whole.jpg", "whole.tif"}));
}

namespace {

// Full-contrast noise (samples of 0 and the largest): the content a JPEG
// takes the most bytes for.
std::shared_ptr<BFImageBuffer> Noise(int width, int height, int depth, unsigned seed)
{
    auto pixels = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                  IntRect(0, 0, width, height), depth);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
    {
        unsigned char* row = static_cast<unsigned char*>(pixels->data) + y * pixels->rowStride;
        for (int x = 0; x < width * 3; ++x)
        {
            bool const on = random() & 1;
            if (depth == 1)
                row[x] = on ? 255 : 0;
            else
                reinterpret_cast<uint16_t*>(row)[x] = on ? 32768 : 0;
        }
    }
    return pixels;
}

} // namespace

// What a streamed file will take is known before its first row: a TIFF's
// size to the byte (its head, carried metadata and profile included, and
// its rows), the most a JPEG of its size and quality can take, which even
// full-contrast noise stays within at any quality.
TEST(StreamedSave, TheRoomAFileTakesIsKnownBeforeItsRows)
{
    QTemporaryDir dir;
    QString const deep = dir.filePath(QStringLiteral("deep.tif"));
    RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x40"), QStringLiteral("plasma:"),
                                        QStringLiteral("-depth"), QStringLiteral("16"), deep});
    RunTool(QStringLiteral("exiftool"), {QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Brackenfold"),
                                         QStringLiteral("-XMP-dc:Title=Quay"), deep});
    QString const tagged = TaggedJpeg(dir.filePath(QStringLiteral("tagged.jpg")), 60, 40);
    FilterParameters const parameters{{keys::ResizedResolution, 300.0}};
    struct Case
    {
        QString source;
        int depth;
        int width, height;
    } const cases[] = {{tagged, 1, 130, 97}, {tagged, 1, 1, 1}, {deep, 2, 130, 97}, {deep, 2, 2000, 3}};
    for (Case const& c : cases)
    {
        ImageIO io;
        io.read(c.source);
        io.iccProfile = TestProfile();
        ASSERT_EQ(io.image->bytesPerSample, c.depth);
        QString const path = dir.filePath(QStringLiteral("out.tif"));
        auto file = io.streamedWrite(path, parameters, Vector2<int>(c.width, c.height), 0.9f);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->SizeIsExact());
        qint64 const needed = file->BytesNeeded();
        // Its head is on the disk already; the rest is to come.
        EXPECT_GT(file->BytesToCome(), qint64(c.width) * 3 * c.depth * c.height - 1);
        EXPECT_LT(file->BytesToCome(), needed);
        file->Rows(*Noise(c.width, c.height, c.depth, 5));
        ASSERT_TRUE(file->Commit());
        EXPECT_EQ(QFileInfo(path).size(), needed) << c.width << " x " << c.height << " at " << c.depth * 8 << " bits";
        QFile::remove(path);
    }
    ImageIO io;
    io.read(tagged);
    io.iccProfile = TestProfile();
    for (float quality : {1.0f, 0.99f, 0.95f, 0.9f, 0.89f, 0.75f, 0.5f, 0.4f, 0.2f, 0.05f})
    {
        QString const path = dir.filePath(QStringLiteral("noise.jpg"));
        int const width = 1024, height = 1024;
        auto file = io.streamedWrite(path, parameters, Vector2<int>(width, height), quality);
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->SizeIsExact());
        qint64 const most = file->BytesNeeded();
        file->Rows(*Noise(width, height, 1, 7));
        ASSERT_TRUE(file->Commit());
        qint64 const taken = QFileInfo(path).size();
        EXPECT_LE(taken, most) << "quality " << quality;
        // A bound, not a guess many times over the worst.
        EXPECT_GT(taken, most / 2) << "quality " << quality;
        QFile::remove(path);
    }
}

// Cancel once the file's data are on the disk, before it takes its name:
// no file, no temporary, and a file it would have replaced as it was.
TEST(StreamedSave, ACommitStoppedBeforeTheRenameLeavesNoFile)
{
    QTemporaryDir dir;
    ImageIO io;
    io.read(TaggedJpeg(dir.filePath(QStringLiteral("source.jpg")), 60, 40));
    for (char const* suffix : {"jpg", "tif"})
    {
        QString const target = dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(suffix)));
        {
            QFile existing(target);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("the user's");
        }
        auto file = io.streamedWrite(target, FilterParameters(), Vector2<int>(64, 32), 0.9f);
        ASSERT_TRUE(file);
        file->Rows(*Noise(64, 32, 1, 3));
        bool asked = false;
        EXPECT_FALSE(file->Commit([&asked] { return asked = true; }));
        EXPECT_TRUE(asked);
        file.reset();
        EXPECT_EQ(FileBytes(target), QByteArray("the user's")) << suffix;
        QFile::remove(target);
    }
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"source.jpg"});
}

namespace {

// The saving delegate with its file's rows passed through: at the band
// given the render is cancelled (the rows wait until the run has asked
// whether to stop) or the write fails; or Cancel comes once the last rows
// are in the file, while it is ended and put in place.
class InterruptedSave : public RenderAndSaveToDiskDelegate
{
public:
    enum Ending
    {
        Saved,
        Cancelled,
        Failed,
        CancelledAtTheEnd,
    };

    InterruptedSave(Ending e, int band) : RenderAndSaveToDiskDelegate(nullptr, QString(), QStringLiteral("_big"), 90), ending(e), atBand(band) {}

    std::shared_ptr<OutputRowSink> StreamedOutput(Vector2<int> size) override
    {
        // The delegate's own hold on its file is the only one.
        std::shared_ptr<OutputRowSink> const own = RenderAndSaveToDiskDelegate::StreamedOutput(size);
        file = own.get();
        height = size.y;
        return own ? std::make_shared<Passing>(*this) : nullptr;
    }
    bool AbortRequested() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping)
            return false;
        asked = true;
        answered.notify_all();
        return true;
    }
    void EndBatch(QString const& errors) override { reported = errors; }

    class Passing : public OutputRowSink
    {
    public:
        explicit Passing(InterruptedSave& s) : save(s) {}
        void Rows(BFImageBuffer const& rows) override { save.Pass(rows); }

    private:
        InterruptedSave& save;
    };

    void Pass(BFImageBuffer const& rows)
    {
        int const band = bands++;
        if (ending == Failed && band == atBand)
            throw std::runtime_error("the disk went away");
        file->Rows(rows);
        if (ending == CancelledAtTheEnd && rows.area.bottom == height)
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        if (ending == Cancelled && band == atBand)
        {
            std::unique_lock<std::mutex> lock(mutex);
            stopping = true;
            answered.wait_for(lock, std::chrono::seconds(10), [this] { return asked; });
        }
    }

    Ending ending;
    int atBand;
    int bands = 0;
    int height = 0;
    OutputRowSink* file = nullptr;
    QString reported;
    std::mutex mutex;
    std::condition_variable answered;
    bool stopping = false;
    bool asked = false;
};

} // namespace

// A render cancelled or failing after its first rows are in the file leaves
// neither the result nor its temporary file in the folder, and so does
// Cancel once its last rows are in, while the file is ended and put in
// place; one that ends leaves the result alone.
TEST(StreamedSave, ACancelledOrFailedRenderLeavesNoFileAndNoTemporary)
{
    QTemporaryDir dir;
    QString const input = TaggedJpeg(dir.filePath(QStringLiteral("harbour.jpg")), 240, 180);
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    ASSERT_TRUE(general);
    adapter.addFiles({input});
    QList<int> const ids = adapter.imageIDs();
    ASSERT_EQ(ids.size(), 1);
    struct Case
    {
        InterruptedSave::Ending ending;
        int band;
        int result;
        QStringList left;
        QString reported;
    } const cases[] = {
        {InterruptedSave::Saved, 0, 0, {"harbour.jpg", "harbour_big.jpg"}, QString()},
        {InterruptedSave::Cancelled, 0, 1, {"harbour.jpg"}, QString()},
        {InterruptedSave::Cancelled, 2, 1, {"harbour.jpg"}, QString()},
        {InterruptedSave::CancelledAtTheEnd, 0, 1, {"harbour.jpg"}, QString()},
        // A failed render is not a save failure, but it is reported.
        {InterruptedSave::Failed, 1, -1, {"harbour.jpg"}, QStringLiteral("Unable to render '%1'.\n").arg(input)},
        {InterruptedSave::Failed, 3, -1, {"harbour.jpg"}, QStringLiteral("Unable to render '%1'.\n").arg(input)},
    };
    for (auto const& c : cases)
    {
        QFile::remove(dir.filePath(QStringLiteral("harbour_big.jpg")));
        InterruptedSave save(c.ending, c.band);
        Renderer renderer;
        EXPECT_EQ(renderer.renderToDisk(save, ids), c.result) << c.ending << " at " << c.band;
        EXPECT_GT(save.bands, c.band) << "the rows went out as they were finished";
        EXPECT_EQ(FolderEntries(dir.path()).join(' ').toStdString(), c.left.join(' ').toStdString())
            << c.ending << " at " << c.band;
        EXPECT_EQ(save.reported, c.reported) << c.ending << " at " << c.band;
    }
}

namespace {

// The saving delegate whose output folder is gone while the result's file
// is opened, and back for the rest of the batch.
class FolderGoneAtOpen : public RenderAndSaveToDiskDelegate
{
public:
    explicit FolderGoneAtOpen(QString const& folder)
        : RenderAndSaveToDiskDelegate(nullptr, folder, QStringLiteral("_big"), 90), out(folder)
    {
    }

    std::shared_ptr<OutputRowSink> StreamedOutput(Vector2<int> size) override
    {
        QDir(out).removeRecursively();
        std::shared_ptr<OutputRowSink> const own = RenderAndSaveToDiskDelegate::StreamedOutput(size);
        QDir().mkpath(out);
        return own;
    }
    void EndBatch(QString const& errors) override { reported = errors; }

    QString out;
    QString reported;
};

} // namespace

// A result whose file cannot be opened fails with the cause, before any
// render, rather than after a whole render for a save that fails alike.
TEST(StreamedSave, AFileThatCannotBeOpenedFailsTheImageWithItsCause)
{
    QTemporaryDir dir;
    QString const input = TaggedJpeg(dir.filePath(QStringLiteral("harbour.jpg")), 240, 180);
    QString const out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    ASSERT_TRUE(general);
    adapter.addFiles({input});
    QList<int> const ids = adapter.imageIDs();
    ASSERT_EQ(ids.size(), 1);
    FolderGoneAtOpen save(out);
    Renderer renderer;
    EXPECT_EQ(renderer.renderToDisk(save, ids), -1);
    EXPECT_TRUE(FolderEntries(out).isEmpty());
    // The line names the file it would have written, the cause the folder.
    QString const prefix = QStringLiteral("Unable to save '%1/harbour_big.jpg': ").arg(out);
    EXPECT_TRUE(save.reported.startsWith(prefix)) << save.reported.toStdString();
    EXPECT_TRUE(save.reported.contains(out)) << save.reported.toStdString();
    EXPECT_EQ(save.savedCount, 0);
}

// A TIFF whose rows would not fit one strip of a classic TIFF is not
// streamed: no streamed file is made for it, so the whole result's write
// (in several strips) takes it.
TEST(StreamedSave, ATiffTooLargeForOneStripIsNotStreamed)
{
    QTemporaryDir dir;
    ImageIO io;
    struct Case
    {
        int width, height, bytesPerSample;
        qint64 head;
        bool fits;
    } const cases[] = {
        {1000, 1000, 1, 0, true},
        // 4 GiB less one byte of rows: 3 x 1431655765 bytes.
        {1431655765, 1, 1, 0, true},
        {1431655765, 1, 1, 1, false},
        {715827882, 1, 2, 3, true},
        {715827882, 1, 2, 4, false},
        {40000, 20000, 2, 0, false},
        {0, 10, 1, 0, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TiffFile::RowAppender::Fits(c.width, c.height, c.bytesPerSample, c.head), c.fits)
            << c.width << " x " << c.height << " x " << c.bytesPerSample << " after " << c.head;
    QString const path = dir.filePath(QStringLiteral("big.tif"));
    EXPECT_FALSE(io.streamedWrite(path, FilterParameters(), Vector2<int>(40000, 20000), 0.9f));
    EXPECT_TRUE(io.streamedWrite(path, FilterParameters(), Vector2<int>(4000, 2000), 0.9f));
    EXPECT_TRUE(io.streamedWrite(dir.filePath(QStringLiteral("big.jpg")), FilterParameters(), Vector2<int>(40000, 20000), 0.9f));
}
