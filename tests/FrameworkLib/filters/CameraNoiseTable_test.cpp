// The built-in camera table: its measured rows, lookups by row number and by
// exact name, the default record for unknown cameras, the first lookup from
// several threads, and the loose name form.
#include "CameraNoiseTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
struct Expected
{
    int row;
    char const* make;
    char const* model;
    float baseISO, baseDR, highDR;
};

void expectCamera(CameraNoiseData const& d, Expected const& e)
{
    EXPECT_STREQ(d.make, e.make);
    EXPECT_STREQ(d.model, e.model);
    EXPECT_EQ(d.baseISO, e.baseISO) << e.row;
    EXPECT_EQ(d.baseDR, e.baseDR) << e.row;
    EXPECT_EQ(d.highDR, e.highDR) << e.row;
}

bool isDefaultRecord(CameraNoiseData const& d)
{
    CameraNoiseData const def;
    return std::memcmp(&d, &def, sizeof d) == 0;
}
} // namespace

TEST(CameraNoiseTable, FirstLookupFromEightThreadsBuildsTheTableOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> rows(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &rows] {
            CameraNoiseData const d = findCameraNoiseData("Nikon", "D80", -1);
            rows[size_t(t)] = d.highDR == 8.7f ? int(cameraNoiseTable().size()) : -1;
        });
    for (auto& t : threads)
        t.join();
    for (int r : rows)
        EXPECT_EQ(r, 24);
}

TEST(CameraNoiseTable, HoldsTheMeasuredRowsInRowOrder)
{
    auto const& rows = cameraNoiseTable();
    ASSERT_EQ(rows.size(), 24u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].row, rows[i].row);
    CameraNoiseData const row0 = findCameraNoiseData("Canon", "EOS 5D Mark IV", -1);
    EXPECT_EQ(row0.xPixels, 6880);
    EXPECT_EQ(row0.yPixels, 4544);
    EXPECT_EQ(row0.sensorWidth, 36.0f);
    EXPECT_EQ(row0.sensorHeight, 24.0f);
    EXPECT_EQ(row0.highISO, 3200.0f);
    EXPECT_EQ(row0.pixelDeadDim, 0.2f);
    // A sensor given upright stays so.
    CameraNoiseData const rp = findCameraNoiseData("Canon", "EOS RP", -1);
    EXPECT_EQ(rp.sensorWidth, 24.0f);
    EXPECT_EQ(rp.sensorHeight, 35.9f);
    // Text fields are zero after the name.
    for (size_t i = std::strlen(row0.model); i < sizeof row0.model; ++i)
        ASSERT_EQ(row0.model[i], 0);
}

TEST(CameraNoiseTable, LookupsByNameAndByRowNumber)
{
    Expected const cases[] = {
        {20, "Canon", "EOS M200", 100.0f, 12.85f, 8.96f},
        {370, "Canon", "EOS M200", 200.0f, 11.85f, 9.55f},
        {394, "Nikon", "D80", 200.0f, 11.75f, 8.7f},
        {395, "Nikon", "D80", 200.0f, 11.75f, 9.0f},
        {435, "Pentax", "Pentax Ricoh GR", 100.0f, 13.05f, 9.35f},
        {436, "Phase One", "Pentax Ricoh GR", 100.0f, 13.05f, 9.35f},
        {454, "Samsung", "NX3000", 100.0f, 12.29f, 8.66f},
    };
    for (Expected const& e : cases)
        expectCamera(findCameraNoiseData("", "", e.row), e);
    // Of two rows with one name the earlier is found by name.
    expectCamera(findCameraNoiseData("Canon", "EOS M200", -1), cases[0]);
    expectCamera(findCameraNoiseData("Nikon", "D80", 455), cases[2]);
    expectCamera(findCameraNoiseData("Phase One", "Pentax Ricoh GR", -1), cases[5]);
    expectCamera(findCameraNoiseData("Pentax", "Pentax Ricoh GR", -1), cases[4]);
    // A row number names its row whatever the names say.
    expectCamera(findCameraNoiseData("Nikon", "D80", 454), cases[6]);
    // A row number the table does not hold searches by name.
    expectCamera(findCameraNoiseData("Nikon", "D80", 1), cases[2]);
}

TEST(CameraNoiseTable, UnknownOrInexactNamesGiveTheDefaultRecord)
{
    char const* const misses[][2] = {
        {"canon", "EOS 5D Mark IV"}, {"Canon", "EOS 5D MARK IV"}, {"Sony", "ILCA-77M2"},
        {"Sony", "DSC-RX10 III"},    {"", ""},                    {"Canon", "EOS 5D"}, // no measured row
    };
    for (auto const& m : misses)
        EXPECT_TRUE(isDefaultRecord(findCameraNoiseData(m[0], m[1], -1))) << m[0] << " " << m[1];
    EXPECT_TRUE(isDefaultRecord(findCameraNoiseData(nullptr, nullptr, -1)));
    EXPECT_FALSE(isDefaultRecord(findCameraNoiseData("Canon", "EOS 5D Mark IV", 100000)));
    for (int i = 0; i < 1000; ++i)
        findCameraNoiseData("Sony", "ILCE-7RM4", i % 500 - 20);
    EXPECT_EQ(cameraNoiseTable().size(), 24u);
}

TEST(CameraNoiseTable, QStringLookupTakesUtf8)
{
    CameraNoiseData const d = findCameraNoiseData(QStringLiteral("Konica Minolta"), QStringLiteral("DYNAX 5D"), -1);
    EXPECT_EQ(d.xPixels, 3016);
    EXPECT_EQ(d.highDR, 6.49f);
    // A non-ASCII name is compared as UTF-8 and simply not found.
    EXPECT_TRUE(isDefaultRecord(findCameraNoiseData(QString::fromUtf8("Ca\xc3\xb1on"), QStringLiteral("EOS RP"), -1)));
}

TEST(CameraNoiseTable, NormalizedNames)
{
    std::pair<char const*, char const*> const cases[] = {
        {"EOS 5D Mark IV", "eos5dmarkiv"},
        {"Leica D-LUX (Typ 109)", "leicadluxtyp109"},
        {"DSC-RX10III", "dscrx10iii"},
        {"DSC-RX10 III", "dscrx10iii"},
        {"Konica Minolta", "konicaminolta"},
        {"DMC ZS60", "dmczs60"},
        {"DMC-ZS60", "dmczs60"},
        {"- _()--", ""},
        {"", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(normalizedCameraName(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}
