/*
 * Checks what FilterSortSettings starts with, what it stores and accepts back, and how its
 * setters, actions and signals belong together. Stored values sit in SharedSettings under one key
 * prefix and are read when a settings object is created. Tests therefore fill the store first and
 * construct afterwards, or let one object go and create another to play a restart. The remaining
 * tests ask when a set of values counts as an active filter and what the selected path and the
 * default locale change.
 */
#include "Analytics.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FilterSortSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { SharedSettings::updateFilePath(); }
    void TearDown() override { SharedSettings::updateFilePath(); }

    // Opens a SharedSettings of its own for each call, so it is closed again, and the value handed
    // over, before the object under test is created.
    void store(const QString& key, const QVariant& value)
    {
        SharedSettings settings;
        settings.setValue(QStringLiteral("FilterSortSettings/") + key, value);
    }
    QVariant stored(const QString& key)
    {
        SharedSettings settings;
        return settings.value(QStringLiteral("FilterSortSettings/") + key);
    }

    TemporaryHome home;
};

TEST_F(FilterSortSettingsTest, AFreshInstallationStartsWithTheDefaults)
{
    FilterSortSettings settings;
    for (QAction* action : { settings.flagAction(), settings.ratingAction(), settings.colorLabelAction(),
                             settings.keywordsAction(), settings.searchTextAction(), settings.counterAction() })
        EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(settings.sortField(), 260);
    EXPECT_EQ(settings.groupBy(), 0);
    EXPECT_EQ(settings.sortOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(settings.flagFilter().isEmpty());
    EXPECT_TRUE(settings.colorLabelFilter().isEmpty());
    // At least 0 lets every rating through, which is why these two defaults together still leave
    // isFilterActive() false further down.
    EXPECT_EQ(settings.ratingComparison(), FilterSortSettings::ComparisonAtLeast);
    EXPECT_EQ(settings.rating(), 0);
    EXPECT_TRUE(settings.pathsFilter().isEmpty());
    EXPECT_TRUE(settings.keywords().isEmpty());
    EXPECT_TRUE(settings.recursive());
    EXPECT_TRUE(settings.searchText().isEmpty());
    EXPECT_FALSE(settings.isFilterActive());
    EXPECT_EQ(settings.sortFields().size(), 16);
    EXPECT_EQ(settings.objectName(), "FilterSortSettings");
}

TEST_F(FilterSortSettingsTest, StoredValuesOutsideTheirListsAreDropped)
{
    // Bad items are dropped one at a time: "1,,x,2,7" keeps 1 and 2, and "5,9,0" keeps 5 and 0.
    // The empty item and "x" must not turn into 0, the result of a failed number conversion,
    // because 0 is a valid flag. A preset differs here, as one bad number empties its whole set.
    store("flagFilter", "1,,x,2,7");
    store("colorLabelFilter", "5,9,0");
    store("sortField", 999);
    store("rating", 6);
    store("groupBy", 2);
    store("ratingComparison", 3);
    store("sortOrderIsAscending", false);
    FilterSortSettings settings;
    EXPECT_EQ(settings.flagFilter(), (QSet<int> { 1, 2 }));
    EXPECT_EQ(settings.colorLabelFilter(), (QSet<int> { 5, 0 }));
    EXPECT_EQ(settings.sortField(), 260);
    EXPECT_EQ(settings.rating(), 0);
    EXPECT_EQ(settings.groupBy(), 2);
    EXPECT_EQ(settings.ratingComparison(), FilterSortSettings::ComparisonAtLeast);
    EXPECT_EQ(settings.sortOrder(), Qt::DescendingOrder);
    // The store already held a rating above the range; this one tries the lower end, and a new
    // object is needed to read it.
    store("rating", -1);
    FilterSortSettings again;
    EXPECT_EQ(again.rating(), 0);
}

TEST_F(FilterSortSettingsTest, KeywordsAndFiltersSurviveARestart)
{
    const VirtualPath keyword(VirtualPath::KeywordScheme, QStringList { "Places", "A>B" });
    {
        FilterSortSettings settings;
        settings.setKeywords({ keyword });
        settings.setFlagFilter({ 2, 0 });
        settings.setSearchText("beach");
        settings.setShowCounter(false);
    }
    // Each keyword is one string with its fragments joined by " > ". A > inside a fragment is
    // written as &#x3e, otherwise "A>B" could be taken for two levels when read back.
    EXPECT_EQ(stored("keywords").toStringList(), QStringList { "Places > A&#x3eB" });
    FilterSortSettings settings;
    ASSERT_EQ(settings.keywords().size(), 1);
    EXPECT_EQ(settings.keywords().begin()->fragments(), (QStringList { "Places", "A>B" }));
    EXPECT_EQ(settings.flagFilter(), (QSet<int> { 0, 2 }));
    EXPECT_EQ(settings.searchText(), "beach");
    EXPECT_FALSE(settings.showCounter());
}

TEST_F(FilterSortSettingsTest, SettersCompareThenReportThenEmit)
{
    FilterSortSettings settings;
    // The tracker has to exist before the spy is attached to it and before the first setter runs.
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    QSignalSpy rating(&settings, &FilterSortSettings::ratingChanged);
    settings.setRating(3);
    settings.setRating(3);
    EXPECT_EQ(rating.count(), 1);
    // The second call passes the same rating, so it neither emits the signal nor reports an event.
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.first().at(0).toString(), "Filter/Sort");
    EXPECT_EQ(events.first().at(1).toString(), "Rating Filter Changed");
    // A setter takes any value; reading the stored settings drops one
    // outside 0..5.
    settings.setRating(9);
    EXPECT_EQ(settings.rating(), 9);
    {
        FilterSortSettings written;
        written.setRating(9);
    }
    EXPECT_EQ(stored("rating").toInt(), 9);
    EXPECT_EQ(FilterSortSettings().rating(), 0);
    // Clears what the rating changes reported, so that the zero below speaks for the paths filter
    // alone: it emits its signal once but reports nothing.
    events.clear();
    QSignalSpy paths(&settings, &FilterSortSettings::pathsFilterChanged);
    const VirtualPathSet folder { VirtualPath::parseFolder("/photos/") };
    settings.setPathsFilter(folder);
    settings.setPathsFilter(folder);
    EXPECT_EQ(paths.count(), 1);
    EXPECT_EQ(events.count(), 0);
    Analytics::destroyInstance();

    QSignalSpy counter(&settings, &FilterSortSettings::showCounterChanged);
    // Setting the value from code updates the action's check mark without a signal. Triggering the
    // action, as a user would, flips it back to true and emits.
    settings.setShowCounter(false);
    EXPECT_FALSE(settings.counterAction()->isChecked());
    EXPECT_EQ(counter.count(), 0);
    settings.counterAction()->trigger();
    ASSERT_EQ(counter.count(), 1);
    EXPECT_TRUE(counter.first().first().toBool());
}

TEST_F(FilterSortSettingsTest, ARatingFilterIsActiveUnlessItLetsEveryRatingThrough)
{
    struct Case { int rating; int comparison; bool active; };
    // With ratings from 0 to 5, only "at least 0" and "at most 5" let everything through. "At most
    // 0" is a real filter, as it leaves just the unrated items.
    const Case cases[] = {
        { 0, FilterSortSettings::ComparisonAtLeast, false },
        { 0, FilterSortSettings::ComparisonAtMost, true },
        { 0, FilterSortSettings::ComparisonEqual, true },
        { 5, FilterSortSettings::ComparisonAtMost, false },
        { 5, FilterSortSettings::ComparisonEqual, true },
        { 3, FilterSortSettings::ComparisonAtLeast, true },
    };
    FilterSortSettings settings;
    for (const Case& c : cases) {
        settings.setRating(c.rating);
        settings.setRatingComparison(c.comparison);
        EXPECT_EQ(settings.isFilterActive(), c.active) << c.rating << " " << c.comparison;
    }
}

TEST_F(FilterSortSettingsTest, WithoutTaggingNoFilterIsActive)
{
    FilterSortSettings settings;
    settings.setColorLabelFilter({ 1 });
    // The label filter stays set throughout; switching tagging off is what makes it stop counting.
    // The second identical call emits nothing.
    EXPECT_TRUE(settings.isFilterActive());
    QSignalSpy tagging(&settings, &FilterSortSettings::thumbnailTaggingAllowedChanged);
    settings.setThumbnailTaggingAllowed(false);
    settings.setThumbnailTaggingAllowed(false);
    EXPECT_EQ(tagging.count(), 1);
    EXPECT_FALSE(settings.isFilterActive());
    for (QAction* action : { settings.flagAction(), settings.ratingAction(), settings.colorLabelAction(),
                             settings.keywordsAction(), settings.searchTextAction() })
        EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(settings.counterAction()->isEnabled());
}

TEST_F(FilterSortSettingsTest, TheSelectedPathTellsTheKindOfFilter)
{
    FilterSortSettings settings;
    EXPECT_TRUE(settings.selectedPath().isNull());
    // A folder path is selected like any other but is neither a collection nor a keyword, so the
    // combined getter returns a null path.
    settings.setPathsFilter({ VirtualPath::parseFolder("/photos/") });
    EXPECT_FALSE(settings.isCollectionFilter());
    EXPECT_FALSE(settings.isKeywordFilter());
    EXPECT_TRUE(settings.selectedCollectionOrKeyword().isNull());
    const VirtualPath collection(VirtualPath::CollectionScheme, QStringList { "Trip" });
    settings.setPathsFilter({ collection });
    // The collection path has no query data attached, so it counts as a plain collection and not
    // as a smart one.
    EXPECT_TRUE(settings.isCollectionFilter());
    EXPECT_FALSE(settings.isSmartCollectionFilter());
    EXPECT_EQ(settings.selectedCollectionOrKeyword(), collection);
}

} // namespace

// The factory presets are left out for a Japanese default locale, whatever
// the system's; any other default locale gets them.
TEST_F(FilterSortSettingsTest, AJapaneseDefaultLocaleGetsNoFactoryPresets)
{
    const QLocale before;
    for (const QLocale::Language language : { QLocale::Japanese, QLocale::German }) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        FilterSortSettings settings;
        // Restored straight after construction, before any assertion can leave the test. The
        // folder is checked under the old locale, so the choice has to be made while the settings
        // are being created.
        QLocale::setDefault(before);
        ASSERT_NE(settings.presetManager(), nullptr);
        EXPECT_EQ(settings.presetManager()->factoryFolder().isEmpty(), language == QLocale::Japanese);
    }
}
