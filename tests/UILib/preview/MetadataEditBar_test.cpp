// The edit bar's video transport: shown in the preview mode for a video,
// the time text, the slider following the player without seeking it, and
// the media-status table.
#include "BeforeAfterWidget.h"
#include "FilterSortSettings.h"
#include "ImageDifference.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MetadataEditBar.h"
#include "PreferencesManager.h"
#include "SharedSettings.h"
#include "StarRatingWidget.h"
#include "ThumbnailControlState.h"
#include "UiGrab.h"
#include "UiInput.h"
#include "VideoPlayer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QItemSelectionModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Gives each test a bar wired to a player and to a selection over a two-row model. Tests steer the
// bar in three ways: by moving the current row, by switching its mode, and by calling its
// duration, position and media-status handlers directly, so no clip has to be decoded to reach a
// given state.
class EditBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the group also removes the keys under it. This has to come before the player is
        // built, so that no value stored by an earlier run can colour its starting state.
        QSettings().remove(QStringLiteral("VideoPlayer"));
        // Row 0 is the video and row 1 the photo, and the tests address them by these numbers.
        // Both pairs must deduce to one type for the braced list to compile.
        for (const auto& row : {std::make_pair("/clips/a.mp4", VideoPlayer::kVideoFileType), std::make_pair("/photos/b.jpg", 3)}) {
            auto* cell = new QStandardItem;
            cell->setData(QLatin1String(row.first), VideoPlayer::kFilePathRole);
            cell->setData(row.second, VideoPlayer::kFileTypeRole);
            // The model takes ownership of the cell, so nothing here deletes it.
            model.appendRow(cell);
        }
        // Built here and not in a member initialiser, because the settings have to be cleared
        // first.
        player = std::make_unique<VideoPlayer>(&model, &selection);
        bar.initialize(player.get(), &selection);
    }
    // Finds a control by its object name, at any depth below the bar. The result is null when the
    // name or the type does not match, so renaming a control in the bar breaks the tests that ask
    // for it.
    template <typename T> T* child(const char* name) const { return bar.findChild<T*>(QLatin1String(name)); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // bar goes before the player and the selection it was given, and the model goes last.
    QStandardItemModel model;
    QItemSelectionModel selection{&model};
    std::unique_ptr<VideoPlayer> player;
    MetadataEditBar bar;
};

} // namespace

TEST(EditBarTimeText, MinutesAndSecondsToTheNearestSecond)
{
    // The pair around 61500 pins the rounding: 61499 ms is 61.499 s and goes down to 61 s, shown
    // as 1:01, while 61500 ms goes up to 62 s, shown as 1:02. Seconds are padded to two digits,
    // minutes are not.
    const std::pair<qint64, const char*> cases[] = {{5000, "0:05"}, {61499, "1:01"}, {61500, "1:02"},
                                                    {62000, "1:02"}, {720000, "12:00"}, {0, "0:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(MetadataEditBar::timeText(c.first), QLatin1String(c.second)) << c.first;
}

TEST_F(EditBarTest, TheTransportShowsOnlyInThePreviewModeForAVideo)
{
    // NoUpdate moves the current index without selecting anything, so these checks show that the
    // transport depends on the current row and not on a selected one.
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(bar.isVideoControlsVisible());
    bar.setMode(1);
    EXPECT_TRUE(bar.isVideoControlsVisible());
    bar.resize(320, 40);
    bar.grab().save(UiGrab::keptPath(QStringLiteral("preview-editbar-video")));
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(bar.isVideoControlsVisible());
    // The video is made current again before the mode changes, so that mode 2 alone accounts for
    // the transport being hidden.
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    bar.setMode(2);
    EXPECT_FALSE(bar.isVideoControlsVisible());
    // A mode outside the known ones is ignored, and the bar stays in mode 2.
    bar.setMode(7);
    EXPECT_EQ(bar.mode(), 2);
}

TEST_F(EditBarTest, APositionTickMovesTheSliderWithoutSeeking)
{
    auto* slider = child<QSlider>("playerSlider");
    ASSERT_NE(slider, nullptr);
    QSignalSpy moved(slider, &QSlider::valueChanged);
    QSignalSpy seeks(player.get(), &QMediaPlayer::positionChanged);
    // A duration of 0 counts as unknown, and the slider falls back to a range of 10000 ms.
    bar.onDurationChanged(0);
    EXPECT_EQ(slider->maximum(), 10000);
    bar.onPositionChanged(3000);
    EXPECT_EQ(slider->value(), 3000);
    EXPECT_EQ(moved.count(), 0) << "the value is set silently";
    EXPECT_EQ(seeks.count(), 0);
    EXPECT_EQ(child<QLineEdit>("videoTimeLineEdit")->text(), QStringLiteral("0:03"));
    // Past an unknown duration the range grows.
    bar.onPositionChanged(12000);
    // The position 12000 lies beyond the fallback maximum of 10000, so the maximum moves to 5000
    // past the position: 12000 + 5000 = 17000. A known duration then replaces that range.
    EXPECT_EQ(slider->maximum(), 17000);
    bar.onDurationChanged(60000);
    EXPECT_EQ(slider->maximum(), 60000);
}

TEST_F(EditBarTest, AClickOnThePositionTrackGoesStraightThere)
{
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    bar.setMode(1);
    bar.resize(400, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // A disabled slider ignores mouse clicks, so the loaded status has to come before the click.
    // No duration is reported, which leaves the range at 10000.
    bar.onMediaStatusChanged(QMediaPlayer::LoadedMedia);
    auto* slider = child<QSlider>("playerSlider");
    ASSERT_TRUE(slider->isEnabled());
    ASSERT_EQ(slider->maximum(), 10000);
    // Nine tenths along the track, far from the handle at the start. A
    // player without a playable medium would answer the seek at once with
    // position 0; a real one reports the new position later.
    QObject::disconnect(player.get(), &QMediaPlayer::positionChanged, &bar, nullptr);
    QSignalSpy moved(slider, &QSlider::valueChanged);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 9 / 10, slider->height() / 2));
    ASSERT_FALSE(moved.isEmpty());
    // Nine tenths of 10000 is 9000; the tolerance of 800 allows for the handle's width and the
    // track's margins. Only the first change is read, so a later one cannot alter the result.
    EXPECT_NEAR(moved.first().first().toInt(), 9000, 800);
}

// A style folder ahead of the built-in images, as the style manager sets
// it, brings its own pictures to the turn and volume buttons.
TEST(EditBarPictures, TheTurnAndVolumeButtonsTakeTheStylesPictures)
{
    QTemporaryDir styleFolder;
    ASSERT_TRUE(styleFolder.isValid());
    const QStringList before = QDir::searchPaths(QStringLiteral("res"));
    // The folders are searched in order: a picture in the style folder wins, and one it lacks
    // still comes from the built-in images.
    QDir::setSearchPaths(QStringLiteral("res"), {styleFolder.path(), QStringLiteral(":/res")});
    const struct {
        const char* file;
        const char* button;
        QRgb colour;
    } pictures[] = {{"rotate-left-normal-20x20.png", "rotateLeft", qRgb(255, 0, 0)},
                    {"flip-v-20x20-normal.png", "flipVertical", qRgb(0, 0, 255)},
                    {"volume-normal.png", "volumeButton", qRgb(0, 255, 0)}};
    for (const auto& picture : pictures) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(picture.colour);
        ASSERT_TRUE(image.save(QDir(styleFolder.path()).filePath(QLatin1String(picture.file))));
    }
    // The bar is created only now, since the pictures and the search path must be in place before
    // it sets up its icons.
    MetadataEditBar bar;
    for (const auto& picture : pictures) {
        auto* button = bar.findChild<QToolButton*>(QLatin1String(picture.button));
        ASSERT_NE(button, nullptr) << picture.button;
        const QImage shown = button->icon().pixmap(20, 20).toImage();
        ASSERT_FALSE(shown.isNull()) << picture.button;
        // Each picture is one solid colour, so a single pixel from the middle is enough to tell
        // which file was used.
        EXPECT_EQ(shown.pixel(10, 10), picture.colour) << picture.button;
    }
    // Search paths belong to the whole process. Left as they are, they would point later tests at
    // a temporary folder that is gone once this test ends.
    QDir::setSearchPaths(QStringLiteral("res"), before);
}

TEST_F(EditBarTest, ThePlayButtonLightsUpUnderThePointerWhetherPlayingOrNot)
{
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    bar.setMode(1);
    bar.resize(320, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.onMediaStatusChanged(QMediaPlayer::LoadedMedia);
    auto* play = child<QToolButton>("playButton");
    ASSERT_TRUE(play->isEnabled());
    // The brightest ink of the button's picture: the light grey of the bar's
    // icons, white under the pointer.
    const auto brightest = [&](const char* name) {
        const UiGrab grab = UiGrab::of(*play, QLatin1String(name));
        // Taking the maximum picks out the icon without knowing its shape, as long as the
        // background is darker than the ink.
        int most = 0;
        for (int y = 0; y < grab.size().height(); ++y)
            for (int x = 0; x < grab.size().width(); ++x)
                most = std::max(most, qGray(grab.colorAt(QPoint(x, y)).rgb()));
        return most;
    };
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "pause" : "play");
        play->setChecked(playing);
        // The first pass ends with the pointer over the button, so the second needs this leave
        // before it can measure the resting colour.
        UiInput::leave(play);
        // 0xd8 is 216, so the resting ink must lie within 212 to 220, while the hovered ink must
        // reach at least 0xfb, or 251. The two ranges cannot overlap.
        EXPECT_NEAR(brightest(playing ? "pause" : "play"), 0xd8, 4);
        UiInput::enter(play, QPoint(12, 12));
        EXPECT_GE(brightest(playing ? "pause-hovered" : "play-hovered"), 0xfb);
    }
    UiInput::leave(play);
}

TEST_F(EditBarTest, TheMediaStatusDecidesWhatIsEnabled)
{
    auto* play = child<QToolButton>("playButton");
    auto* slider = child<QSlider>("playerSlider");
    auto* status = child<QLabel>("statusLabel");
    bar.onMediaStatusChanged(QMediaPlayer::LoadedMedia);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(child<QLineEdit>("videoTimeLineEdit")->text(), QStringLiteral("0:00"));
    // The style's pictures, each as shipped (the twin on a dense screen).
    const bool dense = qApp->devicePixelRatio() > 1;
    const auto shipped = [&](const char* name) {
        return QImage(QStringLiteral(":/res/%1%2.png").arg(QLatin1String(name), QLatin1String(dense ? "@2x" : "")));
    };
    // The null check makes a picture missing from the resources fail the test instead of being
    // compared.
    const auto shows = [&](const QImage& expected) {
        return !expected.isNull() && largestDifference(status->pixmap(Qt::ReturnByValue).toImage(), expected) <= 2;
    };
    // The loop variable hides the label of the same name, but shows captured the label before the
    // loop and still reads it.
    for (const auto status : {QMediaPlayer::LoadingMedia, QMediaPlayer::StalledMedia, QMediaPlayer::BufferingMedia}) {
        bar.onMediaStatusChanged(status);
        EXPECT_TRUE(shows(shipped("activity"))) << status;
    }
    // With an invalid medium, play stays enabled only in External mode, while the slider is
    // disabled in both.
    for (const int mode : {VideoPlayer::Inline, VideoPlayer::External}) {
        player->setVideoMode(mode);
        bar.onMediaStatusChanged(QMediaPlayer::InvalidMedia);
        EXPECT_EQ(play->isEnabled(), mode == VideoPlayer::External);
        EXPECT_FALSE(slider->isEnabled());
        EXPECT_TRUE(shows(shipped("warning")));
    }
    bar.onMediaStatusChanged(QMediaPlayer::NoMedia);
    EXPECT_TRUE(child<QLineEdit>("videoTimeLineEdit")->text().isEmpty());
    EXPECT_TRUE(status->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(EditBarTest, ThePreviewModeCarriesTheBeforeAfterStripWithItsSplitOnlyInSingle)
{
    // A layout kept by an earlier area would hide the split from the start.
    SharedSettings().remove(QStringLiteral("MainWidget/layout"));
    MainWidget area;
    bar.setMainWidget(&area);
    BeforeAfterWidget* strip = bar.beforeAfterWidget();
    ASSERT_NE(strip, nullptr);
    // The bar is never shown in this test, so isVisible would be false throughout. isVisibleTo
    // tells whether the strip would appear if the bar did.
    EXPECT_FALSE(strip->isVisibleTo(&bar));
    bar.setMode(1);
    EXPECT_TRUE(strip->isVisibleTo(&bar));
    EXPECT_TRUE(strip->splitButton()->isVisibleTo(strip));
    area.setLayout(MainWidget::Quad);
    EXPECT_FALSE(strip->splitButton()->isVisibleTo(strip));
    area.setLayout(MainWidget::Single);
    EXPECT_TRUE(strip->splitButton()->isVisibleTo(strip));
}

TEST_F(EditBarTest, EachModeShowsItsControls)
{
    SharedSettings().remove(QStringLiteral("MainWidget/layout"));
    MainWidget area;
    bar.setMainWidget(&area);
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);  // a photo
    const auto shown = [&](const char* name) { return child<QWidget>(name)->isVisibleTo(&bar); };
    // The spacer appears only where both groups of controls do. Mode 2 comes last on purpose: the
    // Quad check after the loop runs in the mode the loop leaves behind.
    struct Case {
        int mode;
        bool columns, combined, preview;
    } const cases[] = {{0, true, false, false}, {1, false, false, true}, {2, true, true, true}};
    for (const Case& c : cases) {
        bar.setMode(c.mode);
        EXPECT_EQ(shown("columnSlider"), c.columns) << c.mode;
        EXPECT_EQ(shown("increaseColumnsButton"), c.columns) << c.mode;
        EXPECT_EQ(shown("combinedSpacer"), c.combined) << c.mode;
        EXPECT_EQ(shown("beforeAfterWidget"), c.preview) << c.mode;
        EXPECT_EQ(shown("layoutPicklist"), c.preview) << c.mode;
        EXPECT_FALSE(shown("linkViewsHolder")) << "Single has nothing to link";
        EXPECT_FALSE(shown("starWidget")) << "no selection";
    }
    area.setLayout(MainWidget::Quad);
    EXPECT_TRUE(shown("linkViewsHolder"));
    bar.resize(700, 40);
    bar.grab().save(UiGrab::keptPath(QStringLiteral("preview-editbar-combined")));
    // A video in the preview mode takes the before/after strip's place.
    bar.setMode(1);
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(bar.isVideoControlsVisible());
    EXPECT_FALSE(shown("beforeAfterWidget"));
    // The layout is kept in the settings between areas, so it is put back to Single for those
    // created later.
    area.setLayout(MainWidget::Single);
}

TEST_F(EditBarTest, TheBarIsFortyPixelsHighWithItsControlsInsetEightFromTheLeft)
{
    bar.setMode(2);
    // The requested height of 10 is deliberately too small; the bar must still come out 40 high.
    bar.resize(900, 10);
    bar.show();
    QApplication::processEvents();
    EXPECT_EQ(bar.height(), 40);
    EXPECT_EQ(child<QWidget>("holder")->height(), 40);
    // The first control, the increase button, after the 8-pixel left inset;
    // the row runs from 4 below the top to 5 above the bottom.
    auto* first = child<QWidget>("increaseColumnsButton");
    const QRect placed(first->mapTo(&bar, QPoint(0, 0)), first->size());
    EXPECT_EQ(placed.left(), 8);
    EXPECT_GE(placed.top(), 4);
    // QRect::bottom is the last row inside the rectangle, so 40 - 5 - 1 = 34 leaves rows 35 to 39
    // free, five in all.
    EXPECT_LE(placed.bottom(), 40 - 5 - 1);
    bar.grab().save(UiGrab::keptPath(QStringLiteral("preview-editbar-height")));
}

// The bar's own right click offers "Customize Workspaces..." only while the
// preferences have a "Controls" page.
TEST_F(EditBarTest, TheRightClickOffersCustomizeWorkspacesOnlyWithAControlsPage)
{
    QStringList offered;
    int menus = 0;
    bar.setMenuInspector([&](QMenu* menu) {
        ++menus;
        for (QAction* action : menu->actions())
            offered << action->text();
    });
    const auto rightClick = [&] {
        // sendEvent delivers the click before it returns, so the menu count can be checked
        // straight after.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), bar.mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(&bar, &click);
    };
    rightClick();
    EXPECT_EQ(menus, 0) << "no preferences yet";
    PreferencesManager preferences;
    bar.setPreferencesManager(&preferences);
    ASSERT_NE(bar.customizeAction(), nullptr);
    EXPECT_EQ(bar.customizeAction()->text(), QStringLiteral("Customize Workspaces..."));
    rightClick();
    EXPECT_EQ(menus, 0) << "no Controls page";
    // Registering the page is enough to bring the menu; the factory returns null because no page
    // widget is needed.
    preferences.registerPane(QStringLiteral("Controls"), QStringLiteral("Controls"), 4, [] { return nullptr; });
    rightClick();
    EXPECT_EQ(menus, 1);
    // The list gathers the entries of every menu inspected, so a single entry also shows that the
    // earlier clicks added none.
    EXPECT_EQ(offered, QStringList{QStringLiteral("Customize Workspaces...")});
}

// In a fresh home the single view's bar carries no tagging control; once
// the user turns the rating on it carries the rating of the photograph it
// shows, and follows a new one; the other tagging controls wait until the
// user asks for them.
TEST_F(EditBarTest, TheSingleViewShowsTheRatingOfAFreshHomesPhotograph)
{
    SharedSettings().remove(QStringLiteral("ThumbnailControlState-EditBar"));
    FilterSortSettings filters;
    for (int control = 0; control < ThumbnailControlState::ControlCount; ++control)
        EXPECT_FALSE(filters.editBarState()->isControlVisible(control)) << control;
    filters.editBarState()->actions().at(3)->trigger(); // the user turns the rating on
    model.item(1)->setData(3, MediaItemsModel::StarRatingRole);
    bar.initializeTagging(&selection, filters.editBarState());
    MainWidget area;
    bar.setMainWidget(&area);
    bar.setMode(1);
    bar.resize(700, 40);
    bar.show();
    // This selects the row as well as making it current, unlike the NoUpdate moves elsewhere.
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    auto* stars = child<StarRatingWidget>("starWidget");
    ASSERT_NE(stars, nullptr);
    EXPECT_TRUE(waitFor([&] { return stars->isVisibleTo(&bar) && stars->starRating() == 3; }, 2000))
        << "shown " << stars->isVisibleTo(&bar) << ", rating " << stars->starRating();
    EXPECT_FALSE(child<QWidget>("flagPicker")->isVisibleTo(&bar));
    EXPECT_FALSE(child<QWidget>("colorLabelPicker")->isVisibleTo(&bar));
    bar.grab().save(UiGrab::keptPath(QStringLiteral("preview-editbar-single-rating")));
    // Only the model's data changes here, not the selection, so the stars must follow the model
    // itself.
    model.item(1)->setData(5, MediaItemsModel::StarRatingRole);
    EXPECT_TRUE(waitFor([&] { return stars->starRating() == 5; }, 2000)) << stars->starRating();
}
