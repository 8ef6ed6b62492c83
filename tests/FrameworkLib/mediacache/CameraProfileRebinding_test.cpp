// A raw source handed out under an edit's chosen camera profile (a DCP of
// the profile presets): the same pixels, the colour state of that profile.
#include "CameraProfileRebinding.h"

#include "CameraProfileFiles.h"
#include "CameraProfileManager.h"
#include "ColorManager.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "FourCharCode.h"
#include "ImageIODNG.h"
#include "MediaParams.h"
#include "RawImageIO.h"
#include "RawTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the same four choices over two sources, one from RawImageIO and one from the DNG reader,
// and in between over a buffer labelled with a different profile. Only a preset that can be found
// may lead to a new buffer.
TEST(CameraProfileRebinding, TheChosenProfileRebuildsTheColourStateOverTheSamePixels)
{
    QTemporaryDir dir;
    RawTestFiles::InstalledManager installed;
    installed.manager().addProfile(RawTestFiles::makeProfile("Testcam", "TC-1"));
    const QString presets = dir.filePath(QStringLiteral("dcp"));
    // The camera name in the preset joins the make and model of the profile added above, "Testcam"
    // and "TC-1".
    ASSERT_TRUE(CameraProfileFiles::writeFile(presets + QStringLiteral("/Look.dcp"),
                                              CameraProfileFiles::dcpBytes(QStringLiteral("Testcam TC-1"),
                                                                           QStringLiteral("Look"), 1.5)));
    // The folder is set once Look.dcp is in it, so the preset is there whenever the manager looks.
    installed.manager().setDcpPresetFolders(QString(), presets);
    // rebound takes no manager argument, so the presets have to be known to the application-wide
    // one; this makes sure that it is the one prepared here.
    ASSERT_EQ(CameraProfileManager::applicationManager().get(), &installed.manager());
    const QString path = dir.filePath(QStringLiteral("frame.dng"));
    ASSERT_TRUE(RawTestFiles::writeRawFile(path, RawTestFiles::RawFileSpec()));
    BFImageBufferPtr source;
    ASSERT_TRUE(RawImageIO::ReadRawImage(path, source, ReadImageOptions()).Succeeded());
    ASSERT_EQ(source->organization.colorSpace, ColorManager::kCameraNative);

    // No choice, "None" and a file that does not exist must all hand back the source itself. The
    // null string in the first case leaves the key out of the edit altogether.
    const struct {
        QString chosen;
        bool rebound;
    } cases[] = { { QString(), false }, { QStringLiteral("None"), false }, { QStringLiteral("missing.dcp"), false },
                  { QStringLiteral("Look.dcp"), true } };
    for (const auto& c : cases) {
        MediaParams edit;
        if (!c.chosen.isNull())
            edit.setValue(fourCharCode("kDCP"), c.chosen);
        const BFImageBufferPtr handed = CameraProfileRebinding::rebound(source, edit);
        ASSERT_TRUE(handed) << c.chosen.toStdString();
        // Compares pointers: a rebound source is a new buffer, while its data must still equal the
        // source's. What changes is the colour state in auxData and the label, which takes the
        // preset's file name.
        EXPECT_EQ(handed != source, c.rebound) << c.chosen.toStdString();
        EXPECT_EQ(handed->data, source->data) << c.chosen.toStdString();
        EXPECT_EQ(handed->organization.auxData != source->organization.auxData, c.rebound) << c.chosen.toStdString();
        EXPECT_EQ(handed->organization.label, c.rebound ? c.chosen.toStdString() : std::string())
            << c.chosen.toStdString();
        // Asked again under the profile it was made with, it goes out as it is;
        // under another profile it is made again and named after that one.
        EXPECT_EQ(CameraProfileRebinding::rebound(handed, edit), handed) << c.chosen.toStdString();
    }
    {
        // Only the label differs from the source here; auxData is still the same. Because
        // "Other.dcp" does not match the edit's "Look.dcp", the buffer must be made again, so the
        // label decides whether a buffer can be reused.
        PixelOrganization named(source->organization);
        named.label = "Other.dcp";
        const auto other = std::make_shared<BFImageBuffer>(source, named);
        MediaParams edit;
        edit.setValue(fourCharCode("kDCP"), QStringLiteral("Look.dcp"));
        const BFImageBufferPtr handed = CameraProfileRebinding::rebound(other, edit);
        EXPECT_NE(handed, other);
        EXPECT_EQ(handed->organization.label, "Look.dcp");
    }

    // The same file developed by the DNG reader carries the DNG's own state:
    // the chosen profile replaces the file's profile and white point.
    BFImageBufferPtr developed;
    ImageIODNG dng(path);
    ASSERT_TRUE(dng.readImage(developed, ReadImageOptions()).Succeeded());
    ASSERT_EQ(developed->organization.colorSpace, ColorManager::kCameraNative);
    DngColorRender before;
    // Reads the state the DNG reader stored before any rebinding, as the reference for the
    // comparison at the end.
    before.deserialize(
        std::vector<char>(developed->organization.auxData.begin(), developed->organization.auxData.end()));
    ASSERT_TRUE(before.dngSdkInfo);
    for (const auto& c : cases) {
        MediaParams edit;
        if (!c.chosen.isNull())
            edit.setValue(fourCharCode("kDCP"), c.chosen);
        const BFImageBufferPtr handed = CameraProfileRebinding::rebound(developed, edit);
        ASSERT_TRUE(handed) << c.chosen.toStdString();
        EXPECT_EQ(handed != developed, c.rebound) << c.chosen.toStdString();
        EXPECT_EQ(handed->data, developed->data) << c.chosen.toStdString();
        // Without a rebinding the buffer is the developed one itself, so there is no second state
        // to compare.
        if (!c.rebound)
            continue;
        DngColorRender after;
        after.deserialize(std::vector<char>(handed->organization.auxData.begin(), handed->organization.auxData.end()));
        // The rebuilt state must still carry its DNG information, while the "CaPr" property has to
        // differ from the one read from the file.
        EXPECT_TRUE(after.dngSdkInfo);
        EXPECT_NE(after.properties().value(QStringLiteral("CaPr")), before.properties().value(QStringLiteral("CaPr")));
    }
}

}  // namespace
