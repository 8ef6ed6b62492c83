// The filter and sort bar over a real browser model: its controls follow the
// model's settings and write the user's clicks back, the count reads as the
// photographer expects, the show flags hide controls, the dock's scroll
// buttons appear only when the bar does not fit, and the filmstrip dock's
// strip shows square tiles with its thin scroll bar at the controls' say.
#include "ColorLabelMultiSelect.h"
#include "FilmstripDock.h"
#include "FlagMultiSelect.h"
#include "KeywordManager.h"
#include "KeywordsPopover.h"
#include "PreferencesManager.h"
#include "RatingComparisonButton.h"
#include "UiGrab.h"
#include "VirtualPath.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FilterSortSettings.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "ScrollButtons.h"
#include "SearchLineEdit.h"
#include "SimpleMediaItemsModel.h"
#include "StarRatingWidget.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroup.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailPageServices.h"
#include "ThumbnailModelList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Appends count images named "0.jpg", "1.jpg" and so on; only the names exist, as no file is
// written. The size of 60 by 40 is not square, so square tiles in the strip cannot come from the
// images' shape.
void fill(SimpleMediaItemsModel& model, int count)
{
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(60, 40));
        item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/p/"), QStringLiteral("%1.jpg").arg(i))));
        item->setFilled(true);
        model.appendMediaItem(item);
    }
}

// Changes each setting from one side and looks for it on the other, then detaches the bar to show
// that the settings live on without it.
TEST(FilterSortBar, ControlsFollowTheSettingsAndWriteTheUsersClicksBack)
{
    SimpleMediaItemsModel model;
    FilterSortSettings* settings = model.filterSortSettings();
    ASSERT_NE(settings, nullptr);
    // Set before the bar is attached, so the bar must read the present order on attaching and
    // cannot rely on a change signal.
    settings->setSortOrder(Qt::DescendingOrder);
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    bar.resize(900, 28);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_TRUE(bar.sortDirectionButton()->isChecked());
    // The checked button means descending, so one click has to turn the order to ascending.
    QTest::mouseClick(bar.sortDirectionButton(), Qt::LeftButton);
    EXPECT_EQ(settings->sortOrder(), Qt::AscendingOrder);
    settings->setSortOrder(Qt::DescendingOrder);
    EXPECT_TRUE(bar.sortDirectionButton()->isChecked());

    settings->setSearchText(QStringLiteral("beach"));
    EXPECT_EQ(bar.searchText()->text(), QStringLiteral("beach"));
    bar.searchText()->clear();
    QTest::keyClicks(bar.searchText(), QStringLiteral("dunes"));
    // Return commits the typed text; only after it are the settings checked.
    QTest::keyClick(bar.searchText(), Qt::Key_Return);
    EXPECT_EQ(settings->searchText(), QStringLiteral("dunes"));

    settings->setRating(3);
    // The control shows what the settings hold; the settings keep theirs.
    bar.setMediaItemsModel(nullptr);
    // The settings belong to the model, not to the bar, so they can still be changed once the bar
    // has let go of them.
    settings->setRating(1);
    EXPECT_EQ(settings->rating(), 1);
    // The settings are kept between runs: leave them as they were.
    settings->setRating(0);
    settings->setSearchText(QString());
    settings->setSortOrder(Qt::AscendingOrder);
}

TEST(FilterSortBar, TheCountAndTheShowFlags)
{
    SimpleMediaItemsModel model;
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    // The figures are selected, matching and total; the flag says whether a filter is on. The slot
    // is called directly, so they need not agree with the empty model.
    bar.onCountChanged(3, 120, 120, false);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("3 Selected / 120 Total"));
    // With the flag set, the matching figure gets its own part of the text: 3 selected, 40 of 120
    // matching.
    bar.onCountChanged(3, 40, 120, true);
    EXPECT_EQ(bar.countLabel()->text(), QStringLiteral("3 Selected / 40 Matching / 120 Total"));
    FilterSortSettings* settings = model.filterSortSettings();
    const struct
    {
        // A pointer to the setter, so one loop can switch each flag and look at the control it
        // governs.
        void (FilterSortSettings::*set)(bool);
        QWidget* widget;
    } flags[] = {
        { &FilterSortSettings::setShowRating, bar.starWidget() },
        { &FilterSortSettings::setShowKeywords, bar.keywordsButton() },
        { &FilterSortSettings::setShowSearchText, bar.searchText() },
        { &FilterSortSettings::setShowCounter, bar.countLabel() },
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(flag.widget->objectName().toStdString());
        (settings->*flag.set)(false);
        // The bar itself is not shown, so isVisible() would be false in any case. isVisibleTo()
        // asks whether the control would appear if the bar did.
        EXPECT_FALSE(flag.widget->isVisibleTo(&bar));
        (settings->*flag.set)(true);
        EXPECT_TRUE(flag.widget->isVisibleTo(&bar));
    }
}

// The same dock is tried at 1400 and at 300 pixels, so the buttons must react to a resize and not
// just to the first layout.
TEST(FilterSortDock, ScrollButtonsShowOnlyWhenTheBarDoesNotFit)
{
    SimpleMediaItemsModel model;
    FilterSortDock dock;
    dock.filterSortBar()->setMediaItemsModel(&model);
    dock.resize(1400, 40);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    QTest::qWait(20);
    dock.grab().save(UiGrab::keptPath(QStringLiteral("grid-filterbar")));
    EXPECT_FALSE(dock.scrollButtons()->isVisible());
    dock.resize(300, 40);
    // Gives the dock time to lay itself out again before the buttons are looked at.
    QTest::qWait(20);
    EXPECT_TRUE(dock.scrollButtons()->isVisible());
}

TEST(FilmstripDock, SquareTilesOfTheStripsHeightAndTheThinBarAtTheControlsSay)
{
    SimpleMediaItemsModel model;
    // Forty square tiles of the strip's height are far wider than 900 pixels, so there is
    // something to scroll.
    fill(model, 40);
    // The strip follows the model's "Filmstrip" controls, all shown.
    ThumbnailControlState& controls = *model.filterSortSettings()->filmstripState();
    // Puts the controls into a known state, so the scroll bar control toggled below starts out
    // visible.
    controls.restoreDefaultVisibility();
    FilmstripDock dock;
    ThumbnailPageServices services;
    services.model = &model;
    dock.initialize(services);
    dock.resize(900, 220);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    ThumbnailGroupView* strip = dock.filmstrip();
    // The cells are made some time after the dock is shown, so the test waits for the first one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->cellAt(0) != nullptr; }));
    const QRectF tile = strip->group()->geometryFor(1);
    EXPECT_DOUBLE_EQ(tile.width(), tile.height());
    EXPECT_DOUBLE_EQ(tile.height(), strip->viewport()->height());
    // Tile 1 is the second tile. Its left edge lies one tile width in, so the tiles stand side by
    // side without a gap.
    EXPECT_DOUBLE_EQ(tile.left(), tile.width());
    EXPECT_FALSE(strip->isGrid());
    EXPECT_EQ(strip->numColumns(), 6);
    // A vertical wheel turn scrolls the strip sideways.
    QWheelEvent wheel(QPointF(50, 50), strip->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the viewport. The angle of -120 is one notch of an ordinary wheel, turned
    // towards the user.
    QApplication::sendEvent(strip->viewport(), &wheel);
    EXPECT_GT(strip->horizontalScrollBar()->value(), 0);
    // The dock's thin bar mirrors the strip's own horizontal bar, so the two must agree after each
    // scroll.
    EXPECT_EQ(dock.miniScrollBar()->value(), strip->horizontalScrollBar()->value());
    dock.grab().save(UiGrab::keptPath(QStringLiteral("grid-filmstrip")));
    EXPECT_TRUE(dock.miniScrollBar()->isVisibleTo(&dock));
    QAction* scrollBarControl = controls.actions().value(6);
    // value() gives a null pointer when there is no such entry, so this is checked before the
    // action is used.
    ASSERT_NE(scrollBarControl, nullptr);
    scrollBarControl->trigger();
    // This check ties the thin bar to the control's state, and the next one pins that state to
    // hidden. Neither alone would prove that the bar went away.
    EXPECT_EQ(dock.miniScrollBar()->isVisibleTo(&dock), controls.isControlVisible(6));
    EXPECT_FALSE(controls.isControlVisible(6));
    // The second trigger brings the bar back and leaves the control as it was found.
    scrollBarControl->trigger();
    EXPECT_TRUE(dock.miniScrollBar()->isVisibleTo(&dock));
    // Hidden, the strip reveals nothing new.
    dock.hide();
    // Counted after hiding, so the scroll that follows must add nothing to it.
    const int revealed = strip->revealedThumbnails().size();
    strip->scrollLastPage();
    EXPECT_EQ(strip->revealedThumbnails().size(), revealed);
    // 39 is the last of the 40 images. Had the hidden strip followed the scroll, this cell would
    // have been made.
    EXPECT_EQ(strip->cellAt(39), nullptr);
}

}  // namespace

namespace {

// The bar opened over a model that already filters shows the long count at once.
TEST(FilterSortBar, AttachedToAFilteredModelItCountsTheMatchesAtOnce)
{
    // The filter is set and the events are run before the bar exists, so the bar has to fetch the
    // counts itself on attaching; no later change would bring them.
    SimpleMediaItemsModel model;
    fill(model, 6);
    FilterSortSettings* settings = model.filterSortSettings();
    // Among "0.jpg" to "5.jpg" this text fits just the first, so matches and total differ.
    settings->setSearchText(QStringLiteral("0.jpg"));
    QCoreApplication::processEvents();
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    EXPECT_TRUE(bar.countLabel()->text().contains(QStringLiteral("Matching")))
        << bar.countLabel()->text().toStdString();
    // Clearing the text brings the short count back and leaves the kept setting empty for later
    // tests.
    settings->setSearchText(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.countLabel()->text().contains(QStringLiteral("Matching")))
        << bar.countLabel()->text().toStdString();
}

}  // namespace

// The flag, rating-comparison and colour-label filters: set from the
// settings without writing back, and the user's clicks written to them.
TEST(FilterSortBar, TheFlagComparisonAndLabelFiltersGoBothWays)
{
    SimpleMediaItemsModel model;
    FilterSortSettings* settings = model.filterSortSettings();
    // All three filters are set before the bar is attached, so it must take them over from the
    // settings on attaching.
    settings->setFlagFilter({FlagPicker::FlagReject});
    settings->setRatingComparison(FilterSortSettings::ComparisonAtMost);
    settings->setColorLabelFilter({ColorLabelPicker::ColorLabelGreen});
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    bar.resize(1100, 28);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.flagMultiSelect()->selection(), QSet<int>{FlagPicker::FlagReject});
    EXPECT_EQ(bar.ratingComparisonButton()->comparison(), RatingComparisonButton::ComparisonAtMost);
    EXPECT_EQ(bar.colorLabelMultiSelect()->selection(), QSet<ColorLabelPicker::ColorLabel>{ColorLabelPicker::ColorLabelGreen});

    // Counts how often the flag filter changes. The test's own call makes one signal; a bar that
    // wrote a different selection back while updating its buttons would add to it.
    QSignalSpy written(settings, &FilterSortSettings::flagFilterChanged);
    settings->setFlagFilter({FlagPicker::FlagPick, FlagPicker::FlagUnset});
    EXPECT_EQ(bar.flagMultiSelect()->selection(), (QSet<int>{FlagPicker::FlagPick, FlagPicker::FlagUnset}));
    EXPECT_EQ(written.count(), 1) << "the bar showed it without writing back";
    // The user's clicks: a flag button, the comparison (steps on), a label.
    auto* reject = bar.flagMultiSelect()->findChildren<QToolButton*>().at(1);
    // The clicked button is added to the selection: pick and unset were on, and with reject all
    // three are.
    QTest::mouseClick(reject, Qt::LeftButton);
    EXPECT_EQ(settings->flagFilter(), (QSet<int>{FlagPicker::FlagPick, FlagPicker::FlagReject, FlagPicker::FlagUnset}));
    QTest::mouseClick(bar.ratingComparisonButton(), Qt::LeftButton);
    // Each click moves one step on, here from "at most" to "equal".
    EXPECT_EQ(settings->ratingComparison(), int(FilterSortSettings::ComparisonEqual));
    QTest::mouseClick(bar.colorLabelMultiSelect()->buttons().first(), Qt::LeftButton);
    // The first button is red. Green stays from the start, since a click adds a label and does not
    // replace the others.
    EXPECT_EQ(settings->colorLabelFilter(), (QSet<int>{ColorLabelPicker::ColorLabelRed, ColorLabelPicker::ColorLabelGreen}));
    bar.grab().save(UiGrab::keptPath(QStringLiteral("filter-sort-bar")));

    // Each filter's show flag hides it; all five off hide "Filter:" too.
    settings->setShowFlag(false);
    EXPECT_FALSE(bar.flagMultiSelect()->isVisibleTo(&bar));
    settings->setShowColorLabel(false);
    EXPECT_FALSE(bar.colorLabelMultiSelect()->isVisibleTo(&bar));
    settings->setShowRating(false);
    // The comparison button has no flag of its own; it goes with the rating.
    EXPECT_FALSE(bar.ratingComparisonButton()->isVisibleTo(&bar));
    settings->setShowKeywords(false);
    settings->setShowSearchText(false);
    EXPECT_FALSE(bar.findChild<QLabel*>(QStringLiteral("filterLabel"))->isVisibleTo(&bar));
    // Sorting is not a filter, so its button stays when all five filters are hidden.
    EXPECT_TRUE(bar.sortDirectionButton()->isVisibleTo(&bar));
    // Switched on again because these flags are settings too and would otherwise stay off.
    for (auto set : {&FilterSortSettings::setShowFlag, &FilterSortSettings::setShowColorLabel,
                     &FilterSortSettings::setShowRating, &FilterSortSettings::setShowKeywords,
                     &FilterSortSettings::setShowSearchText})
        (settings->*set)(true);
    // The settings are kept between runs: leave them as they were.
    settings->setFlagFilter({});
    settings->setColorLabelFilter({});
    settings->setRatingComparison(FilterSortSettings::ComparisonAtLeast);
}

// The keyword popover adds a new keyword to the library before the filter,
// takes removals out, and a click within 500 ms of its closing does nothing.
TEST(FilterSortBar, TheKeywordPopoverFiltersAndCreatesKeywords)
{
    // The keyword library gets a temporary folder, so it starts without "Sea" and leaves nothing
    // behind.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimpleMediaItemsModel model;
    KeywordManager keywords(folder.path(), &model);
    FilterSortSettings* settings = model.filterSortSettings();
    // Settings persist between runs, so keywords from an earlier one are cleared first.
    settings->setKeywords({});
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    bar.resize(1100, 28);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.focusKeywords();
    EXPECT_FALSE(bar.isPopoverOpen()) << "no keyword library: no popover";
    bar.setKeywordManager(&keywords);

    const VirtualPath sea(VirtualPath::KeywordScheme, QStringLiteral("Sea"));
    // Counts the passes through the timer's body beyond its assertion. Without it, a popover that
    // did not appear could go unnoticed.
    int runs = 0;
    // Queued first, because focusKeywords() returns only after the popover has closed; the checks
    // run while it is open, and hiding it lets the call return.
    QTimer::singleShot(50, [&] {
        auto* popover = bar.findChild<KeywordsPopover*>();
        ASSERT_TRUE(popover);
        ++runs;
        EXPECT_TRUE(bar.isPopoverOpen());
        EXPECT_FALSE(keywords.containsKeyword(sea));
        // The popover's signals are emitted directly, in place of the user's typing. The bar
        // answers at once, so the library and the filter can be checked on the next lines.
        emit popover->addKeywordsRequested({sea});
        EXPECT_TRUE(keywords.containsKeyword(sea));
        EXPECT_EQ(settings->keywords(), VirtualPathSet{sea});
        // "Sky" is not in the filter, so taking it out must change nothing.
        emit popover->removeKeywordsRequested({VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sky"))});
        EXPECT_EQ(settings->keywords(), VirtualPathSet{sea});
        emit popover->removeKeywordsRequested({sea});
        EXPECT_TRUE(settings->keywords().isEmpty());
        popover->hide();
    });
    // The bar asks to be scrolled into view once for each opening, so this count also shows
    // whether a later attempt got through.
    QSignalSpy scrolls(&bar, &FilterSortBar::ensureWidgetVisible);
    bar.focusKeywords();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_TRUE(bar.isPopoverOpen()) << "for 500 ms after it closed";
    // Both ways of opening are tried within the pause, by call and by click; neither may raise
    // either count.
    bar.focusKeywords();
    QTest::mouseClick(bar.keywordsButton(), Qt::LeftButton);
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_EQ(runs, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!bar.isPopoverOpen(), 2000);
}

// "Customize Workspaces..." comes last in the action menu, after the
// presets, and opens the preferences at "Workspaces".
TEST(FilterSortBar, TheActionMenuEndsWithCustomizeWorkspaces)
{
    SimpleMediaItemsModel model;
    FilterSortBar bar;
    bar.setMediaItemsModel(&model);
    // The entry does not exist until the bar is given a preferences manager to open.
    EXPECT_EQ(bar.workspacesAction(), nullptr);
    PreferencesManager preferences;
    bar.setPreferencesManager(&preferences);
    ASSERT_NE(bar.workspacesAction(), nullptr);
    // The menu is filled each time it is about to show. The slot is called directly, so no popup
    // opens.
    bar.onActionMenuAboutToShow();
    const QList<QAction*> entries = bar.actionMenu()->actions();
    // Makes sure there is an entry before the last one for the separator check below.
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.last()->text(), QStringLiteral("Customize Workspaces..."));
    EXPECT_TRUE(entries.at(entries.size() - 2)->isSeparator());
    bar.onActionMenuAboutToHide();
    // Hiding empties the menu again, so the entries taken above are not used from here on.
    EXPECT_TRUE(bar.actionMenu()->isEmpty());
}

// The strip's thumbnails carry the frames of the dock's own control master,
// "Filmstrip", which follows the model's "Filmstrip" controls and hears of
// file operations through the dock.
TEST(FilmstripDock, TheStripsThumbnailsCarryTheFramesOfItsOwnMaster)
{
    SimpleMediaItemsModel model;
    fill(model, 12);
    FilmstripDock dock;
    ThumbnailPageServices services;
    services.model = &model;
    dock.initialize(services);
    // The master is there after initialize(), before the dock is shown.
    ThumbnailControlMaster* master = dock.controlMaster();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->name(), QStringLiteral("Filmstrip"));
    EXPECT_EQ(master->controlState(), model.filterSortSettings()->thumbnailControlState(QStringLiteral("Filmstrip")));
    dock.resize(900, 220);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));
    ThumbnailGroupView* strip = dock.filmstrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->cellAt(0) != nullptr; }));
    // The strip knows its master only as a frame pool, so the pointers are compared as that type.
    EXPECT_EQ(strip->framePool(), static_cast<ThumbnailFramePool*>(master));
    EXPECT_GT(master->reservedControlFrames(), 0);
    EXPECT_FALSE(master->fileOperationInProgress());
    // Emitted on the dock, which has to pass it on to its master.
    emit dock.fileOperationInProgressChanged(true);
    EXPECT_TRUE(master->fileOperationInProgress());
    emit dock.fileOperationInProgressChanged(false);
}

namespace {

// Puts two plainly coloured pictures into a folder searched first and reads the colours back from
// the buttons' icons.
TEST(FilterSortBar, TheGearAndSortIconsComeThroughTheStylesImageFolder)
{
    // A style folder ahead of the built-in images, as the style manager sets it.
    QTemporaryDir styleFolder;
    ASSERT_TRUE(styleFolder.isValid());
    // Search paths hold for the whole process, so the old ones are kept and put back at the end.
    const QStringList before = QDir::searchPaths(QStringLiteral("res"));
    // Folders are searched in the order given, so a picture in the style folder wins over the
    // built-in one of the same name.
    QDir::setSearchPaths(QStringLiteral("res"), { styleFolder.path(), QStringLiteral(":/res") });
    const std::pair<const char*, QColor> images[] = { { "gear_normal.png", Qt::red }, { "sort_normal.png", Qt::blue } };
    for (const auto& image : images) {
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(image.second);
        ASSERT_TRUE(picture.save(QDir(styleFolder.path()).filePath(QLatin1String(image.first))));
    }
    // Built after the pictures are saved and the paths are set, so that its icons can find them.
    FilterSortBar bar(nullptr);
    const std::pair<const char*, QColor> buttons[] = { { "actionButton", Qt::red }, { "sortDirectionButton", Qt::blue } };
    for (const auto& button : buttons) {
        auto* tool = bar.findChild<QToolButton*>(QLatin1String(button.first));
        ASSERT_NE(tool, nullptr) << button.first;
        const QImage shown = tool->icon().pixmap(20, 20).toImage();
        ASSERT_FALSE(shown.isNull()) << button.first;
        // The pictures are one colour throughout, so a single pixel near the middle tells which
        // one was loaded.
        EXPECT_EQ(QColor(shown.pixel(10, 10)), button.second) << button.first;
    }
    QDir::setSearchPaths(QStringLiteral("res"), before);
}

}  // namespace
