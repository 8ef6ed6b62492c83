// The Nikon lens table: its rows and its first-match rule.
#include <gtest/gtest.h>

#include "NikonLensTable.h"

#include <QSet>

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the lens table's size, a few of its rows and how often its data repeats, then looks
// lenses up by their eight data values. Row order matters to both tests, since a lookup names the
// first row whose values are all equal.
TEST(NikonLensTable, HoldsItsRowsInOrder)
{
    // Fatal if wrong, because the checks below read up to rows[556] through a bare pointer.
    ASSERT_EQ(NikonLensTable::rowCount(), 557u);
    const NikonLensRecord* rows = NikonLensTable::rows();
    EXPECT_STREQ(rows[0].name, "AF Nikkor 50mm f/1.8");
    EXPECT_EQ(rows[556].lensData, (std::array<unsigned char, 8>{0x00, 0x58, 0x64, 0x64, 0x20, 0x20, 0x00, 0x00}));
    EXPECT_STREQ(rows[556].name, "Soligor C/D Macro MC 90mm f/2.5");
    EXPECT_STREQ(rows[296].name, "Sigma 17-35mm F2.8-4 EX DG  Aspherical HSM");
    std::set<std::array<unsigned char, 8>> data;
    std::set<std::string> names;
    for (std::size_t i = 0; i < NikonLensTable::rowCount(); ++i) {
        data.insert(rows[i].lensData);
        names.insert(rows[i].name);
    }
    // 557 rows with 551 distinct byte sets: six rows repeat an earlier row's bytes, so a
    // first-match lookup does not reach them.
    EXPECT_EQ(data.size(), 551u);
    EXPECT_EQ(names.size(), 488u);
}

TEST(NikonLensTable, FirstRowWithEqualValuesNamesTheLens)
{
    const struct {
        // Wider than a byte, so a case can hold 0x101. Cut to its low byte it would be 0x01 and
        // name the 50mm lens; it must match nothing.
        std::vector<long long> data;
        const char* name;
    } cases[] = {
        {{0x01, 0x58, 0x50, 0x50, 0x14, 0x14, 0x02, 0x00}, "AF Nikkor 50mm f/1.8"},
        {{0x01, 0x58, 0x50, 0x50, 0x14, 0x14, 0x05, 0x00}, "AF Nikkor 50mm f/1.8"},
        {{0x2F, 0x48, 0x30, 0x44, 0x24, 0x24, 0x29, 0x02}, "AF Zoom-Nikkor 20-35mm f/2.8D IF"},
        {{0x4A, 0x48, 0x24, 0x24, 0x24, 0x0C, 0x4D, 0x02}, "Samyang 10mm f/2.8 ED AS NCS CS"},
        {{0xA0, 0x40, 0x2D, 0x53, 0x2C, 0x3C, 0xCA, 0x8E}, "AF-P DX Nikkor 18-55mm f/3.5-5.6G"},
        {{0xA0, 0x40, 0x2D, 0x53, 0x2C, 0x3C, 0xCA, 0x0E}, "AF-P DX Nikkor 18-55mm f/3.5-5.6G VR"},
        {{0x69, 0x48, 0x5C, 0x8E, 0x30, 0x3C, 0x6F, 0x06}, "AF Zoom-Nikkor 70-300mm f/4-5.6G"},
        {{0x69, 0x48, 0x5C, 0x8E, 0x30, 0x3C, 0x6F, 0x02}, "Tamron AF 70-300mm f/4-5.6 LD Macro 1:2 (572D/772D)"},
        {{0, 0, 0, 0, 0, 0, 0xF1, 0x0C},
         "TC-14E [II] or Sigma APO Tele Converter 1.4x EX DG or Kenko Teleplus PRO 300 DG 1.4x"},
        {{0, 0, 0, 0, 0, 0, 0, 1}, "Manual Lens No CPU"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {{0x01, 0x58, 0x50, 0x50, 0x14, 0x14, 0x02, 0x01}, ""},
        {{0x101, 0x58, 0x50, 0x50, 0x14, 0x14, 0x02, 0x00}, ""},
        {{0x01, 0x58, 0x50, 0x50, 0x14, 0x14, 0x02}, ""},
        {{0x01, 0x58, 0x50, 0x50, 0x14, 0x14, 0x02, 0x00, 0x00}, ""},
        {{}, ""},
    };
    // An empty name means no match, as for seven or nine values.
    for (const auto& c : cases)
        EXPECT_EQ(NikonLensTable::match(c.data), QString::fromUtf8(c.name)) << c.name;
}

} // namespace
