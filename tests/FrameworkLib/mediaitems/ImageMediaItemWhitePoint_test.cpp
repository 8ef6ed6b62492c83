#include "CameraProfile.h"
#include "CameraProfileData.h"
#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "DoubleVector3.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaItemPropertyID.h"
#include "TestCameraProfiles.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// A camera whose colour matrix is the identity records the XYZ of its white
// as the neutral: the white of D65's XYZ is D65.
CameraProfilePtr identityCamera()
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({ QStringLiteral("Testcam"), QStringLiteral("TC-1") });
    data->dngCameraProfile.uniqueCameraModel = QStringLiteral("Testcam TC-1");
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->calibrationIlluminant1 = 21;
    dcp->colorMatrix1 = DngMatrix(3, 3, { 1, 0, 0, 0, 1, 0, 0, 0, 1 });
    return std::make_shared<CameraProfile>(std::move(data), std::move(dcp));
}

struct WhitePointTest : ::testing::Test
{
    WhitePointTest()
    {
        CameraProfileManager* installed = &manager;
        CameraProfileManager::setApplicationManagerAccessor([installed] { return installed; });
        manager.addProfile(identityCamera());
        ImageMediaItemMetadata m;
        m.cameraMake = QStringLiteral("Testcam");
        m.cameraModel = QStringLiteral("TC-1");
        m.hasWhitePoint = true;
        m.whiteX = 0.40;
        m.whiteY = 0.38;
        item.setMetadata(m);
    }
    ~WhitePointTest() override { CameraProfileManager::setApplicationManagerAccessor(nullptr); }

    void setEngine(int version)
    {
        MediaParams params = item.params();
        params.setValue(EditKey::ProcessEngineVersion, version);
        item.setParams(params);
    }
    void setNeutral(float r, float g, float b)
    {
        ImageMediaItemMetadata m = item.metadata();
        m.hasCamNeutral = true;
        m.camNeutral[0] = r;
        m.camNeutral[1] = g;
        m.camNeutral[2] = b;
        item.setMetadata(m);
    }

    CameraProfileManager manager;
    ImageMediaItem item{ QUuid::createUuid(), 1, 1, QSize(60, 40) };
};

TEST_F(WhitePointTest, OlderEditsKeepTheStoredWhitePoint)
{
    setEngine(3);
    setNeutral(0.9505f, 1.0f, 1.089f);
    const StatefulDoubleVector2 white = item.whitePoint();
    EXPECT_DOUBLE_EQ(white.x, 0.40);
    EXPECT_DOUBLE_EQ(white.y, 0.38);
    EXPECT_EQ(white.state, 1);
}

TEST_F(WhitePointTest, NewerEditsTakeTheNeutralThroughTheCameraProfile)
{
    setEngine(4);
    StatefulDoubleVector2 white = item.whitePoint(); // no neutral read from the file
    EXPECT_DOUBLE_EQ(white.x, 0.3324);
    EXPECT_DOUBLE_EQ(white.y, 0.3474);
    EXPECT_EQ(white.state, 1);

    setNeutral(0.95047f, 1.0f, 1.08883f); // the XYZ of D65
    white = item.whitePoint();
    EXPECT_NEAR(white.x, 0.3127, 2e-4);
    EXPECT_NEAR(white.y, 0.3290, 2e-4);
    EXPECT_EQ(white.state, 1);
}

// Only a white that needs the profiles, not yet kept, waits for their load.
TEST_F(WhitePointTest, OnlyAProfilesWhiteNotYetKeptWaitsForTheirLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    setEngine(4);
    {
        HeldBackgroundPool held;
        manager.initialize(folder.path());
        EXPECT_FALSE(item.whitePointWaitsForProfiles()) << "no neutral";
        setNeutral(0.95047f, 1.0f, 1.08883f);
        EXPECT_TRUE(item.whitePointWaitsForProfiles());
        setEngine(3);
        EXPECT_FALSE(item.whitePointWaitsForProfiles()) << "an older edit";
        setEngine(4);
        held.release();
        // Off an interface thread the wait is fine: the white is found and kept.
        EXPECT_NEAR(item.whitePoint().x, 0.3127, 2e-4);
        EXPECT_FALSE(held.releasedByWatchdog());
    }
    EXPECT_FALSE(item.whitePointWaitsForProfiles());
    HeldBackgroundPool heldAgain;
    manager.initialize(folder.path());
    EXPECT_FALSE(item.whitePointWaitsForProfiles()) << "the kept white";
}

// The kept white belongs to the facts it came from: new facts, set or
// copied from another item, give their own.
TEST_F(WhitePointTest, NewFactsGiveTheirOwnWhiteNotTheOneKept)
{
    setEngine(4);
    setNeutral(0.95047f, 1.0f, 1.08883f);
    EXPECT_NEAR(item.whitePoint().x, 0.3127, 2e-4);
    setNeutral(1.0f, 1.0f, 1.0f); // the equal-energy white, (1/3, 1/3)
    EXPECT_NEAR(item.whitePoint().x, 1.0 / 3.0, 2e-4);
    EXPECT_NEAR(item.whitePoint().y, 1.0 / 3.0, 2e-4);

    ImageMediaItem other{ QUuid::createUuid(), 1, 1, QSize(60, 40) };
    other.setParams(item.params());
    ImageMediaItemMetadata facts = item.metadata();
    const float d65[] = { 0.95047f, 1.0f, 1.08883f };
    std::copy(std::begin(d65), std::end(d65), facts.camNeutral);
    other.setMetadata(facts);
    item.copyFileAndEditData(other);
    EXPECT_NEAR(item.whitePoint().x, 0.3127, 2e-4);

    // A neutral set by its property id is a new fact as well.
    item.setProperty(MPR_CamNeutral, DoubleVector3{ 1.0, 1.0, 1.0 }.toVariant());
    EXPECT_NEAR(item.whitePoint().x, 1.0 / 3.0, 2e-4);
}

TEST_F(WhitePointTest, UnknownProfilesGiveTheDefaultWhite)
{
    setEngine(4);
    setNeutral(0.95047f, 1.0f, 1.08883f);
    MediaParams params = item.params();
    params.setValue(fourCharCode("kDCP"), QStringLiteral("Missing.dcp"));
    item.setParams(params);
    EXPECT_EQ(item.profileWhitePoint(), ImageMediaItem::defaultWhitePoint());

    ImageMediaItem other(QUuid::createUuid(), 1, 1, QSize(60, 40));
    ImageMediaItemMetadata m = item.metadata();
    m.cameraModel = QStringLiteral("TC-9"); // no profile for this camera
    other.setMetadata(m);
    EXPECT_EQ(other.profileWhitePoint(), ImageMediaItem::defaultWhitePoint());
}

} // namespace
