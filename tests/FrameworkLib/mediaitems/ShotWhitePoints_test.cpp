#include "ShotWhitePoints.h"

#include "CameraProfileManager.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "TestCameraProfiles.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

ImageMediaItemPtr imageOfEngine(int version)
{
    auto image = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(60, 40));
    MediaParams params = image->params();
    params.setValue(EditKey::ProcessEngineVersion, version);
    image->setParams(params);
    return image;
}

// An older edit keeps the white stored with the file.
ImageMediaItemPtr olderEditWithStoredWhite()
{
    ImageMediaItemPtr image = imageOfEngine(3);
    shotWithTheIdentityCamera(*image);
    ImageMediaItemMetadata facts = image->metadata();
    facts.hasWhitePoint = true;
    facts.whiteX = 0.40;
    facts.whiteY = 0.38;
    image->setMetadata(facts);
    return image;
}

// D65's chromaticity, the white of its XYZ through an identity camera.
const double kD65x = 0.95047 / (0.95047 + 1.0 + 1.08883);
const double kD65y = 1.0 / (0.95047 + 1.0 + 1.08883);

void expectWhite(const StatefulDoubleVector2& white, double x, double y)
{
    EXPECT_EQ(white.state, 1);
    EXPECT_NEAR(white.x, x, 1e-5);
    EXPECT_NEAR(white.y, y, 1e-5);
}

class ShotWhitePointsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
            app_ = new QCoreApplication(argc_, argv_);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }

    ShotWhitePointsTest() { addIdentityCamera(profiles); }

    QTemporaryDir folder;
    CameraProfileManager profiles{ QStringLiteral("shot-whites-test") };
    ProfilesInstalled installed{ profiles };

private:
    static inline int argc_ = 1;
    static inline char name_[16] = "shot_whites";
    static inline char* argv_[2] = { name_, nullptr };
    static inline QCoreApplication* app_ = nullptr;
};

} // namespace

// While the profiles load, many asks for whites that need them hold no
// thread and run none of the load: they wait on its one notice and come,
// exact, once it has ended. Whites that need no profile come at once, and
// an ask whose context is gone never answers.
TEST_F(ShotWhitePointsTest, AsksDuringTheLoadHoldNoThreadAndComeExactAfterIt)
{
    ASSERT_TRUE(folder.isValid());
    const ImageMediaItemPtr older = olderEditWithStoredWhite();
    std::vector<ImageMediaItemPtr> raws;
    for (int i = 0; i < 40; ++i) {
        raws.push_back(imageOfEngine(4));
        shotWithTheIdentityCamera(*raws.back());
    }
    std::vector<ShotWhitePoints::Whites> arrived;
    bool goneAnswered = false;
    {
        HeldBackgroundPool held;
        profiles.initialize(folder.path());
        ASSERT_FALSE(profiles.isLoaded());
        QObject context;
        for (const ImageMediaItemPtr& raw : raws)
            ShotWhitePoints::find({ raw, older, nullptr }, ShotWhitePoints::Kind::Shot, &context,
                                  [&arrived](const ShotWhitePoints::Whites& whites) { arrived.push_back(whites); });
        {
            QObject gone;
            ShotWhitePoints::find({ raws.front() }, ShotWhitePoints::Kind::Shot, &gone,
                                  [&goneAnswered](const ShotWhitePoints::Whites&) { goneAnswered = true; });
        }
        bool atOnce = false;
        ShotWhitePoints::find({ older }, ShotWhitePoints::Kind::Shot, &context,
                              [&atOnce](const ShotWhitePoints::Whites& whites) {
                                  atOnce = true;
                                  expectWhite(whites.front(), 0.40, 0.38);
                              });
        EXPECT_TRUE(atOnce) << "a stored white waited for the profiles";
        QCoreApplication::processEvents();
        EXPECT_TRUE(arrived.empty());
        EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0) << "an ask holds a thread";
        EXPECT_FALSE(profiles.isLoaded()) << "an ask ran the load";

        held.release();
        ASSERT_TRUE(waitFor([&arrived, &raws] { return arrived.size() == raws.size(); }, 10000));
        EXPECT_FALSE(held.releasedByWatchdog());
    }
    for (const ShotWhitePoints::Whites& whites : arrived) {
        ASSERT_EQ(whites.size(), 3u);
        expectWhite(whites[0], kD65x, kD65y);
        expectWhite(whites[1], 0.40, 0.38);
        EXPECT_EQ(whites[2].state, 0) << "no image, no white";
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(goneAnswered);
}

// Once the profiles hold a camera, its whites come at once; under the
// profile, an older edit's too, from the neutral rather than the stored white.
TEST_F(ShotWhitePointsTest, AKnownCameraAnswersAtOnceAndUnderTheProfileEveryEditTakesTheNeutral)
{
    const ImageMediaItemPtr raw = imageOfEngine(4);
    shotWithTheIdentityCamera(*raw);
    const ImageMediaItemPtr older = olderEditWithStoredWhite();
    // A first lookup reads the databases: it comes later, off this thread.
    QObject context;
    bool arrived = false;
    ShotWhitePoints::find({ raw }, ShotWhitePoints::Kind::Shot, &context,
                          [&arrived](const ShotWhitePoints::Whites& whites) {
                              arrived = true;
                              expectWhite(whites.front(), kD65x, kD65y);
                          });
    ASSERT_TRUE(waitFor([&arrived] { return arrived; }, 10000));
    for (const auto kind : { ShotWhitePoints::Kind::Shot, ShotWhitePoints::Kind::UnderProfile }) {
        ShotWhitePoints::Whites whites;
        ShotWhitePoints::find({ raw, older }, kind, &context,
                              [&whites](const ShotWhitePoints::Whites& found) { whites = found; });
        ASSERT_EQ(whites.size(), 2u) << "a known camera waited";
        expectWhite(whites[0], kD65x, kD65y);
        if (kind == ShotWhitePoints::Kind::Shot)
            expectWhite(whites[1], 0.40, 0.38);
        else
            expectWhite(whites[1], kD65x, kD65y);
    }
}

// Under the profile, a camera that no profile serves has no white: unset,
// with the default white, so that a setting is not moved onto it.
TEST_F(ShotWhitePointsTest, UnderTheProfileACameraWithoutOneHasNoWhite)
{
    const ImageMediaItemPtr raw = imageOfEngine(4);
    shotWithTheIdentityCamera(*raw);
    ImageMediaItemMetadata facts = raw->metadata();
    facts.cameraModel = QStringLiteral("TC-9");
    raw->setMetadata(facts);
    QObject context;
    ShotWhitePoints::Whites whites;
    ShotWhitePoints::find({ raw }, ShotWhitePoints::Kind::UnderProfile, &context,
                          [&whites](const ShotWhitePoints::Whites& found) { whites = found; });
    ASSERT_TRUE(waitFor([&whites] { return !whites.empty(); }, 10000));
    EXPECT_EQ(whites.front().state, 0);
    EXPECT_DOUBLE_EQ(whites.front().x, ImageMediaItem::defaultWhitePoint().x());
    EXPECT_DOUBLE_EQ(whites.front().y, ImageMediaItem::defaultWhitePoint().y());
}
