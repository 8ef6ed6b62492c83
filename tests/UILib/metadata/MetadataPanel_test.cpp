/*
 * Drives a MetadataPanel by keys, clicks, menus and direct calls, then reads the effect back from
 * the image items, the model's roles, the panel's widgets and its signals. The fixture supplies
 * three images with the first current and the first two selected, so a test can see an edit reach
 * both selected images and leave the third alone. Keywords and collections go through managers
 * that work on the same model, and some of their effects arrive later, so those checks wait.
 * Managers made inside a test are lent to the panel by address, which makes the order of their
 * lifetimes matter.
 */
#include "BrowserTestItems.h"
#include "CollectionManager.h"
#include "IngestMetadata.h"
#include "MetadataWidget.h"
#include "ColorLabelPicker.h"
#include "ElidedLabel.h"
#include "FlagPicker.h"
#include "KeywordFlowWidget.h"
#include "KeywordWidget.h"
#include "KeywordManager.h"
#include "KeywordTestPaths.h"
#include "KeywordsExtendedWidget.h"
#include "LvInputDialog.h"
#include "MetadataPreset.h"
#include "MetadataPresetManager.h"
#include "MediaItemsSelectionModel.h"
#include "MediaItemPropertyID.h"
#include "MetaDataIO.h"
#include "MetadataPanel.h"
#include "SidecarWriter.h"
#include "SimpleMediaItemsModel.h"
#include "StarRatingWidget.h"
#include "UiGrab.h"
#include "UiTestApplication.h"
#include "Undoer.h"
#include "VirtualPathsPoolPrivate.h"
#include "ShortcutManager.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QFile>
#include <QGridLayout>
#include <QMenu>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QToolButton>
#include <QProcess>
#include <QSignalSpy>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Roles = MediaItemsModel;

// Three JPEGs made by ImageMagick in a browser model, the first two
// selected, wired to one undoer as the main window does it.
class MetadataPanelTest : public ::testing::Test
{
protected:
    // Builds from the bottom up: files and items, undoer, selection, keyword manager, and the
    // panel last. If an assertion fails here, gtest skips the test body but still runs TearDown,
    // which copes with a panel or manager that was not made yet.
    void SetUp() override
    {
        // A static call, so it acts on state shared by the tests of one process. TearDown repeats
        // it once the panel and the keyword manager are gone.
        VirtualPathsPoolPrivate::reset();
        ASSERT_TRUE(folder.isValid());
        // Row 0 is removed until none is left, since the rows below move up. Starting from an
        // empty model keeps model rows 0, 1 and 2 equal to the positions in items.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int i = 0; i < 3; ++i) {
            const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i));
            QProcess convert;
            convert.start(QStringLiteral("convert"), { QStringLiteral("-size"), QStringLiteral("40x30"),
                                                       QStringLiteral("xc:gray"), path });
            // A missing convert program or one that runs over 30 seconds fails the set-up here,
            // instead of leaving the tests with files that do not exist.
            ASSERT_TRUE(convert.waitForFinished(30000) && convert.exitCode() == 0);
            auto item = browserItem(path);
            // The three pictures have the same content, so a random id as hash is what makes them
            // differ.
            item->mediaFile().setHash(QUuid::createUuid());
            items << item;
            model.appendMediaItem(item);
        }
        // The cast gives null if the model uses another kind of selection model, and the assertion
        // stops there.
        selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
        ASSERT_NE(selection, nullptr);
        undoer.registerUndoable(model.undoable());
        QObject::connect(&model, &MediaItemsModel::undoableChanged, &undoer, &Undoer::commit);
        deliverQueuedEvents();
        // This makes image 0 both current and selected; the next line adds image 1 to the
        // selection without moving the current index. Image 2 stays outside as the control that
        // edits must not reach.
        selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        selection->select(model.index(1, 0), QItemSelectionModel::Select);
        // The manager keeps its data in a folder of its own, apart from the images.
        keywords = std::make_unique<KeywordManager>(keywordFolder.path(), &model);
        deliverQueuedEvents();
        // With true the panel has the 26 rows counted in the first test; with false it is the
        // shorter form of 20 rows.
        panel = std::make_unique<MetadataPanel>(true);
        panel->setModel(&model);
        panel->setKeywordManager(keywords.get());
        panel->resize(320, 900);
        panel->show();
        // The tests click, type and ask whether widgets are visible, all of which need the window
        // to be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // Takes things down against the order in which they were handed over: the panel before the
    // keyword manager it was given, and the manager before the model, which is a member and lives
    // on until the fixture is destroyed.
    void TearDown() override
    {
        panel.reset();
        keywords.reset();
        VirtualPathsPoolPrivate::reset();
    }

    // Returns null for a row whose editor is not a line edit, such as the labels and pickers, so
    // callers check before they use it.
    QLineEdit* edit(int role) { return qobject_cast<QLineEdit*>(panel->editorFor(role)); }

    // Types into a row as a user does, and leaves it with Return.
    void type(int role, const QString& text)
    {
        // A failed assertion leaves this helper alone; the test that called it carries on with its
        // next line.
        QLineEdit* line = edit(role);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        // Selecting the old text first makes the typed text replace it. Real key events matter
        // too: QLineEdit reports them as user edits, which it does not do for setText().
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // Gives the captions in the order of items, looked up in the model by the same position. An
    // image that a test appends to the model alone is not in the list.
    QStringList captions() const
    {
        QStringList out;
        for (const auto& item : items)
            out << model.data(model.index(items.indexOf(item), 0), Roles::DescriptionRole).toString();
        return out;
    }

    // Members are destroyed from the last to the first, so the panel and managers go before the
    // model, and the folders with their files go last.
    QTemporaryDir folder;
    QTemporaryDir keywordFolder;
    SimpleMediaItemsModel model;
    // Points at the model's own selection model; the fixture does not own it.
    MediaItemsSelectionModel* selection = nullptr;
    Undoer undoer;
    QList<std::shared_ptr<ImageMediaItem>> items;
    std::unique_ptr<KeywordManager> keywords;
    std::unique_ptr<MetadataPanel> panel;
};

} // namespace

// Pins down the number and order of the rows, the rows that carry a divider, and the kind of
// editor behind some of them. Adding or moving a row means changing these numbers.
TEST_F(MetadataPanelTest, RowsOfBothFormsInOrderWithTheirDividers)
{
    const QList<int> standalone = panel->roles();
    EXPECT_EQ(standalone.size(), 26);
    EXPECT_EQ(standalone.first(), int(Roles::FileNameRole));
    EXPECT_EQ(standalone.last(), int(Roles::EditTimeRole));
    EXPECT_EQ(panel->dividedRoles(),
              (QList<int>{ Roles::FileSizeRole, Roles::FocalLengthRole, Roles::LensNameRole, Roles::DescriptionRole,
                           Roles::ColorLabelRole, Roles::CollectionsRole, Roles::KeywordsRole }));
    // The three pickers stand together, in this order.
    const int flagRow = standalone.indexOf(Roles::PickFlagRole);
    // Takes three rows from the flag row on, so the test holds wherever the group stands but fails
    // if another row comes between the pickers.
    EXPECT_EQ(standalone.mid(flagRow, 3),
              (QList<int>{ Roles::PickFlagRole, Roles::StarRatingRole, Roles::ColorLabelRole }));
    EXPECT_EQ(panel->editorFor(Roles::StarRatingRole)->objectName(), QStringLiteral("StarRatingWidget"));
    EXPECT_EQ(panel->editorFor(Roles::ColorLabelRole)->objectName(), QStringLiteral("ColorLabelWidget"));
    EXPECT_EQ(panel->editorFor(Roles::DescriptionRole)->objectName(), QStringLiteral("DescriptionWidget"));
    model.setData(model.index(0, 0), QStringLiteral("Harbour at dusk"), Roles::DescriptionRole);
    const UiGrab grab = UiGrab::of(*panel);
    EXPECT_GT(grab.size().height(), 400);
    MetadataPanel reader(false);
    // No copy name, collections or keywords, and nothing to type into.
    EXPECT_EQ(reader.roles().size(), 20);
    EXPECT_EQ(qobject_cast<QLineEdit*>(reader.editorFor(Roles::TitleRole)), nullptr);
}

// The caption is typed once into the current image's row and must appear on images 0 and 1, while
// image 2 keeps its empty one.
TEST_F(MetadataPanelTest, ACaptionGoesToEverySelectedImageInOneWrite)
{
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    int writes = 0;
    // Adds 1 for a change signal whose role list names the caption and 0 for the others, because
    // contains() gives a bool.
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                         writes += roles.contains(Roles::DescriptionRole);
                     });
    type(Roles::DescriptionRole, QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(captions(), (QStringList{ "Harbour at dusk", "Harbour at dusk", "" }));
    EXPECT_GE(writes, 1);
    // Leaving the line again writes nothing more.
    const int after = writes;
    edit(Roles::DescriptionRole)->setFocus();
    edit(Roles::TitleRole)->setFocus();
    EXPECT_EQ(writes, after);
}

// A field that still shows the current image's value is no edit, even
// retyped: the other selected images keep theirs.
TEST_F(MetadataPanelTest, RetypingTheCurrentValueWritesNothing)
{
    // Images 0 and 1 get different titles, and the row shows "Pier" from the current one. If
    // retyping "Pier" counted as an edit, it would overwrite "Jetty" on image 1.
    model.setData(model.index(0, 0), QStringLiteral("Pier"), Roles::TitleRole);
    model.setData(model.index(1, 0), QStringLiteral("Jetty"), Roles::TitleRole);
    EXPECT_EQ(edit(Roles::TitleRole)->text(), QStringLiteral("Pier"));
    type(Roles::TitleRole, QStringLiteral("Pier"));
    EXPECT_EQ(model.data(model.index(1, 0), Roles::TitleRole).toString(), QStringLiteral("Jetty"));
    // A text that differs from the shown one is an edit, so "Quay" replaces "Jetty" as well; image
    // 2 is not selected and stays without a title.
    type(Roles::TitleRole, QStringLiteral("Quay"));
    EXPECT_EQ(model.data(model.index(1, 0), Roles::TitleRole).toString(), QStringLiteral("Quay"));
    EXPECT_TRUE(model.data(model.index(2, 0), Roles::TitleRole).toString().isEmpty());
}

// Return has to give up the focus even when there is no change to commit.
TEST_F(MetadataPanelTest, ReturnLeavesAFieldAlsoWhenNothingWasTyped)
{
    QLineEdit* line = edit(Roles::TitleRole);
    ASSERT_NE(line, nullptr);
    panel->activateWindow();
    line->setFocus();
    // Activation and focus come from the window system with a delay. Without the wait, the later
    // check that the focus is gone could pass although the line never had it.
    ASSERT_TRUE(waitFor([&] { return line->hasFocus(); }, 10000));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(line->hasFocus());
    EXPECT_EQ(captions(), (QStringList{ "", "", "" }));
}

// Escape has to restore the stored text and also leave the line, and leaving must not commit what
// was typed.
TEST_F(MetadataPanelTest, EscapeThrowsTheTypedTextAway)
{
    // Only image 0 gets a caption, through the model. A wrongly committed "Typed" would show on
    // images 0 and 1, so the expected list of "Stored" and two empty captions catches it.
    model.setData(model.index(0, 0), QStringLiteral("Stored"), Roles::DescriptionRole);
    QLineEdit* line = edit(Roles::DescriptionRole);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Typed"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), QStringLiteral("Stored"));
    EXPECT_FALSE(line->hasFocus());
    EXPECT_EQ(captions(), (QStringList{ "Stored", "", "" }));
}

// Follows typed keywords from the entry line to the images, on to the chips of the current image,
// and back off again through a chip's remove button.
TEST_F(MetadataPanelTest, TypedKeywordsGoToTheSelectionAndTheLineEmpties)
{
    // A comma separates keywords and ">" separates levels, so this text makes two keywords: "Blue"
    // under "Sky", and "Sea" at the top level.
    type(Roles::KeywordsRole, QStringLiteral("Sky > Blue, Sea"));
    const KeywordPaths expected{ kw({ "Sky", "Blue" }), kw({ "Sea" }) };
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), expected);
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), expected);
    EXPECT_TRUE(items.at(2)->virtualPaths().keywords().isEmpty());
    EXPECT_TRUE(edit(Roles::KeywordsRole)->text().isEmpty());
    // The current image's keywords show as chips in the library; a click
    // picks one, its remove button takes its keyword off the selection.
    auto* chips = panel->findChild<KeywordFlowWidget*>(QStringLiteral("currentKeywords"));
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips->keywords(), expected);
    KeywordWidget* sea = chips->chipFor(kw({ "Sea" }));
    ASSERT_NE(sea, nullptr);
    // A chip just added shows its whole name beside its remove button.
    for (const VirtualPath& keyword : expected) {
        KeywordWidget* chip = chips->chipFor(keyword);
        ASSERT_NE(chip, nullptr);
        // The chip may reach its final width some time after it is created, so this waits until it
        // is at least as wide as its size hint. The widths are printed if it never is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chip->isVisible() && chip->width() >= chip->sizeHint().width(); }, 20000))
            << chip->width() << " of " << chip->sizeHint().width();
    }
    // The point lies near the chip's top left corner. A click there selects the chip and must
    // leave the keywords of the images as they are.
    QTest::mouseClick(sea, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(sea->isSelected());
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), expected);
    auto* removeButton = sea->findChild<QToolButton*>(QStringLiteral("removeButton"));
    ASSERT_TRUE(removeButton && removeButton->isVisible());
    QTest::mouseClick(removeButton, Qt::LeftButton);
    // The chips show the current image's keywords, but the removal covers the selection: both
    // images go from two keywords to "Sky > Blue" alone.
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sky", "Blue" }) });
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sky", "Blue" }) });
    // Compares again and again until the chips match, since they may follow the change of the
    // items later.
    QTRY_COMPARE(chips->keywords(), (QSet<VirtualPath>{ kw({ "Sky", "Blue" }) }));
}

// A keyword typed after another gets a chip of its own in its place in the
// row, at once, not one drawn over the first until the panel is next
// resized: "Sea" sorts before the "Sky" already there.
TEST_F(MetadataPanelTest, ASecondKeywordsChipIsPlacedBesideTheFirstAtOnce)
{
    auto* chips = panel->findChild<KeywordFlowWidget*>(QStringLiteral("currentKeywords"));
    ASSERT_NE(chips, nullptr);
    // The chip may not exist yet while this is polled, so the pointer is tested before its
    // visibility.
    const auto shown = [chips](const char* name) {
        KeywordWidget* chip = chips->chipFor(kw({ name }));
        return chip && chip->isVisible();
    };
    type(Roles::KeywordsRole, QStringLiteral("Sky"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("Sky"); }));
    deliverQueuedEvents();
    // The size is kept so that a later comparison can prove the chips were laid out without the
    // help of a resize.
    const QSize size = panel->size();
    type(Roles::KeywordsRole, QStringLiteral("Sea"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("Sea"); }));
    deliverQueuedEvents();
    EXPECT_EQ(panel->size(), size);
    const QRect sea = chips->chipFor(kw({ "Sea" }))->geometry();
    const QRect sky = chips->chipFor(kw({ "Sky" }))->geometry();
    UiGrab::of(*panel, QStringLiteral("two-keywords"));
    // Two chips left at the same place would overlap here; the message gives both positions.
    EXPECT_FALSE(sea.intersects(sky)) << "Sea at " << sea.x() << "," << sea.y() << ", Sky at " << sky.x() << ","
                                      << sky.y();
    // One row, in the order of their names.
    EXPECT_EQ(sky.top(), sea.top());
    // QRect::right() is the last column inside the chip, so a neighbour that begins directly after
    // it still passes: a 40 pixel chip at 0 has right 39, and 40 is greater.
    EXPECT_GT(sky.left(), sea.right());
}

// Checks the two stages of an animated fold, then that changes made while folded stay out of the
// panel and appear once it opens again.
TEST_F(MetadataPanelTest, ACollapsedPanelLetsGoOfTheModelAndCatchesUpWhenExpanded)
{
    ASSERT_TRUE(panel->isAttached());
    // While it folds the rows keep their values, read-only; folded, they
    // are empty.
    QSignalSpy folded(panel.get(), &ControlPanel::animationFinished);
    // The spy is made first, so the end of the animation cannot be missed. The second argument
    // asks for an animated fold; calls that pass false are checked at once.
    panel->setExpanded(false, true);
    EXPECT_FALSE(panel->isAttached());
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    EXPECT_TRUE(edit(Roles::DescriptionRole)->isReadOnly());
    ASSERT_TRUE(waitFor([&] { return folded.count() > 0; }, 20000));
    EXPECT_TRUE(edit(Roles::FileNameRole)->text().isEmpty());
    // The current image changes while the panel is detached, so the file name row must stay empty
    // here and show the new image only after unfolding.
    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(edit(Roles::FileNameRole)->text().isEmpty());
    // The keyword library lets go of the keywords too.
    auto* library = panel->findChild<KeywordsExtendedWidget*>();
    ASSERT_NE(library, nullptr);
    // This keyword is created while the library is not listening. Its absence is checked after
    // queued events have run, so it is not merely late.
    keywords->createKeywords({ kw({ "Harbour" }) });
    deliverQueuedEvents();
    EXPECT_FALSE(library->allKeywords()->keywords().contains(kw({ "Harbour" })));
    panel->setExpanded(true, false);
    EXPECT_TRUE(panel->isAttached());
    // The panel reads the present state when it attaches: the image is the one made current during
    // the fold, not the one it showed before.
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_2.jpg"));
    EXPECT_TRUE(waitFor([&] { return library->allKeywords()->keywords().contains(kw({ "Harbour" })); }, 20000));
}

// The typed name holds a path separator, which the rename rule refuses. The panel reports it once,
// puts the old name back into the row, and the file keeps its place on disk.
TEST_F(MetadataPanelTest, ARefusedFileNameRenamesNothing)
{
    QStringList refusals;
    QObject::connect(panel.get(), &MetadataPanel::renameRefused, [&](const QString& why) { refusals << why; });
    type(Roles::FileNameRole, QStringLiteral("../elsewhere"));
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_0.jpg"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("IMG_0.jpg"))));
}

// Runs the whole way from typing to disk: the panel changes the items, the writer composes and
// saves their sidecars, and exiftool reads them back independently of the program's own code.
TEST_F(MetadataPanelTest, CaptionAndKeywordsReachTheSidecarsOfTheSelectedImages)
{
    type(Roles::DescriptionRole, QStringLiteral("Harbour at dusk"));
    type(Roles::KeywordsRole, QStringLiteral("Places > Europe > Rome"));
    // Made before the writer and therefore destroyed after it, so the XMP library is set up for as
    // long as the writer exists.
    XMPLibInitContainer xmp;
    // The program's sidecar composition and atomic write.
    SidecarWriter writer(
        nullptr, [](const MediaItemPtr& handed, bool*) { return VirtualMediaItem(MediaList{ handed }); },
        SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    writer.start();
    writer.enqueue(1, MediaList{ items.at(0), items.at(1) });
    // The files are looked for right after this call with no wait, so with true it must not return
    // before they are written.
    writer.requestDump({}, true);
    for (int i = 0; i < 2; ++i) {
        const QString sidecar = MetaDataIO::SideCarWritePath(*items.at(i)).toString();
        ASSERT_TRUE(QFile::exists(sidecar)) << sidecar.toStdString();
        QProcess exiftool;
        // Option -j makes exiftool print a JSON array with one object for each file; one file is
        // asked for, so the first object is the right one.
        exiftool.start(QStringLiteral("exiftool"), { QStringLiteral("-j"), QStringLiteral("-XMP-dc:Description"),
                                                     QStringLiteral("-XMP-dc:Subject"),
                                                     QStringLiteral("-XMP-lr:HierarchicalSubject"), sidecar });
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        const QJsonObject tags = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().first().toObject();
        EXPECT_EQ(tags.value(QStringLiteral("Description")).toString(), QStringLiteral("Harbour at dusk"));
        // Exiftool gives a list of one entry as a plain string. With two keywords the value would
        // be an array, toString() would return an empty text, and this comparison would need
        // another form.
        EXPECT_EQ(tags.value(QStringLiteral("HierarchicalSubject")).toVariant().toString(),
                  QStringLiteral("Places|Europe|Rome"));
    }
    // Image 2 was never handed to the writer, so it must have no sidecar.
    EXPECT_FALSE(QFile::exists(MetaDataIO::SideCarWritePath(*items.at(2)).toString()));
}

// One click in the middle of the picker takes it from no flag to a pick, which is stored as 1 on
// both selected images and shown again by the picker itself.
TEST_F(MetadataPanelTest, TheFlagPickerFlagsEverySelectedImage)
{
    auto* flag = qobject_cast<FlagPicker*>(panel->editorFor(Roles::PickFlagRole));
    ASSERT_NE(flag, nullptr);
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_EQ(items.at(0)->pickFlag(), 1);
    EXPECT_EQ(items.at(1)->pickFlag(), 1);
    EXPECT_EQ(items.at(2)->pickFlag(), 0);
    // The panel shows what the catalog holds.
    EXPECT_EQ(flag->flagState(), FlagPicker::FlagPick);
}

// The rating and colour rows write to every selected image, like the flag.
TEST_F(MetadataPanelTest, TheRatingAndColourPickersMarkEverySelectedImage)
{
    auto* rating = qobject_cast<StarRatingWidget*>(panel->editorFor(Roles::StarRatingRole));
    auto* label = qobject_cast<ColorLabelPicker*>(panel->editorFor(Roles::ColorLabelRole));
    ASSERT_NE(rating, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(rating->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(label->focusPolicy(), Qt::ClickFocus);
    // The third of the five 20-pixel stars.
    QTest::mouseMove(rating, QPoint(50, 10));
    QTest::mouseClick(rating, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(items.at(0)->starRating(), 3);
    EXPECT_EQ(items.at(1)->starRating(), 3);
    EXPECT_EQ(items.at(2)->starRating(), 0);
    EXPECT_EQ(rating->starRating(), 3);
    // The first click on an unset colour label gives red, for both selected images.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(items.at(0)->colorLabel(), QStringLiteral("Red"));
    EXPECT_EQ(items.at(1)->colorLabel(), QStringLiteral("Red"));
    EXPECT_TRUE(items.at(2)->colorLabel().isEmpty());
    EXPECT_EQ(label->colorLabel(), ColorLabelPicker::ColorLabelRed);
    // Another current image shows its own marks.
    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    // Image 2 was left unmarked above, so the pickers must drop the 3 stars and the red they still
    // showed for image 0.
    EXPECT_EQ(rating->starRating(), 0);
    EXPECT_EQ(label->colorLabel(), ColorLabelPicker::ColorLabelUnset);
}

namespace {

// The entry of a menu with this text, after the menu filled itself.
QAction* entry(QMenu* menu, const QString& text)
{
    // Emits the signal by name without opening the menu, so a menu that fills itself on that
    // signal has its entries. The result is null if none has the text.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Lists the entries in order after the same filling step, with "-" for a separator so that a test
// can compare the grouping as well.
QStringList entryTexts(QMenu* menu)
{
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Right-clicks the chip; the entries of the menu that opens come back, and
// the named one is clicked (none: the menu closes).
QStringList chipMenu(KeywordWidget* chip, const QString& choice)
{
    // The list is filled inside the popup handler and returned right after the event is sent, so
    // the handler has to be in place before the right-click and must have run by the time
    // sendEvent() returns.
    QStringList shown;
    UiTestApplication::answerNextPopup<QMenu>([&](QMenu* menu) {
        shown = entryTexts(menu);
        // An empty choice, or one the menu does not have, closes the menu, so that no popup is
        // left open for the rest of the test.
        QAction* action = choice.isEmpty() ? nullptr : entry(menu, choice);
        if (action)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        else
            menu->close();
    });
    const QPoint at = chip->rect().center();
    // The event carries the point both in the chip's coordinates and on the screen, and is sent
    // straight to the chip rather than through the mouse.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, chip->mapToGlobal(at));
    QApplication::sendEvent(chip, &event);
    return shown;
}

} // namespace

// A metadata preset from the Copyright row's gear writes only its filled
// texts, adds its keywords to those the images carry, and asks the window
// for its edit presets; chosen from another menu it reaches no image.
TEST_F(MetadataPanelTest, AGearMenuPresetWritesItsFilledFieldsAndOnlyFromThatMenu)
{
    // Both images get a title that the "Studio" preset does not fill, so it must survive. The next
    // line gives image 1 alone a keyword, to tell adding from replacing.
    model.setIndexesData({ model.index(0, 0), model.index(1, 0) }, QStringLiteral("Old title"), Roles::TitleRole);
    keywords->addKeywordsToImages({ kw({ "Sea" }) }, { model.index(1, 0) });
    MetadataPresetManager presets;
    auto* studio = qobject_cast<MetadataPreset*>(presets.createPreset(true));
    ASSERT_TRUE(studio);
    studio->setPresetName(QStringLiteral("Studio"));
    studio->setCopyright(QStringLiteral("(c) Ana"));
    studio->setKeywords({ kw({ "Sky" }) });
    studio->setPresets({ QStringLiteral("warm") });
    auto* three = qobject_cast<MetadataPreset*>(presets.createPreset(true));
    three->setPresetName(QStringLiteral("Three looks"));
    three->setPresets({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    panel->setMetadataPresets(&presets);
    QList<QPair<int, bool>> settings;
    // Notes for each request how many images it names and whether it asks for a copy; the
    // expectation inside also checks that the name is to be applied.
    QObject::connect(panel.get(), &MetadataPanel::selectSetting,
                     [&](const QModelIndexList& indexes, const QSet<QString>&, bool asCopy, bool applyName) {
                         EXPECT_TRUE(applyName);
                         settings << qMakePair(int(indexes.size()), asCopy);
                     });
    QToolButton* gear = panel->metadataActionButton();
    ASSERT_NE(gear, nullptr);
    EXPECT_TRUE(gear->isEnabled());
    QMenu* menu = gear->menu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("metadataPresetsMenu"));
    QAction* choose = entry(menu, QStringLiteral("Studio"));
    ASSERT_NE(choose, nullptr);
    choose->trigger();
    // The menu was never really opened, so its closing is announced by hand.
    QMetaObject::invokeMethod(menu, "aboutToHide");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.data(model.index(i, 0), Roles::CopyrightStringRole).toString(), QStringLiteral("(c) Ana"));
        EXPECT_EQ(model.data(model.index(i, 0), Roles::TitleRole).toString(), QStringLiteral("Old title"));
    }
    // Image 0 had no keywords and ends with "Sky"; image 1 had "Sea" and ends with both.
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sky" }) });
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), (KeywordPaths{ kw({ "Sky" }), kw({ "Sea" }) }));
    EXPECT_TRUE(model.data(model.index(2, 0), Roles::CopyrightStringRole).toString().isEmpty());
    // Looking up the entry announces the menu as opening again, so this choice counts as made from
    // the panel's menu despite the closing above.
    entry(menu, QStringLiteral("Three looks"))->trigger();
    // "Studio" carries one edit preset and asks for no copy, while "Three looks" carries three and
    // asks for copies. Both requests name the two selected images.
    EXPECT_EQ(settings, (QList<QPair<int, bool>>{ { 2, false }, { 2, true } }));

    // Closed a turn ago: the same preset chosen elsewhere writes nothing here.
    QMetaObject::invokeMethod(menu, "aboutToHide");
    // Lets the closing take effect before the preset is triggered from outside the menu.
    deliverQueuedEvents();
    model.setIndexesData({ model.index(0, 0) }, QStringLiteral("mine"), Roles::CopyrightStringRole);
    // Triggers the preset's own action without opening the panel's menu. If the panel still
    // listened, "mine" would turn back into "(c) Ana" and a third request would be recorded.
    studio->action()->trigger();
    EXPECT_EQ(model.data(model.index(0, 0), Roles::CopyrightStringRole).toString(), QStringLiteral("mine"));
    EXPECT_EQ(settings.size(), 2);
}

// "Save as New Preset" keeps the current image's fields and keywords; it
// stays out while a copy or monitor dialog saves presets of its own.
TEST_F(MetadataPanelTest, ANewPresetTakesTheCurrentImagesFieldsUnlessAnotherDialogSaves)
{
    model.setIndexesData({ model.index(0, 0) }, QStringLiteral("Harbour"), Roles::TitleRole);
    keywords->addKeywordsToImages({ kw({ "Sea" }) }, { model.index(0, 0) });
    MetadataPresetManager presets;
    // The panel gets a callback that reads this variable by reference, so changing it later
    // changes the answer without handing over the presets again.
    bool copying = true;
    panel->setMetadataPresets(&presets, [&] { return copying; });
    // The manager may bring presets of its own, so the checks compare with this count instead of a
    // fixed number.
    const int before = presets.presets().size();
    panel->saveNewMetadataPreset(presets.name(), QStringLiteral("Coast"), QString(), QString());
    EXPECT_EQ(presets.presets().size(), before);
    copying = false;
    // Another manager's request is not the panel's.
    panel->saveNewMetadataPreset(QStringLiteral("NotMetadata"), QStringLiteral("Coast"), QString(), QString());
    EXPECT_EQ(presets.presets().size(), before);
    panel->saveNewMetadataPreset(presets.name(), QStringLiteral("Coast"), QStringLiteral("Trips"), QString());
    ASSERT_EQ(presets.presets().size(), before + 1);
    // The new preset becomes the selected one, which is how the test gets hold of it.
    auto* coast = qobject_cast<MetadataPreset*>(presets.selectedPreset());
    ASSERT_NE(coast, nullptr);
    EXPECT_EQ(coast->presetName(), QStringLiteral("Coast"));
    EXPECT_EQ(coast->title(), QStringLiteral("Harbour"));
    EXPECT_EQ(coast->keywords(), QSet<VirtualPath>{ kw({ "Sea" }) });
}

// The keyword menu works on the current image's keywords, for every
// selected image.
TEST_F(MetadataPanelTest, TheKeywordMenuCopiesRemovesAndCollectsTheCurrentKeywords)
{
    // The current image has three keywords and the second shares only "Zoo" with it. That overlap
    // lets the removal at the end take "Zoo" off the second image and leave its "Sea".
    keywords->addKeywordsToImages({ kw({ "Sky", "Blue" }), kw({ "apple" }), kw({ "Zoo" }) }, { model.index(0, 0) });
    keywords->addKeywordsToImages({ kw({ "Zoo" }), kw({ "Sea" }) }, { model.index(1, 0) });
    // Adding a keyword under a set name is enough to make the set; its name may turn up later,
    // hence the wait.
    keywords->addKeywordsToSet({ kw({ "Sea" }) }, QStringLiteral("Default"));
    EXPECT_TRUE(waitFor([&] { return keywords->keywordSetNames().contains(QStringLiteral("Default")); }));
    QMenu* menu = panel->keywordMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entryTexts(menu), (QStringList{ "Remove All Keywords", "Copy Keywords to Clipboard", "-",
                                              "Apply Keyword Set...", "Add All Keywords to Set..." }));
    QStringList notices;
    QObject::connect(panel.get(), &MetadataPanel::notificationRequested,
                     [&](const QString& text, int ms) { notices << QStringLiteral("%1 %2").arg(text).arg(ms); });
    QApplication::clipboard()->clear();
    entry(menu, QStringLiteral("Copy Keywords to Clipboard"))->trigger();
    // The keywords are sorted without regard to case, so "apple" comes first. A plain comparison
    // of character codes would put it after "Zoo".
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("apple, Sky > Blue, Zoo"));
    // The text and the duration in milliseconds are joined in one string, so one comparison covers
    // both.
    EXPECT_EQ(notices, QStringList{ "Copied 2000" });

    // "Default" takes keywords but is no set to apply.
    QMenu* addToSet = entry(menu, QStringLiteral("Add All Keywords to Set..."))->menu();
    QMenu* apply = entry(menu, QStringLiteral("Apply Keyword Set..."))->menu();
    const QStringList addable = entryTexts(addToSet);
    EXPECT_TRUE(addable.contains(QStringLiteral("Default"))) << addable.join('|').toStdString();
    // Set names can vary in number, so the last two entries are compared, counted from the end.
    EXPECT_EQ(addable.mid(addable.size() - 2), (QStringList{ "-", "New Set..." }));
    EXPECT_FALSE(entryTexts(apply).contains(QStringLiteral("Default")));

    // A blank set name makes nothing; a typed one takes all three keywords.
    const auto previous = LvInputDialog::setAnswerer([](LvInputDialog& dialog) {
        // Accepts the dialog with three blanks. The checks below look for the name both as typed
        // and trimmed to nothing, since either one would be a set without a usable name.
        dialog.setTextValue(QStringLiteral("   "));
        dialog.accept();
    });
    entry(addToSet, QStringLiteral("New Set..."))->trigger();
    EXPECT_FALSE(keywords->keywordSetNames().contains(QStringLiteral("   ")));
    EXPECT_FALSE(keywords->keywordSetNames().contains(QString()));
    LvInputDialog::setAnswerer([](LvInputDialog& dialog) {
        EXPECT_EQ(dialog.labelText(), QStringLiteral("Set Name:"));
        // The blanks around the name are dropped: the set is looked up as "Walk" below.
        dialog.setTextValue(QStringLiteral(" Walk "));
        dialog.accept();
    });
    entry(addToSet, QStringLiteral("New Set..."))->trigger();
    // The answerer is shared by all input dialogs, so the earlier one goes back before the test
    // ends; otherwise later dialogs would be answered with "Walk".
    LvInputDialog::setAnswerer(previous);
    EXPECT_TRUE(waitFor([&] { return keywords->keywordSetNames().contains(QStringLiteral("Walk")); }));
    EXPECT_TRUE(entryTexts(apply).contains(QStringLiteral("Walk")));

    // Remove All takes the current image's three off both images; the
    // second keeps its own Sea.
    entry(menu, QStringLiteral("Remove All Keywords"))->trigger();
    EXPECT_TRUE(items.at(0)->virtualPaths().keywords().isEmpty());
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), KeywordPaths{ kw({ "Sea" }) });
    // Nothing left to collect.
    EXPECT_TRUE(waitFor([&] { return panel->keywordLibrary()->currentKeywords()->keywords().isEmpty(); }));
    // The menu updates its entries when it is about to show, so the signal is needed before the
    // submenu's state is read.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_FALSE(addToSet->isEnabled());
}

// The path row keeps the folder's end in view and names the whole path; the
// exposure and f-stop rows are rich text; a virtual copy's row leads to its
// master, a master's does not.
TEST_F(MetadataPanelTest, ThePathExposureAndCopyRowsShowTheCurrentImageAsTheyShould)
{
    // An image whose master id is its own id is a master. The copy made below has an id of its own
    // and names image 0 as its master.
    items.at(0)->setMasterId(items.at(0)->id());
    items.at(0)->setProperty(MPR_ExposureTime, QStringLiteral("1/250 s"));
    items.at(0)->setProperty(MPR_FStop, 5.6f);
    auto copy = browserItem(folder.filePath(QStringLiteral("IMG_0.jpg")));
    copy->setMasterId(items.at(0)->id());
    // The copy becomes row 3 of the model but is not added to items.
    model.appendMediaItem(copy);
    deliverQueuedEvents();
    // The properties were set directly on the item, so the current image moves away and back to
    // make the rows read them afresh.
    selection->setCurrentIndex(model.index(3, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);

    QLineEdit* path = edit(Roles::PathRole);
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->text().isEmpty());
    // A line edit scrolls to its cursor, so a cursor at the end keeps the last folders of a long
    // path in view, and the tool tip gives the rest.
    EXPECT_EQ(path->cursorPosition(), path->text().size());
    EXPECT_EQ(path->toolTip(), path->text());
    auto* exposure = qobject_cast<QLabel*>(panel->editorFor(Roles::ExposureTimeRole));
    auto* stop = qobject_cast<QLabel*>(panel->editorFor(Roles::FStopRole));
    ASSERT_TRUE(exposure && stop);
    // The stored "1/250 s" is split at the slash: 1 is raised, 250 is lowered, and the unit is
    // written as "sec".
    EXPECT_EQ(exposure->text(), QStringLiteral("<sup>1</sup>/<sub>250</sub> sec"));
    EXPECT_EQ(stop->text(), QStringLiteral("<i>\u0192</i> / 5.6"));
    EXPECT_TRUE(exposure->property("DataField").toBool());
    UiGrab::of(*panel, QStringLiteral("metadata-panel-exposure"));

    auto* jump = panel->findChild<QToolButton*>(QStringLiteral("jumpToMasterButton"));
    ASSERT_NE(jump, nullptr);
    EXPECT_FALSE(jump->isVisible());
    QSignalSpy jumped(panel.get(), &MetadataPanel::jumpToMasterClicked);
    // Row 3 is the copy, so the button that was hidden for the master has to appear.
    selection->setCurrentIndex(model.index(3, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(jump->isVisible());
    UiGrab::of(*panel, QStringLiteral("metadata-panel-virtual-copy"));
    EXPECT_EQ(jump->toolTip(), QStringLiteral("Jump to the master image"));
    QTest::mouseClick(jump, Qt::LeftButton);
    EXPECT_EQ(jumped.count(), 1);
    // Nothing current: the rich rows empty.
    selection->clear();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    EXPECT_TRUE(exposure->text().isEmpty());
    EXPECT_FALSE(jump->isVisible());
}

// The time rows show a whole date even at the panel's narrowest: an
// ellipsis in the middle of a date hides the year.
TEST_F(MetadataPanelTest, TheCaptureAndEditTimesShowWholeAtTheNarrowestPanel)
{
    // A late evening time with two digits in nearly every part makes a long text, which is what
    // the narrow panel has to fit.
    const QDateTime wide(QDate(2024, 9, 28), QTime(23, 58, 58));
    items.at(0)->setProperty(MPR_CaptureTime, wide);
    items.at(0)->setProperty(MPR_EditedCaptureTime, wide);
    items.at(0)->setProperty(MPR_EditTime, wide);
    selection->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Qt does not shrink a widget below its minimum size, so asking for a width of 1 gives the
    // narrowest panel possible. The messages below print the width it really got.
    panel->resize(1, 900);
    deliverQueuedEvents();
    UiGrab::of(*panel, QStringLiteral("metadata-panel-narrowest-times"));
    for (int role : { int(Roles::CaptureTimeRole), int(Roles::EditTimeRole) }) {
        auto* label = qobject_cast<ElidedLabel*>(panel->editorFor(role));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(QStringLiteral("2024"))) << label->text().toStdString();
        // text() alone does not tell what is painted, so the room inside the label is compared
        // with the width of the text in the label's font.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString() << " in a panel " << panel->width() << " wide";
        EXPECT_FALSE(label->isElided()) << label->text().toStdString();
    }
}

// A chip of the current image's collections jumps to its collection.
TEST_F(MetadataPanelTest, ACollectionChipsMenuJumpsToTheCollection)
{
    // This manager is local to the test while the panel lives until TearDown. The panel must
    // therefore be given a null manager before the test ends, as the last line does.
    CollectionManager collections(keywordFolder.path(), &model);
    panel->setCollectionManager(&collections);
    type(Roles::CollectionsRole, QStringLiteral("Trips > Rome"));
    const VirtualPath rome(VirtualPath::CollectionScheme, QStringList{ "Trips", "Rome" });
    auto* chips = panel->findChild<KeywordFlowWidget*>(QStringLiteral("collectionChips"));
    ASSERT_NE(chips, nullptr);
    ASSERT_TRUE(waitFor([&] { return chips->chipFor(rome) != nullptr; }));
    QSignalSpy jumped(panel.get(), &MetadataPanel::jumpToVirtualPath);
    // The first entry is the collection's path and serves as a heading; choosing the last one
    // makes the panel emit the jump with the collection's path.
    EXPECT_EQ(chipMenu(chips->chipFor(rome), QStringLiteral("Jump to Collection")),
              (QStringList{ "Trips > Rome", "-", "Remove", "Jump to Collection" }));
    ASSERT_EQ(jumped.count(), 1);
    EXPECT_EQ(jumped.first().first().value<VirtualPath>(), rome);
    panel->setCollectionManager(nullptr);
}

// The batch editor of the copy and monitor dialogs: a typed keyword joins
// the library at once, a typed collection when the host takes the batch.
TEST_F(MetadataPanelTest, TheBatchEditorCreatesTypedKeywordsAtOnceAndCollectionsWhenTheHostTakesThem)
{
    // The managers and the record are declared before the editor that points at them, so the
    // editor is destroyed first.
    CollectionManager collections(keywordFolder.path(), &model);
    IngestMetadata batch;
    MetadataWidget editor;
    editor.initialize(&batch, keywords.get(), &collections, nullptr);
    editor.show();
    auto* typedKeywords = editor.findChild<QLineEdit*>(QStringLiteral("keywordsLineEdit"));
    auto* typedCollections = editor.findChild<QLineEdit*>(QStringLiteral("collectionsLineEdit"));
    ASSERT_TRUE(typedKeywords && typedCollections);
    QTest::keyClicks(typedKeywords, QStringLiteral("Sky > Blue, Sea"));
    QTest::keyClick(typedKeywords, Qt::Key_Return);
    EXPECT_TRUE(editor.isAddingEntry());
    QTest::keyClicks(typedCollections, QStringLiteral("Trips > Rome"));
    QTest::keyClick(typedCollections, Qt::Key_Return);
    const VirtualPath rome(VirtualPath::CollectionScheme, QStringList{ "Trips", "Rome" });
    // Both records are filled as soon as Return is pressed; what differs is when the library and
    // the collections learn of the entries.
    EXPECT_EQ(batch.keywords, (QSet<VirtualPath>{ kw({ "Sky", "Blue" }), kw({ "Sea" }) }));
    EXPECT_EQ(batch.collections, QSet<VirtualPath>{ rome });
    // Typed keywords join the library at once; a typed collection only when
    // the host takes the record.
    EXPECT_TRUE(waitFor([&] { return keywords->containsKeyword(kw({ "Sky", "Blue" })) && keywords->containsKeyword(kw({ "Sea" })); }));
    deliverQueuedEvents();
    // Checked after queued events have run, so the collection is truly held back and not just
    // late.
    EXPECT_FALSE(collections.containsCollection(rome));
    // Inside a dialog no browser can show the collection: no jump.
    auto* collectionChips = editor.findChild<KeywordFlowWidget*>(QStringLiteral("collectionFlowWidget"));
    ASSERT_NE(collectionChips, nullptr);
    ASSERT_TRUE(waitFor([&] { return collectionChips->chipFor(rome) != nullptr; }));
    // An empty choice only lists the entries and closes the menu. The same chip in the panel has a
    // fourth entry for the jump.
    EXPECT_EQ(chipMenu(collectionChips->chipFor(rome), QString()), (QStringList{ "Trips > Rome", "-", "Remove" }));
    // This is the step the host performs when it takes the batch, and it is what creates the
    // collection.
    editor.createTypedEntries();
    EXPECT_TRUE(waitFor([&] { return collections.containsCollection(rome); }));
}

// The note follows virginScanChanged() in both directions, and a panel told of the scan before it
// has a model must remember it until its library exists.
TEST_F(MetadataPanelTest, TheKeywordLibrarySaysTheCacheIsFillingWhileTheFirstScanRuns)
{
    // The checks use isHidden(), which tells whether the label itself was hidden. isVisible()
    // would also depend on the widgets around it, such as a folded library.
    QLabel* note = panel->keywordLibrary()->virginScanLabel();
    ASSERT_NE(note, nullptr);
    // The note sits in the library, shown while the library is unfolded.
    EXPECT_TRUE(note->isHidden());
    panel->virginScanChanged(true);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(),
              QStringLiteral("The metadata cache is being populated; keywords will appear as they are loaded."));
    panel->virginScanChanged(false);
    EXPECT_TRUE(note->isHidden());

    // Told before it has rows, a panel shows the note once they are built.
    MetadataPanel early(true);
    early.virginScanChanged(true);
    early.setModel(&model);
    early.setKeywordManager(keywords.get());
    ASSERT_NE(early.keywordLibrary(), nullptr);
    EXPECT_FALSE(early.keywordLibrary()->virginScanLabel()->isHidden());
}

// Both commands must be known to the shortcut manager under their identifiers. The keyword one
// comes with Ctrl+Shift+K, the collection one with no keys until the user assigns some.
TEST_F(MetadataPanelTest, TheFocusCommandsAreAmongTheUsersShortcuts)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    ASSERT_TRUE(shortcuts->identifiers().contains(QStringLiteral("focusKeywords")));
    ASSERT_TRUE(shortcuts->identifiers().contains(QStringLiteral("focusCollections")));
    // Inside this test the name means the action and hides the fixture's keyword manager.
    QAction* keywords = shortcuts->actionForIdentifier(QStringLiteral("focusKeywords"));
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->text(), QStringLiteral("Add Keywords"));
    EXPECT_EQ(shortcuts->shortcuts(QStringLiteral("focusKeywords")),
              QList<QKeySequence>{ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K) });
    EXPECT_TRUE(shortcuts->shortcuts(QStringLiteral("focusCollections")).isEmpty());
    EXPECT_EQ(shortcuts->actionForIdentifier(QStringLiteral("focusCollections"))->text(),
              QStringLiteral("Specify Collections"));
    // Keys the user gives the command reach the panel.
    shortcuts->setShortcuts(QStringLiteral("focusCollections"), { QKeySequence(Qt::Key_F8) });
    // Qt delivers shortcuts to the active window, so the key is pressed only after the activation
    // has arrived.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key_F8);
    EXPECT_TRUE(waitFor([&] { return edit(Roles::CollectionsRole) && edit(Roles::CollectionsRole)->hasFocus(); }, 2000));
}

// Ctrl+Shift+K on a folded panel: the dock is asked to open, the panel
// unfolds, the keyword line takes the focus and, once unfolded, is scrolled
// into view.
TEST_F(MetadataPanelTest, TheKeywordShortcutOpensUnfoldsFocusesAndScrollsToTheLine)
{
    // Folds without animation, so the panel is fully closed when the shortcut arrives.
    panel->setExpanded(false, false);
    deliverQueuedEvents();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    // Both spies exist before the key is pressed. The dock request and the unfolding are checked
    // at once, while the focus and the scrolling follow later and are waited for.
    QSignalSpy dockOpen(panel.get(), &ControlPanel::dockOpen);
    QSignalSpy scrolled(panel.get(), &ControlPanel::scrollIntoView);
    QTest::keyClick(panel.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dockOpen.count(), 1);
    EXPECT_TRUE(panel->expanded());
    EXPECT_TRUE(waitFor([&] { return edit(Roles::KeywordsRole)->hasFocus(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return scrolled.count() == 1; }, 20000));
    EXPECT_EQ(scrolled.first().at(1).toInt(), 40);
}

// The entry lines complete from the library: a picked completion is added
// to the selected images at once.
TEST_F(MetadataPanelTest, ACompletionPickedInTheKeywordLineIsAddedAtOnce)
{
    // The keyword exists in the library but on no image, so finding it on the images later can
    // only come from the completion.
    keywords->createKeywords({ kw({ "Places", "Harbour" }) });
    deliverQueuedEvents();
    QLineEdit* line = edit(Roles::KeywordsRole);
    ASSERT_NE(line->completer(), nullptr);
    EXPECT_EQ(line->toolTip(),
              QStringLiteral("Add multiple keywords separated by \",\" or make hierarchical keywords with \">\""));
    CollectionManager collections(keywordFolder.path(), &model);
    panel->setCollectionManager(&collections);
    ASSERT_NE(edit(Roles::CollectionsRole)->completer(), nullptr);
    // Emits the completer's signal as a pick from its list would. No Return follows, so the pick
    // itself has to add the keyword.
    emit line->completer()->activated(QStringLiteral("Places > Harbour"));
    const KeywordPaths expected{ kw({ "Places", "Harbour" }) };
    EXPECT_EQ(items.at(0)->virtualPaths().keywords(), expected);
    EXPECT_EQ(items.at(1)->virtualPaths().keywords(), expected);
    panel->setCollectionManager(nullptr);
}

// The current image's collection chips run in the order of the
// collections' own names, whatever lies above them.
TEST_F(MetadataPanelTest, CollectionChipsAreOrderedByTheirOwnNames)
{
    CollectionManager collections(keywordFolder.path(), &model);
    panel->setCollectionManager(&collections);
    // Makes two collections, "Apple" under "Zoo" and "Berlin" at the top. Sorted by whole path
    // "Berlin" would come first; sorted by own name "Apple" does.
    type(Roles::CollectionsRole, QStringLiteral("Zoo > Apple, Berlin"));
    auto* chips = panel->findChild<KeywordFlowWidget*>(QStringLiteral("collectionChips"));
    ASSERT_NE(chips, nullptr);
    ASSERT_TRUE(waitFor([&] { return chips->findChildren<KeywordWidget*>().size() == 2; }));
    QList<KeywordWidget*> shown = chips->findChildren<KeywordWidget*>();
    // The child list says nothing about places on screen, so the chips are sorted by row and then
    // from left to right, as they are read.
    std::sort(shown.begin(), shown.end(), [](KeywordWidget* a, KeywordWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList order;
    for (KeywordWidget* chip : shown)
        order << chip->text();
    EXPECT_EQ(order, (QStringList{ "Apple", "Berlin" }));
    panel->setCollectionManager(nullptr);
}

// The row buttons are pictures, not text glyphs, with the sides each kind
// has: 22 px for the row commands and the gear, 20 px for the keyword and
// collection menus.
TEST_F(MetadataPanelTest, TheRowButtonsShowTheirPictures)
{
    // Each pair is the button's object name and the side of its square in pixels; the name is
    // added to the messages to show which button failed.
    const std::pair<const char*, int> buttons[] = {
        { "adjustCaptureTimeButton", 22 }, { "cropRotateButton", 22 }, { "metadataActionButton", 22 },
        { "keywordButton", 20 },           { "collectionButton", 20 },
    };
    for (const auto& [name, side] : buttons) {
        auto* button = panel->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name;
        EXPECT_EQ(button->size(), QSize(side, side)) << name;
    }
}

// With no current image the pickers keep their look (not greyed) and a click
// changes nothing; with one they take clicks again.
TEST_F(MetadataPanelTest, WithoutACurrentImageThePickersKeepTheirLookAndTakeNoClicks)
{
    auto* flag = qobject_cast<FlagPicker*>(panel->editorFor(Roles::PickFlagRole));
    auto* rating = qobject_cast<StarRatingWidget*>(panel->editorFor(Roles::StarRatingRole));
    auto* label = qobject_cast<ColorLabelPicker*>(panel->editorFor(Roles::ColorLabelRole));
    ASSERT_TRUE(flag && rating && label);
    selection->clear();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    deliverQueuedEvents();
    // The rating is clicked at the point that gives three stars when an image is current, so a
    // click that got through would show in the checks.
    const struct {
        const char* picker;
        QWidget* widget;
        QPoint at;
    } pickers[] = {{"flag", flag, flag->rect().center()}, {"rating", rating, QPoint(50, 10)},
                   {"label", label, label->rect().center()}};
    for (const auto& p : pickers) {
        // A disabled widget would be painted grey, so the pickers have to stay enabled and ignore
        // the clicks by themselves.
        EXPECT_TRUE(p.widget->isEnabled()) << p.picker;
        QTest::mouseMove(p.widget, p.at);
        QTest::mouseClick(p.widget, Qt::LeftButton, Qt::NoModifier, p.at);
    }
    // Gives a delayed write the chance to happen before the images are checked.
    deliverQueuedEvents();
    EXPECT_EQ(flag->flagState(), FlagPicker::FlagUnset);
    EXPECT_EQ(rating->starRating(), 0);
    for (const auto& item : items) {
        EXPECT_EQ(item->pickFlag(), 0);
        EXPECT_EQ(item->starRating(), 0);
    }
    UiGrab::of(*panel, QStringLiteral("no-current-image"));

    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    deliverQueuedEvents();
    // The same click that did nothing before now flags image 2, which shows that the pickers
    // recover.
    QTest::mouseClick(flag, Qt::LeftButton);
    EXPECT_EQ(items.at(2)->pickFlag(), 1);
}

// The collection chips and the keyword library take the panel's whole width
// under their rows.
TEST_F(MetadataPanelTest, TheChipsAndTheLibrarySpanTheWholeGrid)
{
    // The grid is reached through the parent of the collection chips, and both widgets are looked
    // up in that one layout.
    auto* grid = qobject_cast<QGridLayout*>(panel->findChild<KeywordFlowWidget*>("collectionChips")->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    for (QWidget* widget : {static_cast<QWidget*>(panel->findChild<KeywordFlowWidget*>("collectionChips")),
                            static_cast<QWidget*>(panel->findChild<KeywordsExtendedWidget*>())}) {
        ASSERT_NE(widget, nullptr);
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
        EXPECT_EQ(column, 0) << widget->objectName().toStdString();
        // Starting in column 0 and spanning three columns means covering the whole width of the
        // grid.
        EXPECT_EQ(columns, 3) << widget->objectName().toStdString();
    }
}

// Showing an image again, after a fold or a new current image, starts with
// no metadata preset chosen; text typed into an entry line with no image
// shown waits for the next image.
TEST_F(MetadataPanelTest, ShowingAnImageClearsThePresetChoiceAndAnEmptyPanelKeepsTypedEntries)
{
    MetadataPresetManager presets;
    panel->setMetadataPresets(&presets, [] { return false; });
    panel->saveNewMetadataPreset(presets.name(), QStringLiteral("Coast"), QString(), QString());
    ASSERT_NE(presets.selectedPreset(), nullptr);
    // The id is kept because the preset has to be chosen again after the panel has folded.
    const QUuid coast = presets.selectedPreset()->uuid();

    panel->setExpanded(false, false);
    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    // Chosen while no image is shown, so the choice holds until the panel unfolds. Unfolding then
    // shows image 2 and clears it.
    presets.selectPreset(coast);
    ASSERT_NE(presets.selectedPreset(), nullptr);
    panel->setExpanded(true, false);
    EXPECT_EQ(edit(Roles::FileNameRole)->text(), QStringLiteral("IMG_2.jpg"));
    EXPECT_EQ(presets.selectedPreset(), nullptr);

    QLineEdit* entry = edit(Roles::KeywordsRole);
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    // No Return follows, so the text is still pending when the current image goes away.
    QTest::keyClicks(entry, QStringLiteral("Sea"));
    selection->clear();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    EXPECT_TRUE(edit(Roles::FileNameRole)->text().isEmpty());
    EXPECT_EQ(entry->text(), QStringLiteral("Sea"));
    // The next image that becomes current empties the line, so pending text does not stay in the
    // row once an image is shown.
    selection->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(entry->text().isEmpty());
}
