/*
 * Checks how a load combines an item's file name and metadata, the edit's values and the installed
 * camera profiles into a state, 1 for profile and 2 for manual, and into the settings of a noise
 * reduction run. The fixture registers the edit parameters and installs one usable and one
 * unusable profile before each test. The tests then fill a MediaParams by four-character keys,
 * call load and read back the state, the camera record and the settings. The last one also stores
 * the outcome into the edit and loads from it again.
 */
#include "NoiseReductionParameters.h"

#include "CameraProfile.h"
#include "DngCameraProfile.h"
#include "CameraProfileManager.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "RawTestFiles.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>

namespace {

// Builds a profile in memory. The pixel counts vary between callers so that a negative size can
// make the noise numbers unusable; baseDR and pixelDeadDim are read back from the camera record
// later, so changing them here breaks those checks.
std::shared_ptr<CameraProfile> noiseProfile(const QString& make, const QString& model, const QString& name,
                                            int xPixels, int yPixels, double sensorWidth = 23.5)
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({make, model});
    data->dngCameraProfile.uniqueCameraModel = name;
    data->noiseModel.xPixels = xPixels;
    data->noiseModel.yPixels = yPixels;
    data->noiseModel.sensorWidth = sensorWidth;
    data->noiseModel.sensorHeight = 15.6;
    data->noiseModel.baseISO = 200.0;
    data->noiseModel.baseDR = 12.5;
    data->noiseModel.highISO = 6400.0;
    data->noiseModel.highDR = 8.25;
    data->noiseModel.pixelDeadDim = 0.3;
    return std::make_shared<CameraProfile>(std::move(data), nullptr);
}

// The extension of the name is what sets raw items apart from jpegs here: with the same metadata
// and edit, a.NEF finds its profile and a.jpg stays manual.
ImageMediaItem item(const QString& fileName, int iso, const QString& make = "Nikon", const QString& model = "D7000")
{
    ImageMediaItem i(QUuid::createUuid(), 1, 1, QSize(4928, 3264));
    i.setFolder("/photos");
    i.setFileName(fileName);
    ImageMediaItemMetadata m;
    m.iso = iso;
    m.cameraMake = make;
    m.cameraModel = model;
    i.setMetadata(m);
    return i;
}

class NoiseReductionParametersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any load, since the tests rely on registered defaults for keys they do not
        // set.
        registerEditParameters();
        installed.manager().addProfile(noiseProfile("Nikon", "D7000", "Nikon D7000", 4928, 3264));
        // A profile whose noise numbers cannot feed the noise model.
        installed.manager().addProfile(noiseProfile("Broken", "Cam", "Broken Cam", -4928, -3264));
    }
    // As a member it is constructed before SetUp adds the profiles and lives until the test has
    // ended.
    RawTestFiles::InstalledManager installed;
};

} // namespace

TEST_F(NoiseReductionParametersTest, DecidesProfileOrManualMode)
{
    struct Case
    {
        const char* what;
        QString file;
        // The CFtp value: 0 decides automatically, 1 forces the profile, 2 forces manual.
        int mode;
        int detail;
        QString profile;
        int iso;
        QString make;
        int state;
        // Kept apart from state, since a forced profile that is not found still gives state 1, but
        // no name and no derived settings.
        bool named;
        // 0 when no usable profile was found. 4928 together with named false means that one was
        // found but not used, as with a moved detail slider or no ISO.
        int xPixels;
    };
    // The rows fix which rule wins. A detail of 60 turns automatic into manual but not a forced
    // profile, while a missing ISO overrules even that. A name in the edit is matched regardless
    // of case and goes before the camera, so "nikon d7000" works on a Canon item; an unknown name
    // does not fall back on the Nikon match.
    const Case cases[] = {
        {"jpeg, automatic: no lookup", "a.jpg", 0, 50, "", 800, "Nikon", 2, false, 0},
        {"raw with profile and ISO", "a.NEF", 0, 50, "", 800, "Nikon", 1, true, 4928},
        {"detail slider moved", "a.NEF", 0, 60, "", 800, "Nikon", 2, false, 4928},
        {"manual on a raw", "a.NEF", 2, 50, "", 800, "Nikon", 2, false, 4928},
        {"no ISO", "a.NEF", 0, 50, "", 0, "Nikon", 2, false, 4928},
        {"forced profile, none found", "a.jpg", 1, 50, "", 800, "Canon", 1, false, 0},
        {"forced profile on a jpeg", "a.jpg", 1, 60, "", 800, "Nikon", 1, true, 4928},
        {"forced profile, no ISO", "a.jpg", 1, 50, "", 0, "Nikon", 2, false, 4928},
        {"named profile", "a.dng", 0, 50, "nikon d7000", 800, "Canon", 1, true, 4928},
        {"unknown named profile", "a.dng", 0, 50, "Other", 800, "Nikon", 2, false, 0},
        {"unusable noise numbers", "a.NEF", 0, 50, "", 800, "Broken", 2, false, 0},
        {"unusable numbers, forced", "a.NEF", 1, 50, "", 800, "Broken", 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaParams params;
        params.setValue(fourCharCode("CFtp"), c.mode);
        params.setValue(fourCharCode("CFdd"), c.detail);
        params.setValue(fourCharCode("CFnp"), c.profile);
        // Differs from the reset value 0.75, so the settings show whether they were derived from
        // the edit.
        params.setValue(fourCharCode("NPlm"), 1.5);
        NoiseReductionParameters p;
        // Only Broken gets the model Cam. Canon keeps D7000, which matches no installed profile,
        // so the make has to match as well.
        p.load(item(c.file, c.iso, c.make, c.make == "Broken" ? "Cam" : "D7000"), params);
        EXPECT_EQ(p.state(), c.state);
        EXPECT_EQ(!p.profileName().isEmpty(), c.named);
        EXPECT_EQ(p.cameraRecord().xPixels, c.xPixels);
        if (c.named) {
            EXPECT_EQ(p.profileName(), "Nikon D7000");
            EXPECT_FLOAT_EQ(p.cameraRecord().baseDR, 12.5f);
            EXPECT_FLOAT_EQ(p.cameraRecord().pixelDeadDim, 0.3f);
            // The record's make stays empty although the profile has one; the name is reported by
            // profileName() alone.
            EXPECT_EQ(p.cameraRecord().make[0], '\0');
            EXPECT_FLOAT_EQ(p.settings().lumaStrength, 1.5f);
            EXPECT_EQ(p.settings().chromaIterations, 2);
        } else {
            // Reset values unless derived.
            EXPECT_FLOAT_EQ(p.settings().lumaStrength, 0.75f);
            EXPECT_EQ(p.settings().chromaIterations, 1);
        }
    }
}

TEST_F(NoiseReductionParametersTest, DerivesTheRunSettingsFromTheSliders)
{
    struct Case
    {
        double luma, radius;
        float lumaStrength;
        int lumaIterations;
        float grainRadius;
    };
    // Luma is held to 0 to 4, so 5 gives 4 and -1 gives 0; 1.999 gives one iteration and 2.5 gives
    // two. The radius behaves differently at the top: 5 is kept, but 7 gives 1, as NaN does, while
    // -2 gives 0.
    const Case cases[] = {
        {2.5, 7.0, 2.5f, 2, 1.0f},
        {5.0, 5.0, 4.0f, 2, 5.0f},
        {-1.0, -2.0, 0.0f, 1, 0.0f},
        {1.999, 1.2, 1.999f, 1, 1.2f},
        {std::nan(""), std::nan(""), 0.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luma);
        MediaParams params;
        params.setValue(fourCharCode("NPlm"), c.luma);
        params.setValue(fourCharCode("NPfr"), c.radius);
        // Three of these four lie outside their ranges on purpose: 9 comes out as 4, 3 as 2 and
        // -0.5 as 0, while 0.25 passes unchanged.
        params.setValue(fourCharCode("NPch"), 9.0);
        params.setValue(fourCharCode("NPns"), 3.0);
        params.setValue(fourCharCode("NPhp"), -0.5);
        params.setValue(fourCharCode("NPfg"), 0.25);
        NoiseReductionParameters p;
        p.load(item("x.NEF", 1600), params);
        // Stops here if no profile is in use, since the settings would then be reset values and
        // the checks below would mislead.
        ASSERT_EQ(p.state(), 1);
        const NoiseReductionSettings& s = p.settings();
        EXPECT_FLOAT_EQ(s.lumaStrength, c.lumaStrength);
        EXPECT_EQ(s.lumaIterations, c.lumaIterations);
        EXPECT_FLOAT_EQ(s.fineGrainRadius, c.grainRadius);
        EXPECT_FLOAT_EQ(s.chromaStrength, 4.0f);
        EXPECT_FLOAT_EQ(s.smoothingStrength, 2.0f);
        EXPECT_FLOAT_EQ(s.hotPixelStrength, 0.0f);
        EXPECT_FLOAT_EQ(s.fineGrainStrength, 0.25f);
        EXPECT_EQ(s.chromaWindow, 5);
        EXPECT_EQ(s.pyramidLevels, 5);
    }
}

TEST_F(NoiseReductionParametersTest, UnusableItemsResetToManual)
{
    ImageMediaItem broken = item("a.NEF", 800);
    broken.setMediaFileValidity(3);
    ImageMediaItem unnamed(QUuid(), 1, 1, QSize(10, 10));
    unnamed.setFileName("a.NEF");
    MediaParams params;
    // Both differ from what a reset leaves, so an edit value that got through would show: CFtp
    // would read 1 instead of 0.
    params.setValue(fourCharCode("CFtp"), 1);
    params.setValue(fourCharCode("NPlm"), 1.5);
    for (const ImageMediaItem* i : {&broken, &unnamed}) {
        NoiseReductionParameters p;
        p.load(*i, params);
        EXPECT_EQ(p.state(), 2);
        // The registered defaults, not the edit's values.
        EXPECT_EQ(p.value(fourCharCode("CFtp")).toInt(), 0);
        EXPECT_EQ(p.value(fourCharCode("CFdd")).toInt(), 50);
        // False in spite of the .NEF name, so the reset covers the file type too.
        EXPECT_FALSE(p.isRawFile());
    }
}

TEST_F(NoiseReductionParametersTest, EditableApplicableAndStore)
{
    MediaParams params;
    NoiseReductionParameters p;
    p.load(item("a.jpg", 800), params);
    ASSERT_EQ(p.state(), 2);
    EXPECT_FALSE(p.isEditable(fourCharCode("CFdd")));
    EXPECT_FALSE(p.isEditable(fourCharCode("NPlm")));
    EXPECT_TRUE(p.isEditable(fourCharCode("CFnp")));
    EXPECT_TRUE(p.isApplicable(fourCharCode("CFds")));
    EXPECT_FALSE(p.isApplicable(fourCharCode("NPlm")));
    // Planted after the load, so only store can remove it. Store also writes the state decided on,
    // 2, and not the automatic mode the load started from.
    params.setValue(fourCharCode("CFnp"), QString("left over"));
    p.store(params);
    EXPECT_EQ(params.value(fourCharCode("CFtp")).toInt(), 2);
    EXPECT_EQ(params.value(fourCharCode("CFnp")).toString(), QString());

    params.setValue(fourCharCode("CFds"), 10);
    // The store above left 2 here, which would keep the next load manual.
    params.setValue(fourCharCode("CFtp"), 1);
    NoiseReductionParameters q;
    q.load(item("a.NEF", 800), params);
    ASSERT_EQ(q.state(), 1);
    EXPECT_TRUE(q.isEditable(fourCharCode("CFdd")));
    EXPECT_TRUE(q.isEditable(fourCharCode("NPlm")));
    EXPECT_TRUE(q.isApplicable(fourCharCode("NPlm")));
    EXPECT_FALSE(q.isApplicable(fourCharCode("CFds")));
    EXPECT_TRUE(q.hasSensorSize());
    q.store(params);
    EXPECT_EQ(params.value(fourCharCode("CFtp")).toInt(), 1);
    EXPECT_EQ(params.value(fourCharCode("CFnp")).toString(), QString("Nikon D7000"));
    // Changes with the set of keys, so adding or removing a parameter means updating this number.
    EXPECT_EQ(q.allKeys().size(), 12);
}
