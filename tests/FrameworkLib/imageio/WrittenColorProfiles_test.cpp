// The profiles the image writers embed, read back from the files by exiftool.
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ImageIO2.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using CM = ColorManager;

QByteArray exiftool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

TEST(WrittenColorProfiles, ExiftoolReadsTheEmbeddedProfile)
{
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        int code;
        const char* description;
    } spaces[] = {{CM::kSRGB, "sRGB IEC61966-2.1"}, {CM::kAdobeRGB, "Adobe RGB (1998)"}, {CM::kProPhotoRGB, "ProPhoto RGB"}};
    const struct
    {
        int fileType;
        const char* suffix;
    } formats[] = {{3, "jpg"}, {4, "tif"}};
    for (const auto& space : spaces)
        for (const auto& format : formats) {
            PixelOrganization org(ColorModelRGB, 3, false);
            org.SetColorSpace(space.code);
            BFImageBuffer image(org, IntRect(0, 0, 16, 8), 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    for (int c = 0; c < 3; ++c)
                        *static_cast<uint8_t*>(image(Vector2<int>(x, y), c)) = uint8_t(16 * x + 40 * c);
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(space.code).arg(QLatin1String(format.suffix)));
            ASSERT_TRUE(ImageIO2::writeImageFile(image, path, format.fileType).Succeeded()) << path.toStdString();

            const QByteArray description =
                exiftool({QStringLiteral("-s3"), QStringLiteral("-ICC_Profile:ProfileDescription"), path}).trimmed();
            EXPECT_EQ(description, QByteArray(space.description)) << path.toStdString();
            // The very bytes the colour manager builds for the space.
            const QByteArray embedded = exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path});
            const CM::IccData expected = CM::instance().iccData(org);
            ASSERT_TRUE(expected);
            EXPECT_EQ(embedded, QByteArray(reinterpret_cast<const char*>(expected->data()), int(expected->size())))
                << path.toStdString();
        }
}

} // namespace
