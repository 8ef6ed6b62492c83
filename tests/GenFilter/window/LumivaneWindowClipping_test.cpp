// The clipping display of the assembled window over a real JPEG of eight
// grey bands: the preview paints exactly the bands the thresholds say, a
// threshold changed through the window's preference setter repaints the
// preview at once (no render made with the old threshold is shown again),
// and a render that leaves the program carries no clipping whatever the
// screen shows.
#include "BFImageBufferMetaType.h"
#include "ClippingButton.h"
#include "ControlPanel.h"
#include "DisplayModeCoordinator.h"
#include "DisplayParams.h"
#include "HistogramPanel.h"
#include "HistogramWidget.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "OneImageWindow.h"
#include "RenderAllLayersResult.h"
#include "RequestClient.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ThumbnailWidget.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bands' sRGB grey levels, left to right. In the working space the
// clipping display compares (ProPhoto, gamma 1.8) they fall at about 0, 5,
// 14, 36, 109, 188, 248 and 255: a threshold of 24 or of 215 lies between
// the same neighbours on either scale, so the expected bands below hold
// whichever scale one reads the thresholds on.
const int kLevels[] = { 0, 4, 16, 48, 128, 200, 250, 255 };
constexpr int kBandWidth = 75;

enum Shown { Grey, Blue, Red, Other };

const char* name(Shown shown)
{
    switch (shown) {
    case Grey:
        return "grey";
    case Blue:
        return "blue";
    case Red:
        return "red";
    default:
        return "other";
    }
}

// The shadow warning is blue, the highlight one red; a band left alone
// stays grey (its channels together).
Shown classify(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (std::abs(r - g) < 12 && std::abs(g - b) < 12)
        return Grey;
    if (b > 150 && r < 90 && g < 90)
        return Blue;
    if (r > 150 && g < 90 && b < 90)
        return Red;
    return Other;
}

QVector<Shown> bandsOf(const QImage& image)
{
    QVector<Shown> bands;
    if (image.isNull())
        return bands;
    for (int i = 0; i < int(std::size(kLevels)); ++i) {
        const int x = int((i + 0.5) * image.width() / double(std::size(kLevels)));
        bands << classify(image.pixel(x, image.height() / 2));
    }
    return bands;
}

std::string text(const QVector<Shown>& bands)
{
    std::string out;
    for (Shown shown : bands)
        out += std::string(out.empty() ? "" : " ") + name(shown);
    return out;
}

QVector<Shown> pattern(std::initializer_list<Shown> shown) { return QVector<Shown>(shown); }

const QVector<Shown> kPlain = pattern({ Grey, Grey, Grey, Grey, Grey, Grey, Grey, Grey });
// At 0.5 and 254.5 only the black band and the white band are clipped.
const QVector<Shown> kDefaults = pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Red });
// At 24 and 215: 0, 4 and 16 in the shadows, 250 and 255 in the highlights.
const QVector<Shown> kWidened = pattern({ Blue, Blue, Blue, Grey, Grey, Grey, Red, Red });

void forgetThresholds()
{
    SharedSettings settings;
    settings.remove(QStringLiteral("FilterDialog/clipBlackThreshold"));
    settings.remove(QStringLiteral("FilterDialog/clipWhiteThreshold"));
    // The process-wide display part back to the defaults, for later tests.
    DisplayParams().writeClipThresholdsInPlace(0.5f / 255.0f, 254.5f / 255.0f);
}

// One render's result.
class OneResult : public RequestClient
{
public:
    void requestFinished(const QVariant& result, const QVariant&, const QVariant&) override
    {
        if (result.canConvert<QImage>())
            image = result.value<QImage>();
        else if (result.canConvert<BFImageBufferPtr>())
            image = RenderAllLayersResult::displayImage(result.value<BFImageBufferPtr>(), 1.0);
        done = true;
    }
    QImage image;
    bool done = false;
};

class LumivaneWindowClipping : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        forgetThresholds();
        ASSERT_TRUE(s_.folder.isValid());
        QStringList arguments;
        for (int level : kLevels)
            arguments << QStringLiteral("-size") << QStringLiteral("%1x400").arg(kBandWidth)
                      << QStringLiteral("xc:rgb(%1,%1,%1)").arg(level);
        arguments << QStringLiteral("+append") << QStringLiteral("-quality") << QStringLiteral("100")
                  << QStringLiteral("-sampling-factor") << QStringLiteral("1x1");
        ASSERT_TRUE(s_.openMade(QStringLiteral("bands.jpg"), arguments));
    }

    void TearDown() override
    {
        window_.setClipOverlays(false, false);
        EXPECT_TRUE(waitForThumbnailRenders(window_.gridView(), 1));
        QTest::qWait(50);
        forgetThresholds();
    }

    MainScene* scene() const { return window_.previewArea()->mainView()->scene(); }
    QImage shown() const { return scene()->previewItem()->backgroundFittedPixmap().toImage(); }
    QImage navigatorShown() const
    {
        ThumbnailWidget* navigator = window_.findChild<ThumbnailWidget*>();
        return navigator ? navigator->pixmap().toImage() : QImage();
    }

    // Until the preview (or the navigator) shows the bands as expected;
    // false (with what it showed last) after the time is up.
    ::testing::AssertionResult showsBands(const QVector<Shown>& expected, bool navigator = false)
    {
        QVector<Shown> last;
        const bool reached = waitForCondition([&] {
            last = bandsOf(navigator ? navigatorShown() : shown());
            return last == expected;
        });
        if (reached)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (navigator ? "the navigator" : "the preview") << " shows "
                                             << text(last) << ", not " << text(expected);
    }

    // The panel opened, once it shows the image's histogram; null if it
    // never does.
    HistogramWidget* openHistogram()
    {
        HistogramPanel* panel = window_.histogramPanel();
        if (!panel)
            return nullptr;
        panel->setExpanded(true, false);
        HistogramWidget* histogram = panel->histogramWidget();
        return waitForCondition([&] { return histogram->histogramData().binCount() > 0; }) ? histogram : nullptr;
    }

    // A key typed into the window, as a user types it.
    void type(Qt::Key key)
    {
        QApplication::setActiveWindow(&window_);
        QTest::keyClick(&window_, key);
    }

    // Both clipping buttons of the panel, checked or not.
    std::string buttons() const
    {
        HistogramWidget* histogram = window_.histogramPanel()->histogramWidget();
        return std::string(histogram->isShadowClippingChecked() ? "shadows" : "-") + " "
               + (histogram->isHighlightClippingChecked() ? "highlights" : "-");
    }

    // The buttons show while the pointer is over the histogram.
    void clickButton(ClippingButton* button)
    {
        QWidget* histogram = window_.histogramPanel()->histogramWidget();
        QTest::mouseMove(histogram);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(histogram, &enter);
        ASSERT_TRUE(waitForCondition([&] { return button->isVisible(); }));
        QTest::mouseMove(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // Away again, as the pointer leaves.
        QTest::mouseMove(window_.previewArea());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }

    OneImageWindow s_;
    LumivaneWindow& window_ = s_.window;
};

} // namespace

TEST_F(LumivaneWindowClipping, ThePreviewPaintsTheBandsTheThresholdsSayAndFollowsAChangeAtOnce)
{
    EXPECT_TRUE(showsBands(kPlain));
    ASSERT_TRUE(window_.setClipOverlays(true, true));
    EXPECT_TRUE(showsBands(kDefaults));

    // Through the preference the histogram's popovers set: stored, in the
    // window's display part, and the preview painted again with it.
    window_.setClipBlackThreshold(24.0f);
    window_.setClipWhiteThreshold(215.0f);
    EXPECT_FLOAT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/clipBlackThreshold")).toFloat(), 24.0f);
    EXPECT_FLOAT_EQ(window_.displayParams().clipBlackThreshold(), 24.0f / 255.0f);
    EXPECT_FLOAT_EQ(window_.displayParams().clipWhiteThreshold(), 215.0f / 255.0f);
    EXPECT_TRUE(showsBands(kWidened));

    // The navigator draws the current image as the preview does; the
    // histogram has it rendered again once a threshold is let go.
    ControlPanel* navigatorPanel = nullptr;
    for (QObject* up = window_.findChild<ThumbnailWidget*>(); up && !navigatorPanel; up = up->parent())
        navigatorPanel = qobject_cast<ControlPanel*>(up);
    ASSERT_NE(navigatorPanel, nullptr);
    navigatorPanel->setExpanded(true, false);
    window_.refreshCurrentThumbnail();
    EXPECT_TRUE(showsBands(kWidened, true));

    // Back to the defaults: the first render's look again, not the last one's.
    window_.setClipBlackThreshold(0.5f);
    window_.setClipWhiteThreshold(254.5f);
    EXPECT_TRUE(showsBands(kDefaults));
    window_.refreshCurrentThumbnail();
    EXPECT_TRUE(showsBands(kDefaults, true));

    // One side only, then none.
    ASSERT_TRUE(window_.setClipOverlays(true, false));
    EXPECT_TRUE(showsBands(pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Grey })));
    ASSERT_TRUE(window_.setClipOverlays(false, false));
    EXPECT_TRUE(showsBands(kPlain));
}

// Exports and prints render with kind FinalRendering: even handed the
// display the screen paints with, their result shows no clipping.
TEST_F(LumivaneWindowClipping, ARenderThatLeavesTheProgramCarriesNoClipping)
{
    ASSERT_TRUE(window_.setClipOverlays(true, true));
    window_.setClipBlackThreshold(24.0f);
    window_.setClipWhiteThreshold(215.0f);
    ASSERT_TRUE(showsBands(kWidened));
    const DisplayParams screen = scene()->displayParams();
    ASSERT_TRUE(screen.showsClipping());

    MediaCache* cache = MediaCache::instance();
    ASSERT_NE(cache, nullptr);
    OneResult result;
    result.attachServer(cache);
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::FinalRendering;
    request.applyCurrentEdit = true;
    request.allowThumbnailData = false;
    request.countsAsPrecache = false;
    request.maxChannelValue = 255;
    request.targetSize = QSize(600, 400);
    request.targetArea = IntRect(0, 0, 600, 400);
    request.wholeImage = true;
    request.toImage = true;
    auto copy = std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(s_.item));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(cache->submitRequest(copy, screen, request, &result, QVariant(), nullptr));
    ASSERT_TRUE(waitForCondition([&] { return result.done; }));
    ASSERT_FALSE(result.image.isNull());
    EXPECT_EQ(text(bandsOf(result.image)), text(kPlain));
}

// F7 and F8 through the window's own keys: each switches its side of the
// warning in the preview, the panel's buttons show what the preview shows,
// and the first key opens the collapsed panel.
TEST_F(LumivaneWindowClipping, F7AndF8SwitchTheirSideOfTheWarningAndThePanelsButtonsFollow)
{
    HistogramPanel* panel = window_.histogramPanel();
    ASSERT_NE(panel, nullptr);
    panel->setExpanded(false, false);
    ASSERT_TRUE(showsBands(kPlain));
    const struct
    {
        Qt::Key key;
        QVector<Shown> bands;
        const char* buttons;
    } steps[] = {
        { Qt::Key_F7, pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Grey }), "shadows -" },
        { Qt::Key_F8, kDefaults, "shadows highlights" },
        { Qt::Key_F7, pattern({ Grey, Grey, Grey, Grey, Grey, Grey, Grey, Red }), "- highlights" },
        { Qt::Key_F8, kPlain, "- -" },
    };
    for (const auto& step : steps) {
        type(step.key);
        EXPECT_TRUE(showsBands(step.bands)) << QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(buttons(), step.buttons);
        EXPECT_TRUE(panel->isExpanded());
    }
    // The actions are the shortcut manager's, with the keys the user can rebind.
    QAction* both = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleClipping"));
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->shortcut().isEmpty());
    EXPECT_EQ(both->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleShadowClipping"))->shortcut(),
              QKeySequence(Qt::Key_F7));
}

// "Toggle Clipping": with one side on both come on, pressed again both go;
// on again, at the stored thresholds.
TEST_F(LumivaneWindowClipping, ToggleClippingSwitchesBothOnFromOneSideAndBothOffAgain)
{
    QAction* both = ShortcutManager::instance()->actionForIdentifier(QStringLiteral("toggleClipping"));
    ASSERT_NE(both, nullptr);
    type(Qt::Key_F7);
    ASSERT_TRUE(showsBands(pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Grey })));
    both->trigger();
    EXPECT_TRUE(showsBands(kDefaults));
    EXPECT_EQ(buttons(), "shadows highlights");
    both->trigger();
    EXPECT_TRUE(showsBands(kPlain));
    EXPECT_EQ(buttons(), "- -");

    // The keys' warning is painted at the thresholds the preferences hold.
    window_.setClipBlackThreshold(24.0f);
    window_.setClipWhiteThreshold(215.0f);
    both->trigger();
    EXPECT_TRUE(showsBands(kWidened));
}

// The panel's own buttons, clicked: the same warning, and the keys pick up
// from the state the clicks left.
TEST_F(LumivaneWindowClipping, ThePanelsButtonsShowTheWarningAndTheKeysGoOnFromThem)
{
    HistogramWidget* histogram = openHistogram();
    ASSERT_NE(histogram, nullptr);
    clickButton(histogram->highlightClippingButton());
    EXPECT_TRUE(showsBands(pattern({ Grey, Grey, Grey, Grey, Grey, Grey, Grey, Red })));
    EXPECT_TRUE(window_.displayModeCoordinator()->showClipOverlayWhite());
    type(Qt::Key_F7);
    EXPECT_TRUE(showsBands(kDefaults));
    EXPECT_EQ(buttons(), "shadows highlights");
    // A button a key checked is let go with a click.
    clickButton(histogram->shadowClippingButton());
    EXPECT_TRUE(showsBands(pattern({ Grey, Grey, Grey, Grey, Grey, Grey, Grey, Red })));
    type(Qt::Key_F8);
    EXPECT_TRUE(showsBands(kPlain));
    EXPECT_EQ(buttons(), "- -");
}

// Collapsed, the panel takes the warning away and remembers it; opened, it
// shows it again. Hidden from the layout, the keys do nothing.
TEST_F(LumivaneWindowClipping, ACollapsedPanelTakesTheWarningAwayAndAHiddenOneIgnoresTheKeys)
{
    HistogramPanel* panel = window_.histogramPanel();
    ASSERT_NE(panel, nullptr);
    type(Qt::Key_F7);
    ASSERT_TRUE(showsBands(pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Grey })));
    panel->setExpanded(false, false);
    EXPECT_TRUE(showsBands(kPlain));
    panel->setExpanded(true, false);
    EXPECT_TRUE(showsBands(pattern({ Blue, Grey, Grey, Grey, Grey, Grey, Grey, Grey })));
    type(Qt::Key_F7);
    ASSERT_TRUE(showsBands(kPlain));

    panel->setShown(false, false);
    type(Qt::Key_F8);
    QTest::qWait(300);
    EXPECT_TRUE(showsBands(kPlain));
    EXPECT_FALSE(window_.displayModeCoordinator()->showClipOverlayWhite());
    panel->setShown(true, false);
}

// The panel under the navigator draws the shown image's histogram: the
// eight bands stand as eight spikes along the foot.
TEST_F(LumivaneWindowClipping, ThePanelDrawsTheHistogramOfTheShownImage)
{
    HistogramPanel* panel = window_.histogramPanel();
    HistogramWidget* histogram = openHistogram();
    ASSERT_NE(histogram, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return panel->pendingRenderId() < 0; }));
    QTest::qWait(100);
    const QImage drawn = histogram->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("LV_GRAB_DIR"))
        window_.grab().save(qEnvironmentVariable("LV_GRAB_DIR") + QStringLiteral("/window-histogram.png"));
    // Columns whose lowest row is lit: one group for each band.
    const QRgb background = drawn.pixel(drawn.width() / 2, 2);
    int groups = 0;
    bool inGroup = false;
    const int foot = drawn.height() - 3;
    for (int x = 0; x < drawn.width(); ++x) {
        const bool lit = drawn.pixel(x, foot) != background && drawn.pixel(x, foot - 10) != background;
        if (lit && !inGroup)
            ++groups;
        inGroup = lit;
    }
    EXPECT_GE(groups, 4);
    // The panel stands below the navigator in the left dock.
    ControlPanel* navigator = window_.navigatorPanel();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(panel->parentWidget(), navigator->parentWidget());
    EXPECT_GT(panel->mapTo(&window_, QPoint()).y(), navigator->mapTo(&window_, QPoint()).y());
}
