/*
 * Checks the block of text and icons laid over a preview: what it says, where its icons sit, when
 * it disappears and how it reaches the screen. The overlay reads its fields by role from one model
 * index and renders them into a pixmap, announcing changes through needsUpdate. Most tests use the
 * fixture's hand-made row, so they can change one role at a time; the last two use the browser's
 * model and a complete widget. A crop control is a second source of refreshes, for sizes the model
 * has not announced.
 */
#include "ColorLabelPicker.h"
#include "FakeThumbnailList.h"
#include "ImageMediaItem.h"
#include "ImageDifference.h"
#include "InfoOverlay.h"
#include "MainGraphicsView.h"
#include "MainView.h"
#include "MainWidget.h"
#include "RecordingRequestServer.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "StyleManager.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>


namespace {

// Role numbers under which the model answers for each field; they must equal the roles of the
// browser's model, which a later test reads through the same constants.
constexpr int kFileName = 258;
constexpr int kCopyName = 263;
constexpr int kDimensions = 267;

// An active overlay over one row: file name, dimensions, rating 3, a pick flag.
class InfoOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* cell = new QStandardItem;
        cell->setData(QStringLiteral("IMG_0001.jpg"), kFileName);
        cell->setData(QStringLiteral("6000 x 4000"), kDimensions);
        cell->setData(3, InfoOverlay::kRatingRole);
        cell->setData(1, InfoOverlay::kFlagRole);
        cell->setData(QStringLiteral("Green"), InfoOverlay::kColorLabelRole);
        // The model takes ownership of the cell, so it is not deleted here.
        model.appendRow(cell);
        overlay.setModel(&model);
        overlay.setFields({kFileName, kDimensions});
        overlay.setActive(true);
        overlay.setDisplayState(InfoOverlay::InfoOverlayShown);
        // Set last, when the model, fields, active flag and state are in place, so each test
        // starts with a filled block.
        overlay.setIndex(model.index(0, 0));
    }

    // Declared before the overlay, so the overlay is destroyed while its model still exists.
    QStandardItemModel model;
    InfoOverlay overlay;
};

TEST_F(InfoOverlayTest, IconsFollowTheTextFourPixelsInAndTwentyApart)
{
    // With text fields only there is no icon row: no minimum width, no positions and no blank
    // lines at the end of the text to make room for it.
    EXPECT_EQ(overlay.minimumWidth(), 0);
    EXPECT_TRUE(overlay.iconPositions().isEmpty());
    EXPECT_FALSE(overlay.text().endsWith(QStringLiteral("\n\n")));
    // Positions are in logical pixels, so the same x values are expected at each ratio; only the
    // pixmap grows.
    for (double ratio : {1.0, 2.0, 1.5}) {
        overlay.setDevicePixelRatio(ratio);
        overlay.setFields({kFileName, InfoOverlay::kRatingRole, InfoOverlay::kFlagRole});
        EXPECT_EQ(overlay.minimumWidth(), 200);
        EXPECT_TRUE(overlay.text().endsWith(QStringLiteral("\n\n")));
        // Five 20-pixel stars from x 4, then 8 more, then the flag: 4 + 100 + 8.
        QList<int> xs;
        for (const QPoint& p : overlay.iconPositions())
            xs << p.x();
        EXPECT_EQ(xs, (QList<int>{4, 24, 44, 64, 84, 112})) << ratio;
        const QPixmap& rendered = overlay.renderedPixmap();
        EXPECT_EQ(rendered.devicePixelRatio(), ratio);
        // The row sits 4 logical pixels above the bottom: 20-pixel icons.
        EXPECT_EQ(overlay.iconPositions().first().y(), int(rendered.height() / ratio - 20 - 4)) << ratio;
        // Back to text alone, so the next ratio has to build the icon row anew.
        overlay.setFields({kFileName});
    }
}

TEST_F(InfoOverlayTest, TheTextIsOutlinedLightOnDark)
{
    const QImage image = overlay.renderedPixmap().toImage();
    int light = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Skips the transparent ground and the soft edges, leaving only nearly solid pixels to
            // be counted as light or dark.
            if (qAlpha(p) < 200)
                continue;
            light += qGray(p) > 180 ? 1 : 0;
            dark += qGray(p) < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, light);  // the outline runs around every stroke
    EXPECT_TRUE(overlay.text().contains(QStringLiteral("IMG_0001.jpg")));
    EXPECT_TRUE(overlay.text().contains(QStringLiteral("font-size: 24px")));
}

TEST_F(InfoOverlayTest, TheBriefStateClearsAfterThreeSecondsAndChangesDoNotBringItBack)
{
    // The fixture left the state at Shown, so this is a real change and starts the hide timer.
    overlay.setDisplayState(InfoOverlay::InfoOverlayShownBriefly);
    ASSERT_FALSE(overlay.text().isEmpty());
    EXPECT_TRUE(overlay.hideTimer()->isActive());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return overlay.text().isEmpty(); }, 5000));
    // The 400 ms either way allows for timer and event loop delays; the 5000 ms limit above only
    // stops a block that never clears.
    EXPECT_NEAR(double(clock.elapsed()), 3000.0, 400.0);
    // The file name is a shown field, yet its change must not revive a block whose time is over.
    // Setting the index does, even to the same row, and the new name is then read.
    model.setData(model.index(0, 0), QStringLiteral("IMG_0002.jpg"), kFileName);
    EXPECT_TRUE(overlay.text().isEmpty());
    overlay.setIndex(model.index(0, 0));
    EXPECT_TRUE(overlay.text().contains(QStringLiteral("IMG_0002.jpg")));
}

TEST_F(InfoOverlayTest, ACopyNameChangeRefreshesTheFileNameLine)
{
    QSignalSpy updates(&overlay, &InfoOverlay::needsUpdate);
    model.setData(model.index(0, 0), QStringLiteral("x"), InfoOverlay::kColorLabelRole);  // not shown
    EXPECT_EQ(updates.size(), 0);
    // Emitted by hand so that the copy name is the only role announced. It is not among the
    // fields, but it is part of the file name line.
    emit model.dataChanged(model.index(0, 0), model.index(0, 0), {kCopyName});
    EXPECT_EQ(updates.size(), 1);
}

TEST_F(InfoOverlayTest, RepeatsDoNothingAndHidingClearsFirst)
{
    QSignalSpy updates(&overlay, &InfoOverlay::needsUpdate);
    QSignalSpy states(&overlay, &InfoOverlay::displayStateChanged);
    overlay.setDisplayState(InfoOverlay::InfoOverlayShown);
    // Hands back the value already set, so neither a new rendering nor a signal is due.
    overlay.setDevicePixelRatio(overlay.devicePixelRatio());
    overlay.setActive(true);
    EXPECT_EQ(updates.size(), 0);
    EXPECT_EQ(states.size(), 0);
    QStringList order;
    QObject::connect(&overlay, &InfoOverlay::needsUpdate, [&] { order << QStringLiteral("update"); });
    QObject::connect(&overlay, &InfoOverlay::displayStateChanged, [&] { order << QStringLiteral("state"); });
    overlay.setDisplayState(InfoOverlay::InfoOverlayHidden);
    EXPECT_TRUE(overlay.text().isEmpty());
    // The text is cleared and announced before the state, so a listener to the state change
    // already finds the block empty.
    EXPECT_EQ(order, (QStringList{"update", "state"}));
    EXPECT_EQ(InfoOverlay::displayStateText(1), QStringLiteral("Info Overlay Shown"));
    // A number outside the known states reads as hidden.
    EXPECT_EQ(InfoOverlay::displayStateText(7), QStringLiteral("Info Overlay Hidden"));
}

TEST_F(InfoOverlayTest, TheIconsAreTheShippedPicturesAndTheLabelsSquares)
{
    StyleManager::initResources();
    // Search paths belong to the whole process, so the old ones are kept and put back at the end
    // for the tests that follow.
    const QStringList before = QDir::searchPaths(QStringLiteral("res"));
    QDir::setSearchPaths(QStringLiteral("res"), {QStringLiteral(":/res")});
    model.setData(model.index(0, 0), 2, InfoOverlay::kRatingRole);
    // Flag value 2 is the reject flag, unlike the 1 set by the fixture, and is drawn with the
    // flag-off picture.
    model.setData(model.index(0, 0), 2, InfoOverlay::kFlagRole);
    struct Case {
        qreal ratio;
        const char* suffix;
    };
    // Any ratio above 1 takes the @2x pictures, so 1.5 draws them scaled down.
    for (const Case& c : {Case{1.0, ""}, Case{2.0, "@2x"}, Case{1.5, "@2x"}}) {
        overlay.setDevicePixelRatio(c.ratio);
        // Icons only: no text line reaches into the row.
        overlay.setFields({InfoOverlay::kRatingRole, InfoOverlay::kColorLabelRole, InfoOverlay::kFlagRole});
        const QImage rendered = overlay.renderedPixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QList<QPoint> at = overlay.iconPositions();
        // Five stars whatever the rating, one label square and one flag.
        ASSERT_EQ(at.size(), 7) << c.ratio;
        const auto shipped = [&](const char* name) {
            return QImage(QStringLiteral(":/res/%1-20x20%2.png").arg(QLatin1String(name), QLatin1String(c.suffix)));
        };
        // The density of the picture file, not of the screen: at ratio 1.5 it is 2, and this
        // mismatch is what skips the pixel comparison below.
        const qreal dense = QLatin1String(c.suffix).isEmpty() ? 1 : 2;
        const QImage square = ColorLabelPicker::colorLabelIcon(3, false).pixmap(QSize(20, 20) * dense).toImage();
        // Two filled stars, three empty ones, the green square, the reject flag.
        const QImage expected[] = {shipped("star-on"),  shipped("star-on"), shipped("star-off"), shipped("star-off"),
                                   shipped("star-off"), square,            shipped("flag-off")};
        for (int i = 0; i < at.size(); ++i) {
            // Both sides are brought to the same premultiplied format, so the colour hidden in
            // fully transparent pixels does not count as a difference.
            const QImage want = expected[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(want.isNull()) << i;
            if (c.ratio != dense)
                continue;  // drawn scaled: only the placement is pinned
            // Turns the logical position into device pixels: at ratio 2 the second star at x 24 is
            // cut out from x 48, 40 pixels wide.
            const QImage got = rendered.copy(QRect(at[i] * c.ratio, want.size()));
            // Leaves 2 levels for the rounding of blending and premultiplying.
            EXPECT_LE(largestDifference(got, want), 2) << "icon " << i << " at ratio " << c.ratio;
        }
    }
    QDir::setSearchPaths(QStringLiteral("res"), before);
}

// The crop tool as the overlay sees it: a step of crop or rotation.
class CropSteps : public QObject
{
    Q_OBJECT
signals:
    // The overlay cannot know this test's class, so it has to find the signal through the
    // meta-object by name and argument type; keep both as they are.
    void AddUndoStep(QVariant description);
};

TEST_F(InfoOverlayTest, EachCropStepRefreshesTheDimensionsLineWhileShown)
{
    CropSteps crop;
    overlay.setCropAndRotateControl(&crop);
    {
        // The crop changes the size without the model announcing it yet.
        const QSignalBlocker quiet(&model);
        // With the model's signals blocked the overlay hears nothing, so the old size checked next
        // proves that the crop step alone brings the refresh.
        model.setData(model.index(0, 0), QStringLiteral("3000 x 2000"), kDimensions);
    }
    EXPECT_TRUE(overlay.text().contains(QStringLiteral("6000 x 4000")));
    emit crop.AddUndoStep(QStringLiteral("Crop"));
    EXPECT_TRUE(overlay.text().contains(QStringLiteral("3000 x 2000"))) << overlay.text().toStdString();
    overlay.setDisplayState(InfoOverlay::InfoOverlayShownBriefly);
    {
        const QSignalBlocker quiet(&model);
        model.setData(model.index(0, 0), QStringLiteral("1500 x 1000"), kDimensions);
    }
    QSignalSpy updates(&overlay, &InfoOverlay::needsUpdate);
    // The size has changed once more, so a refresh would have something new to show; in the brief
    // state the step is still ignored.
    emit crop.AddUndoStep(QStringLiteral("Crop"));
    EXPECT_EQ(updates.size(), 0) << "the brief state is left alone";
}

// Over the browser's model each field reads as the model words it: the
// size as "W x H", the file name with its copy name.
TEST(InfoOverlayOverTheBrowsersModel, EachFieldReadsAsTheModelWordsIt)
{
    SimpleMediaItemsModel model;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    // The path is given as folder and file name, and only the file name may appear in the block.
    item->mediaFile().setPath(FilePathString(QStringLiteral("/photos/"), QStringLiteral("IMG_0007.jpg")));
    model.appendMediaItem(item);
    InfoOverlay overlay;
    overlay.setModel(&model);
    overlay.setFields({kFileName, kDimensions});
    overlay.setActive(true);
    overlay.setDisplayState(InfoOverlay::InfoOverlayShown);
    overlay.setIndex(model.index(0, 0));
    const QString text = overlay.text();
    // The first field is set at 24 pixels and the following one at 18, each in its own span; the
    // exact markup is compared, so a moved line break fails as well.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<span style='font-size: 24px'>IMG_0007.jpg<br /></span>\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<span style='font-size: 18px'>6000 x 4000<br />\n</span>")))
        << text.toStdString();
}

TEST(InfoOverlayInTheView, TheViewPaintsTheBlockAtEightEight)
{
    // Removes stored widget settings, so neither a saved state nor saved fields decide what the
    // block shows.
    SharedSettings().remove(QStringLiteral("MainWidget"));
    RecordingRequestServer server;
    FakeThumbnailList list(2);
    MainWidget widget(nullptr, &server, true);
    widget.resize(800, 600);
    widget.init(&list.model);
    widget.setThumbnailList(&list);
    widget.setDisplayState(InfoOverlay::InfoOverlayShown);
    widget.show();
    widget.activate();
    // Clicked after the widget is shown and active, so the selection reaches a live view. Items
    // count from 0, which makes the second one IMG_1.jpg.
    list.click(1);
    QCoreApplication::processEvents();
    InfoOverlay* overlay = widget.mainView()->infoOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->text().contains(QStringLiteral("IMG_1.jpg")));
    const QImage shot = widget.mainView()->graphicsView()->viewport()->grab().toImage();
    // The grab is in device pixels while the areas below are logical, so each coordinate is
    // multiplied by this ratio.
    const qreal r = shot.devicePixelRatio();
    const auto lightIn = [&](const QRect& area) {
        // QRect's bottom and right are the last row and column inside the area, hence the
        // inclusive loops.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(shot.pixel(int(x * r), int(y * r))) > 180)
                    return true;
        return false;
    };
    // Covers columns 0 to 6; a light pixel here would mean the block was painted too far left.
    EXPECT_FALSE(lightIn(QRect(0, 0, 7, 40)));  // left of the block
    EXPECT_TRUE(lightIn(QRect(8, 8, overlay->width(), overlay->height())));
    widget.setDisplayState(InfoOverlay::InfoOverlayHidden);
    // The state set on the widget is passed on to the overlay of its view.
    EXPECT_EQ(overlay->displayState(), InfoOverlay::InfoOverlayHidden);
}

}  // namespace

#include "InfoOverlay_test.moc"
