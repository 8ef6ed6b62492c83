// The category picklist and the preset details form.
#include "BrushPresetManager.h"
#include "PicklistWidget.h"
#include "Preset.h"
#include "PresetWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Checks the category picklist by itself, then the preset form that contains it. The form tests
// run on a fixture whose manager loads from a fresh temporary folder, so each test adds the
// presets it needs, hands them to the form and reads back its child widgets. entries() flattens a
// picklist into texts in which a separator reads as "--", so one comparison covers order, labels
// and separators. Changes made by the program (setCurrentIndex) and by the user (editCurrentIndex)
// are told apart, and the focus checks depend on that.
QStringList entries(const PicklistWidget& picklist)
{
    QStringList texts;
    for (int i = 0; i < picklist.count(); ++i)
        texts << (picklist.itemText(i).isEmpty() ? QStringLiteral("--") : picklist.itemText(i));
    return texts;
}

TEST(PicklistWidget, ItemsSeparatorsAndTheCurrentIndex)
{
    PicklistWidget picklist;
    EXPECT_EQ(picklist.currentIndex(), -1);
    EXPECT_EQ(picklist.count(), 0);
    EXPECT_TRUE(picklist.currentText().isEmpty());
    EXPECT_FALSE(picklist.currentData().isValid());
    EXPECT_TRUE(picklist.property("Picklist").toBool());

    // Both spies are connected while the list is empty, because adding the first item moves the
    // current index from -1 to 0 and that one change is counted below.
    QSignalSpy changed(&picklist, &PicklistWidget::currentIndexChanged);
    QSignalSpy edited(&picklist, &PicklistWidget::currentIndexEdited);
    picklist.addItem(QStringLiteral("Test"));
    picklist.addSeparator();
    picklist.addItem(QStringLiteral("Test2"), QStringLiteral("Data"));
    // Separators take an index of their own: "Test" is 0, the separator 1 and "Test2" 2, which
    // gives a count of 3 and makes findData return 2.
    EXPECT_EQ(picklist.currentIndex(), 0);
    EXPECT_EQ(picklist.count(), 3);
    EXPECT_EQ(picklist.text(), QStringLiteral("Test"));
    EXPECT_TRUE(picklist.itemText(1).isEmpty());
    EXPECT_EQ(picklist.findData(QStringLiteral("Data")), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);

    // Out of range, a separator and the current index change nothing.
    for (int index : {-1, 3, 1, 0})
        picklist.setCurrentIndex(index);
    EXPECT_EQ(changed.count(), 1);
    picklist.setCurrentIndex(2);
    EXPECT_EQ(picklist.currentText(), QStringLiteral("Test2"));
    EXPECT_EQ(picklist.currentData(), QVariant(QStringLiteral("Data")));
    EXPECT_EQ(picklist.text(), QStringLiteral("Test2"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(edited.count(), 0); // the program's changes are no edits

    picklist.editCurrentIndex(0);
    EXPECT_EQ(picklist.currentIndex(), 0);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 0);
    // A fixed text replaces the caption while the current item stays as it is; setting an empty
    // one brings the current item's text back.
    picklist.setFixedText(QStringLiteral("Fixed"));
    EXPECT_EQ(picklist.text(), QStringLiteral("Fixed"));
    EXPECT_TRUE(picklist.property("FixedText").toBool());
    picklist.setFixedText(QString());
    EXPECT_EQ(picklist.text(), QStringLiteral("Test"));

    picklist.clear();
    EXPECT_EQ(picklist.count(), 0);
    EXPECT_EQ(picklist.text(), QStringLiteral("Test")); // until the caption is refreshed
}

class PresetWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that could not be made.
        ASSERT_TRUE(folder.isValid());
        manager.load(true, folder.path(), QString());
    }

    Preset* add(const QString& name, const QString& category)
    {
        Preset* preset = manager.createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        return preset;
    }

    // The folder is declared before the manager and so is destroyed after it: the files outlive
    // the object that loaded them.
    QTemporaryDir folder;
    BrushPresetManager manager;
};

TEST_F(PresetWidgetTest, TheCategoryListWithAndWithoutACategoryRequired)
{
    PresetWidget optional;
    optional.setCategories({}, false);
    EXPECT_EQ(entries(*optional.categoryPicklist()),
              (QStringList{"None", "--", "--", "New Category..."}));
    EXPECT_EQ(optional.categoryPicklist()->currentIndex(), 0);
    EXPECT_TRUE(optional.category().isEmpty());

    PresetWidget required;
    // The default name is set before the refill, because an empty list with a category required
    // goes straight to "New Category..." and fills the field with that name. The widget is shown
    // first since isVisible() is false for a child of a hidden window.
    required.setDefaultCategory(QStringLiteral("My Presets"));
    required.show();
    required.setCategories({}, true);
    EXPECT_EQ(entries(*required.categoryPicklist()), (QStringList{"--", "New Category..."}));
    EXPECT_TRUE(required.isNewCategory());
    EXPECT_TRUE(required.categoryEdit()->isVisible());
    EXPECT_EQ(required.category(), QStringLiteral("My Presets"));

    // Empty texts are left out; a refill with the same list keeps the choice.
    PresetWidget listed;
    listed.setCategories({"Soft", "", "Hard"}, false);
    EXPECT_EQ(entries(*listed.categoryPicklist()), (QStringList{"None", "--", "Soft", "Hard", "--", "New Category..."}));
    // Index 3 is "Hard": "None" is 0, the separator 1 and "Soft" 2, the empty text having taken no
    // place.
    listed.categoryPicklist()->setCurrentIndex(3);
    listed.setCategories({"Soft", "", "Hard"}, false);
    EXPECT_EQ(listed.category(), QStringLiteral("Hard"));

    // A category that is not listed shows "None", or the first category
    // when one is required.
    listed.setPresetDetails(QStringLiteral("x"), QStringLiteral("Other"), QString());
    EXPECT_TRUE(listed.category().isEmpty());
    PresetWidget firstListed;
    firstListed.setCategories({"Soft", "Hard"}, true);
    firstListed.setPresetDetails(QStringLiteral("x"), QStringLiteral("Other"), QStringLiteral(" d "));
    EXPECT_EQ(firstListed.category(), QStringLiteral("Soft"));
    EXPECT_EQ(firstListed.description(), QStringLiteral(" d "));
}

TEST_F(PresetWidgetTest, APresetIsFollowedAndAFactoryPresetIsReadOnly)
{
    Preset* soft = add(QStringLiteral("Soft"), QStringLiteral("Brushes"));
    Preset* odd = add(QStringLiteral("Odd"), QStringLiteral("Unlisted"));
    PresetWidget widget;
    widget.show();
    widget.setPresetManager(&manager, false);
    widget.setPreset(soft);
    EXPECT_EQ(widget.nameEdit()->text(), QStringLiteral("Soft"));
    EXPECT_EQ(widget.category(), QStringLiteral("Brushes"));
    EXPECT_FALSE(widget.nameEdit()->isReadOnly());
    EXPECT_FALSE(widget.hiddenCheckBox()->isVisible());

    // The fields follow the preset; loading never counts as an edit.
    QSignalSpy typed(widget.nameEdit(), &QLineEdit::textEdited);
    // QTextEdit::textChanged is also emitted when a program sets the text, unlike
    // QLineEdit::textEdited. A count of 0 therefore shows that the form keeps the signal back
    // while it loads.
    QSignalSpy described(widget.descriptionEdit(), &QTextEdit::textChanged);
    soft->setPresetName(QStringLiteral("Softer"));
    soft->setPresetDescription(QStringLiteral("wide"));
    EXPECT_EQ(widget.nameEdit()->text(), QStringLiteral("Softer"));
    EXPECT_EQ(widget.description(), QStringLiteral("wide"));
    EXPECT_EQ(typed.count(), 0);
    EXPECT_EQ(described.count(), 0);

    // Each preset shows its own category.
    widget.setPreset(odd);
    EXPECT_EQ(widget.category(), QStringLiteral("Unlisted"));

    Preset* factory = manager.defaultPreset();
    ASSERT_TRUE(factory && factory->isFactory());
    // Whether a preset is hidden is set through the manager, and the form shows it in a box that
    // stays out of sight for the user's own presets.
    manager.setPresetHidden(factory, true);
    widget.setPreset(factory);
    EXPECT_TRUE(widget.nameEdit()->isReadOnly());
    EXPECT_TRUE(widget.descriptionEdit()->isReadOnly());
    EXPECT_FALSE(widget.categoryPicklist()->isEnabled());
    EXPECT_TRUE(widget.hiddenCheckBox()->isVisible());
    EXPECT_TRUE(widget.isPresetHidden());

    // Without a preset the form must drop what the factory preset left behind: the check mark, the
    // name and the read-only state.
    widget.setPreset(nullptr);
    EXPECT_FALSE(widget.hiddenCheckBox()->isVisible());
    EXPECT_FALSE(widget.hiddenCheckBox()->isChecked());
    EXPECT_TRUE(widget.nameEdit()->text().isEmpty());
    EXPECT_FALSE(widget.nameEdit()->isReadOnly());

    // A preset destroyed elsewhere is let go.
    widget.setPreset(soft);
    manager.deletePreset(soft);
    // Deferred deletions wait for an event loop, which does not run here, so they are delivered by
    // hand before the form's pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(widget.preset(), nullptr);
}

TEST_F(PresetWidgetTest, ChoosingNewCategoryFocusesItsFieldAndLeavingItReturnsToTheName)
{
    add(QStringLiteral("Soft"), QStringLiteral("Brushes"));
    PresetWidget widget;
    widget.show();
    // A widget has the focus only inside the active window; without this the hasFocus() checks
    // could not hold.
    QApplication::setActiveWindow(&widget);
    widget.setPresetManager(&manager, false);
    PicklistWidget* picklist = widget.categoryPicklist();
    // Text is put into the field beforehand so that finding it empty later proves it was cleared.
    widget.categoryEdit()->setText(QStringLiteral("left over"));
    picklist->editCurrentIndex(picklist->findText(QStringLiteral("New Category...")));
    EXPECT_TRUE(widget.categoryEdit()->isVisible());
    EXPECT_TRUE(widget.categoryEdit()->text().isEmpty());
    EXPECT_TRUE(widget.categoryEdit()->hasFocus());
    widget.nameEdit()->setText(QStringLiteral("Name"));
    picklist->editCurrentIndex(picklist->findText(QStringLiteral("Brushes")));
    EXPECT_FALSE(widget.categoryEdit()->isVisible());
    EXPECT_TRUE(widget.nameEdit()->hasFocus());
    EXPECT_EQ(widget.nameEdit()->selectedText(), QStringLiteral("Name"));
}

} // namespace
