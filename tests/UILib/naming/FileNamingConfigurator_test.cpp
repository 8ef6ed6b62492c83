// The template list: chips added, selected, removed and moved, with the
// component editor following the selection, and keys that act only on the
// list holding the focus.
#include "FileNamingConfigurator.h"

#include "FileNamingComponent.h"
#include "FileNamingSettings.h"
#include "FileNamingSettingsModel.h"
#include "SequenceGenerator.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// Each test starts with an empty template already attached to a shown list. Tests change either
// the settings or the widgets and then read the other side, so a broken connection in either
// direction shows up.
class FileNamingConfiguratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is attached while the settings are empty, so every chip seen later arrived
        // through a change that the list had to notice.
        list.setFileNamingSettings(&settings);
        list.resize(520, 140);
        list.show();
        QApplication::setActiveWindow(&list);
    }

    QListView* view() { return list.findChild<QListView*>("listView"); }

    // Reads the display text from the view's model and not from the settings, so a comparison also
    // proves that the model has caught up with the template.
    QStringList chips()
    {
        QStringList texts;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            texts << view()->model()->index(row, 0).data().toString();
        return texts;
    }

    // Gives -1 for no selection and also for more than one selected row, so a check against a row
    // number also proves that exactly one chip is selected.
    int selectedRow()
    {
        const QModelIndexList rows = view()->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Asks isHidden() and not isVisible(), so the answer depends on the controls' own state and
    // not on whether the window is on screen.
    bool editorOpen() { return !list.findChild<QWidget*>("listControls")->isHidden(); }

    int editorRow() { return list.findChild<FileNamingComponent*>()->row(); }

    // Finds the action by the type in its data, not by its position in the menu. A type that no
    // action carries adds nothing, and the test then fails at its next check of the chips.
    void add(int type)
    {
        for (QAction* action : list.findChild<QMenu*>("addMenu")->actions())
            if (action->data().toInt() == type)
                action->trigger();
    }

    // Moves the current index and the selection together, and drops any earlier selection, as a
    // plain click on a chip would.
    void select(int row)
    {
        view()->selectionModel()->setCurrentIndex(view()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect);
    }

    // Appends to the settings directly, without the menu, so the chips can appear only if the list
    // follows its settings.
    void addTexts(const QStringList& texts)
    {
        for (const QString& text : texts)
            settings.appendComponent(FileNamingSettings::customTextComponent(text));
    }

    FileNamingSettings settings;
    // Declared after the settings and therefore destroyed before them, so the list's pointer stays
    // valid for the list's whole life.
    FileNamingConfigurator list;
};

TEST_F(FileNamingConfiguratorTest, AnAddedSequenceShowsItsNextNumberAndOpensTheEditor)
{
    EXPECT_FALSE(editorOpen());
    add(FileNamingSettings::SequenceComponent);
    // No generator is set on these settings, so the chip shows 0000. With a freshly reverted
    // generator the same kind of component shows 0001 further down.
    EXPECT_EQ(chips(), QStringList({"0000"}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(editorRow(), 0);

    SequenceGenerator generator("configurator");
    generator.revert();
    FileNamingSettings numbered;
    numbered.setSequenceGenerator(&generator);
    list.setFileNamingSettings(&numbered);
    // Row 0 was selected in the old template. Attaching other settings has to drop that selection
    // and close the editor.
    EXPECT_FALSE(editorOpen());
    list.findChild<QMenu*>("addMenu")->actions().at(4)->trigger();
    EXPECT_EQ(numbered.component(0), FileNamingSettings::sequenceComponent(4, QString()));
    EXPECT_EQ(chips(), QStringList({"0001"}));
    // The numbered settings and their generator are locals that die before the fixture's list, so
    // the list is detached first.
    list.setFileNamingSettings(nullptr);
}

TEST_F(FileNamingConfiguratorTest, RemovingTheSelectedChipSelectsItsNeighbour)
{
    addTexts({"a", "b", "c"});
    select(1);
    list.deleteSelected();
    // Removing "b" from a, b, c moves "c" into row 1. The selected row number stays 1 although the
    // component changed, so the field's text is checked to prove the editor was reloaded.
    EXPECT_EQ(chips(), QStringList({"a", "c"}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(editorRow(), 1);
    EXPECT_EQ(list.findChild<QLineEdit*>("customTextLineEdit")->text(), "c");

    // Now the last of a, c, d is removed. No chip follows it, so the selection falls back to row
    // 1, which is "c".
    settings.appendComponent(FileNamingSettings::customTextComponent("d"));
    select(2);
    list.deleteSelected();
    EXPECT_EQ(chips(), QStringList({"a", "c"}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_TRUE(editorOpen());

    select(0);
    list.deleteSelected();
    // No select() in between: the first call removes "a" and leaves "c" selected for the second.
    list.deleteSelected();
    EXPECT_TRUE(chips().isEmpty());
    EXPECT_FALSE(editorOpen());
    // With an empty list and no selection the call must simply do nothing.
    list.deleteSelected();
}

TEST_F(FileNamingConfiguratorTest, TheCloseArrowClosesTheEditor)
{
    addTexts({"a"});
    select(0);
    EXPECT_TRUE(editorOpen());
    QTest::mouseClick(list.findChild<QWidget*>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(editorOpen());
    // The editor reports row -1 when it is bound to no component.
    EXPECT_EQ(editorRow(), -1);
}

TEST_F(FileNamingConfiguratorTest, DraggingTheThirdChipInFrontMovesItAndKeepsItSelected)
{
    addTexts({"a", "b", "c"});
    QAbstractItemModel* model = view()->model();
    // mimeData() hands a new object to the caller, so the test owns and frees it.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(2, 0)}));
    ASSERT_TRUE(dragged->hasFormat("application/json"));
    // What the view does for an internal move: drop a copy, then remove the original.
    ASSERT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    // After the drop the rows are c, a, b, c. The original has been pushed from row 2 to row 3, so
    // row 3 is the one to remove.
    model->removeRows(3, 1);
    EXPECT_EQ(chips(), QStringList({"c", "a", "b"}));
    // Nothing was selected before the drop, so this selection comes from the move itself.
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(list.findChild<QLineEdit*>("customTextLineEdit")->text(), "c");

    QMimeData foreign;
    foreign.setText("x");
    // Plain text lacks the JSON format that the chips are dragged as, so it is refused before any
    // drop.
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST_F(FileNamingConfiguratorTest, DeleteActsOnTheFocusedListOnlyAndNotWhileTyping)
{
    // The naming section and a subfolder level side by side, as in the dialog.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    FileNamingSettings otherSettings;
    auto* other = new FileNamingConfigurator;
    auto* here = new FileNamingConfigurator;
    layout->addWidget(other);
    layout->addWidget(here);
    other->setFileNamingSettings(&otherSettings);
    here->setFileNamingSettings(&settings);
    otherSettings.appendComponent(FileNamingSettings::customTextComponent("keep"));
    addTexts({"ab", "cd"});
    window.show();
    QApplication::setActiveWindow(&window);
    auto* otherView = other->findChild<QListView*>("listView");
    // Both lists get a selected chip, so a key handled without regard to focus would also remove
    // "keep".
    otherView->selectionModel()->setCurrentIndex(otherView->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    auto* hereView = here->findChild<QListView*>("listView");
    hereView->selectionModel()->setCurrentIndex(hereView->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);

    auto* field = here->findChild<QLineEdit*>("customTextLineEdit");
    // Key focus needs an active window, so the test stops here if the window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // The field takes the key and shortens "ab" to "a". The count stays at 2 because the chip
    // itself is not deleted.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(settings.numComponents(), 2);
    EXPECT_EQ(settings.component(0), FileNamingSettings::customTextComponent("a"));

    hereView->setFocus();
    QTest::keyClick(hereView, Qt::Key_Delete);
    EXPECT_EQ(settings.numComponents(), 1);
    EXPECT_EQ(otherSettings.numComponents(), 1);
    // The first deletion left "cd" selected, so Backspace, which works like Delete here, removes
    // it without a new selection.
    QTest::keyClick(hereView, Qt::Key_Backspace);
    EXPECT_EQ(settings.numComponents(), 0);
    EXPECT_EQ(otherSettings.numComponents(), 1);
}

TEST_F(FileNamingConfiguratorTest, AReplacedTemplateClosesTheEditorAndTakesNoStaleWrites)
{
    addTexts({"a", "b", "c"});
    select(2);
    FileNamingSettings shorter;
    shorter.appendComponent(FileNamingSettings::originalNameComponent());
    // Assignment replaces the contents of the same object, so the list stays attached. The
    // selected row 2 no longer exists in a template of one component.
    settings = shorter;
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(chips(), QStringList({"Original Name"}));
    // The keys go straight to the field although its editor is closed. A field still bound to row
    // 2 would write past the end of the new template.
    QTest::keyClicks(list.findChild<QLineEdit*>("customTextLineEdit"), "x");
    EXPECT_EQ(settings.toJson(), shorter.toJson());
}

TEST_F(FileNamingConfiguratorTest, ShowsChipsWithTheEditorOpen)
{
    settings.appendComponent(FileNamingSettings::originalNameComponent());
    settings.appendComponent(FileNamingSettings::customTextComponent("_trip"));
    settings.appendComponent(FileNamingSettings::captureTimeComponent("yyyyMMdd"));
    // Row 1 is the custom text, so the editor shows the page whose field is measured below.
    select(1);
    // The editor's page is laid out by posted layout requests.
    QApplication::sendPostedEvents();
    UiGrab::of(list, "open");
    EXPECT_GE(list.findChild<QWidget*>("customTextLineEdit")->width(), 100);
    // Hiding the information is separate from the selection and must leave the editor open.
    list.setInformationVisible(false);
    EXPECT_FALSE(list.isInformationVisible());
    EXPECT_TRUE(editorOpen());
}

} // namespace
