#include "TransformedPixmapJob.h"

#include "Transformer.h"
#include "UiGrab.h"

#include <QImage>

#include <functional>

#include <gtest/gtest.h>

namespace {

BFImageBufferPtr grey(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(128, 128, 128));
    return Transformer::bufferFromImage(image);
}

} // namespace

// The perspective stage is kept while only the rotation and the scales
// change, and redone when the perspective changes.
TEST(TransformedPixmapJob, OnlyAChangedPerspectiveRedoesThePerspectiveStage)
{
    TransformedPixmapJob job(QSize(300, 200), 1, QSize(3000, 2000));
    job.source = grey(QSize(300, 200));
    job.parameters.setVerticalKeystone(1, 0.2);
    job.compute();
    ASSERT_TRUE(job.intermediate);
    EXPECT_EQ(QSize(job.intermediate->Width(), job.intermediate->Height()), QSize(300, 200));
    EXPECT_EQ(job.image.size(), QSize(900, 600));
    const BFImageBuffer* first = job.intermediate.get();
    const void* firstPixels = job.intermediate->data;
    // Its pixels are marked: a warp redone would overwrite the mark.
    static_cast<uint8_t*>(job.intermediate->data)[0] = 7;

    struct Step
    {
        const char* change;
        std::function<void(TransformParameters&)> apply;
        bool redone;
    };
    const Step steps[] = {
        {"rotation", [](TransformParameters& p) { p.setRotation(1, 12); }, false},
        {"scales", [](TransformParameters& p) { p.setXScale(1, 1.2); p.setYScale(1, 0.9); }, false},
        {"keystone", [](TransformParameters& p) { p.setVerticalKeystone(1, -0.1); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply(job.parameters);
        job.compute();
        EXPECT_EQ(job.intermediate.get(), first);
        EXPECT_EQ(job.intermediate->data, firstPixels);
        EXPECT_EQ(static_cast<uint8_t*>(job.intermediate->data)[0] != 7, step.redone);
        EXPECT_EQ(job.intermediateParameters.verticalKeystone(1), job.parameters.verticalKeystone(1));
        EXPECT_EQ(job.intermediateParameters.rotation(1), 0);
        EXPECT_FALSE(job.image.isNull());
    }
    // For a look: keystoned, turned and stretched in the middle of the canvas.
    UiGrab::ofImage(job.image, QStringLiteral("keystoned-turned"));
}
