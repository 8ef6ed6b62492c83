// Overlay layers: their text form, the orientation helpers of the edit, and
// compositing onto a float working image with every blend kind.
#include "LayerComposition.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"
#include "OverlayParams.h"
#include "ProgressUpdateSink.h"
#include "SingleLayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Nineteen fields joined by *^*. Counting the path as field 0, the blend mode is field 1, the zoom
// field 12 and the two positions fields 14 and 15. A test compares toString with this text
// character by character, so its numbers must stay in the form that toString writes.
QString const kLightLeak = QStringLiteral(
    "lightleak_cornerblob_360_rgb.jpg*^*2*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.7*^*0*^*0.714815*^*0.877778*^*0*^*1*^*1");

QString fields(QStringList const& values)
{
    return values.join(QStringLiteral("*^*"));
}

// Every channel gets the same value, alpha included, so a test can tell whether compositing
// touched alpha. The area is half-open: right and bottom are not written. The 4 bytes per sample
// given here must match the float type used for access.
BFImageBufferPtr floatTarget(IntRect const& area, int colours, float value, bool alpha = false)
{
    auto image = std::make_shared<BFImageBuffer>(
        PixelOrganization(colours == 1 ? ColorModelGray : ColorModelRGB, colours, alpha), area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < image->organization.totalChannels; ++c)
                *TypedSample<float>(*image, x, y, c) = value;
    return image;
}

// Layer samples are 16-bit with 32768 standing for 1.0, so 8192 is 0.25 and 16384 is 0.5. A
// negative alpha leaves the channel out altogether, whereas 0 would add an alpha channel filled
// with zeros.
BFImageBufferPtr layerImage(IntRect const& area, int colours, uint16_t value, int alpha = -1)
{
    auto image = std::make_shared<BFImageBuffer>(
        PixelOrganization(colours == 1 ? ColorModelGray : ColorModelRGB, colours, alpha >= 0), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // The positions of colour and alpha come from the organization, so the fill does not
            // depend on which of them is stored first.
            for (int c = 0; c < colours; ++c)
                *TypedSample<uint16_t>(*image, x, y, image->organization.ColorStart() + c) = value;
            if (alpha >= 0)
                *TypedSample<uint16_t>(*image, x, y, image->organization.AlphaIndex()) = uint16_t(alpha);
        }
    return image;
}

float sample(BFImageBufferPtr const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(*image, x, y, c);
}

// Keeps the reported fractions in order, so that a test can check the whole sequence and not just
// the last value.
class Progress : public ProgressUpdateSink
{
public:
    void UpdateProgress(double fraction) override { seen.push_back(fraction); }
    std::vector<double> seen;
};

}  // namespace

TEST(SingleLayer, TextFormRoundTrips)
{
    // An untouched layer writes all nineteen fields too: the path is empty and the default zoom of
    // 1 stands in field 12.
    SingleLayer const fresh;
    EXPECT_EQ(fresh.toString(), QStringLiteral("*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0"));

    SingleLayer light;
    light.fromString(kLightLeak);
    EXPECT_FLOAT_EQ(light.zoom, 1.7f);
    EXPECT_FLOAT_EQ(light.positionX, 0.714815f);
    EXPECT_FLOAT_EQ(light.positionY, 0.877778f);
    EXPECT_FALSE(light.quarterTurnFlag);
    EXPECT_TRUE(light.moveFreely);
    EXPECT_TRUE(light.allowMoveFreely);
    EXPECT_FALSE(light.enabled);
    EXPECT_EQ(light.blendMode, 2);
    EXPECT_EQ(light.toString(), kLightLeak);
}

TEST(SingleLayer, ShortTextsTakeTheirDefaults)
{
    QStringList const nineteen = kLightLeak.split(QStringLiteral("*^*"));
    // Each call first reads the full light leak text and then a shorter one over it. What remains
    // afterwards shows, field by field, whether a short text resets a value or leaves it as it
    // was.
    auto read = [&](int count) {
        SingleLayer layer;
        layer.fromString(kLightLeak);
        layer.fromString(fields(QStringList{QStringLiteral("a_rgb.jpg"), "3", "2", "0.5", "1", "1", "0", "0.25",
                                            "-0.5", "1", "1", "1", "2.5", "30", "0.1", "0.2", "0", "0", "0"}
                                    .mid(0, count)));
        return layer;
    };
    SingleLayer const eight = read(8);
    EXPECT_EQ(eight.toString(), kLightLeak) << "fewer than nine fields change nothing";

    // Nine and twelve fields give the same layer: the values up to the load offsets in fields 7
    // and 8 are taken, but fields 9 to 11 have no effect without a thirteenth. That is why invert
    // stays false at twelve although those fields hold 1.
    for (int count : {9, 12}) {
        SingleLayer const layer = read(count);
        EXPECT_EQ(layer.filePath, QStringLiteral("a_rgb.jpg"));
        EXPECT_EQ(layer.blendMode, 3);
        EXPECT_FLOAT_EQ(layer.loadOffsetY, -0.5f);
        EXPECT_TRUE(layer.spareFlag1);
        EXPECT_FALSE(layer.invert) << count;
        EXPECT_FLOAT_EQ(layer.zoom, 1.0f) << count;
        EXPECT_EQ(layer.positionX, 0.0f);
        // The light leak text had set this flag to false, so the short text put the default back.
        // moveFreely is treated differently and keeps its earlier value.
        EXPECT_TRUE(layer.quarterTurnFlag);
        EXPECT_TRUE(layer.moveFreely) << "kept from before";
    }
    // The thirteenth field, the zoom, makes invert and both flips count as well. The angle falls
    // back to 0 because its own field is still absent.
    SingleLayer const thirteen = read(13);
    EXPECT_TRUE(thirteen.invert && thirteen.flipHorizontal && thirteen.flipVertical);
    EXPECT_FLOAT_EQ(thirteen.zoom, 2.5f);
    EXPECT_EQ(thirteen.angle, 0.0f);
    // Fifteen fields hold the angle and positionX but no positionY. The position is then left at
    // its default, so positionX is 0 and not the 0.1 in the text.
    SingleLayer const fifteen = read(15);
    EXPECT_FLOAT_EQ(fifteen.angle, 30.0f);
    EXPECT_EQ(fifteen.positionX, 0.0f) << "the 15th field alone is not read";
    SingleLayer const nineteenRead = read(19);
    EXPECT_FLOAT_EQ(nineteenRead.positionY, 0.2f);
    EXPECT_FALSE(nineteenRead.quarterTurnFlag || nineteenRead.moveFreely || nineteenRead.allowMoveFreely);
    EXPECT_EQ(nineteen.size(), 19);
}

TEST(SingleLayer, HostileValuesAreHeld)
{
    SingleLayer layer;
    layer.setZoom(5.0f);
    EXPECT_EQ(layer.zoom, 4.0f);
    // The text's zoom is capped as well: preparation multiplies sizes by it.
    layer.fromString(fields({"x_rgb.jpg", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0", "1000000"}));
    EXPECT_EQ(layer.zoom, 4.0f);
    // Words, infinities and NaN read as 0, and so does 1e39, which is beyond the largest float of
    // about 3.4e38. Nothing that is not finite may reach the later size and blend arithmetic.
    layer.fromString(fields({"x_rgb.jpg", "zz", "0", "inf", "1", "0", "0", "nan", "1e39", "0", "0", "0", "-inf"}));
    EXPECT_EQ(layer.blendMode, 0);
    EXPECT_EQ(layer.opacity, 0.0f);
    EXPECT_EQ(layer.loadOffsetX, 0.0f);
    EXPECT_EQ(layer.loadOffsetY, 0.0f);
    EXPECT_EQ(layer.zoom, 0.0f);

    // Paths that cannot be written back, or that leave the texture folders.
    layer.setFilePath(QStringLiteral("a*^*b_rgb.jpg"));
    // A path holding the field separator would be split when the text is read again and would
    // shift the fields after it. The setter ignores such a path, so the one from the last
    // fromString remains.
    EXPECT_EQ(layer.filePath, QStringLiteral("x_rgb.jpg"));
    struct Case
    {
        char const* path;
        bool safe;
    };
    // A subfolder is accepted, but a parent step is refused even when it follows a folder name.
    // Empty, absolute, home and drive paths are refused too, as is one with the field separator.
    for (Case const& c : {Case{"dust6_rgb.jpg", true}, Case{"frames/one_rgb.jpg", true}, Case{"", false},
                          Case{"/etc/passwd", false}, Case{"../secret_rgb.jpg", false},
                          Case{"frames/../../x_rgb.jpg", false}, Case{"~/x_rgb.jpg", false},
                          Case{"C:/x_rgb.jpg", false}, Case{"a*^*b", false}})
        EXPECT_EQ(SingleLayer::isSafeOverlayPath(QString::fromLatin1(c.path)), c.safe) << c.path;
}

TEST(SingleLayer, APreparedImageFollowsItsFilePath)
{
    SingleLayer layer;
    layer.fromString(kLightLeak);
    // The flag is set by hand without reading an image, because only the moment at which it is
    // cleared matters here.
    layer.loaded = true;
    QString const other = QString(kLightLeak).replace(QStringLiteral("*^*2*^*0*^*1*^*"), QStringLiteral("*^*3*^*0*^*1*^*"));
    layer.fromString(other);
    EXPECT_TRUE(layer.loaded) << "same file, other fields";
    // The names are compared with their letter case, since a case-sensitive file system can hold
    // both as different files. Keeping the flag would show the old image under the new name.
    layer.fromString(QString(kLightLeak).replace(QStringLiteral("lightleak"), QStringLiteral("LightLeak")));
    EXPECT_FALSE(layer.loaded) << "a path differing in letter case";
    layer.loaded = true;
    // Naming the same file again must not throw the prepared image away, or it would have to be
    // read once more.
    layer.setImageFile(QStringLiteral("LightLeak_cornerblob_360_rgb.jpg"));
    EXPECT_TRUE(layer.loaded);
    layer.setImageFile(QStringLiteral("other_rgb.jpg"));
    EXPECT_FALSE(layer.loaded);
}

TEST(OverlayParams, TurnsFlipsAndReframings)
{
    int const key = MediaParams::stringToKey(QStringLiteral("TLLy"));
    MediaParams edit;
    SingleLayer start;
    start.fromString(kLightLeak);
    start.angle = 30.0f;
    edit.setValue(key, start.toString());

    // The first flag makes a quarter turn: (x, y) becomes (-y, x) and the angle loses 90, so 30
    // turns into -60. The second flag is the opposite turn, and after both the text must match the
    // start exactly.
    rotateOverlayParams(edit, true, false, false, false);
    SingleLayer turned;
    turned.fromString(edit.value(key).toString());
    EXPECT_FLOAT_EQ(turned.positionX, -0.877778f);
    EXPECT_FLOAT_EQ(turned.positionY, 0.714815f);
    EXPECT_FLOAT_EQ(turned.angle, -60.0f);
    rotateOverlayParams(edit, false, true, false, false);
    EXPECT_EQ(edit.value(key).toString(), start.toString());

    // The edit holds the start text again at this point, so the flip is measured from 30 degrees
    // and 0.714815. Mirroring negates both the angle and positionX, besides setting the flag.
    rotateOverlayParams(edit, false, false, true, false);
    SingleLayer flipped;
    flipped.fromString(edit.value(key).toString());
    EXPECT_FLOAT_EQ(flipped.angle, -30.0f);
    EXPECT_TRUE(flipped.flipHorizontal);
    EXPECT_FLOAT_EQ(flipped.positionX, -0.714815f);

    start.zoom = 3.0f;
    edit.setValue(key, start.toString());
    // The zoom would become 3 x 2 = 6 and is held to 4. The given 10 degrees are subtracted, 30 -
    // 10 = 20, whereas followCrop adds the angle it is given.
    MediaParams const moved = transformOverlayParams(edit, QTransform::fromTranslate(0.5, 0), 2.0, 10.0f);
    SingleLayer carried;
    carried.fromString(moved.value(key).toString());
    EXPECT_EQ(carried.zoom, 4.0f);
    EXPECT_FLOAT_EQ(carried.angle, 20.0f);
    // The sum 1.214815 has seven significant digits. Written with six it is off by about 0.000005,
    // which the tolerance of 0.00001 still admits.
    EXPECT_NEAR(carried.positionX, 0.714815f + 0.5f, 1e-5) << "six significant digits";
}

TEST(OverlayParams, TheOrientationChangeOfAnEditTurnsItsOverlays)
{
    // This has to come first: it provides the layerRegions function on the shared
    // OrientationTransforms instance, through which an orientation change reaches the overlays.
    installOverlayEditServices();
    int const key = MediaParams::stringToKey(QStringLiteral("TBLy"));
    MediaParams edit;
    SingleLayer start;
    start.fromString(kLightLeak);
    edit.setValue(key, start.toString());
    // An ASSERT, so that the test ends here instead of calling a function that is not set.
    ASSERT_TRUE(OrientationTransforms::instance().layerRegions);
    OrientationTransforms::instance().layerRegions(edit, false, false, true, false);
    SingleLayer flipped;
    flipped.fromString(edit.value(key).toString());
    EXPECT_TRUE(flipped.flipHorizontal);
    EXPECT_FLOAT_EQ(flipped.positionX, -0.714815f);
}

TEST(SingleLayer, EveryBlendKind)
{
    // s = 0.25 (8192 of 32768) over d = 0.6, each result worked out by hand.
    float const expected[10] = {0.25f, 0.15f, 0.7f, 0.4f, 0.6f, 0.48f, 0.9f, 0.45f, 0.75f, 0.3f};
    IntRect const area(0, 0, 4, 3);
    for (int colours : {1, 3}) {
        for (int kind = 0; kind < 10; ++kind) {
            SingleLayer layer;
            layer.blendMode = kind;
            layer.opacity = 0.5f;
            layer.image = layerImage(area, colours, 8192);
            BFImageBufferPtr target = floatTarget(area, colours, 0.6f, true);
            Progress progress;
            layer.composite(*target, area, progress, 1.0f, 0.0f, QPointF(0.5, 0.5));
            for (int c = 0; c < colours; ++c)
                EXPECT_NEAR(sample(target, 2, 1, c), 0.6f + (expected[kind] - 0.6f) * 0.5f, 1e-6) << kind;
            EXPECT_EQ(sample(target, 2, 1, colours), 0.6f) << "alpha is left alone";
            // One layer reports exactly these four fractions, for grey and RGB alike. The test
            // with three layers counts on that number.
            EXPECT_EQ(progress.seen, (std::vector<double>{0.0, 0.3, 0.6, 1.0}));
        }
    }
    // Inverted layers map their blend modes.
    int const inverted[10] = {8, 6, 7, 9, 7, 5, 1, 2, 0, 3};
    // The map pairs 0 with 8, 1 with 6, 2 with 7 and 3 with 9 in both directions, and 5 maps to
    // itself. Mode 4 is the exception: it goes to 7, but 7 leads back to 2, so the map is not its
    // own inverse.
    for (int mode = 0; mode < 10; ++mode) {
        SingleLayer layer;
        layer.blendMode = mode;
        layer.invert = true;
        EXPECT_EQ(layer.blendKind(), inverted[mode]) << mode;
    }
}

TEST(SingleLayer, PlacementAlphaProtectionAndColourModels)
{
    IntRect const area(0, 0, 20, 10);
    auto run = [&](SingleLayer& layer, BFImageBufferPtr const& target, float P = 0.0f) {
        Progress progress;
        layer.composite(*target, area, progress, 1.0f, P, QPointF(0.5, 0.5));
    };
    // Wider than the area by 10 (or 11) pixels: centred, shifted left by 5.
    for (int extra : {10, 11}) {
        SingleLayer layer;
        layer.image = layerImage(IntRect(0, 0, 20 + extra, 10), 1, 32768);
        *TypedSample<uint16_t>(*layer.image, 5, 0, 0) = 0;
        BFImageBufferPtr target = floatTarget(area, 1, 0.5f);
        run(layer, target);
        // Layer pixel 5 is the black one in a white row, so finding it at target x = 0 proves the
        // shift of 5. Half of the 11 extra pixels is also 5 in whole numbers.
        EXPECT_EQ(sample(target, 0, 0), 0.0f) << extra;
        EXPECT_EQ(sample(target, 1, 0), 1.0f) << extra;
    }
    // Half alpha blends halfway; an RGB layer on a grey target by its luminance.
    SingleLayer alpha;
    alpha.image = layerImage(area, 3, 32768, 16384);
    BFImageBufferPtr grey = floatTarget(area, 1, 0.0f);
    // An alpha of 16384 out of 32768 is 0.5, and three equal channels at 32768 have luminance 1.0.
    // Over a black target this gives 0 x 0.5 + 1 x 0.5 = 0.5.
    run(alpha, grey);
    EXPECT_FLOAT_EQ(sample(grey, 3, 3), 0.5f);

    // Protection: the centre keeps its value from amount 0.5 up.
    SingleLayer full;
    full.image = layerImage(area, 1, 32768);
    BFImageBufferPtr kept = floatTarget(area, 1, 0.25f);
    // The protected point (0.5, 0.5) falls on pixel (10, 5) of the 20 x 10 area. The corner, far
    // from it, still takes the white layer in full.
    run(full, kept, 0.5f);
    EXPECT_EQ(sample(kept, 10, 5), 0.25f);
    EXPECT_EQ(sample(kept, 0, 0), 1.0f);

    // Four colour channels are not composited.
    BFImageBufferPtr four = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelCMYK, 4, false), area, 4);
    *TypedSample<float>(*four, 1, 1, 0) = 0.125f;
    // The layer is white at full opacity, so any blending would have moved the sample away from
    // 0.125.
    run(full, four);
    EXPECT_EQ(*TypedSample<float>(*four, 1, 1, 0), 0.125f);

    // A hard shadow darkens beside the layer; one entirely outside does nothing.
    SingleLayer shadowed;
    shadowed.image = layerImage(IntRect(0, 0, 4, 4), 1, 32768);
    shadowed.positionX = 0.5f;  // moved right by a quarter of the width: pixels 5..8
    shadowed.shadowEnabled = true;
    shadowed.shadowOffsetX = 0.5f;  // half its side: the shadow at 7..10
    BFImageBufferPtr shadow = floatTarget(area, 1, 0.5f);
    run(shadowed, shadow);
    // Pixel 5 lies on the layer itself. Pixel 10 is past the layer's last pixel, 8, but still
    // inside the shadow, and pixel 12 is beyond both and keeps the target's 0.5.
    EXPECT_EQ(sample(shadow, 5, 1), 1.0f);
    EXPECT_EQ(sample(shadow, 10, 1), 0.0f) << "shadow beside the layer";
    EXPECT_EQ(sample(shadow, 12, 1), 0.5f);
    // An offset of 100 times the side of 4 is 400 pixels, far past the 20-pixel area, so no part
    // of the shadow is left to draw.
    shadowed.shadowOffsetX = 100.0f;
    BFImageBufferPtr outside = floatTarget(area, 1, 0.5f);
    run(shadowed, outside);
    EXPECT_EQ(sample(outside, 12, 1), 0.5f);
}

TEST(LayerComposition, PreparesSafelyAndCompositesInOrder)
{
    IntRect const area(0, 0, 30, 20);
    struct Call
    {
        QString path;
        int width, height;
    };
    std::vector<Call> calls;
    LayerComposition composition;
    // The request is recorded before the outcome is decided, so a file that cannot be read still
    // counts as a call. Returning 0 reports failure; 1 goes with a filled image.
    composition.setLoader([&](QString const& path, int, int width, int height, int, bool, float, float, bool,
                              float, float, BFImageBufferPtr& out, std::shared_ptr<ProgressAbortDelegate> const&,
                              bool) {
        calls.push_back({path, width, height});
        if (path == QLatin1String("missing_rgb.jpg"))
            return 0;
        out = layerImage(IntRect(0, 0, width, height), 3, 32768);
        return 1;
    });
    for (char const* path : {"zoomed_rgb.jpg", "/etc/shadow", "missing_rgb.jpg"}) {
        composition.addLayer();
        composition.layerAt(composition.currentIndex())->setImageFile(QString::fromLatin1(path));
    }
    EXPECT_EQ(composition.currentIndex(), 2);
    composition.layerAt(0)->zoom = 2.0f;
    // The zoom goes into the requested size, 30 x 2 = 60 by 20 x 2 = 40, and is then set back to
    // 1. Left at 2, it would enlarge the already enlarged image again.
    composition.prepare(area, MediaParams(), 0, nullptr);
    ASSERT_EQ(calls.size(), 2u) << "the absolute path is never read";
    EXPECT_EQ(calls[0].width, 60);
    EXPECT_EQ(calls[0].height, 40);
    EXPECT_EQ(composition.layerAt(0)->zoom, 1.0f);
    EXPECT_TRUE(composition.layerAt(0)->loaded);
    EXPECT_FALSE(composition.layerAt(1)->enabled);
    EXPECT_FALSE(composition.layerAt(2)->enabled);
    EXPECT_TRUE(composition.hasEnabledLayer());
    // The second pass asks for nothing: layer 0 is already loaded, and the first pass turned the
    // other two off.
    composition.prepare(area, MediaParams(), 0, nullptr);
    EXPECT_EQ(calls.size(), 2u) << "loaded layers are not read again";

    // A watermark size is held to the area's scale before allocation.
    LayerComposition big;
    std::vector<Call> bigCalls;
    big.setLoader([&](QString const& path, int, int width, int height, int, bool, float, float, bool, float, float,
                      BFImageBufferPtr&, std::shared_ptr<ProgressAbortDelegate> const&, bool) {
        bigCalls.push_back({path, width, height});
        return 0;
    });
    big.addLayer();
    big.layerAt(0)->setImageFile(QStringLiteral("mark_rgb.jpg"));
    big.layerAt(0)->sizeFraction = 1e30f;
    // The diagonal of 30 x 20 is about 36.06, so the bound is 4 x 36.06, cut to 144, plus 1 for
    // rounding. Without the cap the width would not fit an int at all.
    big.prepare(area, MediaParams(), 0, nullptr);
    ASSERT_EQ(bigCalls.size(), 1u);
    EXPECT_LE(bigCalls[0].width, int(4 * std::hypot(30, 20)) + 1);

    // Three layers: each gets its third of the caller's progress.
    LayerComposition three;
    Progress progress;
    for (int i = 0; i < 3; ++i) {
        three.addLayer();
        three.layerAt(i)->image = layerImage(area, 1, 16384);
    }
    BFImageBufferPtr target = floatTarget(area, 1, 0.0f);
    // Entries 4 to 7 belong to the second layer: its own 0.0 and 1.0 are mapped to 1/3 and 2/3.
    // The images are set directly, so no prepare is needed first.
    three.composite(area, progress, *target, 1.0f, 0.0f, QPointF());
    ASSERT_EQ(progress.seen.size(), 12u);
    EXPECT_NEAR(progress.seen[4], 1.0 / 3, 1e-12);
    EXPECT_NEAR(progress.seen[7], 2.0 / 3, 1e-12);
    EXPECT_FLOAT_EQ(sample(target, 3, 3), 0.5f);
}

TEST(LayerComposition, CompositionsWithoutALoaderUseTheDefaultOrTurnLayersOff)
{
    IntRect const area(0, 0, 8, 6);
    // The default loader is shared by all compositions and the one installed below refers to the
    // local counter, so it must not outlive this test. The checks in between are EXPECTs, so a
    // failing one still reaches the line that restores the saved loader.
    LayerComposition::OverlayLoader const saved = LayerComposition::defaultLoader();
    int calls = 0;
    LayerComposition::setDefaultLoader([&](QString const&, int, int width, int height, int, bool, float, float,
                                           bool, float, float, BFImageBufferPtr& out,
                                           std::shared_ptr<ProgressAbortDelegate> const&, bool) {
        ++calls;
        out = layerImage(IntRect(0, 0, width, height), 3, 32768);
        return 1;
    });
    LayerComposition composition;
    composition.addLayer();
    composition.layerAt(0)->setImageFile(QStringLiteral("dust6_rgb.jpg"));
    composition.prepare(area, MediaParams(), 0, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(composition.layerAt(0)->loaded);

    // An empty function means that there is no default loader. The layer is then switched off in
    // prepare.
    LayerComposition::setDefaultLoader({});
    LayerComposition unread;
    unread.addLayer();
    unread.layerAt(0)->setImageFile(QStringLiteral("dust6_rgb.jpg"));
    unread.prepare(area, MediaParams(), 0, nullptr);
    EXPECT_FALSE(unread.hasEnabledLayer()) << "no reader: the layer is off, never composited unread";
    LayerComposition::setDefaultLoader(saved);
}

TEST(SingleLayerFollowCrop, ATurnOfTheCropTurnsAFreeLayerBySoMuch)
{
    SingleLayer layer;
    layer.moveFreely = true;
    layer.angle = 3.0f;
    // With an identity transform and scale 1 only the angle can change: 3 + 7.5 = 10.5. A layer
    // that does not move freely gets false back and keeps its angle.
    ASSERT_TRUE(layer.followCrop(QTransform(), 1.0, 7.5f));
    EXPECT_FLOAT_EQ(layer.angle, 10.5f);
    layer.moveFreely = false;
    EXPECT_FALSE(layer.followCrop(QTransform(), 1.0, 7.5f));
    EXPECT_FLOAT_EQ(layer.angle, 10.5f);
}
