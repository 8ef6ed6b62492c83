/*
 * Round-trips camera profiles through temporary folders: profiles built in memory are written with
 * writeCameraProfileFile, read back with readCameraProfileFile and compared field by field. The
 * batch test writes source profiles into one folder, generates base profiles into a second, then
 * checks the count, the file names and which fields carried over. The last test checks the
 * file-name rule by itself, without touching the disk.
 */
#include "BaseCameraProfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DngCameraProfile.h"
#include "RawImageIO.h"

namespace {

const std::vector<double> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The hue/saturation map and tone curve are set so that the generation test can show they are
// dropped. The four matrices differ from each other and from identity, so a skipped or swapped
// copy shows in the comparison.
std::shared_ptr<DngCameraProfile> sourceProfile(const std::string& model)
{
    auto p = std::make_shared<DngCameraProfile>();
    p->name = "Adobe Standard";
    p->uniqueCameraModel = model;
    p->calibrationIlluminant1 = 17;
    p->calibrationIlluminant2 = 21;
    p->colorMatrix1 = DngMatrix(3, 3, {0.7, -0.2, 0.0, -0.4, 1.2, 0.2, -0.1, 0.2, 0.6});
    p->colorMatrix2 = DngMatrix(3, 3, {0.6, -0.1, 0.0, -0.5, 1.3, 0.2, -0.1, 0.2, 0.7});
    p->forwardMatrix1 = DngMatrix(3, 3, {0.5, 0.3, 0.2, 0.2, 0.7, 0.1, 0.0, 0.1, 0.7});
    p->forwardMatrix2 = DngMatrix(3, 3, {0.6, 0.2, 0.2, 0.3, 0.6, 0.1, 0.0, 0.0, 0.8});
    p->hueSatMap1.setDivisions(6, 2, 1);
    p->toneCurve = {{0, 0}, {1, 1}};
    return p;
}

}  // namespace

TEST(BaseCameraProfiles, BaseProfileAloneIsACompleteProfile)
{
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("base.dcp"));
    ASSERT_TRUE(writeCameraProfileFile(path, *makeBaseCameraProfile()));
    auto const back = readCameraProfileFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Lumivane");
    EXPECT_EQ(back->calibrationSignature, RawImageIO::kCalibrationSignature);
    EXPECT_EQ(back->embedPolicy, 3);
    EXPECT_EQ(back->calibrationIlluminant1, 17);
    EXPECT_EQ(back->calibrationIlluminant2, 21);
    for (const DngMatrix* m : {&back->colorMatrix1, &back->colorMatrix2, &back->forwardMatrix1,
                               &back->forwardMatrix2, &back->reductionMatrix1, &back->reductionMatrix2})
        EXPECT_EQ(m->values(), kIdentity);
    EXPECT_DOUBLE_EQ(back->baselineExposureOffset, 0.0);
    // A path that does not exist gives a result that tests false, not an exception.
    EXPECT_FALSE(readCameraProfileFile(dir.filePath(QStringLiteral("missing.dcp"))));
}

TEST(BaseCameraProfiles, GeneratesOneBaseProfilePerSource)
{
    QTemporaryDir sources;
    QTemporaryDir output;
    ASSERT_TRUE(writeCameraProfileFile(sources.filePath(QStringLiteral("d750.dcp")), *sourceProfile("NIKON D750")));
    // The upper-case extension must be found too: this file is one of the three counted below.
    ASSERT_TRUE(writeCameraProfileFile(sources.filePath(QStringLiteral("star.DCP")), *sourceProfile("EOS*R5")));
    ASSERT_TRUE(writeCameraProfileFile(sources.filePath(QStringLiteral("escape.dcp")), *sourceProfile("../../evil")));
    // Right extension, wrong content: it must be skipped without ending the run, so four files go
    // in and three are counted.
    QFile junk(sources.filePath(QStringLiteral("junk.dcp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a profile");
    junk.close();

    EXPECT_EQ(generateBaseCameraProfiles(sources.path(), output.path()), 3);
    QStringList const written = QDir(output.path()).entryList(QDir::Files, QDir::Name);
    // QDir::Name sorts by case, capitals first, which puts "evil" after "NIKON".
    EXPECT_EQ(written, QStringList({"EOSR5 Lumivane.dcp", "NIKON D750 Lumivane.dcp", "evil Lumivane.dcp"}));

    auto const base = readCameraProfileFile(QDir(output.path()).filePath(QStringLiteral("NIKON D750 Lumivane.dcp")));
    ASSERT_TRUE(base);
    auto const source = sourceProfile("NIKON D750");
    EXPECT_EQ(base->uniqueCameraModel, "NIKON D750");
    EXPECT_EQ(base->colorMatrix1.values(), source->colorMatrix1.values());
    EXPECT_EQ(base->colorMatrix2.values(), source->colorMatrix2.values());
    EXPECT_EQ(base->forwardMatrix2.values(), source->forwardMatrix2.values());
    // The source sets no reduction matrix, so the identity of the base profile stays.
    EXPECT_EQ(base->reductionMatrix1.values(), kIdentity);
    EXPECT_FALSE(base->hueSatMap1.isValid());
    EXPECT_FALSE(base->lookTable.isValid());
    EXPECT_TRUE(base->toneCurve.empty());

    QTemporaryDir empty;
    EXPECT_EQ(generateBaseCameraProfiles(empty.path(), output.path()), 0);
}

TEST(BaseCameraProfiles, FileNamesStayInsideTheFolder)
{
    EXPECT_EQ(baseProfileFileName(QStringLiteral("NIKON D750"), QStringLiteral("Lumivane")),
              QStringLiteral("NIKON D750 Lumivane.dcp"));
    EXPECT_EQ(baseProfileFileName(QStringLiteral("a*b"), QStringLiteral("L")), QStringLiteral("ab L.dcp"));
    // Dots and both kinds of separator are dropped, while the letters around them are kept and
    // joined.
    EXPECT_EQ(baseProfileFileName(QStringLiteral("..\\x/y"), QStringLiteral("L")), QStringLiteral("xy L.dcp"));
    // Nothing is left of this model name, and the result is then empty instead of a bare " L.dcp".
    EXPECT_TRUE(baseProfileFileName(QStringLiteral("/.."), QStringLiteral("L")).isEmpty());
}
