// Short videos written with OpenCV's built-in MJPEG writer: the reader returns
// their first frame in RGB order; damaged and missing files fail.
#include <gtest/gtest.h>

#include "ImageOrientation.h"
#include "ProgressAbortDelegate.h"
#include "VideoIO2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <memory>

namespace
{

// Lets a set number of queries pass and then asks for an abort on every later one. With 0 the
// first query already aborts; with 1 the first passes and the second aborts.
class AbortAfter : public ProgressAbortDelegate
{
public:
    explicit AbortAfter(int calls) : m_calls(calls) {}
    bool AbortRequested() override { return ++m_seen > m_calls; }

private:
    int m_calls;
    int m_seen = 0;
};

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Frames in BGR order: the first is red on its left half and blue on its
// right half; the others are green.
bool writeVideo(const QString& path, int frames)
{
    // Naming the backend keeps OpenCV from picking another one by its own order of preference, so
    // the test clip does not depend on which others are installed.
    cv::VideoWriter writer(QFile::encodeName(path).toStdString(), cv::CAP_OPENCV_MJPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10.0, cv::Size(kWidth, kHeight), true);
    if (!writer.isOpened())
        return false;
    for (int i = 0; i < frames; ++i) {
        // cv::Mat takes rows before columns, while cv::Rect below takes x, y, width and height.
        // The green of the later frames makes a read of the wrong frame show up in the colour
        // checks.
        cv::Mat frame(kHeight, kWidth, CV_8UC3, cv::Scalar(0, 200, 0));
        if (i == 0) {
            frame(cv::Rect(0, 0, kWidth / 2, kHeight)).setTo(cv::Scalar(0, 0, 230));
            frame(cv::Rect(kWidth / 2, 0, kWidth / 2, kHeight)).setTo(cv::Scalar(230, 0, 0));
        }
        writer.write(frame);
    }
    // Finishes the file, so that it is complete when the caller opens it.
    writer.release();
    return true;
}

// Gives empty bytes for a file that cannot be opened as well as for an empty one.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening for writing drops earlier content, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const uint8_t* pixel(const BFImageBuffer& image, int x, int y)
{
    // Holds for 8-bit images of three channels only. Rows are rowStride bytes apart, which may be
    // more than width * 3, and x and y are not checked against the image.
    return static_cast<const uint8_t*>(image.data) + int64_t(y) * image.rowStride + int64_t(x) * 3;
}

// Samples (16, 24) and (48, 24), the middle of each half, well away from the colour edge at x = 32
// where JPEG coding smears. The tolerance of 20 allows for lossy coding, yet red and blue swapped
// would miss by about 230.
void expectFirstFrame(const BFImageBuffer& image)
{
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    const uint8_t* left = pixel(image, kWidth / 4, kHeight / 2);
    EXPECT_NEAR(left[0], 230, 20);
    EXPECT_NEAR(left[1], 0, 20);
    EXPECT_NEAR(left[2], 0, 20);
    const uint8_t* right = pixel(image, 3 * kWidth / 4, kHeight / 2);
    EXPECT_NEAR(right[0], 0, 20);
    EXPECT_NEAR(right[1], 0, 20);
    EXPECT_NEAR(right[2], 230, 20);
}

class VideoIO2Test : public ::testing::Test
{
protected:
    // A failed assertion here makes googletest skip the test body, so tests may rely on the clip
    // being there. Each test gets its own folder and clip, removed with the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        video = dir.filePath(QStringLiteral("clip.avi"));
        ASSERT_TRUE(writeVideo(video, 5));
    }

    QTemporaryDir dir;
    QString video;
};

} // namespace

TEST_F(VideoIO2Test, ReadsFirstFrameInRgbOrder)
{
    VideoIO2 reader(video);
    QSize size;
    // The size is asked first and the same reader then reads the image, so the size query must not
    // use up the first frame.
    EXPECT_EQ(reader.readImageSize(size, true), ReadImageResult(GenericResultCode::Succeeded));
    EXPECT_EQ(size, QSize(kWidth, kHeight));

    BFImageBufferPtr output;
    EXPECT_EQ(reader.readImage(output, ReadImageOptions()), ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->bytesPerSample, 1);
    EXPECT_EQ(output->organization.colorChannels, 3);
    EXPECT_FALSE(output->organization.hasAlpha);
    EXPECT_EQ(output->organization.colorSpace, 1000);
    EXPECT_EQ(imageOrientationCode(output->organization), 1);
    expectFirstFrame(*output);
}

// A program of an installed tree (outside the build tree) loads the capture
// module from <prefix>/lib/lumivane/modules beside its <prefix>/bin; without the
// module its video reads fail and its log says so.
TEST_F(VideoIO2Test, AnInstalledProgramLoadsTheCaptureModuleBesideItsFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("lib/lumivane/modules"));
    const QString program = prefix.filePath("bin/VideoFirstFrame");
    const QString module = prefix.filePath("lib/lumivane/modules/lumivane-video-capture.so");
    // The program is taken from the folder of the running test, so it has to be built beside it.
    // QFile::copy carries the permissions over, which keeps the copy executable.
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("FrameworkImageIO_VideoFirstFrame"),
                            program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LV_VIDEO_CAPTURE_MODULE), module));
    const QString log = prefix.filePath("lumivane.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The log is read from this same folder, and the program stays out of the user's own home.
    environment.insert("HOME", prefix.path());

    // Runs the installed copy on the clip, hands back its standard output and returns its exit
    // code. Emptying the log first means that each check sees messages of its own run only.
    const auto run = [&](QByteArray& output) {
        QFile(log).open(QIODevice::WriteOnly | QIODevice::Truncate);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, {video});
        EXPECT_TRUE(process.waitForFinished(60000));
        output = process.readAllStandardOutput();
        return process.exitCode();
    };
    QByteArray output;
    ASSERT_EQ(run(output), 0) << readBytes(log).toStdString();
    // The left half of the first frame, red.
    int width = 0, height = 0, red = 0, green = 0, blue = 0;
    // Expects a line such as "64x48 230,0,0". sscanf returns the number of fields it filled, so
    // anything below 5 means that the output has another form.
    ASSERT_EQ(std::sscanf(output.constData(), "%dx%d %d,%d,%d", &width, &height, &red, &green, &blue), 5)
        << output.toStdString();
    EXPECT_EQ(QSize(width, height), QSize(kWidth, kHeight));
    EXPECT_NEAR(red, 230, 20);
    EXPECT_NEAR(green, 0, 20);
    EXPECT_NEAR(blue, 0, 20);
    // Without this check, the message looked for after the removal could have been there from the
    // start.
    EXPECT_FALSE(readBytes(log).contains("Video capture module")) << readBytes(log).toStdString();

    // The module is the one thing that changes between the runs, so the second result comes from
    // its absence.
    ASSERT_TRUE(QFile::remove(module));
    EXPECT_EQ(run(output), 1);
    EXPECT_TRUE(output.isEmpty());
    EXPECT_TRUE(readBytes(log).contains("Video capture module not found (looked for " + module.toUtf8() + ")"))
        << readBytes(log).toStdString();
}

TEST_F(VideoIO2Test, ConvenienceReadGoesThroughTheVideoReader)
{
    BFImageBufferPtr output;
    // Only the path is given, so the choice of reader is left to the call; the colours then show
    // that it decoded the clip.
    EXPECT_EQ(ImageIO2::readImageFile(video, output), ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(output);
    expectFirstFrame(*output);
}

TEST_F(VideoIO2Test, EveryReadReturnsTheFirstFrame)
{
    BFImageBufferPtr first;
    BFImageBufferPtr second;
    {
        // The scope ends the reader before the pixels are looked at. The second read must go back
        // to the start: carrying on to frame two would give green and fail the colour check.
        VideoIO2 reader(video);
        ASSERT_TRUE(reader.readImage(first, ReadImageOptions()).Succeeded());
        ASSERT_TRUE(reader.readImage(second, ReadImageOptions()).Succeeded());
    }
    // The buffers outlive the reader and do not share pixels.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->data, second->data);
    expectFirstFrame(*first);
    expectFirstFrame(*second);

    BFImageBufferPtr again;
    ASSERT_TRUE(VideoIO2(video).readImage(again, ReadImageOptions()).Succeeded());
    ASSERT_TRUE(again);
    expectFirstFrame(*again);
}

TEST_F(VideoIO2Test, RequestedSizeIsIgnoredAndOrientationApplied)
{
    struct Case {
        int width, height, orientation;
        QSize expected;
    };
    // Requests smaller and larger than the clip both give 64 by 48. Orientations 0, 1 and 3 keep
    // the sides, while 6 and 8 are quarter turns and give 48 by 64.
    const Case cases[] = {
        {16, 12, 0, QSize(kWidth, kHeight)},
        {640, 480, 1, QSize(kWidth, kHeight)},
        {-1, -1, 3, QSize(kWidth, kHeight)},
        {-1, -1, 6, QSize(kHeight, kWidth)},
        {-1, -1, 8, QSize(kHeight, kWidth)},
    };
    for (const Case& c : cases) {
        ReadImageOptions options;
        options.requestedWidth = c.width;
        options.requestedHeight = c.height;
        options.allowThumbnail = true;
        options.orientation = c.orientation;
        BFImageBufferPtr output;
        EXPECT_EQ(VideoIO2(video).readImage(output, options), ReadImageResult(GenericResultCode::Succeeded));
        ASSERT_TRUE(output);
        EXPECT_EQ(QSize(output->Width(), output->Height()), c.expected) << c.orientation;
        // The turn is already in the pixels, so the buffer must report 1; otherwise a caller would
        // turn it a second time.
        EXPECT_EQ(imageOrientationCode(output->organization), 1);
        EXPECT_FALSE(output->userFlag);
    }
    // Orientation 3 turns the frame: blue comes to the left.
    ReadImageOptions turned;
    turned.orientation = 3;
    BFImageBufferPtr output;
    ASSERT_TRUE(VideoIO2(video).readImage(output, turned).Succeeded());
    ASSERT_TRUE(output);
    // After the half turn, (16, 24) holds what was at (47, 23), which lies in the blue half; index
    // 2 is blue in RGB order.
    EXPECT_NEAR(pixel(*output, kWidth / 4, kHeight / 2)[2], 230, 20);
}

TEST_F(VideoIO2Test, AbortIsReportedAsAborted)
{
    // With 0 the first query stops the read, with 1 the second does, so the reader has to ask at
    // least twice before it delivers. Either way no image may be left in the output.
    for (int calls : {0, 1}) {
        ReadImageOptions options;
        options.orientation = 6;
        options.progress = std::make_shared<AbortAfter>(calls);
        BFImageBufferPtr output;
        const ReadImageResult result = VideoIO2(video).readImage(output, options);
        EXPECT_EQ(result.code, GenericResultCode::Aborted) << calls;
        EXPECT_FALSE(output);
    }
}

TEST_F(VideoIO2Test, DamagedAndMissingFilesFailWithoutImage)
{
    const QByteArray bytes = readBytes(video);
    // Makes sure that the first 64 bytes are a real cut and that taking 200 bytes off the end
    // below still leaves a file.
    ASSERT_GT(bytes.size(), 1000);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool write;
    };
    // The missing file is the one case that is not written, which sets it apart from the empty
    // file with the same bytes.
    const Case cases[] = {
        {"missing.avi", QByteArray(), false},
        {"empty.avi", QByteArray(), true},
        {"text.mp4", QByteArray("plain text, no video in here"), true},
        {"header.avi", bytes.left(64), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.write) {
            ASSERT_TRUE(writeBytes(path, c.bytes));
        }
        VideoIO2 reader(path);
        BFImageBufferPtr output;
        EXPECT_EQ(reader.readImage(output, ReadImageOptions()), ReadImageResult()) << c.name;
        EXPECT_FALSE(output) << c.name;
        // A second try on the same reader must fail in the same way, so a failed open leaves
        // nothing behind that looks like success.
        EXPECT_EQ(reader.readImage(output, ReadImageOptions()), ReadImageResult()) << c.name;
        // Starts from a size no case could produce, to show that a failed query leaves the
        // caller's value untouched.
        QSize size(3, 3);
        EXPECT_EQ(reader.readImageSize(size, false), ReadImageResult()) << c.name;
        EXPECT_EQ(size, QSize(3, 3)) << c.name;
    }

    // Cut inside the frame data: whatever the demuxer makes of it, a read
    // either fails without image or gives a whole frame.
    for (int keep : {bytes.size() / 3, bytes.size() - 200}) {
        const QString path = dir.filePath(QStringLiteral("cut%1.avi").arg(keep));
        ASSERT_TRUE(writeBytes(path, bytes.left(keep)));
        BFImageBufferPtr output;
        const ReadImageResult result = VideoIO2(path).readImage(output, ReadImageOptions());
        if (result.Succeeded()) {
            ASSERT_TRUE(output);
            EXPECT_EQ(output->Width(), kWidth);
        } else {
            EXPECT_EQ(result, ReadImageResult());
            EXPECT_FALSE(output);
        }
    }
}

TEST(VideoIO2Static, BackendNamesListOpenCvBackends)
{
    // The list depends on how OpenCV was built, so the test asks only for at least one name and no
    // blank ones.
    const QStringList names = VideoIO2::backendNames();
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_FALSE(name.isEmpty());
}

TEST(VideoIO2Factory, VideoPathsGiveTheVideoReader)
{
    // None of these files exists, so the reader is chosen from the path without opening anything,
    // and the capital letters of .AVI must not matter. A reader of another type would make the
    // cast give null.
    for (const char* name : {"/nonexistent/a.mp4", "/nonexistent/b.AVI", "/nonexistent/c.mov"}) {
        std::shared_ptr<ImageIO2> reader = ImageIO2::create(QString::fromLatin1(name));
        EXPECT_TRUE(std::dynamic_pointer_cast<VideoIO2>(reader)) << name;
    }
    EXPECT_FALSE(ImageIO2::createForType(8));
}
