// Damaged JPEG files made from a good one: every read ends in an error
// result (or, where the damage costs no pixels, a whole image), never in a
// crash or a success without an image.
#include <gtest/gtest.h>

#include "JpegImageIO2.h"
#include "JpegTestFiles.h"
#include "MinimalStandardRandom.h"
#include "ProgressAbortDelegate.h"

#include <QTemporaryDir>

#include <jpeglib.h>

#include <functional>

#include <sys/mman.h>

using namespace JpegTestFiles;

namespace {

// Offset of the first marker with this code, or -1.
int findMarker(const QByteArray& jpeg, int code)
{
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.constData());
    // Starts behind the two-byte start marker, which has no length field.
    int pos = 2;
    // The four bytes are the marker and its length, so both can be read without passing the end. A
    // byte other than 0xFF where a marker is due ends the search.
    while (pos + 4 <= jpeg.size() && p[pos] == 0xFF) {
        if (p[pos + 1] == code)
            return pos;
        // Behind the start-of-scan marker comes compressed data that cannot be stepped over by a
        // length, so only header markers are found.
        if (p[pos + 1] == 0xDA)
            return -1;
        // The length is stored high byte first and counts its own two bytes but not the marker's.
        // The Exif block of goodFile() holds 20 bytes and so has the length 22; the next marker is
        // 2 + 22 = 24 bytes on.
        pos += 2 + ((p[pos + 2] << 8) | p[pos + 3]);
    }
    return -1;
}

void putShort(QByteArray& bytes, int offset, int value)
{
    // JPEG stores the high byte first: 60000 is 0xEA60, written as EA and then 60.
    bytes[offset] = char((value >> 8) & 0xFF);
    bytes[offset + 1] = char(value & 0xFF);
}

QByteArray goodFile(bool progressive = false)
{
    EncodeOptions options;
    options.width = 160;
    options.height = 120;
    options.progressive = progressive;
    // Gives the files a 0xE1 marker for the AppLength cases to damage. The length 20 is passed
    // explicitly because the data contains zero bytes, where a plain C string would end.
    options.markers.append({JPEG_APP0 + 1, QByteArray("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20)});
    return encode(options);
}

// Reads the damaged bytes every way the reader offers and checks the outcome.
void expectHandled(const QByteArray& bytes, const QString& file, bool mayDecode)
{
    ASSERT_TRUE(writeFile(file, bytes));
    // Once with -1 for both sides and once with 40 x 30, a quarter of what goodFile() encodes, so
    // that a scaled read meets the damage too.
    for (const std::pair<int, int>& size : {std::pair<int, int>{-1, -1}, {40, 30}}) {
        ReadImageOptions options;
        options.requestedWidth = size.first;
        options.requestedHeight = size.second;

        BFImageBufferPtr output;
        const ReadImageResult fromFile = JpegImageIO2(file).readImage(output, options);
        // mayDecode permits a success but does not demand one. Either way the result and the
        // output must agree: an image with a success, none and a stated reason with a failure.
        if (fromFile.Succeeded()) {
            EXPECT_TRUE(mayDecode);
            EXPECT_TRUE(output);
        } else {
            EXPECT_FALSE(output);
            EXPECT_NE(fromFile.failReason, ReadImageFailReason::NoReason);
        }

        BFImageBufferPtr fromMemory;
        const ReadImageResult memory = JpegImageIO2::decodeJpegBytes(bytes, fromMemory, options, false);
        // Reading from memory must reach the same verdict as reading the file, whichever it is.
        EXPECT_EQ(memory.Succeeded(), fromFile.Succeeded());
        if (memory.Succeeded()) {
            EXPECT_TRUE(fromMemory);
        }
    }
    // The size is not compared with anything; the call only has to return on damaged bytes.
    QSize size;
    JpegImageIO2(file).readImageSize(size, true);
    // The header check of the bytes in memory gives the file check's verdict.
    const ReadImageResult check = JpegImageIO2::checkJpegFile(file, true);
    EXPECT_EQ(JpegImageIO2::checkJpegData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), true),
              check);
}

struct Damage {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Gets its own copy of the good file, which it may change in place and return.
    std::function<QByteArray(QByteArray)> make;
    bool mayDecode;  // the damage may cost no pixels
};

// GoogleTest builds a new fixture for each Damage, so the cases can all use the same file name in
// folders of their own.
class JpegDamagedFileTest : public ::testing::TestWithParam<Damage>
{
protected:
    QTemporaryDir dir_;
};

TEST_P(JpegDamagedFileTest, GivesAnErrorAndNoCrash)
{
    expectHandled(GetParam().make(goodFile()), dir_.filePath("damaged.jpg"), GetParam().mayDecode);
}

QByteArray truncated(const QByteArray& bytes, double fraction)
{
    return bytes.left(int(bytes.size() * fraction));
}

// Offsets from the frame marker 0xC0: the segment length is at +2, the height at +5, the width at
// +7 and the component count at +9. TruncatedInHeader keeps six bytes from the marker and so cuts
// the height in half. The AppLengthTooShort, WithoutEndMarker and EntropyDataBitFlips rows may
// still decode, as their damage can leave all the pixels readable.
INSTANTIATE_TEST_SUITE_P(
    Corpus, JpegDamagedFileTest,
    ::testing::Values(
        Damage{"Empty", [](QByteArray) { return QByteArray(); }, false},
        Damage{"OnlyStartMarker", [](QByteArray b) { return b.left(2); }, false},
        Damage{"TruncatedInHeader", [](QByteArray b) { return b.left(findMarker(b, 0xC0) + 6); }, false},
        Damage{"TruncatedAfterHeader", [](QByteArray b) { return b.left(findMarker(b, 0xC4) + 30); }, false},
        Damage{"TruncatedAtQuarter", [](QByteArray b) { return truncated(b, 0.25); }, false},
        Damage{"TruncatedAtHalf", [](QByteArray b) { return truncated(b, 0.5); }, false},
        Damage{"TruncatedAtNinetyPercent", [](QByteArray b) { return truncated(b, 0.9); }, false},
        Damage{"WithoutEndMarker", [](QByteArray b) { return b.left(b.size() - 2); }, true},
        Damage{"AppLengthTooShort",
               [](QByteArray b) { putShort(b, findMarker(b, 0xE1) + 2, 1); return b; }, true},
        Damage{"AppLengthBeyondFile",
               [](QByteArray b) { putShort(b, findMarker(b, 0xE1) + 2, 0xFFFF); return b; }, false},
        Damage{"QuantTableLengthWrong",
               [](QByteArray b) { putShort(b, findMarker(b, 0xDB) + 2, 20); return b; }, false},
        Damage{"FrameLengthWrong",
               [](QByteArray b) { putShort(b, findMarker(b, 0xC0) + 2, 5); return b; }, false},
        Damage{"ZeroWidth", [](QByteArray b) { putShort(b, findMarker(b, 0xC0) + 7, 0); return b; }, false},
        Damage{"HugeDimensions",
               [](QByteArray b) {
                   // 60000 x 60000 is 3.6 billion pixels, more than a signed 32-bit int can count.
                   putShort(b, findMarker(b, 0xC0) + 5, 60000);
                   putShort(b, findMarker(b, 0xC0) + 7, 60000);
                   return b;
               },
               false},
        Damage{"WideDimensions",
               [](QByteArray b) { putShort(b, findMarker(b, 0xC0) + 7, 65500); return b; }, false},
        Damage{"TwelveComponents", [](QByteArray b) { b[findMarker(b, 0xC0) + 9] = 12; return b; }, false},
        Damage{"EntropyDataBitFlips",
               [](QByteArray b) {
                   // A fixed seed gives the same flips in each run, so a failure can be repeated.
                   MinimalStandardRandom random(7);
                   const int start = findMarker(b, 0xC4) + 200;
                   for (int i = 0; i < 40; ++i) {
                       // The bound stops short of the last two bytes, which leaves the end marker
                       // whole.
                       const int at = start + random.NextInt(b.size() - start - 2);
                       // The exclusive or changes a single bit of the chosen byte; a second hit on
                       // the same bit would restore it.
                       b[at] = char(b[at] ^ char(1 << random.NextInt(8)));
                   }
                   return b;
               },
               true}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(JpegHugeDimensions, FullSizeReadIsRefusedBeforeAllocating)
{
    QByteArray bytes = goodFile();
    putShort(bytes, findMarker(bytes, 0xC0) + 5, 60000);
    putShort(bytes, findMarker(bytes, 0xC0) + 7, 60000);
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false);
    // The decoder and the header check name the same excess differently: a full-size decode
    // reports SizeLimit with OutOfMemory, while the checks below report TooManyPixels.
    EXPECT_EQ(result.failReason, ReadImageFailReason::SizeLimit);
    EXPECT_EQ(result.failInfo, ReadImageFailInfo::OutOfMemory);
    EXPECT_FALSE(output);

    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("huge.jpg"), bytes));
    const ReadImageResult check = JpegImageIO2::checkJpegFile(dir.filePath("huge.jpg"), true);
    EXPECT_EQ(check.failInfo, ReadImageFailInfo::TooManyPixels);
    QSize stored;
    EXPECT_EQ(JpegImageIO2::checkJpegData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                          true, &stored)
                  .failInfo,
              ReadImageFailInfo::TooManyPixels);
    // The announced size is handed out even though the check fails, so a caller can still tell how
    // large the file claims to be.
    EXPECT_EQ(stored, QSize(60000, 60000));
}

TEST(JpegHugeDimensions, ProgressiveFilesAreRefusedAtAnyScale)
{
    QByteArray bytes = goodFile(true);
    // Progressive files use 0xC2 as frame marker in place of 0xC0; the height and width lie at the
    // same offsets.
    const int frame = findMarker(bytes, 0xC2);
    ASSERT_GT(frame, 0);
    putShort(bytes, frame + 5, 60000);
    putShort(bytes, frame + 7, 60000);
    // A small request does not help here: libjpeg keeps the coefficients of the whole picture in
    // memory for a progressive file, however small the output is.
    ReadImageOptions options;
    options.requestedWidth = 100;
    options.requestedHeight = 100;
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, options, false);
    EXPECT_EQ(result.failReason, ReadImageFailReason::Unsupported);
    EXPECT_EQ(result.failInfo, ReadImageFailInfo::TooManyPixels);
}

TEST(JpegHugeDimensions, ArithmeticFilesFarTooShortForTheirSizeAreRefused)
{
    // A few hundred bytes of arithmetic-coded progressive data announcing
    // 16135 x 12289 pixels: the decoder would fill 200 Mpx with zeros.
    EncodeOptions options;
    options.progressive = true;
    options.arithmetic = true;
    // The 700 bytes of comment make the file longer without adding picture data, and the verdict
    // must stay the same.
    for (int padding : {0, 700}) {
        SCOPED_TRACE(padding);
        EncodeOptions padded = options;
        if (padding)
            padded.markers = {{JPEG_COM, QByteArray(padding, 'x')}};
        QByteArray bytes = encode(padded);
        // 0xCA marks a progressive frame with arithmetic coding.
        const int frame = findMarker(bytes, 0xCA);
        ASSERT_GT(frame, 0);
        putShort(bytes, frame + 5, 12289);
        putShort(bytes, frame + 7, 16135);
        BFImageBufferPtr output;
        const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, ReadImageOptions(), false);
        EXPECT_EQ(result.failReason, ReadImageFailReason::CorruptData);
        EXPECT_EQ(result.failInfo, ReadImageFailInfo::DecoderError);
        EXPECT_FALSE(output);
    }

    // Of its own size the same file reads.
    const QByteArray own = encode(options);
    BFImageBufferPtr output;
    // Proves that the refusals above come from the announced size and not from arithmetic coding
    // as such.
    EXPECT_TRUE(JpegImageIO2::decodeJpegBytes(own, output, ReadImageOptions(), false).Succeeded());
}

TEST(JpegDamagedProgressive, AbortIsHeardWhileTheScansAreRead)
{
    // libjpeg reads every scan of a progressive file before the first row;
    // fewer rows than one abort check of the row loop.
    EncodeOptions options;
    options.width = 2048;
    options.height = 96;
    options.progressive = true;
    const QByteArray bytes = encode(options);
    ReadImageOptions read;
    read.progress = std::make_shared<ProgressAbortDelegate>();
    read.progress->SetAbortRequested(true);
    BFImageBufferPtr output;
    const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, read, false);
    // Asks for Aborted itself, since a check for mere failure would also accept a decoding error.
    EXPECT_EQ(result.code, GenericResultCode::Aborted);
}

TEST(JpegDamagedProgressive, TruncatedProgressiveFilesFail)
{
    QTemporaryDir dir;
    const QByteArray bytes = goodFile(true);
    // Even the cut at 95 percent must fail. The scans of a progressive file refine the whole
    // picture in turn, so a lost end costs detail rather than just the bottom rows.
    for (double fraction : {0.3, 0.6, 0.95})
        expectHandled(truncated(bytes, fraction), dir.filePath("progressive.jpg"), false);
}

} // namespace

namespace {

// Bytes changed at random, mostly in the markers before the scan data, where
// a changed byte says most.
TEST(JpegRandomDamage, MutatedFilesNeverSucceedWithoutAnImage)
{
    const QByteArray good = goodFile();
    const QByteArray goodProgressive = goodFile(true);
    // All rounds draw from this one generator. The run is repeatable, but adding or removing a
    // draw changes the bytes of every later round.
    MinimalStandardRandom random(2024);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = (round % 2) ? goodProgressive : good;
        // Reaches a little past the first Huffman table marker, capped at the file size so that
        // each index stays inside the array.
        const int headerEnd = std::min<int>(bytes.size(), findMarker(bytes, 0xC4) + 120);
        const int changes = 1 + random.NextInt(4);
        for (int i = 0; i < changes; ++i) {
            // About one change in four may land anywhere in the file; the rest stay below
            // headerEnd.
            const int at = random.NextInt(4) == 0 ? random.NextInt(bytes.size()) : random.NextInt(headerEnd);
            bytes[at] = char(random.NextInt(256));
        }
        // About a third of the rounds also lose their end, but at least one byte is kept.
        if (random.NextInt(3) == 0)
            bytes.truncate(1 + random.NextInt(bytes.size()));
        for (int requested : {-1, 40}) {
            ReadImageOptions options;
            options.requestedWidth = requested;
            options.requestedHeight = requested;
            BFImageBufferPtr output;
            const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, options, false);
            // A failed read is a fine outcome here. A success has to bring an image, and the
            // ASSERT stops the test before a null output is used in the next check.
            if (result.Succeeded()) {
                ASSERT_TRUE(output) << "round " << round;
                EXPECT_GT(output->Width(), 0);
            }
        }
    }
}

// libjpeg faulting while it decodes (here: in the progress hook it calls, on
// a page that cannot be read) ends that read with a decoding error; the
// process goes on and reads the same file again.
class FaultingProgress : public ProgressAbortDelegate
{
public:
    // PROT_NONE forbids any access, so the first read from the page faults for certain. Each
    // object owns its page and unmaps it when destroyed.
    FaultingProgress() { page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }
    ~FaultingProgress() override { ::munmap(page, 4096); }
    // The volatile read must stay: without it the compiler could drop the access, and nothing
    // would fault.
    bool AbortRequested() override { return *static_cast<volatile char*>(page) != 0; }
    void* page;
};

TEST(JpegLibraryFault, AFaultInsideLibjpegFailsTheReadOnly)
{
    struct Case
    {
        const char* what;
        bool progressive;
    };
    const Case cases[] = {
        {"rows of a baseline file", false},
        {"scans of a progressive file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncodeOptions encoding;
        encoding.width = 640;
        encoding.height = 480;
        encoding.progressive = c.progressive;
        const QByteArray bytes = encode(encoding);
        ReadImageOptions read;
        read.requestedWidth = 320;
        read.requestedHeight = 240;
        // The reader asks this object for an abort while libjpeg is working, and that question is
        // what faults.
        read.progress = std::make_shared<FaultingProgress>();
        BFImageBufferPtr output;
        const ReadImageResult result = JpegImageIO2::decodeJpegBytes(bytes, output, read, false);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.failInfo, ReadImageFailInfo::DecoderError);
        // The faulting hook has to go before the second read. Its success with the same bytes and
        // options shows that the fault left nothing behind that spoils later decoding.
        read.progress.reset();
        EXPECT_TRUE(JpegImageIO2::decodeJpegBytes(bytes, output, read, false).Succeeded());
        EXPECT_TRUE(output);
    }
}

} // namespace
