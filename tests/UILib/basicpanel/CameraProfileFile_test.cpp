// Camera profile files as the basic panel imports and restores them.
#include "CameraProfileFile.h"
#include "CameraProfileFiles.h"
#include "DngCameraProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(CameraProfileFile, OnlyBareNamesAreWrittenAndOnlyThroughTheCap)
{
    // Each name is empty, a dot entry, or holds a slash or backslash, so joined to a folder it
    // could name something other than a file directly inside it.
    for (const char* name : { "", ".", "..", "../up.dcp", "a/b.dcp", "a\\b.dcp", "/abs.dcp" })
        EXPECT_FALSE(CameraProfileFile::isBareFileName(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(CameraProfileFile::isBareFileName(QStringLiteral("0A1B.dcp")));

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.dcp"));
    ASSERT_TRUE(CameraProfileFiles::writeFile(source, CameraProfileFiles::dcpBytes("Camera", "Look")));
    DngCameraProfile profile;
    ASSERT_TRUE(CameraProfileFile::read(source, profile));
    EXPECT_EQ(profile.uniqueCameraModel, "Camera");
    const QString folder = dir.filePath(QStringLiteral("DCPs"));
    // The test makes no DCPs folder itself, so writeFile has to create it. The content "kept"
    // marks the file that the refused copies must leave alone.
    ASSERT_TRUE(CameraProfileFiles::writeFile(folder + QStringLiteral("/keep.dcp"), "kept"));
    // The source is readable here, so only the name can cause the refusal. The next call reverses
    // that: a good name with an absent source.
    EXPECT_FALSE(CameraProfileFile::copyInto(source, folder, QStringLiteral("../keep.dcp")));
    EXPECT_FALSE(CameraProfileFile::copyInto(dir.filePath(QStringLiteral("absent.dcp")), folder,
                                             QStringLiteral("keep.dcp")));
    EXPECT_EQ(CameraProfileFiles::readFile(folder + QStringLiteral("/keep.dcp")), QByteArray("kept"));
    // With both inputs good, the copy replaces an existing file instead of refusing it.
    ASSERT_TRUE(CameraProfileFile::copyInto(source, folder, QStringLiteral("keep.dcp")));
    EXPECT_EQ(CameraProfileFiles::readFile(folder + QStringLiteral("/keep.dcp")), CameraProfileFiles::readFile(source));
    // Neither the refused copies nor the successful one may leave a second file in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{ QStringLiteral("keep.dcp") });

    // A file past the 64 MB cap is neither parsed nor copied (sparse here).
    const QString huge = dir.filePath(QStringLiteral("huge.dcp"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CameraProfileFiles::dcpBytes("Camera", "Look"));
    // The file starts with the same bytes that parsed earlier and is one byte past the limit, so
    // size is the only reason left to refuse it.
    ASSERT_TRUE(file.resize(CameraProfileFile::kMaximumBytes + 1));
    file.close();
    EXPECT_FALSE(CameraProfileFile::read(huge, profile));
    EXPECT_FALSE(CameraProfileFile::copyInto(huge, folder, QStringLiteral("huge.dcp")));
}

} // namespace
