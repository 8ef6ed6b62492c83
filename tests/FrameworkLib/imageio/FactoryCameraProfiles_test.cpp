// The factory camera profiles made from the raw decoder's colour data, and a
// raw file of a camera from that set developed through the manager.
#include <gtest/gtest.h>

#include "CameraProfileManager.h"
#include "DngCameraProfile.h"
#include "FactoryCameraProfiles.h"
#include "RawImageIO.h"
#include "RawTestFiles.h"

#include <QTemporaryDir>

using namespace RawTestFiles;

namespace {

// The daylight matrix of the Nikon D850 in the published DNG tables, in
// ten-thousandths, which the decoder library carries.
const double kD850[9] = {10405, -3755, -1270, -5461, 13787, 1793, -1040, 2015, 6785};

// The ASSERT checks leave this helper and not the test that calls it. They stand before each
// dereference, so a null or unsupported profile is reported here instead of being read.
void expectD850(const CameraProfilePtr& profile)
{
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->isSupported());
    ASSERT_TRUE(profile->dngProfile());
    const DngCameraProfile& dcp = *profile->dngProfile();
    EXPECT_EQ(dcp.calibrationIlluminant1, 21);
    ASSERT_EQ(dcp.colorMatrix1.rows(), 3);
    ASSERT_EQ(dcp.colorMatrix1.columns(), 3);
    // Walks the matrix row by row: i = 5 is row 1, column 2, where 1793 / 10000 = 0.1793 is
    // expected.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(dcp.colorMatrix1(i / 3, i % 3), kD850[i] / 10000.0, 1e-6) << i;
    // These profiles carry one illuminant, so the second matrix has to stay empty.
    EXPECT_TRUE(dcp.colorMatrix2.isEmpty());
}

} // namespace

TEST(FactoryCameraProfiles, TheSetHoldsTheListedCamerasWithTheirDaylightMatrix)
{
    const std::vector<CameraProfilePtr> all = FactoryCameraProfiles::generateAll();
    CameraProfilePtr d850;
    for (const CameraProfilePtr& profile : all) {
        const CameraProfileData& data = *profile->data();
        // Exactly one identity per profile is needed before element 0 is read below.
        ASSERT_EQ(data.cameraIdentities.size(), 1u);
        // The unique model name is make, one space, model, the form searched for two lines further
        // down.
        EXPECT_EQ(data.dngCameraProfile.uniqueCameraModel,
                  data.cameraIdentities[0].make + QLatin1Char(' ') + data.cameraIdentities[0].model);
        if (data.dngCameraProfile.uniqueCameraModel == QLatin1String("Nikon D850"))
            d850 = profile;
    }
    expectD850(d850);
    EXPECT_EQ(d850->data()->dngCameraProfile.profileName, FactoryCameraProfiles::profileName());

    // The make is matched whatever its case: "NIKON" finds the camera listed as "Nikon".
    expectD850(FactoryCameraProfiles::generate(QStringLiteral("NIKON"), QStringLiteral("D850")));
    // An unlisted camera, or a known make with an empty model, gives a null profile and no guess.
    EXPECT_FALSE(FactoryCameraProfiles::generate(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
    EXPECT_FALSE(FactoryCameraProfiles::generate(QStringLiteral("Nikon"), QString()));
}

TEST(FactoryCameraProfiles, ManagerKeepsItsOwnProfilesAndMakesMissingOnes)
{
    CameraProfileManager manager;
    // A fresh manager doesn't make factory profiles on its own; they appear after
    // loadFactoryProfiles.
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D850")));
    const CameraProfilePtr own = makeProfile("Nikon", "D850");
    // Added before the factory set is loaded, so the load meets a camera that already has a
    // profile.
    manager.addProfile(own);
    EXPECT_GT(manager.loadFactoryProfiles(), 500);
    // Compares the pointers: the added profile must still be the one found, and lookup ignores
    // case.
    EXPECT_EQ(manager.profileFor(QStringLiteral("nikon"), QStringLiteral("d850")), own);
    // The suffixed model name isn't the one added above, so it resolves to the factory profile
    // with the published matrix.
    expectD850(manager.profileFor(QStringLiteral("Nikon"), QStringLiteral("D850 (modified)")));
    EXPECT_FALSE(manager.profileFor(QStringLiteral("Testcam"), QStringLiteral("TC-1")));
}

TEST(FactoryCameraProfiles, RawOfAFactoryCameraDevelops)
{
    QTemporaryDir dir;
    RawFileSpec spec;
    spec.make = "Nikon";
    spec.model = "D850";
    const QString path = dir.filePath(QStringLiteral("d850.dng"));
    ASSERT_TRUE(writeRawFile(path, spec));

    // Stands before the reads because they find their profiles through the installed manager.
    InstalledManager installed;
    BFImageBufferPtr out;
    // The same file is read twice. Without a profile for its camera the read fails as Unsupported,
    // which shows that the later success comes from the loaded factory set.
    EXPECT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()).failReason, ReadImageFailReason::Unsupported);

    installed.manager().loadFactoryProfiles();
    ASSERT_EQ(RawImageIO::ReadRawImage(path, out, ReadImageOptions()), ReadImageResult(GenericResultCode::Succeeded));
    ASSERT_TRUE(out);
    // No listed picture sizes: the sensor inset by one pixel.
    EXPECT_EQ(out->Width(), spec.width - 2);
    EXPECT_EQ(out->Height(), spec.height - 2);
    EXPECT_EQ(out->organization.colorChannels, 3);
    // Auxiliary data must come along with the developed picture; its content isn't checked here.
    EXPECT_FALSE(out->organization.auxData.empty());
}
