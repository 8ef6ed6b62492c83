// The floating watermark preview: its size, a single initialisation, and a
// window that neither takes the focus nor the pointer.
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MetadataExportWidget.h"
#include "Preset.h"
#include "HoverButton.h"
#include "UiInput.h"
#include "WatermarkPresetManager.h"
#include "WatermarkPreview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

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

TEST(WatermarkPreview, ThePreviewOpensBesideTheMagnifierWithoutCoveringIt)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        QRect button;
        QSize preview;
        QPoint place;
    };
    const Case cases[] = {
        // Right of the button, centred on its top edge.
        {{400, 300, 20, 20}, {300, 200}, {424, 200}},
        // Moved down onto the screen: still clear of the button.
        {{400, 10, 20, 20}, {300, 200}, {424, 0}},
        // No room on the right: moved back over the button, so left of it.
        {{1250, 300, 20, 20}, {300, 200}, {946, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetadataExportWidget::previewPosition(c.button, c.preview, screen), c.place)
            << c.button.x() << "," << c.button.y();
}

TEST(WatermarkPreview, TheMagnifierShowsTheChosenWatermarkWhileThePointerRestsOnIt)
{
    WatermarkPresetManager watermarks;
    auto* preset = watermarks.createPreset(true);
    preset->setPresetName("Signature");
    MetadataExportWidget section;
    section.setWatermarkPresetManager(&watermarks);
    section.setExampleMediaItem(ImageMediaItem(QUuid::createUuid(), 3, 1, QSize(300, 200)));
    section.show();
    EXPECT_FALSE(section.previewHoverButton()->isVisible());
    section.setWatermarkPreset(preset->uuid());
    EXPECT_TRUE(section.previewHoverButton()->isVisible());
    UiInput::enter(section.previewHoverButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section.watermarkPreview()->isVisible(); }, 5000));
    EXPECT_EQ(section.watermarkPreview()->presetId(), preset->uuid());
    UiInput::leave(section.previewHoverButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.watermarkPreview()->isVisible(); }, 5000));
}
