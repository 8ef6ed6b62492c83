// The batch metadata editor of the copy and monitor dialogs over a real
// keyword library (Places > Europe > Rome, Travel > Italy), a real
// collection manager and folder tree, and a real preset library of two
// user presets.
#include "CollectionManager.h"
#include "FolderItemsModel.h"
#include "IngestMetadata.h"
#include "KeywordFlowWidget.h"
#include "KeywordTestPaths.h"
#include "KeywordWidget.h"
#include "KeywordsPopover.h"
#include "MediaParams.h"
#include "MetaDataBatchModel.h"
#include "MetadataPreset.h"
#include "MetadataWidget.h"
#include "SampleKeywordLibrary.h"
#include "SettingsManager.h"
#include "SortedListItemModel.h"
#include "UiGrab.h"
#include "WaitFor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Levels run from the outermost inwards: {"Trips", "Rome"} is Rome below Trips.
VirtualPath coll(const QStringList& levels)
{
    return VirtualPath(VirtualPath::CollectionScheme, levels);
}

// Builds the editor over real parts and shows it. The editor is given a pointer to the record and
// writes into it, so the tests change fields or chips and then look at the record. In the other
// direction a test changes the record and has to call updateFromModel() before the editor shows
// it.
class MetadataWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, but TearDown still runs;
        // resetting pointers that were never filled does nothing.
        ASSERT_TRUE(sample.filled);
        ASSERT_TRUE(presetsRoot.isValid());
        const QString factory = presetsRoot.filePath(QStringLiteral("factory"));
        const QString user = presetsRoot.filePath(QStringLiteral("user"));
        QDir().mkpath(factory);
        QDir().mkpath(user);
        // The order fixes the keys used throughout: keys.at(0) is Warm and keys.at(1) is Cool. The
        // files are written before the library is created over their folder.
        for (const QString& name : {QStringLiteral("Warm"), QStringLiteral("Cool")}) {
            MediaParams edit;
            edit.setValue(MediaParams::stringToKey("Expo"), 0.5);
            edit.setSettingInfo(name, QStringLiteral("Looks"), QString());
            ASSERT_TRUE(edit.saveToFile(user + QLatin1Char('/') + name + QStringLiteral(".r1o"), "Lumivane"));
            // The key is made from the path below the user folder, with its leading slash, not
            // from the full path on disk.
            keys << SettingsManager::settingKey(QLatin1Char('/') + name + QStringLiteral(".r1o"), true, false);
        }
        library = std::make_unique<SettingsManager>(factory, user);
        // The library is still checking its files after construction, so its contents are looked
        // at only once that has ended.
        ASSERT_TRUE(waitFor([this] { return !library->isVerifying(); }));
        // The editor gets its other sources through initialize() but not the preset library, so
        // the shared instance is set before the editor is made.
        SettingsManager::setInstance(library.get());
        ASSERT_TRUE(library->contains(keys.at(0)) && library->contains(keys.at(1)));

        collections = std::make_unique<CollectionManager>(sample.store.path(), nullptr);
        folders = std::make_unique<FolderItemsModel>(nullptr, FolderItemsModel::ScanningOff);
        folders->initialize();
        // With scanning off the tree is filled by hand. The last card copy is put in on purpose,
        // so that the collections test can show the menu leaves it out.
        for (const VirtualPath& c : {coll({"Trips", "Rome"}), coll({"Work"}), collections->lastCopyFromCardCollection()})
            folders->onCollectionAdded(c);

        editor = std::make_unique<MetadataWidget>();
        editor->initialize(&record, sample.manager.get(), collections.get(), folders.get());
        editor->updateFromModel();
        editor->resize(338, 420);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }

    // Users go before what they use: the editor first, then the models it was given. The shared
    // instance is cleared before the library is destroyed, so it never points at a deleted object.
    void TearDown() override
    {
        editor.reset();
        folders.reset();
        collections.reset();
        SettingsManager::setInstance(nullptr);
        library.reset();
    }

    // Finds a child by object name and type; a wrong name or another type gives null.
    template <typename T> T* child(const char* name) const
    {
        return editor->findChild<T*>(QLatin1String(name));
    }

    // Types into a field as a user does and commits it with Return; the
    // number of changes the editor told of meanwhile. (Taking the focus
    // from the field before also finishes that one's editing.)
    int type(const char* name, const QString& text)
    {
        auto* line = child<QLineEdit>(name);
        EXPECT_NE(line, nullptr) << name;
        // No expected count is -1, so a missing field shows up as a failed comparison instead of a
        // null access.
        if (!line)
            return -1;
        line->setFocus();
        // Typing replaces the old text. With an empty text no key is sent, so what stood in the
        // field stays and just Return is pressed.
        line->selectAll();
        // Created after the focus has moved, so a signal from the field that was left is not
        // counted as this field's.
        QSignalSpy changed(editor.get(), &MetadataWidget::metadataChanged);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        return changed.count();
    }

    // The chips in display order, each as the last level of its path: Places > Europe > Rome gives
    // "Rome".
    QStringList chipOrder(const char* flow) const
    {
        QStringList texts;
        for (const VirtualPath& path : child<KeywordFlowWidget>(flow)->displayedKeywords())
            texts << path.fragments().last();
        return texts;
    }

    // Members are destroyed in reverse order, so the sample library, the presets folder and the
    // record outlive what is declared after them and uses them.
    SampleKeywordLibrary sample;
    QTemporaryDir presetsRoot;
    QStringList keys;
    std::unique_ptr<SettingsManager> library;
    std::unique_ptr<CollectionManager> collections;
    std::unique_ptr<FolderItemsModel> folders;
    MetaDataBatchModel record;
    std::unique_ptr<MetadataWidget> editor;
};

} // namespace

TEST_F(MetadataWidgetTest, EachTextFieldWritesItsOwnRecordFieldWhenLeftEvenUnchanged)
{
    struct Case
    {
        const char* edit;
        // A pointer to member pairs each line edit with the record field it must fill, so a
        // swapped connection fails for that case.
        QString MetaDataBatchModel::*field;
    };
    const Case cases[] = {{"copyrightLineEdit", &MetaDataBatchModel::copyright},
                          {"nameLineEdit", &MetaDataBatchModel::name},
                          {"emailLineEdit", &MetaDataBatchModel::email},
                          {"addressLineEdit", &MetaDataBatchModel::address},
                          {"titleLineEdit", &MetaDataBatchModel::title},
                          {"captionLineEdit", &MetaDataBatchModel::description}};
    for (const Case& c : cases) {
        const QString text = QStringLiteral("text of ") + QLatin1String(c.edit);
        EXPECT_EQ(type(c.edit, text), 1) << c.edit;
        EXPECT_EQ(record.*c.field, text) << c.edit;
    }
    // Only its own field: the copyright is still the copyright's text.
    EXPECT_EQ(record.copyright, QStringLiteral("text of copyrightLineEdit"));
    // Leaving a field untouched writes and tells all the same.
    QSignalSpy changed(editor.get(), &MetadataWidget::metadataChanged);
    // The caption was typed last and still has the focus; Return with the same text counts as
    // leaving it unchanged.
    QTest::keyClick(child<QLineEdit>("captionLineEdit"), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1);

    // The record's values come back into the fields without a signal.
    record.title = QStringLiteral("From a preset");
    editor->updateFromModel();
    EXPECT_EQ(child<QLineEdit>("titleLineEdit")->text(), QStringLiteral("From a preset"));
    // Still the 1 from the Return above: refreshing the fields from the record must not look like
    // a user's edit.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MetadataWidgetTest, TypedKeywordsJoinTheRecordAsChipsAndTheLibraryAtOnce)
{
    // An empty entry adds nothing and tells nothing.
    EXPECT_EQ(type("keywordsLineEdit", QString()), 0);
    EXPECT_FALSE(editor->isAddingEntry());

    // "rome" takes the library's spelling; "Sky > Blue" is new.
    EXPECT_EQ(type("keywordsLineEdit", QStringLiteral("Sky > Blue, Places > Europe > rome")), 1);
    // Checked straight after typing, as the guard falls again by itself; the wait further down
    // gives it a second to do so.
    EXPECT_TRUE(editor->isAddingEntry());
    EXPECT_EQ(record.keywords, (QSet<VirtualPath>{kw({"Sky", "Blue"}), kw({"Places", "Europe", "Rome"})}));
    EXPECT_TRUE(child<QLineEdit>("keywordsLineEdit")->text().isEmpty());
    // The chips go by their last level, not by the whole path: by path, Places would come before
    // Sky and Rome before Blue.
    EXPECT_EQ(chipOrder("keywordFlowWidget"), (QStringList{"Blue", "Rome"}));
    EXPECT_TRUE(waitFor([&] { return !editor->isAddingEntry(); }, 1000));
    // A typed keyword the library lacks joins it at once.
    EXPECT_TRUE(waitFor([&] { return sample.manager->containsKeyword(kw({"Sky", "Blue"})); }));

    // A chip's remove button takes the keyword out of the record.
    KeywordWidget* blue = child<KeywordFlowWidget>("keywordFlowWidget")->chipFor(kw({"Sky", "Blue"}));
    ASSERT_NE(blue, nullptr);
    auto* remove = blue->findChild<QToolButton*>(QStringLiteral("removeButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove this keyword"));
    QSignalSpy changed(editor.get(), &MetadataWidget::metadataChanged);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(record.keywords, QSet<VirtualPath>{kw({"Places", "Europe", "Rome"})});
    EXPECT_EQ(changed.count(), 1);

    type("keywordsLineEdit", QStringLiteral("Sea"));
    EXPECT_TRUE(waitFor([&] { return sample.manager->containsKeyword(kw({"Sea"})); }));
}

TEST_F(MetadataWidgetTest, CollectionsComeFromTheTreeWithoutTheLastCardCopyOrAreTypedAndMadeOnlyOnTheHostsOk)
{
    QSignalSpy changed(editor.get(), &MetadataWidget::metadataChanged);
    auto* menu = child<QToolButton>("collectionsToolButton")->menu();
    ASSERT_NE(menu, nullptr);
    // Sends the signal that fills the menu without opening it, as an open popup would wait for
    // input.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList entries;
    QAction* work = nullptr;
    for (QAction* action : menu->actions()) {
        entries << action->text();
        if (action->text() == QStringLiteral("Work"))
            work = action;
    }
    // "Trips" is offered itself and as the menu of what lies below it.
    EXPECT_EQ(entries, (QStringList{"Trips", "Trips", "Work"}));
    ASSERT_NE(work, nullptr);
    // The action belongs to this filling of the menu, so it is triggered before the menu is filled
    // again.
    work->trigger();
    EXPECT_EQ(record.collections, QSet<VirtualPath>{coll({"Work"})});
    EXPECT_EQ(changed.count(), 1);
    // Filling the menu again leaves no stale entries behind.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_EQ(menu->actions().size(), 3);

    type("collectionsLineEdit", QStringLiteral("Later > Maybe"));
    EXPECT_TRUE(editor->isAddingEntry());
    EXPECT_EQ(record.collections, (QSet<VirtualPath>{coll({"Work"}), coll({"Later", "Maybe"})}));
    // "Maybe" comes first although "Work" was added earlier: the display order is not the order of
    // adding.
    EXPECT_EQ(chipOrder("collectionFlowWidget"), (QStringList{"Maybe", "Work"}));
    KeywordWidget* maybe = child<KeywordFlowWidget>("collectionFlowWidget")->chipFor(coll({"Later", "Maybe"}));
    ASSERT_NE(maybe, nullptr);
    EXPECT_EQ(maybe->findChild<QToolButton*>(QStringLiteral("removeButton"))->toolTip(),
              QStringLiteral("Remove image from this collection"));
    // Unlike a typed keyword, a typed collection is so far in the record alone; the collection
    // manager does not know it yet.
    EXPECT_FALSE(collections->containsCollection(coll({"Later", "Maybe"})));
    // The host's go-ahead. Creation may finish after the call returns, hence the wait.
    editor->createTypedEntries();
    EXPECT_TRUE(waitFor([&] { return collections->containsCollection(coll({"Later", "Maybe"})); }));
}

TEST_F(MetadataWidgetTest, PresetsAreAddedByMenuOrExactNameAndTheVirtualCopyNoteFollowsTheirCount)
{
    QSignalSpy changed(editor.get(), &MetadataWidget::metadataChanged);
    auto* note = child<QLabel>("multiplePresetsLabel");
    auto* menu = child<QToolButton>("presetsToolButton")->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QAction* warm = nullptr;
    // The presets sit one level down, in submenus; an entry without a submenu contributes an empty
    // list.
    for (QAction* sub : menu->actions()) {
        for (QAction* action : sub->menu() ? sub->menu()->actions() : QList<QAction*>()) {
            if (action->text() == QStringLiteral("Warm"))
                warm = action;
        }
    }
    ASSERT_NE(warm, nullptr);
    warm->trigger();
    EXPECT_EQ(record.presets, QSet<QString>{keys.at(0)});
    EXPECT_EQ(chipOrder("presetFlowWidget"), QStringList{"Warm"});
    // One preset needs no note. isHidden() asks for the label's own state, whatever the visibility
    // of its parents.
    EXPECT_TRUE(note->isHidden());

    // Case matters: a near name is dropped, the field emptied, no guard set.
    EXPECT_EQ(type("presetLineEdit", QStringLiteral("user > looks > cool")), 0);
    EXPECT_TRUE(child<QLineEdit>("presetLineEdit")->text().isEmpty());
    EXPECT_FALSE(editor->isAddingEntry());
    EXPECT_EQ(record.presets.size(), 1);

    // The exact name is taken from the library's search model by key, so the test does not rely on
    // how the levels are spelled out there.
    type("presetLineEdit", library->searchModel()->itemAt(library->searchModel()->indexOfIdentifier(keys.at(1))));
    EXPECT_TRUE(editor->isAddingEntry());
    EXPECT_EQ(record.presets, (QSet<QString>{keys.at(0), keys.at(1)}));
    EXPECT_EQ(chipOrder("presetFlowWidget"), (QStringList{"Cool", "Warm"}));
    EXPECT_FALSE(note->isHidden());

    // Removing a chip removes its key, and the note goes with the second chip.
    KeywordWidget* cool = child<KeywordFlowWidget>("presetFlowWidget")->chipFor(
        child<KeywordFlowWidget>("presetFlowWidget")->displayedKeywords().first());
    ASSERT_NE(cool, nullptr);
    QTest::mouseClick(cool->findChild<QToolButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    EXPECT_EQ(record.presets, QSet<QString>{keys.at(0)});
    EXPECT_TRUE(note->isHidden());

    // A preset that has left the library shows no chip, but is kept.
    record.presets.insert(QStringLiteral("<gone/Old.r1o"));
    editor->updateFromModel();
    EXPECT_EQ(chipOrder("presetFlowWidget"), QStringList{"Warm"});
    EXPECT_TRUE(record.presets.contains(QStringLiteral("<gone/Old.r1o")));
}

TEST_F(MetadataWidgetTest, APresetIsSavedFromWhatTheEditorShows)
{
    record.copyright = QStringLiteral("2026 Ada");
    record.keywords = {kw({"Travel", "Italy"})};
    record.collections = {coll({"Work"})};
    record.presets = {keys.at(1), QStringLiteral("<gone/Old.r1o")};
    editor->updateFromModel();
    // Typed but not yet left: the preset takes the field's text.
    child<QLineEdit>("captionLineEdit")->setText(QStringLiteral("On the way"));
    MetadataPreset preset;
    // setText() does not finish the editing, so the record's description has not been written; the
    // caption can come only from the field itself.
    editor->saveToPreset(&preset);
    EXPECT_EQ(preset.copyright(), QStringLiteral("2026 Ada"));
    EXPECT_EQ(preset.caption(), QStringLiteral("On the way"));
    EXPECT_EQ(preset.keywords(), QSet<VirtualPath>{kw({"Travel", "Italy"})});
    EXPECT_EQ(preset.collections(), QSet<VirtualPath>{coll({"Work"})});
    // Presets by their chips: the one that has gone is not saved.
    EXPECT_EQ(preset.presets(), QSet<QString>{keys.at(1)});
}

TEST_F(MetadataWidgetTest, TheKeywordsPopoverAddsToTheRecordAndAClickJustAfterItClosedOpensNothing)
{
    auto* button = child<QToolButton>("keywordsToolButton");
    int opened = 0;
    // The popover holds the caller until it hides: it is worked from a timer.
    std::function<void()> work = [&] {
        auto* popover = editor->findChild<KeywordsPopover*>(QStringLiteral("applyKeywordsPopover"));
        if (!popover || !popover->isVisible()) {
            QTimer::singleShot(20, editor.get(), work);
            return;
        }
        ++opened;
        QStringList headings;
        for (QLabel* label : popover->findChildren<QLabel*>())
            headings << label->text();
        EXPECT_TRUE(headings.contains(QStringLiteral("Apply Keywords")));
        // Stands in for the user's choice inside the popover; what is tested is that the editor
        // takes the keywords over.
        emit popover->addKeywordsRequested({kw({"Travel", "Italy"})});
        popover->close();
    };
    // Queued before the click, because mouseClick returns only once the popover has hidden. Queued
    // after it, nothing would close the popover.
    QTimer::singleShot(0, editor.get(), work);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(record.keywords, QSet<VirtualPath>{kw({"Travel", "Italy"})});
    EXPECT_EQ(chipOrder("keywordFlowWidget"), QStringList{"Italy"});
    // The click that closed it over the button does not open it again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(editor->findChild<KeywordsPopover*>(), nullptr);
    // Waits 100 ms beyond the rearm time, so that the next click counts as a new wish to open the
    // popover.
    QTest::qWait(MetadataWidget::kPopoverRearmMs + 100);
    QTimer::singleShot(0, editor.get(), work);
    QTest::mouseClick(button, Qt::LeftButton);
    // The same function has run again and raised the count from 1 to 2, so the button works again
    // after the pause.
    EXPECT_EQ(opened, 2);
}

TEST_F(MetadataWidgetTest, TheCopyDialogsRecordIsEditedInPlaceToo)
{
    // Declared before the editor that points at it, so the record is destroyed after the editor.
    // The null passed below takes the place of the folder model.
    IngestMetadata batch;
    MetadataWidget other;
    other.initialize(&batch, sample.manager.get(), collections.get(), nullptr);
    other.show();
    auto* caption = other.findChild<QLineEdit*>(QStringLiteral("captionLineEdit"));
    caption->setFocus();
    QTest::keyClicks(caption, QStringLiteral("Harbour"));
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(batch.description, QStringLiteral("Harbour"));
    // Without a folder model the collections menu is empty, not a crash.
    QMenu* menu = other.findChild<QToolButton*>(QStringLiteral("collectionsToolButton"))->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(menu->actions().isEmpty());
    // Focusing the editor puts the cursor into its first field.
    other.focusFirstField();
    // focusWidget() gives the child that has or would get the focus within this window, so the
    // check does not depend on the window being active.
    EXPECT_EQ(other.focusWidget(), other.findChild<QLineEdit*>(QStringLiteral("copyrightLineEdit")));
}

// Fills text, keywords, collections and two presets, enough for the virtual copy note to show, and
// keeps a picture. The one thing checked is that the picture could be saved.
TEST_F(MetadataWidgetTest, Screenshot)
{
    record.copyright = QStringLiteral("2026 Ada Example");
    record.name = QStringLiteral("Ada Example");
    record.keywords = {kw({"Travel", "Italy"}), kw({"Places", "Europe", "Rome"})};
    record.collections = {coll({"Work"})};
    record.presets = {keys.at(0), keys.at(1)};
    editor->updateFromModel();
    // Gives the new chips and the note time to be laid out before the editor is drawn.
    QTest::qWait(50);
    EXPECT_TRUE(editor->grab().save(UiGrab::keptPath(QStringLiteral("metadata-widget"))));
}
