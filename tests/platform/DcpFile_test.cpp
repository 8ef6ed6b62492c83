/*
 * Encodes camera profiles to bytes and parses them back, first intact, then with bytes altered or
 * cut off. The damage is done by position in the little-endian TIFF-like layout: byte order mark
 * and magic number, offset of the first directory at byte 4, then directory entries of 12 bytes.
 */
#include "DcpFile.h"

#include <gtest/gtest.h>

#include "DngCameraProfile.h"

TEST(DcpFile, ProfileRoundTrip)
{
    DngCameraProfile profile;
    profile.name = "Studio";
    profile.copyright = "(c) test";
    profile.embedPolicy = 3;
    profile.uniqueCameraModel = "NIKON D750";
    profile.calibrationSignature = "sig";
    profile.calibrationIlluminant1 = 17;
    profile.calibrationIlluminant2 = 21;
    // These entries are sums of powers of two (0.0625 is 1/16), which suits the exact comparison
    // of values() below.
    profile.colorMatrix1 = DngMatrix(3, 3, {0.75, -0.25, 0.0625, -0.5, 1.5, 0.125, -0.125, 0.25, 0.875});
    profile.colorMatrix2 = DngMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    profile.forwardMatrix1 = DngMatrix(3, 3, {0.5, 0.25, 0.25, 0.25, 0.5, 0.25, 0, 0, 0.75});
    profile.defaultBlackRender = 1;
    profile.baselineExposureOffset = -0.35;
    profile.hueSatMap1.setDivisions(3, 2, 1);
    // With 3, 2 and 1 divisions, (2, 1, 0) is the last index on each axis, so mixed-up axes would
    // show.
    profile.hueSatMap1.setDelta(2, 1, 0, {10.0f, 0.5f, 2.0f});
    profile.lookTable.setDivisions(2, 2, 2);
    profile.lookTable.setDelta(1, 0, 1, {-5.0f, 1.25f, 0.75f});
    profile.lookTableEncoding = DngHueSatMap::Srgb;
    profile.toneCurve = {{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}};

    std::vector<uint8_t> const bytes = DcpFile::encode(profile);
    ASSERT_GE(bytes.size(), 8u);
    // "II" marks little-endian order; "RC" stands where a TIFF has the number 42.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "IIRC");

    DngCameraProfile back;
    ASSERT_TRUE(DcpFile::parse(bytes, back));
    EXPECT_EQ(back.name, "Studio");
    EXPECT_EQ(back.copyright, "(c) test");
    EXPECT_EQ(back.embedPolicy, 3);
    EXPECT_EQ(back.uniqueCameraModel, "NIKON D750");
    EXPECT_EQ(back.calibrationSignature, "sig");
    EXPECT_EQ(back.calibrationIlluminant1, 17);
    EXPECT_EQ(back.calibrationIlluminant2, 21);
    EXPECT_EQ(back.colorMatrix1.values(), profile.colorMatrix1.values());
    EXPECT_EQ(back.forwardMatrix1.values(), profile.forwardMatrix1.values());
    // Parts that were never set must come back unset, not as zero-filled tables.
    EXPECT_TRUE(back.forwardMatrix2.isEmpty());
    EXPECT_EQ(back.defaultBlackRender, 1);
    EXPECT_DOUBLE_EQ(back.baselineExposureOffset, -0.35);
    EXPECT_FLOAT_EQ(back.hueSatMap1.delta(2, 1, 0).valScale, 2.0f);
    EXPECT_FALSE(back.hueSatMap2.isValid());
    EXPECT_FLOAT_EQ(back.lookTable.delta(1, 0, 1).hueShift, -5.0f);
    EXPECT_EQ(back.lookTableEncoding, int(DngHueSatMap::Srgb));
    ASSERT_EQ(back.toneCurve.size(), 3u);
    EXPECT_DOUBLE_EQ(back.toneCurve[1].second, 0.5);
}

TEST(DcpFile, DamagedBytesAreNoProfile)
{
    DngCameraProfile profile;
    profile.colorMatrix1 = DngMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    std::vector<uint8_t> const good = DcpFile::encode(profile);

    std::vector<uint8_t> tiff = good;
    tiff[2] = 42;  // a TIFF, not a profile
    tiff[3] = 0;
    // Twenty bytes cannot hold the nine matrix values.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 20);
    std::vector<uint8_t> farOffset = good;
    // This is the low byte of the offset, which therefore becomes at least 240.
    farOffset[4] = 0xF0;  // first directory past the end
    DngCameraProfile noMatrix;
    noMatrix.name = "nothing";
    std::vector<uint8_t> noColour = DcpFile::encode(noMatrix);

    for (const auto* bytes : {&tiff, &truncated, &farOffset, &noColour})
    {
        DngCameraProfile back;
        // A failed parse must also clear what the target held before.
        back.name = "stale";
        EXPECT_FALSE(DcpFile::parse(*bytes, back));
        EXPECT_TRUE(back.name.empty());
    }
    DngCameraProfile back;
    EXPECT_FALSE(DcpFile::parse({}, back));
}

// A whole-number tag whose value fits no int (an illuminant of 2^32 - 1 as
// a LONG) reads as unset instead of overflowing the conversion.
TEST(DcpFile, OutOfRangeWholeNumbersReadAsUnset)
{
    DngCameraProfile profile;
    profile.colorMatrix1 = DngMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    profile.calibrationIlluminant1 = 17;
    std::vector<uint8_t> bytes = DcpFile::encode(profile);

    // The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
    const uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24;
    const int count = bytes[ifd] | bytes[ifd + 1] << 8;
    bool patched = false;
    for (int i = 0; i < count; ++i) {
        // Entries follow the 2-byte count: tag (2 bytes), type (2), count (4), value (4). Entry 1
        // thus starts at ifd + 14.
        uint8_t* entry = &bytes[ifd + 2 + 12 * i];
        if ((entry[0] | entry[1] << 8) != 50778)  // CalibrationIlluminant1
            continue;
        entry[2] = 4;  // LONG
        entry[3] = 0;
        for (int k = 8; k < 12; ++k)
            entry[k] = 0xFF;
        patched = true;
    }
    // Tells a tag that was not found apart from a value that was read wrongly.
    ASSERT_TRUE(patched);

    DngCameraProfile back;
    ASSERT_TRUE(DcpFile::parse(bytes, back));
    EXPECT_EQ(back.calibrationIlluminant1, 0);
}
