// The noise model's text reports, read back from memory streams and files.
#include "ElectronicNoiseModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// In order: pixel counts, sensor size in millimetres, base ISO with its dynamic range in stops,
// high ISO with its range, and the dead dimension of a pixel. The pitch follows as 36 mm / 6720 =
// 5.357 um.
void loadReferenceCamera(ElectronicNoiseModel& m)
{
    m.setCameraData(6720, 4480, 36.0f, 24.0f, 100.0f, 13.59f, 3200.0f, 10.66f, 0.1f);
}

// Runs a print into a memory stream and returns the text.
template <typename Print>
std::string captured(Print print)
{
    // open_memstream fills in the pointer and the size when the stream is flushed or closed, so
    // neither may be read before fclose. The buffer then belongs to the caller and is released
    // with free.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    print(stream);
    std::fclose(stream);
    // The string is built before the buffer is freed and takes its length from the stream, not
    // from a terminating zero.
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

bool contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

std::string readFile(QString const& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ElectronicNoiseModelReports, CameraSummary)
{
    ElectronicNoiseModel m;
    CameraNoiseData d;
    CameraNoiseData::copyName(d.make, "Canon");
    CameraNoiseData::copyName(d.model, "EOS 5D Mark IV");
    d.xPixels = 6720;
    d.yPixels = 4480;
    d.baseDR = 13.59f;
    d.highDR = 10.66f;
    d.pixelDeadDim = 0.1f;
    m.setCameraData(d);
    std::string const text = captured([&](FILE* f) { EXPECT_TRUE(m.printCameraData(f)); });
    // The whole text is compared, so a change to a column width, a unit or a blank line fails
    // here.
    EXPECT_EQ(text, "\ncamera make:    Canon\ncamera model:   EOS 5D Mark IV\n\n"
                    "   5.357  [um] pixel pitch\n"
                    "   48129  [e-] full well electrons\n"
                    "    3.90  [e-] amplifier electrons\n"
                    "    0.92  [e-] readout electrons\n\n"
                    "   13.59  dynamic range at   100\n"
                    "   10.66  dynamic range at  3200\n\n");
}

TEST(ElectronicNoiseModelReports, LinearNoiseReport)
{
    ElectronicNoiseModel m;
    loadReferenceCamera(m);
    m.setIso(65535, 2500.0f);
    std::string const text = captured([&](FILE* f) { m.printNoiseReport(f); });
    // rfind with start position 0 can match at the very beginning alone, which makes this a prefix
    // test. The full well is 48129 / 25 = 1925.2 electrons at ISO 2500. Code value 1 has the noise
    // sqrt(34.04 + 1012.31) = 32.3 and so the ratio 1 / 32.3 = 0.03.
    EXPECT_EQ(text.rfind("\n1925.2  full well electons @    2500 ISO\n"
                         "base dynamic range:     13.59   (@    100)\n"
                         "high dynamic range:     10.66   (@   3200)\n"
                         "linear\n\n"
                         "electrons per code value:   0.029\n\n"
                         "stops     CV         CV        signal        noise       S/N\n"
                         "                   noise      electrons    electrons \n"
                         "   0       1         32.3          0.0        1.0         0.03\n",
                         0),
              0u);
    // The last row is the top code: sqrt(65535 * 34.04 + 1012.31) = 1494.0, and 65535 / 1494.0 =
    // 43.87.
    EXPECT_TRUE(contains(text, "  16   65535       1494.0       1925.2       43.9        43.87\n\n"));
}

TEST(ElectronicNoiseModelReports, RlseNoiseReport)
{
    ElectronicNoiseModel m;
    loadReferenceCamera(m);
    m.setIso(65535, 2500.0f);
    // The per-channel conversion is what makes the report print separate red, green and blue
    // columns.
    ASSERT_TRUE(m.convertToLogPerChannel());
    std::string const text = captured([&](FILE* f) { m.printNoiseReport(f); });
    EXPECT_TRUE(contains(text, "\nlog\n\n stops    CV         red        green         blue"));
    // 66 rows, codes 0 to 65000 a stop apart; code 18000 is linear 1.0.
    EXPECT_TRUE(contains(text, "\n  18    18000         49.0         49.0         49.0         30.2         30.3         30.9\n"));
    // Row 65 is the last one because code 66000 would lie beyond the table's end at 65535.
    EXPECT_TRUE(contains(text, "\n  65    65000 "));
    EXPECT_FALSE(contains(text, "\n  66 "));
}

TEST(ElectronicNoiseModelReports, UnbuiltTablesSayNoTables)
{
    // Camera data alone builds no tables. That takes setIso, which is left out here on purpose.
    ElectronicNoiseModel m;
    loadReferenceCamera(m);
    std::string const text = captured([&](FILE* f) { m.printNoiseReport(f); });
    EXPECT_TRUE(contains(text, "no tables\n"));
}

TEST(ElectronicNoiseModelReports, IsoReportLeavesTheModelAlone)
{
    ElectronicNoiseModel m;
    loadReferenceCamera(m);
    // The model is put in a state unlike the requested report, with another ISO and log tables, so
    // that any leak into it can be seen.
    m.setIso(65535, 800.0f);
    ASSERT_TRUE(m.convertToLog());
    float const before = m.noiseData[1][15000];
    std::string const text = captured([&](FILE* f) { EXPECT_TRUE(m.printIsoReport(2500.0f, f)); });
    EXPECT_TRUE(contains(text, "\n1925.2  full well electons @    2500 ISO\n\n"));
    // The figures belong to ISO 2500 and the linear domain, although the model holds ISO 800 in
    // log: 974 / 34.04 = 28.6 electrons, and 974 / 184.8 = 5.27.
    EXPECT_TRUE(contains(text, "   0     974        184.8         28.6        5.4         5.27\n"));
    EXPECT_TRUE(contains(text, "\n   5   23698 "));
    EXPECT_EQ(m.iso, 800.0f);
    EXPECT_EQ(m.tableDomain, 1);
    // Exact equality: the entry must be untouched, not converted and converted back.
    EXPECT_EQ(m.noiseData[1][15000], before);
}

TEST(ElectronicNoiseModelReports, WriteNoiseReport)
{
    ElectronicNoiseModel m;
    loadReferenceCamera(m);
    m.setIso(65535, 2500.0f);
    QTemporaryDir dir;
    QString const path = dir.filePath("noise.txt");
    // Held in a variable so that the pointer from constData stays valid for the later calls. A
    // temporary would be gone after one statement.
    QByteArray const file = path.toLocal8Bit();
    // Refused are a null path, an empty path and a path in a directory that does not exist. None
    // of them may leave a file behind.
    EXPECT_FALSE(m.writeNoiseReport(nullptr, "w"));
    EXPECT_FALSE(m.writeNoiseReport("", "w"));
    EXPECT_FALSE(m.writeNoiseReport(dir.filePath("missing/noise.txt").toLocal8Bit().constData(), "w"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(m.writeNoiseReport(file.constData(), "w"));
    std::string const once = readFile(path);
    EXPECT_TRUE(contains(once, "electrons per code value:   0.029\n"));
    ASSERT_TRUE(m.writeNoiseReport(file.constData(), nullptr)); // appends
    // The second call adds the same text after the first, which also shows that writing a report
    // does not alter the model.
    EXPECT_EQ(readFile(path), once + once);
}
