// The size and centre of interest of a photograph not shown yet, read from
// its file: upright as its load turns it, the analysis on at most 1024
// pixels a side.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ImageMeasure.h"
#include "LowPriorityAbort.h"
#include "ShellTestFiles.h"

using namespace amplon;
using namespace amplon::test;

namespace {

class ImageMeasureTest : public ::testing::Test
{
protected:
    // A dark picture of the size given with one bright square, its edges the
    // only detail, centred at (cx, cy) in fractions.
    QString Spot(QString const& name, int w, int h, double cx, double cy)
    {
        QString const path = dir.filePath(name);
        int const x = int(cx * w), y = int(cy * h), r = std::max(4, w / 40);
        RunTool("convert", {"-size", QStringLiteral("%1x%2").arg(w).arg(h), "xc:black", "-fill", "white", "-draw",
                            QStringLiteral("rectangle %1,%2 %3,%4").arg(x - r).arg(y - r).arg(x + r).arg(y + r), "-type", "TrueColor", path});
        return path;
    }

    QTemporaryDir dir;
    LowPriorityAbort never;
};

} // namespace

TEST_F(ImageMeasureTest, SizeAndCentreOfInterestOfFilesOfDifferentSizes)
{
    struct Case
    {
        char const* name;
        int w, h;
        double cx, cy;
    } const cases[] = {
        // Analysed at full size, one at the bound, the larger reduced.
        {"small.jpg", 300, 200, 0.25, 0.5},
        {"bound.png", 1024, 700, 0.75, 0.25},
        {"large.jpg", 2400, 1600, 0.8, 0.7},
        {"tall.tif", 900, 1800, 0.5, 0.2},
    };
    for (Case const& c : cases)
    {
        ImageMeasure const m = ImageMeasure::Of(Spot(c.name, c.w, c.h, c.cx, c.cy), true, never);
        EXPECT_EQ(m.size, QSize(c.w, c.h)) << c.name;
        // The square's edges pull the mean to it; the image's own centre
        // enters at weight 1 only.
        EXPECT_NEAR(m.centre.x, c.cx, 0.02) << c.name;
        EXPECT_NEAR(m.centre.y, c.cy, 0.02) << c.name;
    }
}

// A quarter turn in the file's orientation stands the picture up: its sides
// and its centre turn with it. Without the centre asked for, none is read.
TEST_F(ImageMeasureTest, AQuarterTurnExchangesTheSidesAndTurnsTheCentre)
{
    QString const path = Spot("turned.jpg", 400, 200, 0.25, 0.5);
    RunTool("exiftool", {"-q", "-overwrite_original", "-n", "-Orientation=6", path});
    ImageMeasure const m = ImageMeasure::Of(path, true, never);
    EXPECT_EQ(m.size, QSize(200, 400));
    // Turned clockwise: the left quarter comes to the top.
    EXPECT_NEAR(m.centre.x, 0.5, 0.02);
    EXPECT_NEAR(m.centre.y, 0.25, 0.02);

    ImageMeasure const sizeOnly = ImageMeasure::Of(path, false, never);
    EXPECT_EQ(sizeOnly.size, QSize(200, 400));
    EXPECT_EQ(sizeOnly.centre.x, -1.0);
}

TEST_F(ImageMeasureTest, AFileThatDoesNotReadOrAStoppedRunGivesNoSize)
{
    QString const broken = dir.filePath("broken.jpg");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    EXPECT_TRUE(ImageMeasure::Of(broken, true, never).size.isEmpty());
    EXPECT_TRUE(ImageMeasure::Of(dir.filePath("missing.jpg"), true, never).size.isEmpty());
    LowPriorityAbort stopped;
    stopped.SetAbortRequested(true);
    EXPECT_TRUE(ImageMeasure::Of(Spot("spot.jpg", 300, 200, 0.5, 0.5), true, stopped).size.isEmpty());
}
