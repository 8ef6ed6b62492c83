// The smart collection editor driven by real clicks and keys: name checks,
// criteria rows, criteria it cannot edit kept as they came, its geometry
// kept; and through the folder tree, a new smart collection created and an
// existing one edited over a real collection manager.
#include "CollectionManager.h"
#include "ColorLabelMultiSelect.h"
#include "FlagMultiSelect.h"
#include "EditSmartCollection.h"
#include "FolderItemsModel.h"
#include "FolderItemsProxyModel.h"
#include "FolderView.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordsPopover.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MediaItemPropertyID.h"
#include "OneVolume.h"
#include "PicklistWidget.h"
#include "SVDRange.h"
#include "SVDString.h"
#include "SVDVirtualPaths.h"
#include "RecordedBoxes.h"
#include "SearchCriteriaWidget.h"
#include "StarRatingWidget.h"
#include "TestItems.h"
#include "UiTestApplication.h"
#include "WaitFor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace {

// Clears the application's stored settings on both sides of each test. The dialog carries its size
// over from one instance to the next, so without this a size left by one test could shape the
// dialog of another.
class EditSmartCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

} // namespace

// Each refused name gets a dialog of its own, clicked by hand without a modal loop. The accepted
// name goes through createSmartCollection, which runs the dialog modally and hands the result back
// in the query.
TEST_F(EditSmartCollectionTest, NamesThatCannotBeStoredOrAreTakenAreRefusedAndTheDialogStaysOpen)
{
    // The dialog is told that "Holidays" exists. The last two cases show how names are compared: "
    // holidays " loses its blanks and then matches "Holidays" whatever the case of its letters. A
    // name of blanks alone counts as empty.
    const struct
    {
        const char* typed;
        // Title and text of the expected box in one string, parted by a colon.
        const char* message;
    } cases[] = {
        { "", "Bad Collection Name: You must specify a collection name" },
        { "   ", "Bad Collection Name: You must specify a collection name" },
        { "Sea|side", "Bad Collection Name: A collection name cannot contain | or ;" },
        { "a;b", "Bad Collection Name: A collection name cannot contain | or ;" },
        { "HOLIDAYS", "Bad Collection Name: A collection with that name already exists" },
        { " holidays ", "Bad Collection Name: A collection with that name already exists" },
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the comparison below sees just the box raised by this case's
        // click.
        RecordedBoxes boxes;
        EditSmartCollection dialog({ QStringLiteral("Holidays") }, nullptr, nullptr, nullptr, true);
        // The dialog starts without rows; the caller adds the first one.
        dialog.addCriteria(EditSmartCollection::defaultTerm());
        dialog.show();
        type(dialog.nameEdit(), QLatin1String(c.typed));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.shown, QStringList { QLatin1String(c.message) }) << c.typed;
        // Rejected is also the result a QDialog starts with, so this rules out acceptance but does
        // not show that the dialog stayed open. The visibility check after it does that.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.typed;
        EXPECT_TRUE(dialog.isVisible()) << c.typed;
        // The whole name is left selected, so the user's next key replaces it.
        EXPECT_EQ(dialog.nameEdit()->selectedText(), dialog.nameEdit()->text()) << c.typed;
    }

    // A free name, blanks around it, is taken trimmed.
    RecordedBoxes boxes;
    MediaItemsQuery query;
    // Queued before the call below, because createSmartCollection returns only once its dialog has
    // closed. The timer fires inside the dialog's own event loop, where the dialog is the active
    // modal widget; started after the call, it would come too late to close it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<EditSmartCollection*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        type(dialog->nameEdit(), QStringLiteral("  Best of Iceland  "));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(EditSmartCollection::createSmartCollection(query, { QStringLiteral("Holidays") }, nullptr, nullptr,
                                                           nullptr, nullptr));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('\n').toStdString();
    // Only the outer blanks go; those between the words stay.
    EXPECT_EQ(query.name(), QStringLiteral("Best of Iceland"));
}

// Follows one dialog from one row to two and back, checking that the match picker and the remove
// buttons are enabled only while there are two rows, then reads the query without pressing OK.
TEST_F(EditSmartCollectionTest, ANewCollectionTakesEveryImageAndRowsFollowTheirCount)
{
    // The last argument chooses between the two uses of the dialog: true gives the "Create"
    // wording, false, as in the next test, "Edit Smart Collection" and "Save".
    EditSmartCollection dialog({}, nullptr, nullptr, nullptr, true);
    dialog.addCriteria(EditSmartCollection::defaultTerm());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create Smart Collection"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("Create"));
    QStringList texts;
    // Texts are gathered from the visible labels, so the check depends neither on an object name
    // nor on a label that is hidden.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("of the following criteria:"))) << texts.join('|').toStdString();
    ASSERT_EQ(dialog.criteria().size(), 1);
    // The picker's data is the query's mode: 1 here comes out as mode() 1 further down, and the
    // next test stores 0 and finds 0 in the picker.
    EXPECT_EQ(dialog.matchPicklist()->currentData().toInt(), 1);
    EXPECT_FALSE(dialog.matchPicklist()->isEnabled());
    // The last remaining row cannot be removed, so a dialog that has a row keeps at least one.
    EXPECT_FALSE(dialog.criteria().first()->removeButton()->isEnabled());

    QTest::mouseClick(dialog.addCriteriaButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.criteria().size(), 2);
    EXPECT_TRUE(dialog.matchPicklist()->isEnabled());
    for (SearchCriteriaWidget* row : dialog.criteria())
        EXPECT_TRUE(row->removeButton()->isEnabled());
    // The row must leave criteria() within the click itself: its size is checked at once, with no
    // event processing in between.
    QTest::mouseClick(dialog.criteria().last()->removeButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.criteria().size(), 1);
    EXPECT_FALSE(dialog.matchPicklist()->isEnabled());
    EXPECT_FALSE(dialog.criteria().first()->removeButton()->isEnabled());

    // The default criterion matches an unrated image and a five-star one.
    type(dialog.nameEdit(), QStringLiteral("All"));
    // query() reads the rows and the name as they stand, so the dialog need not be accepted first.
    const MediaItemsQuery query = dialog.query();
    EXPECT_EQ(query.query()->mode(), 1);
    ASSERT_EQ(query.query()->terms().size(), 1);
    // The item is given no rating, which a rating criterion could easily leave out; the default
    // one has to let it in.
    auto unrated = makeItem(UiTestApplication::testHome(), QStringLiteral("a.jpg"));
    EXPECT_TRUE(query.matches(MediaItemPtr(unrated)));
}

// Loads three stored criteria, two of which the rows can only carry along and one they can edit.
// Untouched, the dialog must give back an equal query; after the third row changes, the first two
// must still hold their old values in their old places.
TEST_F(EditSmartCollectionTest, RowsGiveTheCriteriaTypedAndKeepThoseTheyCannotEdit)
{
    // An ISO range and a keyword criterion come back unchanged.
    const MediaItemsQuery::Term iso { MPR_ISO, SearchValue(std::make_unique<SVDRange>(100, true, true, 800, true, false)) };
    // Text typed into a row comes out case-insensitive, as "glacier" does at the end of this test.
    // This criterion is case-sensitive, so the row has to keep it whole instead of offering it for
    // editing.
    const MediaItemsQuery::Term caseSensitive {
        MPR_FileName, SearchValue(std::make_unique<SVDString>(QStringLiteral("IMG"), StringMatchMode::StartsWith,
                                                              Qt::CaseSensitive))
    };
    // A range with no lower end and 2 as its upper end, which the row can show as a comparison and
    // a number of stars.
    const MediaItemsQuery::Term rating { MPR_StarRating,
                                         SearchValue(std::make_unique<SVDRange>(QVariant(), false, false, 2, true, true)) };
    const MediaItemsQuery stored({ iso, caseSensitive, rating }, 0, QStringLiteral("Mixed"));
    EditSmartCollection dialog({}, nullptr, nullptr, nullptr, false);
    // Makes one row for each stored term, in the stored order, so no default row is added
    // beforehand.
    dialog.setQuery(stored);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Smart Collection"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Mixed"));
    EXPECT_EQ(dialog.matchPicklist()->currentData().toInt(), 0);
    ASSERT_EQ(dialog.criteria().size(), 3);
    // A disabled property picker marks a row that keeps its criterion as it came; the rating row's
    // picker is used further down to change its property.
    EXPECT_FALSE(dialog.criteria().at(0)->propertyPicker()->isEnabled());
    EXPECT_FALSE(dialog.criteria().at(1)->propertyPicker()->isEnabled());
    // The rating row reads "at most 2".
    SearchCriteriaWidget* stars = dialog.criteria().at(2);
    EXPECT_EQ(stars->ratingBox()->starRating(), 2);
    EXPECT_EQ(stars->comparisonPicker()->currentText(), QStringLiteral("at most"));

    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    // The picture is taken only when the environment names a folder for it. Pending events run
    // first, so that the layout has settled before the grab.
    if (!shots.isEmpty()) {
        QApplication::processEvents();
        dialog.grab().save(shots + QStringLiteral("/edit-smart-collection.png"));
    }
    for (SearchCriteriaWidget* row : dialog.criteria())
        EXPECT_TRUE(row->isVisible());
    // Unchanged, the query is the stored one.
    EXPECT_EQ(dialog.query(), stored);

    // The rating row becomes a caption text; an empty one is a criterion too.
    stars->propertyPicker()->setCurrentIndex(stars->propertyPicker()->findData(qint64(MPR_Description)));
    // Starts recording just before validate(), so a box about the empty text would be caught here.
    // Empty keywords, colour labels and flags are refused in the tests below; an empty text is
    // not.
    RecordedBoxes boxes;
    EXPECT_TRUE(stars->validate(&dialog));
    EXPECT_TRUE(boxes.shown.isEmpty());
    QTest::keyClicks(stars->textEdit(), QStringLiteral("glacier"));
    // Copied into a list of its own, since the query it comes from is a temporary that ends with
    // this statement.
    const QList<MediaItemsQuery::Term> terms = dialog.query().query()->terms();
    ASSERT_EQ(terms.size(), 3);
    EXPECT_EQ(terms.at(0).property, qint64(MPR_ISO));
    // Compares what the values hold. The row's value and the stored one may be separate objects,
    // so comparing their addresses would prove nothing.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(terms.at(0).value, iso.value));
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(terms.at(1).value, caseSensitive.value));
    EXPECT_EQ(terms.at(2).property, qint64(MPR_Description));
    // A freshly chosen text property starts out as a case-insensitive "contains" search.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(
        terms.at(2).value,
        SearchValue(std::make_unique<SVDString>(QStringLiteral("glacier"), StringMatchMode::Contains, Qt::CaseInsensitive))));
}

// The first dialog is neither accepted nor cancelled; leaving the inner scope destroys it, and by
// then its size must have been stored.
TEST_F(EditSmartCollectionTest, TheDialogReopensAtTheSizeItWasClosedAt)
{
    {
        EditSmartCollection dialog({}, nullptr, nullptr, nullptr, true);
        dialog.show();
        dialog.resize(700, 420);
        // Lets the pending resize reach the dialog before it goes away.
        QApplication::processEvents();
    }
    EditSmartCollection again({}, nullptr, nullptr, nullptr, true);
    // Checked without show(), so the constructor itself must have restored the size.
    EXPECT_EQ(again.size(), QSize(700, 420));
}

// Through the tree over a real collection manager: "New Smart Collection..."
// on the collections root creates and selects one; editing it replaces it
// under its new name; a cancelled edit changes nothing.
TEST_F(EditSmartCollectionTest, TheTreeCreatesAndEditsSmartCollections)
{
    // The folder tree and the collections get separate temporary folders, so the test starts
    // without collections of its own making and both folders vanish with it.
    QTemporaryDir dir(UiTestApplication::testHome() + QStringLiteral("/smart-XXXXXX"));
    QTemporaryDir store;
    OneVolume volume(dir.path());
    CollectionManager collections(store.path(), nullptr);
    FolderView::Services services;
    services.volumeSource = &volume;
    QStringList warnings;
    // Warnings are collected instead of shown, so none can stop the test waiting for a click. The
    // list is captured by reference and declared before the view, which therefore goes away first.
    services.warn = [&](const QString& title, const QString& text) { warnings << title + QLatin1String(": ") + text; };
    // The prompts report to the same list, so the check at the end covers both ways of warning.
    services.prompts.warn = services.warn;
    FolderView view(nullptr, &collections, nullptr, nullptr, services);
    view.initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    view.resize(300, 500);
    view.show();
    // The view shows the proxy's rows, so an index of the folder model has to be mapped before it
    // means anything there.
    const QModelIndex root = view.proxyModel()->mapFromSource(view.folderModel()->collectionsRootIndex());
    ASSERT_TRUE(root.isValid());

    QAction* create = view.findChild<QAction*>(QStringLiteral("newSmartCollection"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), QStringLiteral("New Smart Collection..."));
    // Queued before trigger(), which runs the dialog modally. The command has already put in the
    // default row, so there is a first criterion whose stars can be set.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<EditSmartCollection*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        type(dialog->nameEdit(), QStringLiteral("Starred"));
        SearchCriteriaWidget* row = dialog->criteria().first();
        row->ratingBox()->setStarRating(3);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    create->trigger();
    const VirtualPath starred(VirtualPath::CollectionScheme, QStringList { "Starred" });
    // The new row may appear and be selected after trigger() has returned, so the test waits for
    // it instead of checking at once.
    ASSERT_TRUE(waitFor([&] { return view.kindOf(view.currentIndex()) == 5; }));
    EXPECT_EQ(view.currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Starred"));
    // The row's path carries the whole query, name and criteria together. It can be decoded here
    // without asking the manager, and an unchanged path further down means that nothing in the
    // query changed.
    const MediaItemsQuery created = MediaItemsQuery::fromVirtualPath(VirtualPath(view.pathOf(view.currentIndex())));
    ASSERT_EQ(created.query()->terms().size(), 1);
    // Three stars on the default row read "at least 3": a range that begins at 3 and has no upper
    // end.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(created.query()->terms().first().value,
                                                   SearchValue(std::make_unique<SVDRange>(3, true, true, QVariant(), false, false))));

    // Cancelled: nothing changes.
    const QString before = view.pathOf(view.currentIndex());
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<EditSmartCollection*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        type(dialog->nameEdit(), QStringLiteral("Gone"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    view.editSmartCollection(view.currentIndex());
    // The name typed before Cancel must not reach the path, and the selection must stay on the
    // same collection.
    EXPECT_EQ(view.pathOf(view.currentIndex()), before);

    // Edited: a new name and rating; the old one is gone.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<EditSmartCollection*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nameEdit()->text(), QStringLiteral("Starred"));
        // type() replaces what the field holds; were it to append, the name would become
        // "StarredFive Stars" and the wait below would fail.
        type(dialog->nameEdit(), QStringLiteral("Five Stars"));
        dialog->criteria().first()->ratingBox()->setStarRating(5);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    view.editSmartCollection(view.currentIndex());
    // Waits for the selection to arrive at the collection under its new name, since the edit
    // replaces the old row.
    ASSERT_TRUE(waitFor([&] { return view.currentIndex().data(Qt::DisplayRole).toString() == QStringLiteral("Five Stars"); }));
    // Fetched afresh: a plain QModelIndex is not meant to be kept across changes to its model.
    const QModelIndex collectionsRoot = view.folderModel()->collectionsRootIndex();
    QStringList names;
    for (int row = 0; row < view.folderModel()->rowCount(collectionsRoot); ++row)
        names << view.folderModel()->index(row, 0, collectionsRoot).data(Qt::DisplayRole).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Five Stars"))) << names.join(',').toStdString();
    // Both names are checked, because an edit that added the new collection but left the old one
    // would pass the check for the new name alone.
    EXPECT_FALSE(names.contains(QStringLiteral("Starred"))) << names.join(',').toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// A colour label or flag criterion with nothing chosen is refused: stored,
// it would read back as "no label" or "unflagged".
TEST_F(EditSmartCollectionTest, AColourOrFlagCriterionNeedsAChoice)
{
    // One property that needs a choice, with the box expected when OK is clicked without one.
    struct Case
    {
        qint64 property;
        const char* warning;
    } const cases[] = {{MPR_ColorLabel, "Empty Color Labels: Color labels cannot be empty"},
                       {MPR_PickFlag, "Empty Flags: Flags cannot be empty"}};
    for (const Case& c : cases) {
        EditSmartCollection dialog({}, nullptr, nullptr, nullptr, true);
        dialog.addCriteria(EditSmartCollection::defaultTerm());
        dialog.show();
        SearchCriteriaWidget* row = dialog.criteria().first();
        row->propertyPicker()->setCurrentIndex(row->propertyPicker()->findData(c.property));
        // Both selectors are emptied whichever property is under test, so one loop body serves
        // both cases.
        row->colorSelect()->setSelection(QSet<ColorLabelPicker::ColorLabel> {});
        row->flagSelect()->setSelection(QSet<int> {});
        type(dialog.nameEdit(), QStringLiteral("Chosen"));
        {
            // The scope ends this recorder before the next one is made, so the two do not overlap
            // and the second starts empty.
            RecordedBoxes boxes;
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            EXPECT_EQ(boxes.shown, QStringList { QString::fromLatin1(c.warning) });
        }
        EXPECT_TRUE(dialog.isVisible()) << c.warning;
        // One button chosen, the row is usable.
        QTest::mouseClick(c.property == MPR_ColorLabel ? row->colorSelect()->buttons().first()
                                                       : row->flagSelect()->findChild<QAbstractButton*>(),
                          Qt::LeftButton);
        RecordedBoxes none;
        // validate() is called directly, so the row is judged on its own and the dialog is not
        // accepted.
        EXPECT_TRUE(row->validate(&dialog)) << c.warning;
        EXPECT_TRUE(none.shown.isEmpty());
    }
}

// First an empty keyword line is refused, then a typed one is turned into a query, encoded,
// decoded and shown in a second dialog, which must offer the same criterion for editing.
TEST_F(EditSmartCollectionTest, AKeywordCriterionIsTypedAsALineAndReadBackAsItWasStored)
{
    EditSmartCollection dialog({}, nullptr, nullptr, nullptr, true);
    dialog.addCriteria(EditSmartCollection::defaultTerm());
    dialog.show();
    SearchCriteriaWidget* row = dialog.criteria().first();
    row->propertyPicker()->setCurrentIndex(row->propertyPicker()->findData(qint64(MPR_Keywords)));
    row->comparisonPicker()->setCurrentIndex(row->comparisonPicker()->findText(QStringLiteral("contain any of")));
    type(dialog.nameEdit(), QStringLiteral("North"));
    {
        RecordedBoxes boxes;
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_EQ(boxes.shown, QStringList { QStringLiteral("Empty Keywords: Keywords cannot be empty") });
    }
    QTest::keyClicks(row->keywordsEdit(), QStringLiteral("Iceland, Glacier"));
    // Return was not pressed: what still stands in the line counts. The comma parts the keywords,
    // so "Iceland, Glacier" gives two paths of one level each, without the blank.
    const MediaItemsQuery query = dialog.query();
    ASSERT_EQ(query.query()->terms().size(), 1);
    const MediaItemsQuery::Term term = query.query()->terms().first();
    // Keywords are stored as the images' virtual paths.
    EXPECT_EQ(term.property, qint64(MPR_VirtualPaths));
    // A set, so the order in which the keywords were typed does not matter.
    const VirtualPathSet expected { VirtualPath(VirtualPath::KeywordScheme, QStringList { "Iceland" }),
                                    VirtualPath(VirtualPath::KeywordScheme, QStringList { "Glacier" }) };
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(
        term.value, SearchValue(std::make_unique<SVDVirtualPaths>(expected, SetMatchMode::Any))));

    // Stored and decoded again, the row edits it rather than keeping it.
    const MediaItemsQuery stored = MediaItemsQuery::decode(query.encode());
    EditSmartCollection again({}, nullptr, nullptr, nullptr, false);
    again.setQuery(stored);
    SearchCriteriaWidget* back = again.criteria().first();
    // An enabled picker shows that the row took the criterion apart and did not merely keep it, as
    // it does with the ISO range above.
    EXPECT_TRUE(back->propertyPicker()->isEnabled());
    // The stored property is MPR_VirtualPaths, yet the row must present it as keywords again.
    EXPECT_EQ(back->propertyPicker()->currentData().toLongLong(), qint64(MPR_Keywords));
    EXPECT_EQ(back->comparisonPicker()->currentText(), QStringLiteral("contain any of"));
    EXPECT_EQ(again.query().query()->terms().size(), 1);
    // The second dialog's untouched row builds the same value again, so opening and saving changes
    // nothing.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(again.query().query()->terms().first().value, term.value));
}

// Keywords and collections are typed, picked from the collections menu or
// the keywords popover and shown as chips; a keyword the catalog lacks is
// made only when the dialog is accepted, and collections are never made.
TEST_F(EditSmartCollectionTest, KeywordAndCollectionCriteriaCollectChipsAndMakeNewKeywordsOnlyOnOk)
{
    QTemporaryDir dir(UiTestApplication::testHome() + QStringLiteral("/smart-XXXXXX"));
    QTemporaryDir store;
    QTemporaryDir keywordStore;
    OneVolume volume(dir.path());
    CollectionManager collections(store.path(), nullptr);
    KeywordManager keywords(keywordStore.path(), nullptr);
    const VirtualPath iceland(VirtualPath::KeywordScheme, QStringList { "Iceland" });
    const VirtualPath aurora(VirtualPath::KeywordScheme, QStringList { "Sky", "Aurora" });
    // One keyword is made beforehand and the other is left out, so the test can tell when the
    // missing one is created.
    keywords.createKeywords({ iceland });
    ASSERT_TRUE(keywords.containsKeyword(iceland));
    const VirtualPath trip(VirtualPath::CollectionScheme, QStringList { "Trip" });
    collections.addCollection(trip);
    FolderView::Services services;
    services.volumeSource = &volume;
    // The view is not shown; it is here for its folder model, from which the dialog takes the
    // entries of the collections menu.
    FolderView view(nullptr, &collections, nullptr, nullptr, services);
    view.initialize(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    EditSmartCollection dialog({}, &keywords, &collections, view.folderModel(), true);
    dialog.addCriteria(EditSmartCollection::defaultTerm());
    dialog.addCriteria(EditSmartCollection::defaultTerm());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    type(dialog.nameEdit(), QStringLiteral("North"));
    SearchCriteriaWidget* words = dialog.criteria().at(0);
    SearchCriteriaWidget* groups = dialog.criteria().at(1);
    words->propertyPicker()->setCurrentIndex(words->propertyPicker()->findData(qint64(MPR_Keywords)));
    groups->propertyPicker()->setCurrentIndex(groups->propertyPicker()->findData(qint64(MPR_Collections)));
    EXPECT_TRUE(words->keywordsEdit()->isVisible());
    EXPECT_TRUE(groups->collectionsEdit()->isVisible());
    EXPECT_EQ(words->comparisonPicker()->currentText(), QStringLiteral("contain any of"));
    EXPECT_EQ(groups->comparisonPicker()->currentText(), QStringLiteral("any of"));

    // Return commits: two chips, one of two levels, and a short pause in
    // which OK is not taken; the new keyword is not made yet.
    QTest::keyClicks(words->keywordsEdit(), QStringLiteral("Iceland; Sky > Aurora"));
    QTest::keyClick(words->keywordsEdit(), Qt::Key_Return);
    // The semicolon parts the keywords and ">" parts the levels of one: "Sky > Aurora" is a single
    // keyword with the path Sky, Aurora.
    EXPECT_EQ(words->keywords(), (VirtualPathSet { iceland, aurora }));
    EXPECT_TRUE(words->keywordsEdit()->text().isEmpty());
    EXPECT_TRUE(words->isCommitPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !words->isCommitPending(); }, 1000));
    // Becoming a chip does not add the keyword to the catalog, even once the pause is over.
    EXPECT_FALSE(keywords.containsKeyword(aurora));
    // A chip's removal takes the keyword out.
    emit words->keywordFlow()->removeKeywordsRequested({ iceland });
    EXPECT_EQ(words->keywords(), VirtualPathSet { aurora });

    // The collections menu lists the catalog's collections; a typed one is
    // taken as it stands.
    emit groups->collectionMenu()->aboutToShow();
    QAction* tripEntry = nullptr;
    for (QAction* action : groups->collectionMenu()->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Trip"))
            tripEntry = action;
    // The entry may be a child object of the menu or merely listed in its actions, so both places
    // are searched.
    for (QAction* action : groups->collectionMenu()->actions())
        if (action->text() == QStringLiteral("Trip"))
            tripEntry = action;
    ASSERT_NE(tripEntry, nullptr);
    tripEntry->trigger();
    QTest::keyClicks(groups->collectionsEdit(), QStringLiteral("Someday"));
    QTest::keyClick(groups->collectionsEdit(), Qt::Key_Return);
    const VirtualPath someday(VirtualPath::CollectionScheme, QStringList { "Someday" });
    EXPECT_EQ(groups->collections(), (VirtualPathSet { trip, someday }));

    // The key button opens the keywords popover once; a click just after it
    // closed opens nothing.
    int opened = 0;
    // The click on the key button returns only after the popover has closed, so the closing has to
    // be queued first. Where no popover is found, nothing is counted.
    const auto closeAny = [&] {
        QTimer::singleShot(50, [&] {
            if (auto* popover = words->findChild<KeywordsPopover*>(QStringLiteral("keywordsPopover"))) {
                ++opened;
                popover->close();
            }
        });
    };
    closeAny();
    QTest::mouseClick(words->keywordsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Stays true for a while after the closing, and this is what holds off the second click.
    EXPECT_TRUE(words->isPopoverOpen());
    // Queued again for the second click too: a popover opened by mistake would be counted and
    // closed instead of holding up the test.
    closeAny();
    QTest::mouseClick(words->keywordsButton(), Qt::LeftButton);
    // Longer than the 50 ms of the timer, so the second closing attempt has run before the count
    // is read.
    QTest::qWait(100);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !words->isPopoverOpen(); }, 2000));

    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        dialog.resize(700, 360);
        QTest::qWait(300);
        dialog.grab().save(shots + QStringLiteral("/smart-collection-keywords-and-collections.png"));
    }
    // OK: the keyword is made now, the typed collection never.
    QTest::qWait(20);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Created by accepting the dialog, from the chip that stayed. "Iceland" was removed as a chip
    // but remains in the catalog.
    EXPECT_TRUE(keywords.containsKeyword(aurora));
    EXPECT_FALSE(collections.containsCollection(someday));
    const QList<MediaItemsQuery::Term> terms = dialog.query().query()->terms();
    ASSERT_EQ(terms.size(), 2);
    // The value is held through its base type. The pointer reaches into the local list of terms,
    // which outlives its use here.
    const auto* typed = dynamic_cast<const SVDVirtualPaths*>(terms.at(1).value.data());
    ASSERT_NE(typed, nullptr);
    // Rebuilt as a set, so the order of the stored paths does not matter.
    EXPECT_EQ(VirtualPathSet(typed->paths.begin(), typed->paths.end()), (VirtualPathSet { trip, someday }));
}
