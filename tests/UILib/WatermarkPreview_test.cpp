// The floating watermark preview: its size, a single initialisation, and a
// window that neither takes the focus nor the pointer.
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "WatermarkPresetManager.h"
#include "WatermarkPreview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(WatermarkPreview, TheWindowIsTheSampleAndItsMarginWithinSevenHundredPixels)
{
    struct Case {
        QSize cropped;
        QSize window;
    };
    const Case cases[] = {{{600, 400}, {608, 408}},
                          {{2000, 1000}, {700, 351}},
                          {{692, 692}, {700, 700}},
                          {{693, 100}, {700, 107}},
                          {{100, 5000}, {15, 700}}};
    for (const Case& c : cases)
        EXPECT_EQ(WatermarkPreview::windowSize(c.cropped), c.window) << c.cropped.width() << "x" << c.cropped.height();
}

TEST(WatermarkPreview, OnlyTheFirstInitialisationWithAManagerCounts)
{
    WatermarkPresetManager first;
    WatermarkPresetManager second;
    WatermarkPreview preview;
    ImageMediaItem small(QUuid::createUuid(), 3, 1, QSize(600, 400));
    ImageMediaItem large(QUuid::createUuid(), 3, 1, QSize(2000, 1000));
    preview.initialize(nullptr, large);
    EXPECT_NE(preview.minimumSize(), QSize(700, 351));
    preview.initialize(&first, small);
    EXPECT_EQ(preview.minimumSize(), QSize(608, 408));
    EXPECT_EQ(preview.maximumSize(), QSize(608, 408));
    preview.initialize(&second, large);
    EXPECT_EQ(preview.minimumSize(), QSize(608, 408));
}

// The offscreen platform activates every window it shows, so whether the
// preview keeps the focus away is a matter of its flags here.
TEST(WatermarkPreview, AFocuslessClickThroughWindowThatBuildsThePreviewAtEachShow)
{
    WatermarkPresetManager manager;
    WatermarkPreview preview;
    const Qt::WindowFlags flags = preview.windowFlags();
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    preview.initialize(&manager, ImageMediaItem(QUuid::createUuid(), 3, 1, QSize(300, 200)));
    for (int round = 0; round < 2; ++round) {
        preview.setPresetId(QUuid::createUuid());  // no such preset: the sample alone
        preview.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(preview.scene()->previewItem()) << round;
        EXPECT_EQ(preview.scene()->mediaItem()->croppedSize(), QSize(300, 200));
        preview.hide();
        EXPECT_FALSE(preview.scene()->previewItem()) << round;
    }
}
