/*
 * Follows filter and sort presets along their whole path: a single preset read from and written to
 * JSON, a manager that saves presets from a FilterSortSettings and applies them back, and the
 * takeover of presets from an XML file. The settings hold the live values, a preset holds a stored
 * copy, and the manager carries values between the two. The tests share a fixture with a temporary
 * home, and several create a second manager or settings object over the same folder to see what
 * really reached the disk.
 */
#include "FilterSortPreset.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "TemporaryHome.h"

namespace {

VirtualPath keyword(const QStringList &fragments)
{
    return VirtualPath(VirtualPath::KeywordScheme, fragments);
}

// The home is a member, so it already exists when SetUp has the settings path worked out again and
// creates the user folder inside it.
class FilterSortPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedSettings::updateFilePath();
        user = home.path() + "/user";
        QDir().mkpath(user);
    }
    void TearDown() override { SharedSettings::updateFilePath(); }

    // A failed assertion in here leaves only this helper; the calling test runs on without the
    // file contents.
    void writeUserFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(user + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // QMap keeps its keys in order, so keys() can be compared with an alphabetical list. Presets
    // that share a name collapse into one entry, and a preset of another class would be stored as
    // null.
    static QMap<QString, FilterSortPreset *> byName(const PresetManager &manager)
    {
        QMap<QString, FilterSortPreset *> presets;
        for (Preset *preset : manager.presets())
            presets.insert(preset->presetName(), qobject_cast<FilterSortPreset *>(preset));
        return presets;
    }

    TemporaryHome home;
    QString user;
};

struct ReadCase {
    const char *data;
    int sortField, sortOrder, ratingComparison, rating;
    QSet<int> flags, labels;
};

TEST_F(FilterSortPresetTest, ReadingRepairsWhatTheSettingsDoNotAccept)
{
    FilterSortSettings settings;
    // The defaults are field 260, order 0, comparison 1 and rating 0. Rating and comparison stand
    // or fall together: rating 6 with comparison 2 gives 0 and 1, although 2 alone would be valid.
    // A filter set is also taken whole or not at all, so flags [0, 7] end up empty instead of as
    // {0}. The two sets are judged apart: a bad label list leaves the flag list beside it intact.
    const ReadCase cases[] = {
        {R"({"sortField": 9999})", 260, 0, 1, 0, {}, {}},
        {R"({"sortField": 281, "sortOrder": 1})", 281, 1, 1, 0, {}, {}},
        {R"({"sortField": 281.5})", 260, 0, 1, 0, {}, {}}, // not integral: 0, not sortable
        {R"({"sortOrder": 2})", 260, 0, 1, 0, {}, {}},
        {R"({"sortOrder": -1})", 260, 0, 1, 0, {}, {}},
        {R"({"rating": 3, "ratingComparison": 2})", 260, 0, 2, 3, {}, {}},
        {R"({"rating": 6, "ratingComparison": 2})", 260, 0, 1, 0, {}, {}},
        {R"({"rating": -1, "ratingComparison": 0})", 260, 0, 1, 0, {}, {}},
        {R"({"rating": 4, "ratingComparison": 3})", 260, 0, 1, 0, {}, {}},
        {R"({"flagFilter": [2, 1]})", 260, 0, 1, 0, {1, 2}, {}},
        {R"({"flagFilter": [0, 7]})", 260, 0, 1, 0, {}, {}},
        {R"({"colorLabelFilter": [1, 5]})", 260, 0, 1, 0, {}, {1, 5}},
        {R"({"colorLabelFilter": [6], "flagFilter": [0]})", 260, 0, 1, 0, {0}, {}},
    };
    for (const ReadCase &c : cases) {
        // Puts the JSON text into the failure message, since all cases fail on the same lines.
        SCOPED_TRACE(c.data);
        FilterSortPreset preset(&settings);
        preset.readData(QJsonDocument::fromJson(c.data).object());
        EXPECT_EQ(preset.sortField(), c.sortField);
        EXPECT_EQ(preset.sortOrder(), c.sortOrder);
        EXPECT_EQ(preset.ratingComparison(), c.ratingComparison);
        EXPECT_EQ(preset.rating(), c.rating);
        EXPECT_EQ(preset.flagFilter(), c.flags);
        EXPECT_EQ(preset.colorLabelFilter(), c.labels);
    }
}

TEST_F(FilterSortPresetTest, EmptySetsAreLeftOutButKeywordsAndTextAlwaysWritten)
{
    FilterSortSettings settings;
    FilterSortPreset preset(&settings);
    QJsonObject data;
    preset.writeData(data);
    // QJsonObject returns its keys sorted, hence the alphabetical list. The flag and colour label
    // keys are missing because both sets are empty in a new preset.
    EXPECT_EQ(QStringList(data.keys()),
              QStringList({"keywords", "rating", "ratingComparison", "searchText", "sortField", "sortOrder"}));
    EXPECT_EQ(data.value("keywords"), QJsonArray());
    EXPECT_EQ(data.value("searchText"), QString());

    QSignalSpy changed(&preset, &Preset::dataChanged);
    preset.setSortField(284);
    preset.setFlagFilter({2});
    preset.setColorLabelFilter({3, 1});
    preset.setKeywords({keyword({"Places", "Harbour"})});
    preset.setSearchText("boats");
    // Five setters with new values give five signals. The three repeats below pass equal values
    // and must leave the count at five.
    EXPECT_EQ(changed.count(), 5);
    preset.setFlagFilter({2});
    preset.setKeywords({keyword({"Places", "Harbour"})});
    preset.setSearchText("boats");
    EXPECT_EQ(changed.count(), 5);

    data = QJsonObject();
    preset.writeData(data);
    EXPECT_EQ(data.value("flagFilter"), QJsonArray({2}));
    // The labels went in as {3, 1} and come out as [1, 3]. A QSet has no fixed order, so the
    // writer has to sort for the file to stay the same from one save to the next.
    EXPECT_EQ(data.value("colorLabelFilter"), QJsonArray({1, 3}));
    EXPECT_EQ(data.value("keywords"), QJsonArray({QJsonArray({"Places", "Harbour"})}));
    FilterSortPreset copy(&settings);
    copy.readData(data);
    EXPECT_EQ(copy.sortField(), 284);
    EXPECT_EQ(copy.colorLabelFilter(), QSet<int>({1, 3}));
    EXPECT_EQ(copy.keywords(), preset.keywords());
    EXPECT_EQ(copy.searchText(), "boats");
}

TEST_F(FilterSortPresetTest, KeywordElementsThatAreNotArraysAreSkipped)
{
    FilterSortSettings settings;
    FilterSortPreset preset(&settings);
    // Of the three elements, the plain string "Boats" is skipped, and the empty fragment in the
    // last array is dropped, which leaves the one-level keyword "Birds".
    preset.readData(QJsonDocument::fromJson(R"({"keywords": [["Places", "Harbour"], "Boats", ["", "Birds"]]})").object());
    EXPECT_EQ(preset.keywords(), VirtualPathSet({keyword({"Places", "Harbour"}), keyword({"Birds"})}));
}

TEST_F(FilterSortPresetTest, PresetsAreSavedFromAndAppliedToTheSettings)
{
    FilterSortSettings settings;
    settings.setSortField(281);
    settings.setSortOrder(Qt::DescendingOrder);
    settings.setFlagFilter({1});
    settings.setRatingComparison(0);
    settings.setRating(3);
    settings.setColorLabelFilter({2, 4});
    settings.setKeywords({keyword({"Places", "Harbour"})});
    settings.setSearchText("harbour");
    {
        FilterSortPresetManager manager(&settings);
        manager.load(true, user, QString());
        // A type name this manager does not handle adds nothing: the count stays at the one preset
        // that was there after loading.
        manager.saveNew("ExportPreset", "Other", "", "");
        EXPECT_EQ(manager.presets().size(), 1);
        manager.saveNew("FilterSortPreset", "Evening", "Mine", "Capture time, picks");
        ASSERT_EQ(manager.presets().size(), 2);
        // A newly saved preset becomes the selected one. The save request further down depends on
        // this, because it names no preset.
        EXPECT_EQ(manager.selectedIndex(), 1);

        // Only the live settings go back to the defaults. The saved preset keeps its values, which
        // the triggered action then brings back.
        manager.applyDefaults();
        EXPECT_EQ(settings.sortField(), 260);
        EXPECT_EQ(settings.sortOrder(), Qt::AscendingOrder);
        EXPECT_TRUE(settings.flagFilter().isEmpty());
        EXPECT_EQ(settings.ratingComparison(), 1);
        EXPECT_EQ(settings.rating(), 0);
        EXPECT_TRUE(settings.colorLabelFilter().isEmpty());
        EXPECT_TRUE(settings.keywords().isEmpty());
        EXPECT_EQ(settings.searchText(), QString());

        manager.presets().at(1)->action()->trigger();
        EXPECT_EQ(settings.sortField(), 281);
        EXPECT_EQ(settings.colorLabelFilter(), QSet<int>({2, 4}));
        EXPECT_EQ(settings.searchText(), "harbour");

        // These changes exist only in the settings until the save request copies them into the
        // selected preset. The reloaded preset therefore has rating 5 and "boats", while field 281
        // and the flag filter are still those of the first save.
        settings.setSearchText("boats");
        settings.setRating(5);
        QSignalSpy saved(&manager, &PresetManager::saved);
        emit manager.saveExistingRequested();
        EXPECT_EQ(saved.count(), 1);
    }
    FilterSortPresetManager reloaded(&settings);
    reloaded.load(true, user, QString());
    FilterSortPreset *evening = byName(reloaded).value("Evening");
    ASSERT_TRUE(evening);
    EXPECT_EQ(evening->presetCategory(), "Mine");
    EXPECT_EQ(evening->sortField(), 281);
    EXPECT_EQ(evening->sortOrder(), 1);
    EXPECT_EQ(evening->flagFilter(), QSet<int>({1}));
    EXPECT_EQ(evening->ratingComparison(), 0);
    EXPECT_EQ(evening->rating(), 5);
    EXPECT_EQ(evening->keywords(), VirtualPathSet({keyword({"Places", "Harbour"})}));
    EXPECT_EQ(evening->searchText(), "boats");
}

TEST_F(FilterSortPresetTest, TheOlderXmlPresetsAreTakenOverOnce)
{
    // The entries differ in what they try. "Shouting" has values that cannot be used: "TRUE" in
    // capitals does not count as ascending, "x" falls back to field 260 and rating 9 to 0. It also
    // follows an entry with a flag filter, so its empty set shows that nothing is carried over.
    // "Cut short" ends in a broken tag, yet keeps its attributes and the flag element that was
    // complete before the break.
    writeUserFile("FilterSortPresets.xml", R"(<?xml version="1.0"?>
<FilterSortPresets>
  <FilterSortPreset Name="Evening picks" SortField="281" SortOrderIsAscending="false" RatingComparison="1" Rating="3">
    <FlagFilter>1</FlagFilter><ColorLabelFilter>2</ColorLabelFilter><ColorLabelFilter>4</ColorLabelFilter>
  </FilterSortPreset>
  <FilterSortPreset Name="Rated" SortField="278"><FlagFilter>2</FlagFilter></FilterSortPreset>
  <FilterSortPreset Name="Shouting" SortOrderIsAscending="TRUE" SortField="x" Rating="9"/>
  <FilterSortPreset Name="Cut short" SortField="284"><FlagFilter>2</FlagFilter><Broken
)");
    FilterSortSettings settings;
    {
        FilterSortPresetManager manager(&settings);
        manager.load(true, user, QString());
        manager.convertXmlPresets();
        const auto presets = byName(manager);
        // "Rated" stands in the file but is not among the presets taken over; the other three join
        // "Defaults".
        EXPECT_EQ(presets.keys(), QStringList({"Cut short", "Defaults", "Evening picks", "Shouting"}));
        FilterSortPreset *evening = presets.value("Evening picks");
        ASSERT_TRUE(evening);
        EXPECT_EQ(evening->sortField(), 281);
        EXPECT_EQ(evening->sortOrder(), 1);
        EXPECT_EQ(evening->flagFilter(), QSet<int>({1}));
        EXPECT_EQ(evening->ratingComparison(), 1);
        EXPECT_EQ(evening->rating(), 3);
        EXPECT_EQ(evening->colorLabelFilter(), QSet<int>({2, 4}));
        FilterSortPreset *shouting = presets.value("Shouting");
        ASSERT_TRUE(shouting);
        EXPECT_EQ(shouting->sortOrder(), 1);
        EXPECT_EQ(shouting->sortField(), 260);
        EXPECT_EQ(shouting->rating(), 0);
        EXPECT_TRUE(shouting->flagFilter().isEmpty());
        FilterSortPreset *cut = presets.value("Cut short");
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->sortField(), 284);
        EXPECT_EQ(cut->flagFilter(), QSet<int>({2}));
    }
    // The conversion leaves the XML file in place, so a missing file cannot be what stops a second
    // run. The second manager still ends with four presets, not seven.
    EXPECT_TRUE(QFile::exists(user + "/FilterSortPresets.xml"));
    FilterSortPresetManager again(&settings);
    again.load(true, user, QString());
    again.convertXmlPresets();
    EXPECT_EQ(again.presets().size(), 4);
}

TEST_F(FilterSortPresetTest, TheResetShortcutAppliesTheDefaults)
{
    FilterSortSettings settings;
    FilterSortPresetManager manager(&settings);
    manager.loadFromProductFolders();
    EXPECT_EQ(manager.userFolder(), userProductFolder());
    // The action is fetched from the shared ShortcutManager by its identifier, the way code
    // without access to the preset manager would reach it.
    QAction *reset = ShortcutManager::instance()->actionForIdentifier("resetFilterSort");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    settings.setSearchText("boats");
    settings.setSortField(284);
    reset->trigger();
    EXPECT_EQ(settings.searchText(), QString());
    EXPECT_EQ(settings.sortField(), 260);
}

TEST_F(FilterSortPresetTest, ResettingTheSettingsAppliesTheDefaultPreset)
{
    FilterSortSettings settings;
    settings.setSearchText("boats");
    settings.setSortField(284);
    // No manager is created here: the reset works through the one the settings own, which has the
    // product's user folder.
    settings.resetToDefaults();
    EXPECT_EQ(settings.searchText(), QString());
    EXPECT_EQ(settings.sortField(), 260);
    EXPECT_EQ(settings.presetManager()->userFolder(), userProductFolder());
}

// Every browser has its own settings and presets over the one user store:
// what one browser saves, the other keeps when it saves next.
TEST_F(FilterSortPresetTest, TwoBrowsersNeverWriteOverEachOthersPresets)
{
    FilterSortSettings first;
    FilterSortSettings second;
    FilterSortPresetManager *a = first.presetManager();
    FilterSortPresetManager *b = second.presetManager();
    // Rereading the store shows up as removed presets, so this spy tells whether the second
    // manager loaded again.
    QSignalSpy removedFromB(b, &PresetManager::presetRemoved);

    first.setSearchText("first");
    a->saveNew(a->name(), "From the first", "", "");
    second.setSearchText("second");
    b->saveNew(b->name(), "From the second", "", "");
    // Keeps the name and not the pointer, because a later reload may replace the preset objects.
    const QString selectedInA = a->selectedPreset() ? a->selectedPreset()->presetName() : QString();
    // The first then changes its own preset: the second's survives that too.
    first.setSearchText("changed");
    a->beginUpdate();
    // Saving writes the current settings into the selected preset, here "From the first", and must
    // pick up what the other manager has stored since.
    a->save();
    a->endUpdate();

    // A third settings object created now knows only the store, so its presets show what both
    // managers left there.
    FilterSortSettings later;
    const auto names = byName(*later.presetManager());
    EXPECT_TRUE(names.contains("From the first"));
    EXPECT_TRUE(names.contains("From the second"));
    EXPECT_TRUE(byName(*a).contains("From the second"));
    EXPECT_TRUE(byName(*b).contains("From the first"));
    EXPECT_EQ(selectedInA, QString("From the first"));
    ASSERT_TRUE(a->selectedPreset());
    EXPECT_EQ(a->selectedPreset()->presetName(), QString("From the first")); // kept across the reload
    EXPECT_GE(removedFromB.count(), 1); // the second read the store again
}

} // namespace
