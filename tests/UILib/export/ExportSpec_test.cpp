// One export profile row: the profile at its position of the order, its
// part picklists with "missing" for a part preset that is gone, its number
// and buttons, and names stored as they are typed.
#include "ExportPreset.h"
#include "ExportProfileManagers.h"
#include "ExportPresetManager.h"
#include "ExportSpec.h"
#include "Picklist.h"
#include "SharedSettings.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Every test gets its own temporary folder and a fresh set of managers, so profiles from one test
// are not seen by another.
class ExportSpecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        managers.load(dir.path());
    }

    // Profiles listed in the order given.
    void addProfiles(const QStringList& names)
    {
        // Created from last to first, because each new profile goes to the front of the order: for
        // A, B the B is made first and A then lands before it. A second call therefore puts its
        // names ahead of those already there.
        for (int i = names.size() - 1; i >= 0; --i)
            profiles.createPreset(true)->setPresetName(names.at(i));
    }

    // The row must lie within the order; it is looked up without a check.
    QString nameAt(int row) { return profiles.findPreset(profiles.presetOrder().at(row))->presetName(); }

    template <class T>
    static T* child(ExportSpec& spec, const char* name)
    {
        return spec.findChild<T*>(name);
    }

    // Declared first and so destroyed last, after the managers that were loaded from it.
    QTemporaryDir dir;
    ExportProfileManagers managers;
    // A reference into managers, which must be declared above it to be constructed by the time it
    // is bound.
    ExportPresetManager& profiles = managers.profiles;
    DestinationPresetManager& destinations = managers.destinations;
};

TEST_F(ExportSpecTest, NumbersAndMoveButtonsFollowThePosition)
{
    addProfiles({"A"});
    {
        // Scoped so that this row is gone before more profiles are added. A sole profile is both
        // first and last, so neither move is possible.
        ExportSpec only(&profiles, 0);
        EXPECT_FALSE(child<QToolButton>(only, "moveUpButton")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(only, "moveDownButton")->isEnabled());
        EXPECT_EQ(child<QToolButton>(only, "shortcutButton")->text(), "1");
        EXPECT_FALSE(child<QToolButton>(only, "shortcutButton")->isEnabled());
    }
    // These ten go in front of "A", which ends up at position 10 of eleven.
    addProfiles({"B", "C", "D", "E", "F", "G", "H", "I", "J", "K"});
    ExportSpec first(&profiles, 0);
    ExportSpec ninth(&profiles, 8);
    ExportSpec tenth(&profiles, 9);
    ExportSpec last(&profiles, 10);
    EXPECT_EQ(child<QLineEdit>(first, "nameLineEdit")->text(), "B");
    EXPECT_EQ(child<QToolButton>(ninth, "shortcutButton")->text(), "9");
    // The number is the position plus one and stops at 9; later rows have an empty button.
    EXPECT_EQ(child<QToolButton>(tenth, "shortcutButton")->text(), "");
    EXPECT_FALSE(child<QToolButton>(first, "moveUpButton")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(first, "moveDownButton")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(last, "moveUpButton")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(last, "moveDownButton")->isEnabled());
    // Outside the order the row stays empty.
    ExportSpec beyond(&profiles, 11);
    EXPECT_EQ(beyond.findChild<QLineEdit*>(), nullptr);
}

TEST_F(ExportSpecTest, MovingUpSwapsTheProfilesAndTheRowsShowEachOthers)
{
    addProfiles({"A", "B", "C"});
    ExportSpec first(&profiles, 0);
    ExportSpec second(&profiles, 1);
    QTest::mouseClick(child<QToolButton>(second, "moveUpButton"), Qt::LeftButton);
    EXPECT_EQ(nameAt(0), "B");
    EXPECT_EQ(nameAt(1), "A");
    // A row belongs to a position, not to a profile. After the swap both rows must reload, while
    // their numbers stay where they are.
    EXPECT_EQ(child<QLineEdit>(first, "nameLineEdit")->text(), "B");
    EXPECT_EQ(child<QLineEdit>(second, "nameLineEdit")->text(), "A");
    EXPECT_EQ(child<QToolButton>(first, "shortcutButton")->text(), "1");
    EXPECT_EQ(child<QToolButton>(second, "shortcutButton")->text(), "2");
    QTest::mouseClick(child<QToolButton>(first, "moveDownButton"), Qt::LeftButton);
    EXPECT_EQ(nameAt(0), "A");
}

TEST_F(ExportSpecTest, APickedPartIsStoredAndAGonePartShowsMissing)
{
    addProfiles({"A"});
    Preset* web = destinations.createPreset(true);
    web->setPresetName("Web");
    ExportSpec spec(&profiles, 0);
    spec.show();
    auto* picklist = child<Picklist>(spec, "destinationPicklist");
    // An unset part is the "Defaults" preset, here and in quick export.
    auto* profile = qobject_cast<ExportPreset*>(profiles.findPreset(profiles.presetOrder().first()));
    ASSERT_TRUE(profile->presetUuid(ExportPresetType::Destination).isNull());
    EXPECT_EQ(picklist->text(), "Defaults");
    EXPECT_FALSE(picklist->property("Information").toBool());
    EXPECT_TRUE(profiles.isPresetValid(profiles.indexOf(profile)));
    // The entries carry the preset's id as data, so the action is found by id and triggered
    // without opening the menu.
    QAction* webAction = picklist->actionWithData(QVariant::fromValue(web->uuid()));
    ASSERT_TRUE(webAction);
    webAction->trigger();
    EXPECT_EQ(profile->presetUuid(ExportPresetType::Destination), web->uuid());
    EXPECT_EQ(picklist->text(), "Web");

    web->setPresetName("Web Large");
    // Runs pending events before the caption is read, so a refresh that was queued has taken
    // place.
    QCoreApplication::processEvents();
    EXPECT_EQ(picklist->text(), "Web Large");
    destinations.deletePreset(web);
    QCoreApplication::processEvents();
    EXPECT_EQ(picklist->text(), "missing");
    // The "Information" property sets a missing part apart from a valid one; it was false while
    // "Defaults" was shown.
    EXPECT_TRUE(picklist->property("Information").toBool());
    // The profile keeps the stale id, so quick export refuses it.
    EXPECT_FALSE(profiles.isPresetValid(profiles.indexOf(profile)));
    UiGrab::of(spec, "missing");
}

// Each keystroke reaches the profile at once, blanks included: the page's
// check refuses a blank name when the preferences close.
TEST_F(ExportSpecTest, EveryEditOfTheNameIsStoredAsTyped)
{
    addProfiles({"Web"});
    ExportSpec spec(&profiles, 0);
    spec.show();
    // Makes the row's window the active one, so that the name field can take the keyboard focus.
    QApplication::setActiveWindow(&spec);
    auto* name = child<QLineEdit>(spec, "nameLineEdit");
    spec.focusName();
    name->selectAll();
    QTest::keyClicks(name, "Pr");
    EXPECT_EQ(nameAt(0), "Pr");
    QTest::keyClicks(name, "int");
    EXPECT_EQ(nameAt(0), "Print");
    EXPECT_EQ(name->text(), "Print");

    name->selectAll();
    QTest::keyClicks(name, "  ");
    // The blanks are neither trimmed nor refused, and erasing them stores an empty name in turn.
    // Return does not bring an earlier name back.
    EXPECT_EQ(nameAt(0), "  ");
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(nameAt(0), "");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(nameAt(0), "");
}

TEST_F(ExportSpecTest, EditingAFactoryProfileMakesItsUserCopyInItsPlace)
{
    addProfiles({"Mine", "Shipped"});
    Preset* shipped = profiles.findPreset(profiles.presetOrder().at(1));
    shipped->setFactory(true);
    ExportSpec spec(&profiles, 1);
    spec.show();
    QApplication::setActiveWindow(&spec);
    auto* name = child<QLineEdit>(spec, "nameLineEdit");
    name->setFocus();
    // Moves the cursor to the end and drops any selection, so typing appends to "Shipped" instead
    // of replacing it.
    QTest::keyClick(name, Qt::Key_End);
    // The first keystroke makes the copy; the rest go to it.
    QTest::keyClick(name, Qt::Key_Space);
    // The copy takes over the factory profile's position, so the order keeps its length.
    ASSERT_EQ(profiles.presetOrder().size(), 2);
    Preset* copy = profiles.findPreset(profiles.presetOrder().at(1));
    EXPECT_NE(copy, shipped);
    EXPECT_EQ(copy->presetName(), "Shipped ");
    QTest::keyClicks(name, "Copy");
    ASSERT_EQ(profiles.presetOrder().size(), 2);
    // The later keystrokes must reach the same copy; one that made a new copy each time would show
    // up here.
    EXPECT_EQ(profiles.findPreset(profiles.presetOrder().at(1)), copy);
    EXPECT_FALSE(copy->isFactory());
    EXPECT_EQ(copy->presetName(), "Shipped Copy");
    EXPECT_EQ(name->text(), "Shipped Copy");
    // The factory profile still exists with its old name; it has merely left the order.
    EXPECT_EQ(shipped->presetName(), "Shipped");
    EXPECT_FALSE(profiles.presetOrder().contains(shipped->uuid()));
}

TEST_F(ExportSpecTest, RemoveTakesTheProfileOutOfTheOrder)
{
    addProfiles({"A", "B"});
    ExportSpec second(&profiles, 1);
    QTest::mouseClick(child<QToolButton>(second, "removeButton"), Qt::LeftButton);
    ASSERT_EQ(profiles.presetOrder().size(), 1);
    EXPECT_EQ(nameAt(0), "A");
}

} // namespace
