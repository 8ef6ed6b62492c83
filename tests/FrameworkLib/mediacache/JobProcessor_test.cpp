/*
 * Checks JobProcessor at two levels. The first tests call its static functions directly with
 * hand-built items, edits and requests, and compare the returned map, edit or rectangle. The
 * JobResultsTest and JobThreadsTest cases send whole jobs through the fixture's cache instead:
 * make an item, fill a request, submit it with an identifier, wait until client.results has grown
 * to the expected count, then read the result. Jobs run on other threads, so nothing may be read
 * from a result before that wait. State outside the cache, such as the application's camera
 * profile manager, shared settings and read counters, is set, reset or removed by the tests that
 * use it.
 */
#include "JobProcessor.h"

#include "BrushStroke.h"
#include "CameraProfileManager.h"
#include "ConsoleLines.h"
#include "DngTemperature.h"
#include "ExternalTools.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheFixture.h"
#include "MediaCacheMetaTypes.h"
#include "MediaParams.h"
#include "NoiseCameraProfile.h"
#include "RawTestFiles.h"
#include "SharedSettings.h"
#include "StrokeList.h"
#include "TransformParameters.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QSequentialIterable>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Kind = MediaCacheRequest::Kind;

// Builds an item that differs between tests only in its metadata and its new random id. The fixed
// name IMG_1.jpg matters: OutputNameAndCaptureTime expects it back when the request names no
// output file.
ImageMediaItem itemWithMetadata(const ImageMediaItemMetadata& data)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(100, 100));
    item.setFileName("IMG_1.jpg");
    item.setMetadata(data);
    return item;
}

TEST(JobProcessorWatermark, CaptureTextsAreFormatted)
{
    // The first four members are the metadata fed in, the last four the texts expected under keys
    // 9 to 12 of the returned map.
    struct Case {
        QString exposure;
        float fNumber;
        int iso;
        float focal;
        QString exposureText, fText, isoText, focalText;
    };
    // The sign is U+0192, a florin sign and not a plain letter f, followed by a spaced slash. The
    // comparison is exact, so 2.8 has to come out as this prefix plus "2.8".
    const QString f = QString::fromUtf8("\u0192 / ");
    // The rows cover the edges of the formatting. A trailing "s" becomes "sec", but "1/8000"
    // without a unit gets none added. Whole numbers lose their decimals (11.0 gives "11") while
    // 18.5 keeps its own. A zero f-number, ISO or focal length means unknown and gives an empty
    // text, not "ISO 0" or "0 mm".
    const QList<Case> cases{
        {"1/250 s", 2.8f, 100, 50.0f, "1/250 sec", f + "2.8", "ISO 100", "50 mm"},
        {"2 s", 11.0f, 0, 18.5f, "2 sec", f + "11", "", "18.5 mm"},
        {"1/8000", 0.0f, 3200, 0.5f, "1/8000", "", "ISO 3200", "0.5 mm"},
        {"", 0.0f, 0, 0.0f, "", "", "", ""},
    };
    for (const Case& c : cases) {
        ImageMediaItemMetadata data;
        data.exposureTime = c.exposure;
        data.fNumber = c.fNumber;
        data.iso = c.iso;
        data.focalLength = c.focal;
        const QMap<int, QVariant> map = JobProcessor::watermarkMetadata(itemWithMetadata(data), MediaCacheRequest());
        EXPECT_EQ(map.value(9).toString(), c.exposureText);
        EXPECT_EQ(map.value(10).toString(), c.fText);
        EXPECT_EQ(map.value(11).toString(), c.isoText);
        EXPECT_EQ(map.value(12).toString(), c.focalText);
        // The map has 18 entries even for the last row, where nothing is known: missing metadata
        // empties a text but does not drop its key.
        EXPECT_EQ(map.size(), 18);
    }
}

TEST(JobProcessorWatermark, OutputNameAndCaptureTime)
{
    ImageMediaItemMetadata data;
    data.captureTime = QDateTime(QDate(2020, 5, 1), QTime(10, 0));
    MediaCacheRequest request;
    // With neither an output path nor an edited time, the item's own file name and the original
    // capture time are used.
    QMap<int, QVariant> map = JobProcessor::watermarkMetadata(itemWithMetadata(data), request);
    EXPECT_EQ(map.value(17).toString(), "IMG_1.jpg");
    EXPECT_EQ(map.value(8).toDateTime(), data.captureTime);
    // Both fallbacks are now overridden at once. Only the last part of the output path counts, so
    // "/out/dir/out.jpg" gives "out.jpg", and the edited time replaces the original one although
    // both are set.
    request.outputPath = "/out/dir/out.jpg";
    data.editedCaptureTime = QDateTime(QDate(2021, 1, 1), QTime(9, 0));
    map = JobProcessor::watermarkMetadata(itemWithMetadata(data), request);
    EXPECT_EQ(map.value(17).toString(), "out.jpg");
    EXPECT_EQ(map.value(8).toDateTime(), data.editedCaptureTime);
}

TEST(JobProcessorEdit, OnlyNamingAndCropKeysChangeNoPixels)
{
    MediaParams edit;
    EXPECT_FALSE(JobProcessor::editChangesPixels(edit));
    edit.setValue(fourCharCode("SEna"), "My look");
    edit.setValue(fourCharCode("CrRt"), "{0,0,0,1,1}");
    EXPECT_FALSE(JobProcessor::editChangesPixels(edit));
    // One key besides the two above is enough to make the edit count as changing pixels, even
    // though the name and crop keys are still present.
    edit.setValue(0, fourCharCode("CFex"), 0.5);
    EXPECT_TRUE(JobProcessor::editChangesPixels(edit));
}

// Tests for the key itself and not for its value, so a stored 0 counts as held. Both the global
// values and the current layer are searched, because the caller need not know in which of the two
// a setting was put.
bool holds(const MediaParams& edit, int key)
{
    return edit.global().values.contains(key) || edit.currentLayer().values.contains(key);
}

TEST(JobProcessorAutoAnalysis, ResultEditRules)
{
    const int contrast = fourCharCode("CFbc");
    const int exposure = fourCharCode("CFex");
    const int temperature = fourCharCode("CFte");
    const int tint = fourCharCode("CFti");
    const int dpve = fourCharCode("DPve");
    AutoSettings none = AutoSettings::unchecked();
    // The analysis hands its findings over as key and value pairs. Contrast sits exactly on a half
    // to pin the rounding, and 0.25 is exact in a float, so the exposure can be compared as a
    // double without a tolerance.
    const QList<QPair<int, float>> found{{contrast, 12.5f}, {exposure, 0.25f}, {temperature, 6500.0f}, {tint, 5.0f}};

    // The fourth argument says whether the file is raw, the last two are the x and y of the white
    // the analysis worked with. They matter only for temperature and tint.
    MediaParams result = JobProcessor::autoAnalysisEdit(found, MediaParams(), none, false, 0.3457, 0.3585);
    // Contrast is stored as an integer, rounded half away from zero: 12.5 becomes 13 here and
    // -12.5 becomes -13 below. Adding 0.5 and cutting off would give -12 for the negative one.
    EXPECT_EQ(result.value(contrast).toInt(), 13);
    EXPECT_EQ(result.value(contrast).userType(), int(QMetaType::Int));
    EXPECT_DOUBLE_EQ(result.value(exposure).toDouble(), 0.25);
    EXPECT_FALSE(holds(result, temperature));  // not a raw file
    EXPECT_FALSE(holds(result, tint));

    // Temperature and tint go in as a pair or not at all. This file counts as raw, so the missing
    // tint is the only reason for the temperature to be left out.
    result = JobProcessor::autoAnalysisEdit({{contrast, -12.5f}, {temperature, 6500.0f}}, MediaParams(), none, true,
                                            0.3457, 0.3585);
    EXPECT_EQ(result.value(contrast).toInt(), -13);
    EXPECT_FALSE(holds(result, temperature));  // the tint is missing

    result = JobProcessor::autoAnalysisEdit(found, MediaParams(), none, true, 0.3457, 0.3585);
    EXPECT_TRUE(holds(result, temperature));
    EXPECT_TRUE(holds(result, tint));

    // An estimate equal to the analysis' white, in the DNG temperature and
    // tint of that white, moves neither slider; one 1000 K warmer than D50
    // moves the temperature slider toward warm.
    double d50Temperature = 0.0;
    double d50Tint = 0.0;
    DngTemperature::xyToTemperatureTint(0.3457, 0.3585, d50Temperature, d50Tint);
    // The findings are floats, so the double temperature and tint lose some digits on the way in.
    // The tolerance of 1e-3 below absorbs that.
    result = JobProcessor::autoAnalysisEdit({{temperature, float(d50Temperature)}, {tint, float(d50Tint)}},
                                            MediaParams(), none, true, 0.3457, 0.3585);
    EXPECT_NEAR(result.value(temperature).toDouble(), 0.0, 1e-3);
    EXPECT_NEAR(result.value(tint).toDouble(), 0.0, 1e-3);
    result = JobProcessor::autoAnalysisEdit({{temperature, float(d50Temperature + 1000.0)}, {tint, float(d50Tint)}},
                                            MediaParams(), none, true, 0.3457, 0.3585);
    // Only the direction and a minimum of 1 are pinned, not the slider's scale. The tint has to
    // stay at 0, which shows that a change of temperature alone does not leak into the other
    // slider.
    EXPECT_GT(result.value(temperature).toDouble(), 1.0);
    EXPECT_NEAR(result.value(tint).toDouble(), 0.0, 1e-3);

    // The first pair is spelt out so that the element type of the list can be deduced; the others
    // convert to it. Held values of 2 and -1 are reset by the tone adjustment, 0 and 3 are left
    // alone. "Reset" here means that the result edit contains the key at all: nothing was found by
    // the analysis, so the key can only come from the tone rule.
    for (const auto& [held, reset] : {std::pair<int, bool>{2, true}, {-1, true}, {0, false}, {3, false}}) {
        MediaParams edit;
        edit.setValue(dpve, held);
        AutoSettings tone = AutoSettings::unchecked();
        tone.tone.checked = true;
        EXPECT_EQ(holds(JobProcessor::autoAnalysisEdit({}, edit, tone, false, 0, 0), dpve), reset) << held;
        // The same held values with the tone adjustment unchecked: the key must not appear,
        // whatever the edit held.
        EXPECT_FALSE(holds(JobProcessor::autoAnalysisEdit({}, edit, none, false, 0, 0), dpve));
    }
}

TEST(JobProcessorOutput, MaximumSampleValue)
{
    MediaCacheRequest final;
    final.kind = Kind::FinalRendering;
    // Without a limit in the request, a final rendering goes up to 65535, the whole 16-bit range.
    // With the last argument true it keeps the 32768 passed in.
    EXPECT_EQ(JobProcessor::outputMaxValue(final, 32768, false), 65535);
    EXPECT_EQ(JobProcessor::outputMaxValue(final, 32768, true), 32768);
    // A limit set in the request wins over the 65535 default, so an 8-bit output gets 255.
    final.maxChannelValue = 255;
    EXPECT_EQ(JobProcessor::outputMaxValue(final, 32768, false), 255);
    MediaCacheRequest preview;
    preview.kind = Kind::FullResPreview;
    // A preview keeps the maximum it is given; only the final rendering is stretched to the
    // output's range.
    EXPECT_EQ(JobProcessor::outputMaxValue(preview, 32768, false), 32768);
}

TEST(JobProcessorGeometry, FitsTheCroppedImageOrUsesTheGivenFrame)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    MediaCacheRequest request;
    request.kind = Kind::BatchThumbnail;
    request.targetSize = QSize(300, 300);
    // The whole 6000 x 4000 image has to fit into 300 x 300. The width is the tighter side, 300 /
    // 6000 = 0.05, and 4000 x 0.05 = 200 gives the 300 x 200 frame.
    JobProcessor::Geometry geometry = JobProcessor::computeJobGeometry(item, request, MediaParams());
    EXPECT_EQ(geometry.frame, IntRect(0, 0, 300, 200));
    EXPECT_EQ(geometry.output, IntRect(0, 0, 300, 200));
    EXPECT_EQ(geometry.image, IntRect(0, 0, 6000, 4000));

    request.wholeImage = false;
    request.sourceArea = IntRect(0, 0, 3000, 2000);
    // IntRect takes left, top, right and bottom, not a width and height. The target area reaches
    // 100 pixels past the 3000 x 2000 frame on the right and at the bottom, so the output is cut
    // from 3100 to 3000 and from 2100 to 2000.
    request.targetArea = IntRect(2900, 1900, 3100, 2100);
    geometry = JobProcessor::computeJobGeometry(item, request, MediaParams());
    EXPECT_EQ(geometry.frame, request.sourceArea);
    EXPECT_EQ(geometry.output, IntRect(2900, 1900, 3000, 2000));
}

TEST(JobProcessorGeometry, ASettingThumbnailTakesTheCropOfTheSettingsEdit)
{
    // A 3:2 photograph under a setting that crops it square.
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    TransformParameters square;
    // The first argument is the item's orientation, 1 here. The crop exists only in the edit; the
    // item itself still reports its full 3:2 size, which is what lets the two request kinds be
    // told apart.
    square.setAdjustedSize(1, QSize(3000, 3000));
    MediaParams edit;
    edit.setValue(0, fourCharCode("CrTx"), square.toJsonString());
    edit.setValue(0, fourCharCode("LyVi"), true);
    MediaCacheRequest request;
    request.targetSize = QSize(300, 300);
    request.kind = Kind::SettingThumbnail;
    // The 3000 x 3000 crop scaled by 0.1 fills the square target. Had the item's own size been
    // used, the result would be 300 x 200, as for the batch thumbnail below.
    JobProcessor::Geometry geometry = JobProcessor::computeJobGeometry(item, request, edit);
    EXPECT_EQ(geometry.output, IntRect(0, 0, 300, 300));
    EXPECT_EQ(geometry.frame, IntRect(0, 0, 300, 300));
    // Other kinds keep the item's own cropped size.
    request.kind = Kind::BatchThumbnail;
    geometry = JobProcessor::computeJobGeometry(item, request, edit);
    EXPECT_EQ(geometry.output, IntRect(0, 0, 300, 200));
}

TEST(JobProcessorEdit, AReplacingEditKeepsItsCropOnTheItemsPixels)
{
    ImageMediaItem item(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
    TransformParameters rotated;
    rotated.setRotation(1, 10);
    MediaParams edit;
    edit.setValue(0, fourCharCode("CrTx"), rotated.toJsonString());
    // Works on the edit in place: the transform is read from its JSON text, fitted to the item's
    // pixels and written back under the same key.
    JobProcessor::constrainTransform(edit, item);
    TransformParameters kept;
    // The argument order differs between the two calls: setValue takes the layer before the key,
    // value takes the key before the layer.
    ASSERT_TRUE(kept.fromJsonString(edit.value(fourCharCode("CrTx"), 0).toString()));
    // The largest 4:3 frame that stays inside a 4000 x 3000 image turned by 10 degrees. Scaled by
    // s, its upright height needs 4000 s sin 10 + 3000 s cos 10 = 3649 s, which may not exceed
    // 3000, so s = 0.82214. That gives 3288.6 x 2466.4, cut down to whole pixels.
    EXPECT_EQ(kept.adjustedSize(1), QSize(3288, 2466));

    // Unconstrained transforms stay as they were.
    rotated.setConstrained(false);
    edit.setValue(0, fourCharCode("CrTx"), rotated.toJsonString());
    JobProcessor::constrainTransform(edit, item);
    // Compared as text, so an unconstrained transform has to keep its exact JSON, not merely equal
    // numbers.
    EXPECT_EQ(edit.value(fourCharCode("CrTx"), 0).toString(), rotated.toJsonString());
}

TEST(JobProcessorEdit, TheDecidedNoiseReductionGoesIntoTheRenderEdit)
{
    // The lookup goes to the application's manager, so the profile has to be installed there
    // before the first call. The cases below share this one manager and differ only in the item's
    // ISO and in the edit.
    RawTestFiles::InstalledManager installed;
    installed.manager().addProfile(nikonD7000NoiseProfile());
    int const type = fourCharCode("CFtp");
    int const name = fourCharCode("CFnp");
    // A raw file of a camera with noise numbers: its profile.
    MediaParams raw;
    JobProcessor::storeNoiseReduction(nikonD7000RawItem(800), raw);
    // Type 1 stands for the profile mode and 2 for the manual one. The name is filled in only with
    // type 1.
    EXPECT_EQ(raw.value(type).toInt(), 1);
    EXPECT_EQ(raw.value(name).toString(), QStringLiteral("Nikon D7000"));
    // A detail slider moved by hand: manual, without a profile name.
    MediaParams manual;
    // The item is the same as before, with a matching profile at hand, so it is the slider value
    // alone that turns the decision to manual.
    manual.setValue(fourCharCode("CFdd"), 60);
    JobProcessor::storeNoiseReduction(nikonD7000RawItem(800), manual);
    EXPECT_EQ(manual.value(type).toInt(), 2);
    EXPECT_EQ(manual.value(name).toString(), QString());
    // No ISO: no profile mode either.
    MediaParams noIso;
    JobProcessor::storeNoiseReduction(nikonD7000RawItem(0), noIso);
    EXPECT_EQ(noIso.value(type).toInt(), 2);
}

// A job thread looking up its noise profile while the application's manager
// is replaced (the program's exit, a test's end): the install waits for the
// lookup, so the owner may delete the manager once it returns. It used to
// return at once and the job read the deleted manager's database.
TEST(JobProcessorEdit, AReplacedManagerStaysUntilTheJobsLookupInItHasEnded)
{
    auto manager = std::make_unique<CameraProfileManager>();
    manager->addProfile(nikonD7000NoiseProfile());
    CameraProfileManager* installed = manager.get();
    QSemaphore asked;
    QSemaphore go;
    // Runs on the job's thread, inside its lookup. The first semaphore tells the test that the
    // lookup has begun, the second holds it there until the test lets go, which makes the overlap
    // certain instead of a matter of timing.
    CameraProfileManager::setApplicationManagerAccessor([installed, &asked, &go] {
        // Only the job asks; it stops here with its use taken.
        asked.release();
        go.acquire();
        return installed;
    });
    MediaParams edit;
    std::thread job([&edit] { JobProcessor::storeNoiseReduction(nikonD7000RawItem(800), edit); });
    // The owner may start only once the job is inside the accessor. Started earlier, it could
    // replace the accessor first, and the job would then find no manager at all.
    asked.acquire();

    std::atomic<bool> replaced{ false };
    std::thread owner([&replaced] {
        CameraProfileManager::setApplicationManagerAccessor(nullptr);
        // Set only after the setter has returned, so the flag tells whether the replacement is
        // still waiting for the lookup. It is atomic because the test's thread reads it meanwhile.
        replaced = true;
    });
    // Expected to run into its 300 ms limit: as long as the job is held in the lookup, the owner
    // must not get through.
    EXPECT_FALSE(waitFor([&replaced] { return replaced.load(); }, 300));
    // The order matters from here on. The job has to be released before the joins, as the owner
    // waits for the job and would otherwise block for good. The manager is deleted only after both
    // threads have ended, and the edit is read only after the job that writes it was joined.
    go.release();
    job.join();
    owner.join();
    manager.reset();
    EXPECT_EQ(edit.value(fourCharCode("CFnp")).toString(), QStringLiteral("Nikon D7000"));
    EXPECT_FALSE(CameraProfileManager::applicationManager());
}

// One brush stroke of width 0.1 through the given points (fractions of the image).
StrokeList strokesThrough(const QPolygonF& points)
{
    BrushStroke stroke(points);
    stroke.setWidth(0.1);
    StrokeList list(false);
    list.addStroke(stroke);
    return list;
}

// Reads back the points of the first stroke of a layer. The cast is unchecked and relies on the
// stroke being a BrushStroke, which holds for lists made by strokesThrough. A layer without
// strokes gives an empty polygon, so first() is not called on an empty list.
QPolygonF strokePoints(const MediaParams& edit, int layer)
{
    const StrokeList list = StrokeList::fromVariant(edit.value(fourCharCode("BRst"), layer));
    if (list.isEmpty())
        return {};
    return static_cast<const BrushStroke&>(*list.strokes().first()).points();
}

TEST(JobProcessorEdit, StrokesAboveAVisiblePreviewOnlyTransformMoveOntoTheImage)
{
    StrokeList::installEditServices();
    const QPolygonF drawn(QVector<QPointF>{QPointF(0.75, 0.5), QPointF(0.5, 0.5)});
    // Rotation by 30 degrees about the centre of a 600 x 400 image without a
    // crop: (450, 200) is 150 px right of the centre (300, 200) and turns to
    // (300 + 150 cos 30, 200 + 150 sin 30) = (429.9038, 275), that is
    // (0.716506, 0.6875) of the image; the centre stays where it is.
    const QPolygonF expected(QVector<QPointF>{QPointF(429.9038106 / 600.0, 0.6875), QPointF(0.5, 0.5)});
    struct Case {
        const char* what;
        int orientation;
        QSize stored;
        bool previewOnly, visible, strokes, transformOnTop;
        bool moves;
    };
    // The first two rows have to move the points. The other four each change a single condition of
    // the "upright" row, so a failure names the condition that was ignored.
    const Case cases[] = {
        {"upright", 1, QSize(600, 400), true, true, true, false, true},
        // Shown turned a quarter: the 400 x 600 pixels are seen as 600 x 400.
        {"turned", 6, QSize(400, 600), true, true, true, false, true},
        {"committed transform", 1, QSize(600, 400), false, true, true, false, false},
        {"hidden transform", 1, QSize(600, 400), true, false, true, false, false},
        {"transform on top", 1, QSize(600, 400), true, true, true, true, false},
        {"no strokes", 1, QSize(600, 400), true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageMediaItem item(QUuid::createUuid(), 3, c.orientation, c.stored);
        TransformParameters t;
        // A constrained transform would bring a crop with it, and the expected points are worked
        // out for an image without one.
        t.setConstrained(false);
        t.setRotation(c.orientation, 30);
        t.setPreviewOnly(c.previewOnly);
        MediaParams e;
        e.appendLayer();
        // Layer 1 lies above layer 0. The strokes take whichever of the two the transform does not
        // use, so they are above it except in the "transform on top" row.
        const int transformLayer = c.transformOnTop ? 1 : 0;
        const int strokeLayer = 1 - transformLayer;
        e.setValue(transformLayer, fourCharCode("CrTx"), t.toJsonString());
        e.setValue(transformLayer, fourCharCode("LyVi"), c.visible);
        if (c.strokes)
            e.setValue(strokeLayer, fourCharCode("BRst"), QVariant::fromValue(strokesThrough(drawn)));
        // A copy taken before the call, against which the rows that must not move are compared.
        const MediaParams before = e;
        JobProcessor::projectStrokesAbovePreviewTransform(e, item);
        if (!c.moves) {
            EXPECT_EQ(strokePoints(e, strokeLayer), strokePoints(before, strokeLayer));
            continue;
        }
        const QPolygonF moved = strokePoints(e, strokeLayer);
        // Stops here if the number of points differs, since the loop below indexes both polygons
        // with the same i.
        ASSERT_EQ(moved.size(), expected.size());
        for (int i = 0; i < moved.size(); ++i) {
            EXPECT_NEAR(moved[i].x(), expected[i].x(), 1e-5) << i;
            EXPECT_NEAR(moved[i].y(), expected[i].y(), 1e-5) << i;
        }
    }
}

TEST(MediaCacheMetaTypes, RasterListsIterateAsSequences)
{
    registerMediaCacheMetaTypes();
    // A variant holding a null pointer is still a valid variant of the registered type, so
    // receivers can tell the type without having a raster.
    const QVariant empty = QVariant::fromValue(BFImageBufferPtr());
    EXPECT_STREQ(empty.typeName(), "BFImageBufferPtr");
    EXPECT_FALSE(empty.value<BFImageBufferPtr>());
    QList<BFImageBufferPtr> list{BFImageBufferPtr(), BFImageBufferPtr()};
    const QVariant held = QVariant::fromValue(list);
    // Checked first, because the loop below depends on the list being convertible to a sequence.
    // The two elements are null pointers and have to be visited all the same.
    ASSERT_TRUE(held.canConvert<QVariantList>());
    int count = 0;
    for (const QVariant& element : held.value<QSequentialIterable>()) {
        EXPECT_EQ(element.userType(), qMetaTypeId<BFImageBufferPtr>());
        ++count;
    }
    EXPECT_EQ(count, 2);
    // Looks the type up by its text name, which works only after registration: an unregistered
    // name would give 0 and not the id of the type.
    EXPECT_EQ(QMetaType::type("RenderAllLayersResultPtr"), qMetaTypeId<RenderAllLayersResultPtr>());
}

class JobResultsTest : public MediaCacheFixture
{
protected:
    // Gives each test a new cache with two workers, so jobs submitted together may finish in
    // either order.
    void SetUp() override { makeCache(2, 2); }
};

TEST_F(JobResultsTest, PreviewTilesAndImageResults)
{
    FileSpec spec;
    spec.width = 2000;
    spec.height = 1500;
    const auto item = makeItem("a.jpg", spec);
    MediaCacheRequest tiles = request(Kind::FullResPreview, QSize(2000, 1500));
    // The result of a tiles request is a list with the full raster first, followed by one raster
    // per requested size in the order of the request: two sizes give three entries.
    tiles.tiles = {{400, 300}, {100, 75}};
    MediaCacheRequest tooLarge = request(Kind::FullResPreview, QSize(2000, 1500));
    // 4000 is wider than the 2000 x 1500 preview, so this tile cannot be met. The job still
    // reports back, with an empty list.
    tooLarge.tiles = {{4000, 300}};
    MediaCacheRequest image = request(Kind::BatchThumbnail);
    image.toImage = true;
    image.devicePixelRatio = 2.0;
    ASSERT_TRUE(submit(item, tiles, 1));
    ASSERT_TRUE(submit(item, tooLarge, 2));
    ASSERT_TRUE(submit(item, image, 3));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 3; }));
    // The results are told apart by the identifier given at submission and not by their position,
    // as the three jobs run side by side.
    for (const RecordingClient::Result& result : client.results) {
        const int id = result.identifier.toInt();
        if (id == 1) {
            const auto list = result.result.value<QList<BFImageBufferPtr>>();
            ASSERT_EQ(list.size(), 3);
            EXPECT_EQ(list.at(0)->Width(), 2000);
            EXPECT_EQ(list.at(1)->area, IntRect(0, 0, 400, 300));
            EXPECT_EQ(list.at(2)->area, IntRect(0, 0, 100, 75));
        } else if (id == 2) {
            EXPECT_TRUE(result.result.value<QList<BFImageBufferPtr>>().isEmpty());
        } else {
            const QImage shown = result.result.value<QImage>();
            ASSERT_FALSE(shown.isNull());
            // The image carries its origin as a text entry: "false" says that it was made from the
            // file itself and not from stored thumbnail data.
            EXPECT_EQ(shown.text("fromThumbnailData"), "false");
            EXPECT_EQ(shown.devicePixelRatio(), 2.0);
            EXPECT_EQ(shown.format(), QImage::Format_RGB32);
        }
    }
}

TEST_F(JobResultsTest, EditedPreviewRunsTheFullEditAndIsKeptInTheRenderedLane)
{
    FileSpec spec;
    spec.width = 320;
    spec.height = 240;
    const auto item = makeItem("a.jpg", spec);
    item->params().setValue(0, fourCharCode("CFex"), 0.5);
    MediaCacheRequest preview = request(Kind::FullResPreviewBackground, QSize(320, 240));
    preview.applyCurrentEdit = true;
    ASSERT_TRUE(submit(item, preview, 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }, 30000));
    const BFImageBufferPtr raster = client.results.first().result.value<BFImageBufferPtr>();
    ASSERT_TRUE(raster) << client.results.first().information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    EXPECT_EQ(raster->area, IntRect(0, 0, 320, 240));
    // The finished render is stored under exactly one key for this item. The second half of the
    // test depends on that entry.
    EXPECT_EQ(cache->renderedLane().keys(item->id()).size(), 1);

    // The same edit again comes from the rendered lane: no read.
    MemoryImageIO2::reads = 0;
    ASSERT_TRUE(submit(item, preview, 2));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }, 30000));
    EXPECT_TRUE(client.results.at(1).result.value<BFImageBufferPtr>());
    EXPECT_EQ(MemoryImageIO2::reads, 0);
}

// With the speed test on, each full preview render logs its size, depth,
// threads and time; without it, nothing.
TEST_F(JobResultsTest, TheSpeedTestLogsEachFullPreviewRender)
{
    FileSpec spec;
    spec.width = 320;
    spec.height = 240;
    for (const bool on : { true, false }) {
        // The setting is written before the cache is shut down and built again, so the new cache
        // has it in force from its start.
        SharedSettings().setValue(QStringLiteral("MediaCache/CreativeRenderingPipelineSpeedTest"), on);
        cache->shutdown();
        makeCache(2, 2);
        // The flag becomes 1 or 0 in the name, giving speed1.jpg and speed0.jpg. The two rounds
        // therefore use different files, and the second cannot be served from a render of the
        // first.
        const auto item = makeItem(QStringLiteral("speed%1.jpg").arg(on), spec);
        item->params().setValue(0, fourCharCode("CFex"), 0.5);
        MediaCacheRequest preview = request(Kind::FullResPreview, QSize(320, 240));
        preview.applyCurrentEdit = true;
        ConsoleLines log;
        // The client keeps its results across both rounds, so the wait counts from here and not
        // from zero.
        const int before = client.results.size();
        ASSERT_TRUE(submit(item, preview, 10 + int(on)));
        ASSERT_TRUE(waitFor([&] { return client.results.size() == before + 1; }, 30000));
        const QString text = log.text();
        EXPECT_EQ(text.count(QStringLiteral("MediaCache: CreativeRenderingPipeline for ")), on ? 1 : 0) << on;
        if (on) {
            EXPECT_TRUE(text.contains(QStringLiteral(" size[320x240] bpc[")) && text.contains(QStringLiteral("] threads[2]  time[")))
                << text.toStdString();
        }
    }
    // The setting is kept outside the cache and would otherwise stay on record for whatever runs
    // next.
    SharedSettings().remove(QStringLiteral("MediaCache/CreativeRenderingPipelineSpeedTest"));
}

namespace {

// Threads of this process whose name begins with prefix; threads that a job
// thread starts without naming them carry its name.
int threadsNamed(const QByteArray& prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace

// Every job renders with several threads; once a burst is over the job
// threads keep no idle team of helpers each, only the job threads themselves
// and at most one pool shared by all of them remain.
class JobThreadsTest : public MediaCacheFixture
{
protected:
    static constexpr int kWorkers = 8;
    void SetUp() override { makeCache(kWorkers, 6); }
};

TEST_F(JobThreadsTest, ABurstOfRendersLeavesNoIdleHelpersOnTheJobThreads)
{
    // Linux keeps at most 15 characters of a thread name, so the prefix has to be cut the same way
    // or it would match nothing.
    const QByteArray jobThreadName = QByteArrayLiteral("BFTP: MediaCach"); // cut to 15 bytes
    // Counted after the cache was made, so it may already include some of the job threads. The
    // bound below adds the full number of workers regardless.
    const int before = threadsNamed(jobThreadName);
    FileSpec spec;
    spec.width = 640;
    spec.height = 480;
    int submitted = 0;
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 2 * kWorkers; ++n) {
            // The running number gives a new file per job, burst0.jpg to burst47.jpg, so no job
            // can be answered from an earlier render and all 48 really use the renderer's threads.
            const auto item = makeItem(QStringLiteral("burst%1.jpg").arg(submitted), spec);
            item->params().setValue(0, fourCharCode("CFex"), 0.5);
            MediaCacheRequest preview = request(Kind::FullResPreviewBackground, QSize(640, 480));
            preview.applyCurrentEdit = true;
            ASSERT_TRUE(submit(item, preview, ++submitted));
        }
        // Waits out a round before the next one starts. Results add up across rounds, so the count
        // to wait for is 16, then 32, then 48.
        ASSERT_TRUE(waitFor([&] { return client.results.size() == submitted; }, 60000));
    }
    // With 8 workers, 8 cores and no such thread at first, the bound is 16: the job threads and
    // one shared pool. A team of 7 helpers kept by each worker would instead come to 64 threads.
    const int bound = before + kWorkers + QThread::idealThreadCount();
    // Polled and not read once, because threads may need a moment to end after the last result has
    // arrived.
    EXPECT_TRUE(waitFor([&] { return threadsNamed(jobThreadName) <= bound; }))
        << threadsNamed(jobThreadName) << " job threads and their helpers, at most " << bound << " expected";
}

TEST_F(JobResultsTest, StrokesOverAPreviewOnlyTransformAreRendered)
{
    StrokeList::installEditServices();
    FileSpec spec;
    spec.width = 320;
    spec.height = 240;
    const auto item = makeItem("a.jpg", spec);
    TransformParameters preview;
    preview.setRotation(1, 12);
    preview.setPreviewOnly(true);
    MediaParams& edit = item->params();
    edit.appendLayer();
    edit.setValue(0, fourCharCode("CrTx"), preview.toJsonString());
    edit.setValue(0, fourCharCode("LyVi"), true);
    // The strokes lie in layer 1, above the preview-only rotation in layer 0, which is the
    // arrangement whose points have to be moved before rendering. The exposure in the same layer
    // gives the strokes something to apply.
    edit.setValue(1, fourCharCode("BRst"),
                  QVariant::fromValue(strokesThrough(QPolygonF(QVector<QPointF>{QPointF(0.2, 0.2), QPointF(0.8, 0.7)}))));
    edit.setValue(1, fourCharCode("CFex"), 0.5);
    // The local variable hides the fixture's function of the same name from its own initializer
    // on, so the call needs this->.
    MediaCacheRequest request = this->request(Kind::FullResPreviewBackground, QSize(320, 240));
    request.applyCurrentEdit = true;
    ASSERT_TRUE(submit(item, request, 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }, 30000));
    const BFImageBufferPtr raster = client.results.first().result.value<BFImageBufferPtr>();
    ASSERT_TRUE(raster) << client.results.first().information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    EXPECT_EQ(raster->area, IntRect(0, 0, 320, 240));
}

// Thumbnails of a crop and of a perspective without crop come out at the
// sizes of their cropped frames, whatever size the source is read at.
TEST_F(JobResultsTest, ACropAndAPerspectiveRenderAtTheirFramesSize)
{
    TransformParameters square;
    square.setAdjustedSize(1, QSize(400, 400));
    TransformParameters keystone;
    keystone.setVerticalKeystone(1, 0.2);
    const struct {
        const char* what;
        QString transform;
        QSize cropped;
        QSize target;
        // The cropped size fitted into the target. For 400 x 400 in 320 x 240 the height limits
        // the scale to 0.6, giving 240 x 240. For 640 x 480 in 100 x 100 it is the width, 0.15625,
        // giving 100 x 75.
        IntRect expected;
    } cases[] = {
        {"square crop", square.toJsonString(), QSize(400, 400), QSize(320, 240), IntRect(0, 0, 240, 240)},
        {"square crop, small", square.toJsonString(), QSize(400, 400), QSize(100, 100), IntRect(0, 0, 100, 100)},
        {"perspective", keystone.toJsonString(), QSize(640, 480), QSize(320, 240), IntRect(0, 0, 320, 240)},
        {"perspective, small", keystone.toJsonString(), QSize(640, 480), QSize(100, 100), IntRect(0, 0, 100, 75)},
    };
    // A transform's run reads its whole image again through the process's cache.
    MediaCacheInterface::setInstance(&cache->activeItems());
    // A shared_ptr runs its deleter even when it holds a null pointer, so this serves as a scope
    // guard. It clears the global instance also when an ASSERT leaves the test early, and before
    // the fixture takes down the cache that the instance points into.
    const std::shared_ptr<void> uninstall(nullptr, [](void*) { MediaCacheInterface::setInstance(nullptr); });
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = makeItem(QStringLiteral("t%1.jpg").arg(id), sized(640, 480));
        MediaParams& edit = item->params();
        edit.setValue(0, fourCharCode("CrTx"), c.transform);
        edit.setValue(0, fourCharCode("LyVi"), true);
        edit.setValue(0, fourCharCode("CFex"), 0.5);
        // The item keeps its cropped size apart from the transform in the edit, and thumbnails of
        // this kind take their frame from the item. Both have to be set to match.
        item->setCroppedSize(c.cropped);
        MediaCacheRequest thumbnail = request(Kind::BatchThumbnail, c.target);
        thumbnail.applyCurrentEdit = true;
        ASSERT_TRUE(submit(item, thumbnail, ++id));
        ASSERT_TRUE(waitFor([&] { return client.results.size() == id; }, 30000));
        const BFImageBufferPtr raster = client.results.last().result.value<BFImageBufferPtr>();
        ASSERT_TRUE(raster) << client.results.last().information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
        EXPECT_EQ(raster->area, c.expected);
    }
}

TEST_F(JobResultsTest, MakeSpaceJobRendersNothing)
{
    const auto item = makeItem("a.jpg");
    MemoryImageIO2::reads = 0;
    ASSERT_TRUE(submit(item, request(Kind::MakeSpaceForPreCache), 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }));
    // The job answers with an invalid variant: the client learns that it has ended, but there is
    // no raster to take. The read counter shows that the file was not opened for it either.
    EXPECT_FALSE(client.results.first().result.isValid());
    EXPECT_EQ(MemoryImageIO2::reads, 0);
}

TEST_F(JobResultsTest, HistogramAndPixelPickResults)
{
    const auto item = makeItem("a.jpg");
    MediaCacheRequest pick = request(Kind::PixelPickingRequest);
    ASSERT_TRUE(submit(item, request(Kind::CalculateHistogram), 1));
    ASSERT_TRUE(submit(item, pick, 2));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 2; }));
    for (const RecordingClient::Result& result : client.results) {
        if (result.identifier.toInt() == 1) {
            EXPECT_EQ(result.result.userType(), qMetaTypeId<HistogramData>());
        } else {
            EXPECT_TRUE(result.result.toList().isEmpty());  // options lack key 2
        }
    }
}

TEST_F(JobResultsTest, AutoAnalysisOfARealFileGivesTheExposureSlider)
{
    if (!ExternalTools::present("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    // A flat 16-bit sRGB grey two stops under middle grey (linear 0.045,
    // encoded 23.4795 %), read by the real readers. Without edges the
    // exposure is 0.8 x (mean + 0.75 stop) + 0.2 x (maximum - 1.5 stops)
    // against the level 0.3 stop over the mean: 1.7 stops. The same grey
    // stored as a one-channel file gives the same: the source preparation
    // hands the analysis every decoded raster in RGB.
    cache->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    // The second member holds extra arguments for convert. They go between the drawing of the grey
    // and the output path, because convert works through its arguments in order and expects the
    // file to write last.
    const struct { const char* name; QStringList type; } files[] = {
        { "grey.tif", {} },
        { "one-channel.tif", { "-colorspace", "Gray", "-type", "Grayscale" } },
        { "one-channel.jpg", { "-colorspace", "Gray", "-type", "Grayscale", "-quality", "100" } },
    };
    int id = 0;
    for (const auto& file : files) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 4, 1, QSize(240, 160));
        item->setFolder(folder.path());
        item->setFileName(file.name);
        ASSERT_TRUE(ExternalTools::run("convert", QStringList { "-size", "240x160", "xc:gray(23.4795%)", "-depth", "16" }
                                                      + file.type
                                                      + QStringList { "-define", "tiff:alpha=unspecified", item->filePath() }));
        MediaCacheRequest analysis = request(Kind::AutoAnalyze, QSize(240, 160));
        analysis.autoSettings.exposure.checked = true;
        analysis.autoSettings.exposure.strength = 100;
        ASSERT_TRUE(submit(item, analysis, ++id));
        ASSERT_TRUE(waitFor([&] { return client.results.size() == id; }, 30000));
        const RecordingClient::Result& result = client.results.last();
        // A failed job delivers something other than a MediaParams, so the type is checked before
        // the value is taken, and the job's own error text is printed.
        ASSERT_EQ(result.result.userType(), qMetaTypeId<MediaParams>())
            << file.name << ": " << result.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
        const MediaParams found = result.result.value<MediaParams>();
        // The flat grey has its mean and its maximum both at -2 stops from middle grey, as 0.045 /
        // 0.18 = 1/4. The level is then 0.8 x (-2 + 0.75) + 0.2 x (-2 - 1.5) = -1.7, and lifting
        // it to middle grey takes 1.7 stops.
        EXPECT_NEAR(found.value(fourCharCode("CFex")).toDouble(), 1.7, 0.02) << file.name;
        EXPECT_FALSE(holds(found, fourCharCode("Cdhz"))) << file.name;
        // The item's own edit is not touched by the analysis.
        EXPECT_FALSE(holds(item->params(), fourCharCode("CFex"))) << file.name;
    }
}

TEST_F(JobResultsTest, AutoToneResetsTheSubmittedEditsDpve)
{
    // Through the real job: the item's edit, copied into the request at
    // submission, holds "DPve" 2, so the tone adjustment hands back "DPve" 0.
    const int dpve = fourCharCode("DPve");
    const auto item = makeItem("a.jpg");
    item->params().setValue(0, dpve, 2);
    MediaCacheRequest analysis = request(Kind::AutoAnalyze, QSize(240, 160));
    analysis.autoSettings.tone.checked = true;
    analysis.autoSettings.tone.strength = 100;
    // Without this the request would not take the item's edit along, and the value of 2 set above
    // is what the reset depends on.
    analysis.applyCurrentEdit = true;
    ASSERT_TRUE(submit(item, analysis, 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }, 30000));
    const RecordingClient::Result& result = client.results.first();
    ASSERT_EQ(result.result.userType(), qMetaTypeId<MediaParams>())
        << result.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    const MediaParams found = result.result.value<MediaParams>();
    // Presence is checked separately, because a missing key could read as 0 too and would pass the
    // comparison below.
    ASSERT_TRUE(holds(found, dpve));
    EXPECT_EQ(found.value(dpve).toInt(), 0);
}

TEST_F(JobResultsTest, AutoAnalysisOfARawFileWorksOnItsBaseInProPhoto)
{
    // A flat mosaic that the as-shot white turns into a grey of linear
    // 0.045, two stops under middle grey: the scene of the TIFF above, so
    // about the same 1.7 stops. The base reaches the analysis in camera
    // colour. (The developed border of a flat mosaic is not quite flat, which
    // moves the image's maximum: hence the wider margin.)
    cache->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    RawTestFiles::RawFileSpec raw;
    raw.width = 240;
    raw.height = 160;
    raw.whiteLevel = 65535;
    // The remainders of x and y pick the pixel's place in the repeating 2 x 2 colour pattern, and
    // that gives its colour. Scaling by this colour's as-shot neutral cancels out when the white
    // is applied, so the channels end up equal. For a neutral of 0.5 the sample is 0.045 x 0.5 x
    // 65535 = 1474.5, stored as 1475. The lambda refers to raw itself, so raw has to live until
    // the file is written.
    raw.sample = [&raw](int x, int y, int) {
        const int colour = raw.cfa[size_t((y % 2) * 2 + x % 2)];
        return uint16_t(std::lround(0.045 * raw.asShotNeutral[size_t(colour)] * 65535.0));
    };
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 7, 1, QSize(240, 160));
    item->setFolder(folder.path());
    item->setFileName("flat.dng");
    ASSERT_TRUE(RawTestFiles::writeRawFile(item->filePath(), raw));
    MediaCacheRequest analysis = request(Kind::AutoAnalyze, QSize(240, 160));
    analysis.autoSettings.exposure.checked = true;
    analysis.autoSettings.exposure.strength = 100;
    ASSERT_TRUE(submit(item, analysis, 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }, 30000));
    const RecordingClient::Result& result = client.results.first();
    ASSERT_EQ(result.result.userType(), qMetaTypeId<MediaParams>())
        << result.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    const MediaParams found = result.result.value<MediaParams>();
    EXPECT_NEAR(found.value(fourCharCode("CFex")).toDouble(), 1.7, 0.08);
}

TEST_F(JobResultsTest, AutoWhiteBalanceOfANeutralRawLeavesTheShotsWhite)
{
    // A flat mosaic that the as-shot white makes neutral: the shot's own
    // white is right, so the sliders stay near 0 whatever that white is
    // (here tungsten, as the scanner records it from the file).
    cache->setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    RawTestFiles::RawFileSpec raw;
    raw.width = 240;
    raw.height = 160;
    raw.whiteLevel = 65535;
    // Same construction as in the exposure test, but at 0.18, middle grey. The level is not what
    // is measured here; what counts is that the three colours are equal once the as-shot white is
    // applied.
    raw.sample = [&raw](int x, int y, int) {
        const int colour = raw.cfa[size_t((y % 2) * 2 + x % 2)];
        return uint16_t(std::lround(0.18 * raw.asShotNeutral[size_t(colour)] * 65535.0));
    };
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 7, 1, QSize(240, 160));
    item->setFolder(folder.path());
    item->setFileName("neutral.dng");
    // This is a copy, so the white point reaches the item only through setMetadata below, and that
    // has to happen before the job is submitted.
    ImageMediaItemMetadata metadata = item->metadata();
    metadata.hasWhitePoint = true;
    metadata.whiteX = 0.4476;
    metadata.whiteY = 0.4074;
    item->setMetadata(metadata);
    ASSERT_TRUE(RawTestFiles::writeRawFile(item->filePath(), raw));
    MediaCacheRequest analysis = request(Kind::AutoAnalyze, QSize(240, 160));
    analysis.autoSettings.whiteBalance.checked = true;
    analysis.autoSettings.whiteBalance.strength = 100;
    ASSERT_TRUE(submit(item, analysis, 1));
    ASSERT_TRUE(waitFor([&] { return client.results.size() == 1; }, 30000));
    const RecordingClient::Result& result = client.results.first();
    ASSERT_EQ(result.result.userType(), qMetaTypeId<MediaParams>())
        << result.information.value(MediaCacheJobEntry::ErrorResult).toString().toStdString();
    const MediaParams found = result.result.value<MediaParams>();
    // The expected slider value is 0, which a missing key could also give, so the key has to be
    // there first. The tint needs no such check of its own, since the two are stored only as a
    // pair.
    ASSERT_TRUE(holds(found, fourCharCode("CFte")));
    EXPECT_NEAR(found.value(fourCharCode("CFte")).toDouble(), 0.0, 0.05);
    // The estimate is the analysed image's own neutral, measured by the same
    // temperature conversion as the reference: both sliders at 0.
    EXPECT_NEAR(found.value(fourCharCode("CFti")).toDouble(), 0.0, 0.05);
}

}  // namespace
