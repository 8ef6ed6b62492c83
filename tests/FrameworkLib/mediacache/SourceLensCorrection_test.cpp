#include "SourceLensCorrection.h"

#include "ExternalTools.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "LensCorrection.h"
#include "LensDatabaseXml.h"
#include "LensProfile.h"
#include "LensProfileManager.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheFixture.h"
#include "MediaParams.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = MediaCacheRequest::Kind;

const QByteArray kLenses =
    "<lensdatabase version=\"1\">"
    "<mount><name>mountB</name></mount>"
    "<camera><maker>Example</maker><model>Body B</model><mount>mountB</mount><cropfactor>1.5</cropfactor></camera>"
    "<lens><maker>Example</maker><model>Example 18-55mm f/3.5-5.6</model><mount>mountB</mount>"
    "<cropfactor>1.5</cropfactor><calibration><distortion model=\"poly3\" focal=\"18\" k1=\"-0.03\"/>"
    "<distortion model=\"poly3\" focal=\"55\" k1=\"0.01\"/></calibration></lens>"
    "<lens><maker>Example</maker><model>Example 35mm f/2</model><mount>mountB</mount><cropfactor>1.5</cropfactor>"
    "<calibration><distortion model=\"poly3\" focal=\"35\" k1=\"-0.01\"/></calibration></lens>"
    "</lensdatabase>";

std::shared_ptr<ImageMediaItem> shotItem(const QString& fileName, const QString& lens, float focal, float fNumber = 0,
                                         float distance = 0)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(300, 200));
    item->setFolder(QStringLiteral("/shots"));
    item->setFileName(fileName);
    ImageMediaItemMetadata data;
    data.cameraMake = QStringLiteral("Example");
    data.cameraModel = QStringLiteral("Body B");
    data.lensName = lens;
    data.focalLength = focal;
    data.fNumber = fNumber;
    data.focusDistance = distance;
    item->setMetadata(data);
    return item;
}

TEST(SourceLensCorrection, TheEditAndTheShotDecideTheCorrection)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir shipped, lensFolder, userFolder;
    {
        QFile file(lensFolder.filePath(QStringLiteral("a.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLenses);
    }
    LensProfileManager manager(QStringLiteral("lens-step-test"));
    manager.setUserFolder(userFolder.filePath(QStringLiteral("LensProfiles")));
    manager.initialize(shipped.path());
    manager.waitForInitialized();
    ASSERT_EQ(manager.importLensProfiles(lensFolder.path()), 0);
    const QString zoom = QStringLiteral("Example 18-55mm f/3.5-5.6");

    // Automatic modes: on for raw files, off for others.
    MediaParams automatic;
    EXPECT_FALSE(SourceLensCorrection::correctionFor(*shotItem("a.jpg", zoom, 24), automatic, &manager));
    automatic = MediaParams();
    const auto raw = SourceLensCorrection::correctionFor(*shotItem("a.nef", zoom, 24), automatic, &manager);
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->Profile());
    EXPECT_EQ(raw->Profile()->lens()->model, zoom);
    EXPECT_EQ(automatic.value(fourCharCode("LCep")).toInt(), 1);

    // A zoom without the shot's focal length gets no profile; a prime uses
    // its own focal length.
    MediaParams edit;
    const auto unknownZoom = SourceLensCorrection::correctionFor(*shotItem("b.nef", zoom, 0), edit, &manager);
    ASSERT_TRUE(unknownZoom);
    EXPECT_FALSE(unknownZoom->Profile());
    edit = MediaParams();
    const auto prime =
        SourceLensCorrection::correctionFor(*shotItem("c.nef", QStringLiteral("Example 35mm f/2"), 0), edit, &manager);
    ASSERT_TRUE(prime);
    ASSERT_TRUE(prime->Profile());
    EXPECT_EQ(prime->Profile()->lens()->model, QStringLiteral("Example 35mm f/2"));

    // The shot's own aperture and distance when known, f/8 and 3 m otherwise.
    const SourceLensCorrection::Shot known = SourceLensCorrection::shotOf(*shotItem("d.nef", zoom, 24, 2.8f, 1.5f));
    EXPECT_FLOAT_EQ(known.focalLength, 24);
    EXPECT_FLOAT_EQ(known.aperture, 2.8f);
    EXPECT_FLOAT_EQ(known.distance, 1.5f);
    const SourceLensCorrection::Shot unknown = SourceLensCorrection::shotOf(*shotItem("e.nef", zoom, 0));
    EXPECT_FLOAT_EQ(unknown.aperture, 8);
    EXPECT_FLOAT_EQ(unknown.distance, 3);
}

BFImageBufferPtr ramp()
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 90, 60), 2);
    image->maxValue = 65535;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint16_t>(*image, x, y, c) = uint16_t(20000 + x * 300 + y * 10);
    return image;
}

uint16_t corner(const BFImageBufferPtr& image)
{
    return *TypedSample<uint16_t>(*image, 1, 1, 1);
}

TEST(SourceLensCorrection, CorrectionsFollowTheEditNeverAnOlderOne)
{
    SourceLensCorrection step;
    const auto item = shotItem("a.jpg", QString(), 35);
    const BFImageBufferPtr source = ramp();

    // No correction asked: the source itself.
    EXPECT_EQ(step.correct(*item, MediaParams(), source, 2, nullptr), source);

    // Manual vignetting: the corners change, the same settings again give the
    // kept result, other settings a new one, and the first settings again
    // what they gave before.
    const auto edit = [](int corner) {
        MediaParams params;
        params.setValue(fourCharCode("LCev"), 3);
        params.setValue(fourCharCode("LMvc"), corner);
        return params;
    };
    const BFImageBufferPtr brighter = step.correct(*item, edit(60), source, 2, nullptr);
    ASSERT_TRUE(brighter);
    EXPECT_NE(corner(brighter), corner(source));
    EXPECT_EQ(step.correct(*item, edit(60), source, 2, nullptr), brighter);
    const BFImageBufferPtr darker = step.correct(*item, edit(-60), source, 2, nullptr);
    ASSERT_TRUE(darker);
    EXPECT_NE(darker, brighter);
    EXPECT_NE(corner(darker), corner(brighter));
    for (int i = 0; i < SourceLensCorrection::kKeptCorrections + 1; ++i)
        step.correct(*item, edit(10 * i), source, 2, nullptr);
    EXPECT_EQ(corner(step.correct(*item, edit(60), source, 2, nullptr)), corner(brighter));

    // Another source with the same settings is corrected on its own.
    const BFImageBufferPtr other = ramp();
    EXPECT_NE(step.correct(*item, edit(60), other, 2, nullptr), step.correct(*item, edit(60), source, 2, nullptr));
}

// A batch renders one file with several edits: once the source of a kept
// correction is gone, the next request lets the correction go too, whatever
// that request's edit asks for, while a correction whose source lives on
// stays for the next edit of the same lens settings.
TEST(SourceLensCorrection, ACorrectionGoesWithItsSourceAtTheNextRequest)
{
    const auto item = shotItem("a.jpg", QString(), 35);
    MediaParams vignetting;
    vignetting.setValue(fourCharCode("LCev"), 3);
    vignetting.setValue(fourCharCode("LMvc"), 60);
    MediaParams familiesOff;
    familiesOff.setValue(fourCharCode("LCep"), 0);
    familiesOff.setValue(fourCharCode("LCec"), 0);
    familiesOff.setValue(fourCharCode("LCev"), 0);
    struct Case
    {
        const char* what;
        const MediaParams& next;
    };
    const Case cases[] = {
        {"no lens correction asked", MediaParams()},
        {"every family off", familiesOff},
        {"a correction of another source", vignetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceLensCorrection step;
        const BFImageBufferPtr living = ramp();
        const BFImageBufferPtr livingCorrected = step.correct(*item, vignetting, living, 2, nullptr);
        std::weak_ptr<BFImageBuffer> gone;
        {
            const BFImageBufferPtr source = ramp();
            gone = step.correct(*item, vignetting, source, 2, nullptr);
            ASSERT_FALSE(gone.expired());
        }
        ASSERT_FALSE(gone.expired());
        const BFImageBufferPtr other = ramp();
        ASSERT_TRUE(step.correct(*item, c.next, other, 2, nullptr));
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(step.correct(*item, vignetting, living, 2, nullptr), livingCorrected);
    }
}

// A raw file's automatic modes take their corrections from a profile: with
// none found they correct nothing, and the source goes on as it is, neither
// copied nor kept.
TEST(SourceLensCorrection, AutomaticModesWithoutAProfileHandTheSourceOn)
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir shipped, lensFolder, userFolder;
    {
        QFile file(lensFolder.filePath(QStringLiteral("a.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLenses);
    }
    LensProfileManager manager(QStringLiteral("lens-pass-test"));
    manager.setUserFolder(userFolder.filePath(QStringLiteral("LensProfiles")));
    manager.initialize(shipped.path());
    manager.waitForInitialized();
    ASSERT_EQ(manager.importLensProfiles(lensFolder.path()), 0);
    LensProfileManager* const before = SourceLensCorrection::lensProfileManager();
    SourceLensCorrection::setLensProfileManager(&manager);

    struct Case
    {
        const char* what;
        const char* file;
        const char* lens;
        float focal;
        bool corrected;
    };
    const Case cases[] = {
        {"zoom profile at its focal length", "a.nef", "Example 18-55mm f/3.5-5.6", 18, true},
        {"zoom without the shot's focal length", "b.nef", "Example 18-55mm f/3.5-5.6", 0, false},
        {"lens not in the library", "c.nef", "Other 50mm f/1.8", 50, false},
    };
    SourceLensCorrection step;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BFImageBufferPtr source = ramp();
        const BFImageBufferPtr result =
            step.correct(*shotItem(c.file, QString::fromLatin1(c.lens), c.focal), MediaParams(), source, 2, nullptr);
        ASSERT_TRUE(result);
        EXPECT_EQ(result != source, c.corrected);
        if (c.corrected) {
            EXPECT_NE(corner(result), corner(source));
        }
    }
    SourceLensCorrection::setLensProfileManager(before);
}

class LensStepJobTest : public MediaCacheFixture
{
protected:
    void SetUp() override { makeCache(2, 2); }

    BFImageBufferPtr render(const std::shared_ptr<ImageMediaItem>& item, bool applyEdit, int id)
    {
        MediaCacheRequest preview = request(Kind::FullResPreviewBackground, QSize(320, 240));
        preview.applyCurrentEdit = applyEdit;
        const int before = client.results.size();
        EXPECT_TRUE(submit(item, preview, id));
        EXPECT_TRUE(waitFor([&] { return client.results.size() == before + 1; }, 30000));
        return client.results.last().result.value<BFImageBufferPtr>();
    }
};

TEST_F(LensStepJobTest, RendersCorrectTheSourceForTheirOwnEdit)
{
    const auto item = makeItem("a.jpg", sized(320, 240));
    item->params().setValue(0, fourCharCode("LCev"), 3);
    item->params().setValue(0, fourCharCode("LMvc"), 80);
    const BFImageBufferPtr first = render(item, true, 1);
    ASSERT_TRUE(first);
    const auto sample = [](const BFImageBufferPtr& image, int x, int y) {
        return image->bytesPerSample == 1 ? int(*TypedSample<uint8_t>(*image, x, y, 1))
                                          : int(*TypedSample<uint16_t>(*image, x, y, 1));
    };
    const int centre = sample(first, 160, 120);
    EXPECT_NE(sample(first, 2, 2), centre);

    // Other lens settings on the same kept source: corrected anew, with no
    // second read of the file.
    MemoryImageIO2::reads = 0;
    item->params().setValue(0, fourCharCode("LMvc"), -80);
    const BFImageBufferPtr second = render(item, true, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(MemoryImageIO2::reads, 0);
    EXPECT_NE(sample(second, 2, 2), sample(first, 2, 2));
    EXPECT_EQ(sample(second, 160, 120), centre);

    // The image without its edit has no correction.
    const BFImageBufferPtr plain = render(item, false, 3);
    ASSERT_TRUE(plain);
    EXPECT_EQ(sample(plain, 2, 2), sample(plain, 160, 120));
}

} // namespace

namespace {

// The lens is corrected on the whole image before a crop cuts it: the
// vignetting's centre is the image's, wherever the crop puts it.
TEST_F(LensStepJobTest, ACroppedPhotographIsCorrectedAboutTheWholeImagesCentre)
{
    struct Case
    {
        const char* what;
        const char* crop;
        // Corners of the cropped render: where the image's centre falls, and
        // a point far from it.
        bool centreRight, centreBottom;
    };
    const Case cases[] = {
        {"right half", "{0,0.5,0,1,1}", false, false},
        {"top-left quarter", "{0,0,0,0.5,0.5}", true, true},
    };
    const auto sample = [](const BFImageBufferPtr& image, int x, int y) {
        return image->bytesPerSample == 1 ? double(*TypedSample<uint8_t>(*image, x, y, 1))
                                          : double(*TypedSample<uint16_t>(*image, x, y, 1));
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto vignetted = makeItem(QStringLiteral("v%1.jpg").arg(id), sized(320, 240));
        const auto plain = makeItem(QStringLiteral("p%1.jpg").arg(id), sized(320, 240));
        for (const auto& item : {vignetted, plain}) {
            item->setCropRect(QString::fromLatin1(c.crop));
            item->setCropEnabled(true);
        }
        vignetted->params().setValue(0, fourCharCode("LCev"), 3);
        vignetted->params().setValue(0, fourCharCode("LMvc"), 80);
        const BFImageBufferPtr corrected = render(vignetted, true, ++id);
        const BFImageBufferPtr uncorrected = render(plain, true, ++id);
        ASSERT_TRUE(corrected && uncorrected);
        ASSERT_EQ(corrected->area, uncorrected->area);
        const IntRect a = corrected->area;
        const int middleY = (a.top + a.bottom) / 2;
        // The right half meets the centre on its left edge's middle.
        const int centreX = c.centreRight ? a.right - 1 : a.left;
        const int centreY = c.centreBottom ? a.bottom - 1 : middleY;
        const int farX = c.centreRight ? a.left : a.right - 1;
        const int farY = c.centreBottom ? a.top : middleY;
        const double flat = sample(uncorrected, centreX, centreY);
        EXPECT_NEAR(sample(corrected, centreX, centreY), flat, flat * 0.01);
        EXPECT_GT(std::abs(sample(corrected, farX, farY) - sample(uncorrected, farX, farY)), flat * 0.1);
    }
}

// A spot found in the image the cache rereads for the spot finder lies where
// the render shows it: both come from the same lens-corrected source. A
// bright square near the corner of a grey picture, moved inwards by a
// strong manual barrel correction.
TEST_F(LensStepJobTest, ASpotInTheRereadImageLiesWhereTheRenderShowsIt)
{
    if (!ExternalTools::present("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    cache->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 4, 1, QSize(320, 240));
    item->setFolder(folder.path());
    item->setFileName(QStringLiteral("spot.tif"));
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "320x240", "xc:gray(40%)", "-fill", "white", "-draw",
                                               "rectangle 30,24 39,33", "-depth", "16", item->filePath()}));
    item->params().setValue(0, fourCharCode("LCep"), 3);
    item->params().setValue(0, fourCharCode("LMdb"), 100);
    // The centre of the brightest pixels of the green channel.
    const auto spot = [](const BFImageBufferPtr& image) {
        const auto green = [&](int x, int y) {
            return image->bytesPerSample == 1 ? double(*TypedSample<uint8_t>(*image, x, y, 1)) / 255.0
                                              : double(*TypedSample<uint16_t>(*image, x, y, 1)) / image->maxValue;
        };
        double top = 0;
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                top = std::max(top, green(x, y));
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                if (green(x, y) > 0.9 * top) {
                    sx += x;
                    sy += y;
                    n += 1;
                }
        return QPointF(sx / n, sy / n);
    };
    const BFImageBufferPtr rendered = render(item, true, 1);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->area, IntRect(0, 0, 320, 240));
    BFImageBufferPtr reread;
    const IntRect whole(0, 0, 320, 240);
    cache->activeItems().readRawImageFromDisk(*item, item->params(), whole, whole, Kind::BatchThumbnail, reread,
                                              nullptr, false, PixelOrganization(), 255, false);
    ASSERT_TRUE(reread);
    const QPointF shown = spot(rendered);
    const QPointF found = spot(reread);
    // The correction moved the square (centred at 34.5, 28.5 in the file).
    EXPECT_GT(std::hypot(shown.x() - 34.5, shown.y() - 28.5), 2.0) << shown.x() << " " << shown.y();
    EXPECT_NEAR(found.x(), shown.x(), 0.75);
    EXPECT_NEAR(found.y(), shown.y(), 0.75);
}

} // namespace
