// The segmentation of a layer's regions end to end: marks painted into a
// label map and refined by the automatic segmentation into the object's mask.
#include "ApplySegmentationRegions.h"
#include "CoordinatePolygon.h"
#include "MaskSegmentation.h"
#include "SegmentationFixtures.h"
#include "SegmentationRegion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SegmentationFixtures;

namespace
{

QRectF const kImage(0, 0, 120, 120);

void addRing(SegmentationRegion& region, int type, int subType, double radius, double width, int points,
             bool closed)
{
    CoordinatePolygon* mark = region.addPolygon(type);
    mark->setSubType(subType);
    mark->setInclude(true);
    mark->setBaseWidth(width);
    for (int k = 0; k <= (closed ? points : points - 1); ++k) {
        double const a = 2 * M_PI * (k % points) / points;
        QPointF const p(60 + radius * std::cos(a), 60 + radius * std::sin(a));
        mark->appendCoordinate(CoordinateData(CoordinatePolygon::toNormalized(kImage, p)));
    }
}

// An include polygon inside the disc and a wide border marker along its edge.
SegmentationRegion* discSelection()
{
    auto* region = new SegmentationRegion;
    addRing(*region, CoordinatePolygon::PolygonType, CoordinatePolygon::Border, 25, 1.0, 24, false);
    // Width 9.4 of a hundredth of the diagonal (169.7): a core radius of 8 pixels.
    addRing(*region, CoordinatePolygon::MarkerType, CoordinatePolygon::Border, 30, 9.4, 24, true);
    return region;
}

SegmentationRegionInputs inputsFor(DiscScene const& scene, BFImageBufferPtr const& layerMask)
{
    SegmentationRegionInputs inputs;
    inputs.baseImage = scene.source;
    inputs.colorReferenceImage = scene.source;
    inputs.layerMask = layerMask;
    inputs.sourceRect = scene.area;
    inputs.imageRect = scene.area;
    inputs.taskCount = 2;
    return inputs;
}

}  // namespace

TEST(ApplySegmentationRegions, MarksAroundADiscGiveTheDiscsMask)
{
    DiscScene const scene(120, 30.0f, 4);
    std::unique_ptr<SegmentationRegion> region(discSelection());
    BFImageBufferPtr const layerMask = plane16(scene.area, 0);
    SegmentationMaskMap map;
    ApplySegmentationRegions({region.get()}, inputsFor(scene, layerMask), map);
    ASSERT_TRUE(map.contains(region->uuid()));
    BFImageBufferPtr const mask = map.value(region->uuid());
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->area.EnclosedBy(scene.area));
    EXPECT_TRUE(IntRect(22, 22, 98, 98).EnclosedBy(mask->area)) << "the marks and their margin";
    int wrong = 0;
    for (int y = mask->area.top; y < mask->area.bottom; ++y)
        for (int x = mask->area.left; x < mask->area.right; ++x)
            if (std::fabs(scene.radiusAt(x, y) - scene.radius) > 3)
                wrong += (*at16(*mask, x, y) > 16384) != scene.inside(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST(ApplySegmentationRegions, RegionsWithoutASegmentationOrThatCannotBePainted)
{
    DiscScene const scene(120, 30.0f, 4);
    BFImageBufferPtr const layerMask = plane16(scene.area, 0);
    SegmentationRegionInputs const inputs = inputsFor(scene, layerMask);

    // Segmentation off: the object's mask is the layer mask itself.
    std::unique_ptr<SegmentationRegion> off(discSelection());
    off->setEnabled(false);
    // A lone polygon of two points paints nothing and keeps an earlier entry.
    SegmentationRegion line;
    CoordinatePolygon* two = line.addPolygon(CoordinatePolygon::PolygonType);
    two->appendCoordinate(CoordinateData(QPointF(-0.5, -0.5)));
    two->appendCoordinate(CoordinateData(QPointF(0.5, 0.5)));
    BFImageBufferPtr const earlier = plane16(IntRect(0, 0, 4, 4), 7);
    // A region without marks is passed over.
    SegmentationRegion empty;

    SegmentationMaskMap map;
    map.insert(line.uuid(), earlier);
    ApplySegmentationRegions({off.get(), &line, &empty}, inputs, map);
    EXPECT_EQ(map.value(off->uuid()), layerMask);
    EXPECT_EQ(map.value(line.uuid()), earlier);
    EXPECT_FALSE(map.contains(empty.uuid()));
    EXPECT_EQ(map.size(), 2);
}

// The run parameters every region's segmentation takes, and its lasso form.
TEST(ApplySegmentationRegions, ARegionsRunMeasuresColourInLAB)
{
    struct Case {
        bool lasso;
        QVariant sensitivity;
        int method;
        float threshold;
    };
    Case const cases[] = {
        {false, QVariant(), 11, 0.001f},
        {true, 50, 21, 0.01f},   // 0.1 % of 10^(0.02 x 50)
        {true, 250, 21, 0.1f},   // held to 100
        {true, "x", 21, 0.001f},  // no number: 0
    };
    SegmentationRegion region;
    region.setExpand(2);
    for (Case const& c : cases) {
        SegmentationRegionInputs inputs;
        inputs.lassoMode = c.lasso;
        inputs.lassoSensitivity = c.sensitivity;
        MaskSegmentation seg;
        ConfigureSegmentationRefinement(seg, region, inputs);
        EXPECT_TRUE(seg.useLABWeighting);
        EXPECT_FLOAT_EQ(seg.beta, 0.01f);
        EXPECT_EQ(seg.refinementMethod, c.method);
        EXPECT_EQ(seg.maxIterations, 10000);
        EXPECT_FLOAT_EQ(seg.fragmentFraction, 0.02f);
        EXPECT_FLOAT_EQ(seg.edgeShift, 2.0f);
        if (c.lasso) {
            EXPECT_NEAR(seg.lassoPixelThreshold, c.threshold, 1e-6f) << c.sensitivity.toString().toStdString();
            EXPECT_FLOAT_EQ(seg.lassoSpread, 0.2f);
        }
    }
}
