// The enlargement through the host: a 1200 x 700 16-bit document enlarged
// twice by the Amplon 3 plug-in and the real amplon3 in server mode, compared
// pixel by pixel with what amplon3 renders of the same picture on its own,
// opened from a TIFF and enlarged with the same settings in its window.

#include "FilterCallRun.h"
#include "FourCharCode.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace hostplugin;

namespace {

// The size is the original's; both renders come out at 2400 x 1400. The buffer sizes, the layer
// header, the stored parameters and the comparison loops are all worked out from these two.
constexpr int Width = 1200, Height = 700;

// The picture in the application's units (0 .. 32768): soft waves for the
// resampling, hard-edged squares for the sharpening, different per channel.
std::vector<uint16_t> picture()
{
    // Interleaved samples, row by row from the top: channel c of pixel (x, y) stands at (y * Width
    // + x) * 3 + c. The host's layer takes whole rows of this by memcpy, so the order must stay
    // the same there.
    std::vector<uint16_t> samples(std::size_t(Width) * Height * 3);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The wave alone runs from 0.15 to 0.75, and a raised square reaches 0.95 at most,
                // so the picture never touches black or white, where clipping could hide a
                // difference.
                double v = 0.45 + 0.3 * std::sin(x * 0.031 + 1.7 * c) * std::cos(y * 0.043 - 0.6 * c);
                // Squares of 40 pixels, each raising exactly one channel: the square at the origin
                // has 0 % 3 and raises channel 0, its right neighbour raises channel 1. Pixel (0,
                // 0) thus has 0.45 + 0.2 = 0.65 in channel 0, stored as 21299.
                if (((x / 40) + (y / 40)) % 3 == c)
                    v += 0.2;
                v = std::min(1.0, std::max(0.0, v));
                samples[(std::size_t(y) * Width + x) * 3 + c] = uint16_t(std::lround(v * 32768.0));
            }
    return samples;
}

// The file's 16-bit samples for the application's, and back, as amplon3
// reads and writes them.
uint16_t toFile(uint32_t v)
{
    // Rounds to the nearest: 21299 becomes 42597, and 32768 becomes 65535. The input must not pass
    // 32768, as the result would no longer fit 16 bits; up to there the product fits 32 bits
    // unsigned.
    return uint16_t((v * 65535u + 16384u) >> 15);
}
uint16_t fromFile(uint32_t v)
{
    // Undoes toFile exactly for every value from 0 to 32768: 42597 gives 21299 again. The other
    // way is not one to one, since the file has about two values for each of the application's: 1
    // and 2 both give 1.
    return uint16_t((v * 32768u + 32768u) / 65535u);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when it goes out of scope, so a
    // program started after the return finds it complete.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

::testing::AssertionResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // A program that cannot be started also ends up here, as waitForFinished is false then. The
    // exit status is asked before the exit code, which means nothing after a crash.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << ": " << tool.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// amplon3 on its own: opens the TIFF with the settings file under the X
// server and is told OK from the keyboard; its enlarged file is written
// beside the original.
::testing::AssertionResult renderStandalone(const QString& home, const QString& display, const QString& tiff,
                                            const QString& setting)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // With these two unset, programs that follow the XDG convention fall back to folders under
    // HOME, which is the test's own, so the user's settings stay out of the render.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LV_AMPLON_BINARY), {QStringLiteral("-s:") + setting, tiff});
    if (!program.waitForStarted())
        return ::testing::AssertionFailure() << "amplon3 did not start";
    // Ends the program before reading, so that the message carries all it printed and no process
    // stays behind on the server.
    auto fail = [&program](const std::string& why) {
        program.kill();
        program.waitForFinished(5000);
        return ::testing::AssertionFailure() << why << ": " << program.readAll().toStdString();
    };
    // The title is a pattern, hence the escaped bar, which would otherwise separate two
    // alternatives.
    if (!FilterCallRun::pressInWindow(display, QStringLiteral("^Lumivane Software Amplon 3 \\| Amplon"),
                                      QStringLiteral("alt+o")))
        return fail("no window of amplon3 appeared");
    if (!program.waitForFinished(150000))
        return fail("amplon3 did not end after OK");
    if (program.exitCode() != 0)
        return ::testing::AssertionFailure() << "amplon3 ended with " << program.exitCode() << ": "
                                             << program.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// The output sharpening method named on both sides, or (-1) left out of
// both, so that each side takes its default.
class AmplonStandaloneMatch : public ::testing::TestWithParam<int>
{
};

} // namespace

// One picture takes two ways: as a TIFF through amplon3 alone, and as a raw layer through the
// plug-in. Each step needs the files of the one before, so the steps assert and a failure ends the
// test at once, before the pixels are compared.
TEST_P(AmplonStandaloneMatch, TheHostsTwiceEnlargedDocumentIsAmplonsOwnRenderSampleForSample)
{
    ASSERT_TRUE(QFileInfo(QStringLiteral(LV_AMPLON_BINARY)).isExecutable());
    XvfbServer server({{1280, 800}});
    LV_REQUIRE_XVFB(server);
    FilterCallRun run;
    const std::vector<uint16_t> samples = picture();

    // The same settings both ways: twice the size, some sharpening, no grain
    // (grain is random), the usual texture (a settings file always has it).
    const int sharpen = 20;
    const int outputMethod = GetParam();
    // An empty string for -1 makes the last placeholder of the settings file vanish, so the file
    // does not name the method at all; the stored parameters below leave it out under the same
    // condition.
    const QString outputMethodParam = outputMethod < 0 ? QString()
                                                       : QStringLiteral("<param keyid=\"%1\">%2</param>")
                                                             .arg(fourCharCode("SSom"))
                                                             .arg(outputMethod);
    QByteArray raw;
    raw.reserve(int(samples.size() * 2));
    for (uint16_t v : samples)
    {
        const uint16_t f = toFile(v);
        // Low byte first, to match the LSB given to convert: 42597 is 0xA665 and goes out as 65
        // A6.
        raw.append(char(f & 0xff)).append(char(f >> 8));
    }
    ASSERT_TRUE(writeFile(run.file("source.rgb"), raw));
    // Raw RGB has no header, so size, depth and byte order have to stand before the input's name.
    ASSERT_TRUE(runTool(QStringLiteral("convert"),
                        {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(Width).arg(Height), QStringLiteral("-depth"),
                         QStringLiteral("16"), QStringLiteral("-endian"), QStringLiteral("LSB"),
                         QStringLiteral("rgb:") + run.file("source.rgb"), run.file("source.tif")}));
    const QString setting = run.file("twice.r1o");
    ASSERT_TRUE(writeFile(
        setting,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<setting set=\"Amplon 3\" filter=\"Amplon\" bfxml_version=\"1\">\n"
                       "<languages><lang locale=\"en_US\" name=\"Twice\" category=\"\" desc=\"\"/></languages>\n"
                       "<parameters><param keyid=\"%1\">1</param><param keyid=\"%2\">200</param>"
                       "<param keyid=\"%3\">200</param><param keyid=\"%4\">%5</param><param keyid=\"%6\">0</param>"
                       "%7</parameters></setting>\n")
            .arg(fourCharCode("SSru"))
            .arg(fourCharCode("SSpw"))
            .arg(fourCharCode("SSph"))
            .arg(fourCharCode("SSha"))
            .arg(sharpen)
            .arg(fourCharCode("Ssgr"))
            .arg(outputMethodParam)
            .toUtf8()));
    ASSERT_TRUE(renderStandalone(run.root.path(), QString::fromStdString(server.display()), run.file("source.tif"),
                                 setting));
    ASSERT_TRUE(runTool(QStringLiteral("convert"), {run.file("source_enlarged.tif"), QStringLiteral("-depth"),
                                                    QStringLiteral("16"), QStringLiteral("-endian"), QStringLiteral("LSB"),
                                                    QStringLiteral("rgb:") + run.file("standalone.rgb")}));
    QFile standaloneFile(run.file("standalone.rgb"));
    ASSERT_TRUE(standaloneFile.open(QIODevice::ReadOnly));
    const QByteArray standalone = standaloneFile.readAll();
    // 2400 x 1400 pixels of 3 channels and 2 bytes, 20160000 bytes. The comparison indexes this
    // buffer without further checks, so a wrong size must stop the test here.
    ASSERT_EQ(standalone.size(), qint64(Width) * 2 * Height * 2 * 3 * 2);

    // Through the host: the canvas already grown to twice the size, the
    // picture in its top-left corner, as the automation leaves it.
    QByteArray layer = QStringLiteral("LVRAW %1 %2 3 2\n").arg(2 * Width).arg(2 * Height).toLatin1();
    // Taken before the samples are appended, as the rows are placed from the header's end.
    const int headerSize = layer.size();
    layer.append(QByteArray(int(std::size_t(2 * Width) * 2 * Height * 3 * 2), '\0'));
    // Rows are copied singly because the canvas is twice as wide: a row has 7200 bytes of picture,
    // but the next starts 14400 bytes on. The samples go in as they are, in the application's
    // units and without toFile; the rest of the canvas stays zero.
    for (int y = 0; y < Height; ++y)
        std::memcpy(layer.data() + headerSize + std::size_t(y) * 2 * Width * 3 * 2, samples.data() + std::size_t(y) * Width * 3,
                    std::size_t(Width) * 3 * 2);
    ASSERT_TRUE(writeFile(run.file("layer.in"), layer));
    // The same binary that rendered alone, so that both results come from one program.
    run.env.insert(QStringLiteral("LV_AMPLON_PLUGIN_APPLICATION"), QStringLiteral(LV_AMPLON_BINARY));
    ParameterMap stored;
    // The canvas is already 2400 x 1400, so the picture's own 1200 x 700 is passed separately.
    stored.set(keys::SourceWidth, int32_t(Width));
    stored.set(keys::SourceHeight, int32_t(Height));
    stored.set(fourCharCode("SSrw"), double(2 * Width));
    stored.set(fourCharCode("SSrh"), double(2 * Height));
    stored.set(fourCharCode("SSha"), int32_t(sharpen));
    stored.set(fourCharCode("Ssgr"), int32_t(0));
    stored.set(fourCharCode("Ssta"), int32_t(50));
    if (outputMethod >= 0)
        stored.set(fourCharCode("SSom"), int32_t(outputMethod));
    ASSERT_TRUE(FilterCallRun::writeParameters(run.file("params.in"), stored));
    run.run({QStringLiteral("plugin=") + FilterCallRun::module(QStringLiteral("Amplon3Plugin.so")),
             QStringLiteral("entry=AmplonEntryPoint"), QStringLiteral("area=0,0,%1,%2").arg(2 * Width).arg(2 * Height),
             QStringLiteral("bpc=2"), QStringLiteral("in=") + run.file("layer.in"),
             QStringLiteral("params=") + run.file("params.in"), QStringLiteral("out=") + run.file("out.raw")},
            300000);
    const std::string context = run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(run.finished) << context;
    ASSERT_EQ(run.starting(QStringLiteral("result ")),
              (QStringList{"result 1 0", "result 2 0", "result 3 0", "result 4 0", "result 5 0"}))
        << context;
    const FilterCallRun::Layer out = run.layer(QStringLiteral("out.raw"));
    // The loops below read the layer by these dimensions, so they are settled first.
    ASSERT_EQ(out.width, 2 * Width);
    ASSERT_EQ(out.height, 2 * Height);
    ASSERT_EQ(out.planes, 3);

    // Every sample, in the application's units.
    int64_t differing = 0;
    // Signed, unlike the worst difference: a mean near zero points to scattered differences, one
    // near the worst to a constant shift. Differences are gathered rather than asserted singly, as
    // there are 10080000 samples.
    double sumDiff = 0;
    int worst = 0;
    QString first;
    for (int y = 0; y < 2 * Height; ++y)
        for (int x = 0; x < 2 * Width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const std::size_t at = (std::size_t(y) * 2 * Width + x) * 3 + c;
                // Through uint8_t because char may be signed: a low byte of 0xA6 would otherwise
                // extend into the high bits and spoil the value.
                const uint16_t file = uint16_t(uint8_t(standalone[int(at * 2)]) | (uint8_t(standalone[int(at * 2 + 1)]) << 8));
                // Compared in the application's units, as the file's finer steps have no
                // counterpart in the host's layer.
                const int expected = fromFile(file);
                const int got = int(out.sample(x, y, c));
                if (got != expected)
                {
                    if (first.isEmpty())
                        first = QStringLiteral("(%1, %2) channel %3: %4, alone %5").arg(x).arg(y).arg(c).arg(got).arg(expected);
                    ++differing;
                    sumDiff += got - expected;
                    worst = std::max(worst, std::abs(got - expected));
                }
            }
    EXPECT_EQ(differing, 0) << "worst " << worst << ", first at " << first.toStdString() << " mean " << sumDiff / std::max<int64_t>(1, differing);
    for (int pid : run.applications())
        EXPECT_TRUE(FilterCallRun::gone(pid));
}

// Method 1 named, a method other than the default named, and none named.
INSTANTIATE_TEST_SUITE_P(OutputSharpening, AmplonStandaloneMatch, ::testing::Values(1, 2, -1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the minus of -1 cannot appear.
                             return info.param < 0 ? std::string("MethodLeftOut")
                                                   : "Method" + std::to_string(info.param);
                         });
