// The profiles the image writers embed, read back from the files by exiftool.
#include "BFImageBuffer.h"
#include "BuiltInIccProfiles.h"
#include "ColorManager.h"
#include "ImageIO2.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <cstring>

namespace {

using CM = ColorManager;

// Runs the tool and returns what it printed. A failed start, more than 30 seconds or a nonzero
// exit code gives an empty array, so a comparison with a non-empty value fails in those cases too.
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
    // The number selects the writer and the suffix names the file, so the two must be kept in
    // step.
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
            // The pattern only fills the image; this test looks at the profile alone. Values wrap
            // at 8 bits: x = 15 in the third channel gives 240 + 80 = 320, stored as 64.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    for (int c = 0; c < 3; ++c)
                        *static_cast<uint8_t*>(image(Vector2<int>(x, y), c)) = uint8_t(16 * x + 40 * c);
            // The name joins the colour space code and the suffix, so each combination gets its
            // own file.
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(space.code).arg(QLatin1String(format.suffix)));
            ASSERT_TRUE(ImageIO2::writeImageFile(image, path, format.fileType).Succeeded()) << path.toStdString();

            // With -s3 the tool prints the bare value without a tag name, and trimming drops the
            // line end.
            const QByteArray description =
                exiftool({QStringLiteral("-s3"), QStringLiteral("-ICC_Profile:ProfileDescription"), path}).trimmed();
            EXPECT_EQ(description, QByteArray(space.description)) << path.toStdString();
            // The very bytes the colour manager builds for the space.
            const QByteArray embedded = exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path});
            // Built from the same organization the image was written with, so both sides describe
            // one colour space.
            const CM::IccData expected = CM::instance().iccData(org);
            ASSERT_TRUE(expected);
            EXPECT_EQ(embedded, QByteArray(reinterpret_cast<const char*>(expected->data()), int(expected->size())))
                << path.toStdString();
        }
}

// An RGB profile of lookup tables only (sRGB sampled to Lab), without the
// matrix and curves Qt's writers need: a usable profile they cannot embed.
QByteArray lookupTableRgbProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Both transforms use 16-bit values on both sides, because the table sampler below hands over
    // and expects 16-bit numbers.
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM fromLab = cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    // Turns a transform into a pipeline holding one table of 9 grid points per axis, 9 x 9 x 9 =
    // 729 nodes, with three channels in and three out.
    const auto table = [](cmsHTRANSFORM transform) {
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 3, 3, nullptr);
        // The sampler calls the function once for each node. It is a plain C callback, so the
        // lambda captures nothing and the transform travels through the cargo pointer.
        cmsStageSampleCLut16bit(
            clut,
            [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
                cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
                return TRUE;
            },
            transform, 0);
        // The pipeline owns the stage from here on, so only the pipeline is freed later.
        cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
        return pipeline;
    };
    cmsPipeline* aToB = table(toLab);
    cmsPipeline* bToA = table(fromLab);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    // The connection space has to be Lab, as that is what one table produces and the other takes
    // in.
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // This table leads from RGB to Lab and the next one back. Writing a tag stores a copy, so the
    // pipelines and the name still have to be freed here.
    cmsWriteTag(profile, cmsSigAToB0Tag, aToB);
    cmsWriteTag(profile, cmsSigBToA0Tag, bToA);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Lookup tables only");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
    cmsUInt32Number size = 0;
    // With no buffer the call only reports the size needed; the second call fills the array made
    // to that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsMLUfree(name);
    cmsCloseProfile(profile);
    cmsPipelineFree(aToB);
    cmsPipelineFree(bToA);
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(fromLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return bytes;
}

// PNG files, written by the Qt-format writer as an export hands it its
// render: the render's profile goes into the file, a deeper render is
// written at 8 bits, and a profile the file cannot hold fails the write.
TEST(WrittenColorProfiles, APngCarriesThePixelsProfile)
{
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<uint8_t> adobe = BuiltInIccProfiles::adobeRgb();
    const QByteArray lookup = lookupTableRgbProfile();
    // Copies the bytes into a shared block of their own, so a case does not depend on the array it
    // was made from.
    const auto attached = [](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::make_shared<PixelOrganization::ProfileData>(bytes, bytes + size);
    };
    // The colour space is applied only when no profile is attached. In the last case the write
    // itself must fail.
    const struct
    {
        const char* what;
        int colorSpace;
        PixelOrganization::ProfileDataPtr icc;
        int bytesPerSample;
        bool written;
        const char* description; // empty: no profile in the file
    } cases[] = {
        {"Adobe RGB attached", PixelOrganization::kColorSpaceEmbeddedProfile, attached(adobe.data(), adobe.size()), 1,
         true, "Adobe RGB (1998)"},
        {"ProPhoto at 16 bits", CM::kProPhotoRGB, nullptr, 2, true, "ProPhoto RGB"},
        {"Adobe RGB attached, 16 bits", PixelOrganization::kColorSpaceEmbeddedProfile,
         attached(adobe.data(), adobe.size()), 2, true, "Adobe RGB (1998)"},
        {"sRGB", CM::kSRGB, nullptr, 1, true, ""},
        {"no colour space", PixelOrganization::kColorSpaceUnassigned, nullptr, 1, true, ""},
        {"a lookup-table profile", PixelOrganization::kColorSpaceEmbeddedProfile,
         attached(lookup.constData(), size_t(lookup.size())), 1, false, ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PixelOrganization org(ColorModelRGB, 3, false);
        if (c.icc)
            org.SetEmbeddedProfile(c.icc);
        else
            org.SetColorSpace(c.colorSpace);
        BFImageBuffer image(org, IntRect(0, 0, 16, 8), c.bytesPerSample);
        // The top value goes with the sample size: 65535 for two bytes, 255 for one.
        image.maxValue = c.bytesPerSample == 2 ? 65535 : 255;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    // Multiplying by 257 repeats a byte in both halves of a 16-bit sample: 80
                    // becomes 20560, which is 0x5050. Reduced to 8 bits it is 80 again, so one
                    // expected pixel serves both depths.
                    const int v = 16 * x + 40 * ch;
                    if (c.bytesPerSample == 2)
                        *static_cast<uint16_t*>(image(Vector2<int>(x, y), ch)) = uint16_t(v * 257);
                    else
                        *static_cast<uint8_t*>(image(Vector2<int>(x, y), ch)) = uint8_t(v);
                }
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(++index));
        // The writer takes a shared pointer, so it gets a copy of the local image.
        const WriteImageResult result =
            ImageIO2::createForType(5)->writeImage(std::make_shared<BFImageBuffer>(image), path, nullptr);
        // An assertion ends the whole test, so the cases after a wrong outcome are not run.
        ASSERT_EQ(result.Succeeded(), c.written) << result.failureDetail.toStdString();
        // A refused write must name the profile as the reason and leave no file behind, not even a
        // partial one.
        if (!c.written) {
            EXPECT_TRUE(result.failureDetail.contains("colour profile")) << result.failureDetail.toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        // An empty description stands for a file without a profile, as expected for sRGB and for
        // pixels without a colour space.
        EXPECT_EQ(exiftool({QStringLiteral("-s3"), QStringLiteral("-ICC_Profile:ProfileDescription"), path}).trimmed(),
                  QByteArray(c.description));
        // An attached profile must come back byte for byte; ProPhoto, which has only a code, is
        // checked by its description.
        if (c.icc) {
            EXPECT_EQ(exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path}),
                      QByteArray(reinterpret_cast<const char*>(c.icc->data()), int(c.icc->size())));
        }
        // The stored values are the buffer's own, at 8 bits.
        EXPECT_EQ(exiftool({QStringLiteral("-s3"), QStringLiteral("-PNG:BitDepth"), path}).trimmed(), "8");
        const QImage read(path);
        ASSERT_FALSE(read.isNull());
        // At x = 5 the channels are 80, 80 + 40 and 80 + 80, the same in every row. None of them
        // wraps, and getting them back shows that the writer did not convert the colours.
        EXPECT_EQ(read.pixel(5, 3), qRgb(80, 120, 160));
    }
}

} // namespace
