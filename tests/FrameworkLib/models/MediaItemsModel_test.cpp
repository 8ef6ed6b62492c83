/*
 * Checks how a media items model answers, writes and announces item data. Items come from
 * browserItem and are placed in a Browser, which empties the model first and keeps Qt's model
 * tester attached. The tests then write through setData, the many-item writers or the undo hooks,
 * and compare three views of the result: the item itself, QSignalSpy records of the model's
 * signals, and a RecordingItemHandler that hears the notices other handlers get. Spies and
 * handlers are made after the Browser is filled, so that they record only the writes under test.
 */
#include "BrowserTestItems.h"
#include "MediaItemPropertyID.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "MediaParamsHistory.h"
#include "PartialPreset.h"
#include "SimpleMediaItemsModel.h"
#include "StatefulDoubleVector2.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Model = MediaItemsModel;

// Each key packs four ASCII letters, the first in the highest byte, so 0x43 0x72 0x41 0x72 spells
// the constant's own name without its k. The last test pairs this one with CropAspectRole and
// kCrRt with CropRotationRole.
const int kCrAr = 0x43724172;
const int kCrRt = 0x43725274;

// A simple model holding exactly the given items, under the model tester.
struct Browser
{
    // By the time this body runs the tester member is already watching the model, so the removals
    // and the appends below are checked as well.
    explicit Browser(const QList<std::shared_ptr<ImageMediaItem>>& items = {})
    {
        // A new model may already hold items left in the process's pool by earlier tests. Row 0 is
        // removed again and again because the rows after it move up. Without this the row numbers
        // used in the tests would not match the items passed in.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        // Appending in list order makes row i show items[i], which every at(i) in the tests relies
        // on.
        for (const auto& item : items)
            model.appendMediaItem(item);
    }
    QModelIndex at(int row) const { return model.index(row, 0); }

    // The model must stay declared before the tester: the tester takes its address on
    // construction, and members are destroyed in reverse order, so the tester goes first. In Fatal
    // mode a broken model rule ends the whole test program instead of failing one test.
    SimpleMediaItemsModel model;
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
};

// Builds an edit with the given number of layers. A new MediaParams already counts as one layer,
// so the loop starts at 1: editWithLayers(3) appends twice, and editWithLayers(1) returns the
// default edit.
MediaParams editWithLayers(int layers)
{
    MediaParams edit;
    for (int i = 1; i < layers; ++i)
        edit.appendLayer();
    return edit;
}

// The roles are written as numbers, so a role that is inserted or renumbered in the enum shows up
// here. A role with a sort role of its own maps to another number (258 sorts by 322); the others
// sort by themselves. A role without a title or key answers with an empty string.
TEST(MediaItemRoles, TitlesKeysAndSortRolesFollowTheRoleTable)
{
    struct Case { int role; const char* title; const char* key; int sortRole; };
    const Case cases[] = {
        { 257, "", "", 257 },
        { 258, "Filename", "FileName", 322 },
        { 259, "Path", "FilePath", 321 },
        { 260, "Path", "Path", 323 },
        { 261, "File Extension", "FileExtension", 261 },
        { 262, "File Size", "FileSize", 324 },
        { 266, "", "", 266 },
        { 271, "35mm Focal", "35mmFocalLength", 271 },
        { 295, "Collections", "", 295 },
        { 309, "CamNeutral", "", 309 },
        { 320, "", "", 320 },
        { 357, "", "", 357 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(Model::roleDisplayName(c.role), QString::fromUtf8(c.title));
        EXPECT_EQ(Model::roleKey(c.role), QString::fromUtf8(c.key));
        EXPECT_EQ(Model::sortRole(c.role), c.sortRole);
    }
}

TEST(MediaItemRoles, RoleGroupsTellWhatAChangeTouches)
{
    // In Qt's dataChanged an empty role list means that anything may have changed, so both group
    // checks must answer true for it.
    EXPECT_TRUE(Model::rolesAffectImage({}));
    EXPECT_FALSE(Model::rolesAffectImage({ 278 }));
    // One role of the group is enough: 278 alone does not touch the image, but together with 313
    // the list does.
    EXPECT_TRUE(Model::rolesAffectImage({ 278, 313 }));
    EXPECT_TRUE(Model::rolesAffectRatingFlagLabel({}));
    EXPECT_TRUE(Model::rolesAffectRatingFlagLabel({ 278 }));
    EXPECT_TRUE(Model::rolesAffectRatingFlagLabel({ 279 }));
    EXPECT_FALSE(Model::rolesAffectRatingFlagLabel({ 315 }));
    // The result starts with 315, the role of the edit as a whole, followed by one role for each
    // known key in the order of the keys.
    EXPECT_EQ(Model::rolesForParamKeys({ kCrAr, kCrRt }), (QVector<int> { 315, 312, 313 }));
    // An unknown key adds nothing, and a repeated key repeats its role: three keys with one
    // unknown give 315, 313, 313. Callers must not expect a list without duplicates.
    EXPECT_EQ(Model::rolesForParamKeys({ kCrRt, 0x41424344, kCrRt }), (QVector<int> { 315, 313, 313 }));
}

// The roles are worked out from the item's present value and the new one, so the question has to
// be asked before the item is changed.
TEST(MediaItemRoles, ChangeRolesAddTheRolesAValueDerivesFrom)
{
    const auto item = browserItem("/a/one.jpg");
    // Only the folder changes: the path and the folder, not the name.
    EXPECT_EQ(Model::rolesForPropertyChange(MPR_FilePath, item,
                                            QVariant::fromValue(FilePathString("/b/", "one.jpg"))),
              (QVector<int> { 259, 260 }));
    // A new name also changes the full path, so 259 comes along with 258, while the folder role
    // 260 stays out.
    EXPECT_EQ(Model::rolesForPropertyChange(MPR_FileName, item, "two.jpg"), (QVector<int> { 258, 259 }));
    EXPECT_EQ(Model::rolesForPropertyChange(MPR_FileValidity, item, 2), (QVector<int> { 290, 289 }));
    EXPECT_TRUE(Model::rolesForPropertyChange(MPR_FileModificationTime, item, QDateTime()).isEmpty());
    const auto other = browserItem("/a/two.jpg");
    StatefulDoubleVector2 pair;
    pair.state = 1;
    EXPECT_EQ(Model::rolesForItemsPropertyChange(MPR_WhitePoint, { item, other }, pair.toVariant()),
              (QVector<int> { 300 }));
    // Where the single-item form gives an empty list for a property without a role, this form
    // gives -1. The two are not interchangeable, since an empty list handed to dataChanged would
    // stand for all roles.
    EXPECT_EQ(Model::rolesForItemsPropertyChange(MPR_FileModificationTime, { item }, QDateTime()),
              (QVector<int> { -1 }));
    MediaParams twoLayers = editWithLayers(2);
    twoLayers.setCurrentLayer(1);
    // Role 315 is reported even for two equal edits, as the next check shows. Role 331 joins it
    // here, where the new edit has a second layer and that layer is current.
    EXPECT_EQ(Model::rolesForParamsChange(MediaParams(), twoLayers), (QSet<int> { 315, 331 }));
    EXPECT_EQ(Model::rolesForParamsChange(MediaParams(), MediaParams()), (QSet<int> { 315 }));
}

TEST(MediaItemsModel, DataAnswersEveryRoleOfAValidItem)
{
    auto master = browserItem(QString::fromUtf8("/a/Cafe\xCC\x81.jpg"), 3, "Red", 1);
    // 0x19 is binary 0011001. Bit 0 is set, so the flash fired; bits 1 and 2 give return 0; bits 3
    // and 4 are both set and give mode 3; bits 5 and 6, for no flash function and red-eye
    // reduction, are clear.
    master->setProperty(MPR_Flash, 0x19);
    const MediaItemPtr copy = master->createVirtualCopy();
    // The cast is unchecked and relies on a copy of an image item being an image item too. The
    // copy sits in row 1.
    Browser browser({ master, std::static_pointer_cast<ImageMediaItem>(copy) });
    const QModelIndex first = browser.at(0);
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), QString::fromUtf8("Cafe\xCC\x81.jpg"));
    // The stored name ends in a plain e followed by the combining accent U+0301. The text role
    // gives the composed letter U+00E9, while DisplayRole above keeps the name as stored, so the
    // two strings look alike but do not compare equal.
    EXPECT_EQ(first.data(Model::FileNameTextRole).toString(), QString::fromUtf8("Caf\xC3\xA9.jpg"));
    EXPECT_EQ(first.data(Model::PathTextRole).toString(), "/a/");
    EXPECT_EQ(first.data(Model::StarRatingRole).toInt(), 3);
    EXPECT_EQ(first.data(Model::MediaItemRole).value<MediaItemPtr>(), master);
    EXPECT_FALSE(first.data(Model::IsVirtualCopyRole).toBool());
    EXPECT_TRUE(browser.at(1).data(Model::IsVirtualCopyRole).toBool());
    // Flash word 0x19: fired, return 0, mode 3, no function, no red-eye.
    EXPECT_TRUE(first.data(Model::FlashFiredRole).toBool());
    EXPECT_EQ(first.data(Model::FlashReturnRole).toInt(), 0);
    EXPECT_EQ(first.data(Model::FlashModeRole).toInt(), 3);
    EXPECT_FALSE(first.data(Model::FlashFunctionRole).toBool());
    EXPECT_FALSE(first.data(Model::FlashRedEyeRole).toBool());
    // These roles have no value in data(), not even the file name as a fallback. The display
    // parameters among them, such as the layer to show, are read through displayParamValue
    // instead.
    for (int role = 325; role <= 330; ++role)
        EXPECT_FALSE(first.data(role).isValid()) << role;
    EXPECT_FALSE(browser.model.data(QModelIndex(), Model::FileNameRole).isValid());
    EXPECT_EQ(browser.model.flags(first), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // An item that is not filled loses all its flags, so views can neither select nor edit it
    // until it is filled.
    master->setFilled(false);
    EXPECT_EQ(browser.model.flags(first), Qt::NoItemFlags);
}

// A role without a property of its own, Qt's text roles among them, reads
// the file name; Qt's roles of other types (a font, a check state, a size)
// read nothing, as Qt's views expect.
TEST(MediaItemsModel, RolesWithoutAPropertyReadTheFileName)
{
    Browser browser({ browserItem("/a/river.jpg") });
    // 255 is the last number below Qt::UserRole (256), and 310, 314 and 320 lie above it, so the
    // fallback is tested on both sides of that border.
    for (int role : { int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::StatusTipRole),
                      int(Qt::WhatsThisRole), int(Qt::AccessibleTextRole), 255, 310, 314, 320 }) {
        SCOPED_TRACE(role);
        EXPECT_EQ(browser.at(0).data(role).toString(), "river.jpg");
    }
    // A file name returned here would do harm in a view: Qt's item delegate draws a check box as
    // soon as CheckStateRole holds a valid value, and takes fonts, brushes and sizes from the
    // other roles.
    for (int role : { int(Qt::DecorationRole), int(Qt::FontRole), int(Qt::TextAlignmentRole),
                      int(Qt::ForegroundRole), int(Qt::CheckStateRole), int(Qt::SizeHintRole) }) {
        SCOPED_TRACE(role);
        EXPECT_FALSE(browser.at(0).data(role).isValid());
    }
}

TEST(MediaItemsModel, TheReferencePairRoleFollowsTheWhitePointTheImageReports)
{
    // Stored white and edit engine: older edits answer with the stored
    // pair's state, newer ones always have a white from the profile.
    // Only raw and DNG files carry the pair at all.
    const struct { const char* what; const char* path; bool stored; int engine; bool set; } cases[] = {
        { "no stored white, older edit", "/w/a.dng", false, 3, false },
        { "a stored white, older edit", "/w/a.dng", true, 3, true },
        { "no stored white, newer edit", "/w/a.cr2", false, 4, true },
        { "a JPEG with a stored white", "/w/a.jpg", true, 3, false },
        { "a JPEG of a newer edit", "/w/a.jpg", false, 4, false },
    };
    for (const auto& c : cases) {
        auto item = browserItem(QString::fromLatin1(c.path), 0, "", 0);
        ImageMediaItemMetadata m = item->metadata();
        m.hasWhitePoint = c.stored;
        // The coordinates are set in each case, even where hasWhitePoint is false. The first case
        // therefore shows that the flag decides and not the numbers: it has 0.4 and 0.38 but still
        // reads as not set.
        m.whiteX = 0.4;
        m.whiteY = 0.38;
        item->setMetadata(m);
        item->params().setValue(EditKey::ProcessEngineVersion, c.engine);
        Browser browser({ item });
        EXPECT_EQ(browser.at(0).data(Model::ReferencePairKindRole).toBool(), c.set) << c.what;
        // Whether the pair is supported depends on the file type alone. Both JPEG cases expect
        // false, whatever the stored white and the engine number are.
        EXPECT_EQ(browser.at(0).data(Model::SupportsReferencePairRole).toBool(), QByteArray(c.path).endsWith("jpg") == false)
            << c.what;
    }
}

// The cases run in order on one item. Layers 1 and 2 exist only because the item starts with three
// layers, so the last case, which replaces the edit by one with a single layer, has to stay last.
// Stamping and undo are separate: the title is stamped without an undo step, and the quiet layer
// change is undoable without a stamp.
TEST(MediaItemsModel, SetDataStampsTheEditTimeOnlyForStampedRoles)
{
    auto item = browserItem("/a/1.jpg");
    item->setParams(editWithLayers(3));
    Browser browser({ item });
    QSignalSpy undoable(&browser.model, &Model::undoableChanged);
    struct Case { int role; QVariant value; bool stamps; bool undoable; };
    const Case cases[] = {
        { Model::CurrentLayerQuietRole, 1, false, true },
        { Model::CurrentLayerRole, 2, true, true },
        { Model::OverallValidityRole, 0, false, false },
        { Model::TitleRole, "Dune", true, false },
        { Model::StarRatingRole, 4, true, true },
        { Model::RenderParamsRole, QVariant::fromValue(editWithLayers(1)), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Without this reset a stamp from an earlier case would make a role that does not stamp
        // look as if it did.
        item->setEditTime(QDateTime());
        undoable.clear();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(browser.model.setData(browser.at(0), c.value, c.role));
        EXPECT_EQ(item->editTime().isValid(), c.stamps);
        if (c.stamps) {
            EXPECT_EQ(item->editTime().timeSpec(), Qt::UTC);
            // The second of slack allows for a stamp kept in whole seconds: with before at
            // 10:00:00.700, a stamp of 10:00:00.000 still passes against 09:59:59.700.
            EXPECT_GE(item->editTime(), before.addSecs(-1));
        }
        EXPECT_EQ(undoable.count(), c.undoable ? 1 : 0);
        if (c.undoable) {
            // The signal carries the id of the model's undo participant, which tells a listener
            // whose state changed.
            EXPECT_EQ(undoable.first().first().toUuid(), browser.model.undoableId());
        }
    }
    EXPECT_EQ(item->params().layerCount(), 1);
    EXPECT_EQ(item->metadata().title, "Dune");
    // A rating outside 0..5 is held to the range.
    browser.model.setData(browser.at(0), 9, Model::StarRatingRole);
    EXPECT_EQ(item->starRating(), 5);
    EXPECT_FALSE(browser.model.setData(browser.at(0), "x", Model::FileNameRole));
    EXPECT_FALSE(browser.model.setData(QModelIndex(), 1, Model::StarRatingRole));
}

TEST(MediaItemsModel, SuppressedUndoLeavesTheStepToTheCaller)
{
    Browser browser({ browserItem("/a/1.jpg"), browserItem("/a/2.jpg") });
    QSignalSpy undoable(&browser.model, &Model::undoableChanged);
    // Suppression silences only the signal. The rating is still written, and the caller has to
    // announce the step itself.
    browser.model.setUndoableChangeSuppressed(true);
    EXPECT_TRUE(browser.model.setData(browser.at(0), 2, Model::StarRatingRole));
    EXPECT_EQ(undoable.count(), 0);
    EXPECT_EQ(browser.at(0).data(Model::StarRatingRole).toInt(), 2);
    // The many-item form announces its step regardless.
    EXPECT_TRUE(browser.model.setItemsProperty({ browser.at(0), browser.at(1) }, { 1, 5 }, Model::StarRatingRole));
    EXPECT_EQ(undoable.count(), 1);
    EXPECT_EQ(browser.at(1).data(Model::StarRatingRole).toInt(), 5);
    // Two indexes with one value do not match, so the whole call is refused before anything is
    // written: row 0 keeps the 1 from the call above and does not become 3.
    EXPECT_FALSE(browser.model.setItemsProperty({ browser.at(0), browser.at(1) }, { 3 }, Model::StarRatingRole));
    EXPECT_EQ(browser.at(0).data(Model::StarRatingRole).toInt(), 1);
    undoable.clear();
    // An empty request succeeds but announces nothing, so no empty step reaches the undo history.
    EXPECT_TRUE(browser.model.setItemsProperty({}, {}, Model::StarRatingRole));
    EXPECT_EQ(undoable.count(), 0);
}

TEST(MediaItemsModel, OneLabelForSeveralItemsIsOneBatchOfTheItemsThatChange)
{
    auto red = browserItem("/a/1.jpg", 0, "Red");
    auto blue = browserItem("/a/2.jpg", 0, "Blue");
    auto none = browserItem("/a/3.jpg");
    Browser browser({ red, blue, none });
    RecordingItemHandler other;
    QSignalSpy undoable(&browser.model, &Model::undoableChanged);
    QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(browser.model.setIndexesData({ browser.at(0), browser.at(1), browser.at(2) }, "Red",
                                             Model::ColorLabelRole));
    // One notice before for the two items that change, none per item.
    const auto labelled = other.batchesOf("property", MPR_ColorLabel);
    ASSERT_EQ(labelled.size(), 1);
    // The item that is already Red is left out of the batch. The values list holds a single entry
    // because one label applies to all the items named.
    EXPECT_EQ(labelled.first().items, (MediaList { blue, none }));
    EXPECT_EQ(labelled.first().values, (QVector<QVariant> { QStringLiteral("Red") }));
    EXPECT_TRUE(other.changing.isEmpty());
    ASSERT_FALSE(other.updated.isEmpty());
    // Only the first update is compared, since the change of the edit times can bring further
    // ones.
    EXPECT_EQ(other.updated.first(), (MediaList { blue, none }));
    // An unchanged label does not count as an edit, so the red item gets no stamp although it was
    // among the indexes.
    EXPECT_FALSE(red->editTime().isValid());
    EXPECT_TRUE(blue->editTime().isValid());
    EXPECT_TRUE(none->editTime().isValid());
    EXPECT_EQ(undoable.count(), 1);
    EXPECT_FALSE(changed.isEmpty());
}

TEST(MediaItemsModel, ManyItemWritesRefuseWhatTheyCannotStore)
{
    auto editable = browserItem("/a/1.jpg");
    auto unfilled = browserItem("/a/2.jpg");
    unfilled->setFilled(false);
    Browser browser({ editable, unfilled });
    RecordingItemHandler other;
    // One item that is not filled refuses the write for all of them. The filled item keeps rating
    // 0, and other handlers hear nothing, so no half-done change is left behind.
    EXPECT_FALSE(browser.model.setIndexesData({ browser.at(0), browser.at(1) }, 4, Model::StarRatingRole));
    EXPECT_EQ(editable->starRating(), 0);
    EXPECT_TRUE(other.heardNothing());
    // Only the current layer (attribute 1) is kept in an item; another
    // attribute would be announced without anything being stored.
    EXPECT_TRUE(browser.model.writeItemsAttribute({ editable }, 7, 1).isEmpty());
    EXPECT_TRUE(other.heardNothing());
    // A parameter that is not registered is not written.
    EXPECT_TRUE(browser.model.writeItemsParamValue({ editable }, 0x5A5A5A5A, 1).isEmpty());
    // The display parameters change per index; no item is written.
    EXPECT_TRUE(browser.model.setIndexesData({ browser.at(0) }, 2, Model::LayerToShowRole));
    EXPECT_EQ(browser.model.displayParamValue(Model::LayerToShowRole).toInt(), 2);
    EXPECT_FALSE(editable->editTime().isValid());
}

// The size in the item is already turned, so a write swaps width and height only when the old and
// new orientation differ by a quarter turn. From 40 x 30, orientation 6 gives 30 x 40; going from
// 6 to 8 is a half turn and keeps 30 x 40; returning to 1 gives 40 x 30. A swap on every write
// would get the second step wrong.
TEST(MediaItemsModel, OrientationSwapsTheOrientedSizeOnlyAcrossTheAxes)
{
    auto item = browserItem("/a/1.jpg");
    Browser browser({ item });
    ASSERT_TRUE(browser.model.setData(browser.at(0), 6, Model::OrientationRole));
    EXPECT_EQ(item->orientation(), 6);
    EXPECT_EQ(browser.at(0).data(Model::OrientedSizeRole).toSize(), QSize(30, 40));
    ASSERT_TRUE(browser.model.setData(browser.at(0), 8, Model::OrientationRole));
    EXPECT_EQ(browser.at(0).data(Model::OrientedSizeRole).toSize(), QSize(30, 40));
    // The many-item writer follows the same rule.
    browser.model.writeItemsProperty({ item }, MPR_Orientation, 1);
    EXPECT_EQ(item->imageSize(), QSize(40, 30));
}

TEST(MediaItemsModel, HistoryStepsAreAddedOnlyForChangedEditsUnlessForced)
{
    auto item = browserItem("/a/1.jpg");
    Browser browser({ item });
    QSignalSpy undoable(&browser.model, &Model::undoableChanged);
    browser.model.setHistoryMaxLines(3);
    browser.model.setItemsRenderParams({ item }, "First", true);
    const int steps = item->history().stepCount();
    browser.model.setItemsRenderParams({ item }, "Same", false);
    EXPECT_EQ(item->history().stepCount(), steps);
    // The call that added no step still announced an undoable change, so this signal does not
    // prove that the history grew.
    EXPECT_EQ(undoable.count(), 2);
    // A setting written at its default value leaves the edit as it was.
    item->params().setValue(EditKey::CropEnable, item->params().value(EditKey::CropEnable));
    browser.model.setItemsRenderParams({ item }, "Default", false);
    EXPECT_EQ(item->history().stepCount(), steps);
    for (int i = 0; i < 5; ++i)
        browser.model.setItemsRenderParams({ item }, QStringLiteral("Step %1").arg(i), true);
    // Five forced steps run into the limit of three lines. The newest step is kept, and the index,
    // counted from 0, points at it: 2 is the last of three.
    EXPECT_EQ(item->history().stepCount(), 3);
    EXPECT_EQ(item->history().index(), 2);
    EXPECT_EQ(item->history().entries().list.last().description, "Step 4");
}

// An item whose edit matches its step only in values written at their
// defaults is set back to the step itself: no step is added.
TEST(MediaItemsModel, AnEditMatchingItsStepIsResetToTheStep)
{
    auto item = browserItem("/a/1.jpg");
    Browser browser({ item });
    browser.model.setItemsRenderParams({ item }, "First", true);
    const int steps = item->history().stepCount();
    item->params().setValue(EditKey::CropEnable, item->params().value(EditKey::CropEnable));
    // These two checks prove the starting point. hasSameEdits ignores a value written at its
    // default, while == sees the extra stored key. If the edits were equal from the start, the
    // reset checked below would have nothing to do.
    ASSERT_TRUE(item->params().hasSameEdits(item->history().entryParams()));
    ASSERT_FALSE(item->params() == item->history().entryParams());
    browser.model.setItemsRenderParams({ item }, "Default", false);
    EXPECT_EQ(item->history().stepCount(), steps);
    EXPECT_TRUE(item->params().isIdentical(item->history().entryParams()));
}

// Keywords of many items are one batch of notices; every other property is
// written item by item, each with its own notices.
TEST(MediaItemsModel, ManyItemsGetKeywordsAsOneBatchAndOtherPropertiesOneByOne)
{
    auto first = browserItem("/a/1.jpg");
    auto second = browserItem("/a/2.jpg");
    auto third = browserItem("/a/3.jpg", 2);
    Browser browser({ first, second, third });
    RecordingItemHandler other;
    const QSet<VirtualPath> keywords { VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sea")) };
    ASSERT_TRUE(browser.model.setItemsProperty({ browser.at(0), browser.at(1) },
                                               { QVariant::fromValue(keywords), QVariant::fromValue(keywords) },
                                               Model::KeywordsRole));
    // The keywords (then the edit time of the same items).
    ASSERT_FALSE(other.updated.isEmpty());
    EXPECT_EQ(other.updated.first(), (MediaList { first, second }));
    // Cleared so that the first two entries below belong to the ratings and not to the keywords or
    // their edit times.
    other.updated.clear();
    ASSERT_TRUE(browser.model.setItemsProperty({ browser.at(0), browser.at(1), browser.at(2) }, { 4, 5, 2 },
                                               Model::StarRatingRole));
    // The third item already has rating 2 and causes no update. Only the first two entries are
    // taken, since updates for the edit times may follow them.
    EXPECT_EQ(other.updated.mid(0, 2), (QVector<MediaList> { MediaList { first }, MediaList { second } }));
    EXPECT_EQ(first->starRating(), 4);
    EXPECT_EQ(second->starRating(), 5);
    EXPECT_TRUE(first->editTime().isValid());
    EXPECT_FALSE(third->editTime().isValid()) << "its rating was already 2";
}

// Keywords for three items reach every other handler as one notice before
// the change and one update after it, and the rows show the new keywords.
TEST(MediaItemsModel, KeywordsOfThreeItemsAreOneNoticeAndTheRowsFollow)
{
    const QList<std::shared_ptr<ImageMediaItem>> items { browserItem("/k/1.jpg"), browserItem("/k/2.jpg"),
                                                         browserItem("/k/3.jpg") };
    Browser browser(items);
    RecordingItemHandler other;
    QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
    QList<QVariant> values;
    for (const char* word : { "Sea", "Sand", "Sun" })
        values << QVariant::fromValue(QSet<VirtualPath> { VirtualPath(VirtualPath::KeywordScheme, word) });
    ASSERT_TRUE(browser.model.setItemsProperty({ browser.at(0), browser.at(1), browser.at(2) }, values,
                                               Model::KeywordsRole));
    const MediaList all { items.at(0), items.at(1), items.at(2) };
    const auto batches = other.batchesOf("propertyValues", MPR_Keywords);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches.first().items, all);
    // This kind of notice carries one value per item in the order of the items, unlike the label
    // batch, which carries one value for all.
    EXPECT_EQ(batches.first().values.toList(), values);
    for (const auto& notice : other.changing)
        EXPECT_NE(notice.property, int(MPR_Keywords)) << "no notice per item";
    ASSERT_FALSE(other.updated.isEmpty());
    EXPECT_EQ(other.updated.first(), all);
    // The rows are collected over all signals and over the full range of each, so the check holds
    // whether the model announces one range of three rows or three single rows.
    QSet<int> rowsWithKeywords;
    for (const QList<QVariant>& signal : changed)
        if (signal.at(2).value<QVector<int>>().contains(Model::KeywordsRole))
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                rowsWithKeywords << row;
    EXPECT_EQ(rowsWithKeywords, (QSet<int> { 0, 1, 2 }));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(browser.model.data(browser.at(row), Model::KeywordsRole), values.at(row)) << row;
}

// Each writer of many items tells the other handlers once before, with the
// notice of its kind, and once after; never item by item.
TEST(MediaItemsModel, EachManyItemWriterSendsOneNoticeOfItsKind)
{
    MediaParams exposed;
    exposed.setValue(int(fourCharCode("EXva")), 0.5);
    const struct {
        const char* notice;
        // Names what the notice is about: a property, a parameter key or an attribute number. It
        // is 0 for a whole edit, and for several parameters it is the first of the keys written.
        int key;
        bool paramsUpdate;
        // Returns the items the writer changed, which the loop compares with the full list.
        std::function<MediaList(Model&, const MediaList&)> write;
    } cases[] = {
        { "property", MPR_StarRating, false,
          [](Model& m, const MediaList& l) { return m.writeItemsProperty(l, MPR_StarRating, 3); } },
        { "params", 0, true,
          [&](Model& m, const MediaList& l) { return m.writeItemsParams(l, exposed, MediaParamsHistory::Replace); } },
        { "param", kCrAr, true,
          [](Model& m, const MediaList& l) { return m.writeItemsParamValue(l, kCrAr, QStringLiteral("3x2")); } },
        { "paramValues", kCrAr, true,
          [](Model& m, const MediaList& l) {
              // Keys and values are matched by position: the first text goes to kCrAr and the
              // second to kCrRt.
              return m.setItemsParamValues(l, { kCrAr, kCrRt },
                                           { QStringLiteral("3x2"), QStringLiteral("{5,0.2,0.2,0.8,0.8}") });
          } },
        { "attribute", 1, false,
          [](Model& m, const MediaList& l) { return m.writeItemsAttribute(l, 1, 1); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        // New items for each case, because an item that already holds the value would be skipped
        // and no notice would come.
        auto first = browserItem("/w/1.jpg");
        auto second = browserItem("/w/2.jpg");
        MediaParams twoLayers = editWithLayers(2);
        // The attribute case sets the current layer to 1, so both items must start on layer 0 for
        // that write to be a change.
        twoLayers.setCurrentLayer(0);
        for (const auto& item : { first, second })
            item->setParams(twoLayers);
        Browser browser({ first, second });
        RecordingItemHandler other;
        const MediaList both { first, second };
        EXPECT_EQ(c.write(browser.model, both), both);
        // One batch in total, so these writers send no second batch for an edit time.
        ASSERT_EQ(other.batches.size(), 1);
        EXPECT_EQ(other.batchesOf(c.notice, c.key).size(), 1);
        EXPECT_EQ(other.batches.first().items, both);
        EXPECT_TRUE(other.changing.isEmpty());
        EXPECT_EQ(c.paramsUpdate ? other.paramsUpdated : other.updated, (QVector<MediaList> { both }));
        EXPECT_TRUE((c.paramsUpdate ? other.updated : other.paramsUpdated).isEmpty());
    }
}

// Keywords and collections are no single value for many items: the one-value
// writer leaves them to setItemsProperty.
TEST(MediaItemsModel, OneValueForManyItemsWritesNoKeywords)
{
    auto first = browserItem("/a/1.jpg");
    auto second = browserItem("/a/2.jpg");
    Browser browser({ first, second });
    const QSet<VirtualPath> keywords { VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Sea")) };
    for (int role : { int(Model::KeywordsRole), int(Model::CollectionsRole) }) {
        SCOPED_TRACE(role);
        // The empty list is the refusal: it names the items that were changed, and here there are
        // none.
        EXPECT_TRUE(browser.model.writeItemsData({ first, second }, QVariant::fromValue(keywords), role).isEmpty());
        EXPECT_TRUE(first->virtualPaths().keywords().isEmpty());
        EXPECT_TRUE(first->virtualPaths().collections().isEmpty());
    }
    // A rating is written as given; the item holds it to 0..5.
    EXPECT_EQ(browser.model.writeItemsData({ first, second }, 9, Model::StarRatingRole), (MediaList { first, second }));
    EXPECT_EQ(first->starRating(), 5);
}

// Hears the notice of items that got history steps.
struct EditedItemsListener : MediaItemHandler<12>
{
    // Stops listening while the object is still whole; a notice arriving later would reach a
    // destroyed list.
    ~EditedItemsListener() override { stopHandling(); }
    void mediaItemsChanged(int origin, const MediaList& items, int flags) override
    {
        QStringList names;
        for (const MediaItemPtr& item : items)
            names << item->filePath().fileName();
        // Puts names, origin and flags into one string, so that a single comparison also proves
        // how many notices came.
        heard << QStringLiteral("%1 from %2 with %3").arg(names.join(',')).arg(origin).arg(flags);
    }
    QStringList heard;
};

TEST(MediaItemsModel, TheItemsThatGotHistoryStepsAreAnnouncedOnceAsEdited)
{
    auto stepped = browserItem("/a/1.jpg");
    auto same = browserItem("/a/2.jpg");
    Browser browser({ stepped, same });
    // Gives this item a step that matches its edit. The listener does not exist yet, so this step
    // is not heard.
    browser.model.setItemsRenderParams({ same }, "Start", true);
    EditedItemsListener listener;
    // Flipping the value makes a real change whatever the default is; writing the default would
    // add no step.
    stepped->params().setValue(EditKey::CropEnable, !stepped->params().value(EditKey::CropEnable).toBool());
    browser.model.setItemsRenderParams({ stepped, same }, "Crop", false);
    browser.model.setItemsRenderParams({ same }, "Nothing new", false);
    EXPECT_EQ(listener.heard, (QStringList { "1.jpg from 2 with 0" })) << "an edit at its step is no change";
}

TEST(MediaItemsModel, DisplayParametersBelongToTheCurrentItem)
{
    auto first = browserItem("/a/1.jpg");
    auto second = browserItem("/a/2.jpg");
    Browser browser({ first, second });
    QItemSelectionModel* selection = browser.model.selectionModel();
    selection->setCurrentIndex(browser.at(0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(browser.model.setDisplayParam(browser.at(0), 2, Model::LayerToShowRole));
    // Setting the value it already has returns false, so the result tells whether something
    // changed.
    EXPECT_FALSE(browser.model.setDisplayParam(browser.at(0), 2, Model::LayerToShowRole));
    EXPECT_EQ(Model::displayParamValue(browser.model.displayParamsFor(first), Model::LayerToShowRole).toInt(), 2);
    // The value 2 belongs to the current item only. Any other item reads 0, whether asked by item
    // or, as below, by index.
    EXPECT_EQ(Model::displayParamValue(browser.model.displayParamsFor(second), Model::LayerToShowRole).toInt(), 0);
    EXPECT_EQ(Model::displayParamValue(browser.model.displayParamsAt(browser.at(1)), Model::LayerToShowRole), 0);

    // With display mode 0 a new current item announces nothing.
    QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
    selection->setCurrentIndex(browser.at(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(changed.count(), 0);
    browser.model.setDisplayParam(QModelIndex(), Model::LayerMaskDisplayMode, Model::DisplayModeRole);
    selection->setCurrentIndex(browser.at(0), QItemSelectionModel::ClearAndSelect);
    // The spy has been running since before the display mode was set, so the two signals cover
    // both that call and the new current item.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), (QVector<int> { 326, 327 }));
}

TEST(MediaItemsModel, UndoThatDropsLayersKeepsTheLayerShownInRange)
{
    auto item = browserItem("/a/1.jpg");
    item->setParams(editWithLayers(2));
    Browser browser({ item });
    browser.model.selectionModel()->setCurrentIndex(browser.at(0), QItemSelectionModel::ClearAndSelect);
    // Layer 3 does not exist in an edit of two layers, so the layer saved by the next call is out
    // of range when it is restored.
    browser.model.setDisplayParam(browser.at(0), 3, Model::LayerToShowRole);
    // The step being undone recorded layer 1; the layer shown now is saved.
    browser.model.onAboutToUndoRedo(1);
    QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
    browser.model.onUndoneRedone();
    // The saved layer 3 is held to the last one, 1, as the layers are counted from 0. The result
    // is announced as a change of the layer role alone.
    EXPECT_EQ(browser.model.displayParamValue(Model::LayerToShowRole).toInt(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(2).value<QVector<int>>(), (QVector<int> { 327 }));
    // Nothing saved: nothing restored.
    browser.model.onUndoneRedone();
    EXPECT_EQ(changed.count(), 1);
}

TEST(MediaItemsModel, FirstItemIndexOfAFlatModel)
{
    Browser empty;
    // An empty model has no first item, so a caller has to test the index before using it.
    EXPECT_FALSE(Model::firstItemIndex(&empty.model).isValid());
    Browser browser({ browserItem("/a/1.jpg") });
    EXPECT_EQ(Model::firstItemIndex(&browser.model), browser.at(0));
}

TEST(MediaItemsModel, FileOperationVerbs)
{
    EXPECT_EQ(Model::fileOperationVerbText(0), "moved");
    EXPECT_EQ(Model::fileOperationVerbText(1), "copied");
    EXPECT_EQ(Model::fileOperationVerbText(2), "renamed");
    EXPECT_EQ(Model::fileOperationVerbText(3), "duplicated");
    // A number past the known operations gives an empty text.
    EXPECT_EQ(Model::fileOperationVerbText(4), "");
}

TEST(MediaItemsModel, APartialPresetIsWrittenIntoEveryItemAsOneNamedStep)
{
    auto first = browserItem("/a/1.jpg");
    auto second = browserItem("/a/2.jpg");
    Browser browser({ first, second });
    const quint32 radius = quint32(fourCharCode("CFdr"));
    // The preset is created with the keys it covers; its name and value are set afterwards. Its
    // keys are unsigned while those of an edit are int, hence the casts when the value is read
    // back.
    PartialPreset preset({ radius });
    preset.setPresetName("Soft");
    preset.setValue(radius, 1.5);
    browser.model.applyPartialPreset({ browser.at(0), browser.at(1) }, &preset);
    for (const auto& item : { first, second }) {
        EXPECT_EQ(item->params().value(int(radius)).toDouble(), 1.5);
        // Besides the preset's own value the edit is also marked as modified, and the new history
        // step takes the preset's name as its description.
        EXPECT_TRUE(item->params().value(EditKey::SettingModified).toBool());
        EXPECT_EQ(item->history().entries().list.last().description, "Soft");
    }
}

} // namespace

// An invalid crop or ratio clears the key wherever it is stored, and an item
// without one is left as it is.
TEST(MediaItemsModel, AnInvalidCropOrRatioClearsTheKey)
{
    auto cropped = browserItem("/a/1.jpg");
    MediaParams edit = editWithLayers(2);
    // Both keys are put into layer 0 of a two-layer edit, so clearing has to find the layer that
    // holds the key.
    edit.setValue(0, kCrRt, QStringLiteral("{5,0.2,0.2,0.8,0.8}"));
    edit.setValue(0, kCrAr, QStringLiteral("1x1"));
    cropped->setParams(edit);
    auto plain = browserItem("/a/2.jpg");
    plain->setParams(editWithLayers(1));
    Browser browser({ cropped, plain });
    for (int key : { kCrRt, kCrAr }) {
        SCOPED_TRACE(key);
        const int role = key == kCrRt ? Model::CropRotationRole : Model::CropAspectRole;
        ASSERT_TRUE(browser.model.setData(browser.at(0), QVariant(), role));
        // A negative result means that no layer holds the key any more.
        EXPECT_LT(cropped->params().findLayerWithKey(key), 0);
        const MediaParams before = plain->params();
        // Created after the first item was written, so it counts only what the item without the
        // key causes, which must be nothing.
        QSignalSpy changed(&browser.model, &QAbstractItemModel::dataChanged);
        browser.model.setData(browser.at(1), QVariant(), role);
        EXPECT_EQ(plain->params(), before);
        EXPECT_EQ(changed.count(), 0);
    }
}
