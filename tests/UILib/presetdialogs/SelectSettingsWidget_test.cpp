// The choice of adjustments for copies, pastes and presets.
#include "AdjustmentCategory.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "SelectAdjustmentsSettings.h"
#include "SelectSettingsWidget.h"
#include "UiGrab.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Checks the widget in which the user picks the adjustment categories to copy. A test builds an
// edit with editWithLayers(), hands it over through setMediaParams(), finds the check boxes by
// object name and reads the result from getSelection() or selectedMediaParams(). category() fills
// the shared category list before searching it by id and returns null for an unknown one. Changing
// the edit or the layer mode rebuilds the layer boxes, so box() has to be asked again after such a
// change.
AdjustmentCategory* category(int id)
{
    SelectAdjustmentsSettings::initializeCategories();
    for (AdjustmentCategory* c : SelectAdjustmentsSettings::categories()) {
        if (c->id() == id)
            return c;
    }
    return nullptr;
}

// Boxes of a rebuilt layer section replace the old ones, which go later.
QCheckBox* box(const SelectSettingsWidget& widget, const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return widget.findChild<QCheckBox*>(name);
}

// An edit of the given layer count whose layers were made by the engine version.
MediaParams editWithLayers(int count, int engineVersion)
{
    MediaParams edit;
    // Layers are appended until the count is reached, so those a new edit starts with are counted
    // and none is removed. The version is written afterwards, when each layer exists.
    while (edit.layerCount() < count)
        edit.appendLayer();
    for (int i = 0; i < count; ++i)
        edit.setValue(i, EditKey::ProcessEngineVersion, engineVersion);
    return edit;
}

class SelectSettingsWidgetTest : public ::testing::Test
{
protected:
    // The answerer is shared by the whole program and may refer to a local of the test body.
    // Clearing it in the destructor also covers a test that an ASSERT ended early.
    ~SelectSettingsWidgetTest() override { LvMessageBox::setAnswerer({}); }
};

TEST_F(SelectSettingsWidgetTest, ANewWidgetShowsTheCategoriesWithTheirDefaults)
{
    SelectSettingsWidget widget;
    int base = 0;
    for (AdjustmentCategory* c : SelectAdjustmentsSettings::categories()) {
        if (!c->isBase())
            continue;
        ++base;
        // Base boxes are named by the label and "CheckBox"; layer boxes have a space before the
        // word and the number of their block after it, as in " CheckBox 1".
        QCheckBox* b = box(widget, c->label() + QStringLiteral("CheckBox"));
        ASSERT_NE(b, nullptr) << c->label().toStdString();
        EXPECT_FALSE(b->isChecked());
    }
    EXPECT_EQ(base, 6);
    // value(0) gives null for an empty list, so a missing grid ends in the ASSERT below instead of
    // an access out of range.
    auto* grid = widget.findChildren<QGridLayout*>().value(0);
    ASSERT_NE(grid, nullptr);
    // Eighteen layer categories in five columns: four rows, the last of three.
    QStringList unchecked;
    int layerBoxes = 0;
    for (AdjustmentCategory* c : SelectAdjustmentsSettings::categories()) {
        if (c->isBase())
            continue;
        QCheckBox* b = box(widget, c->label() + QStringLiteral(" CheckBox 1"));
        ASSERT_NE(b, nullptr) << c->label().toStdString();
        int row = 0, column = 0, rows = 0, columns = 0;
        // The position is looked up in the layout and compared with the running count: the eighth
        // box, with a count of 7, belongs in row 1, column 2.
        grid->getItemPosition(grid->indexOf(b), &row, &column, &rows, &columns);
        EXPECT_EQ(row, layerBoxes / 5);
        EXPECT_EQ(column, layerBoxes % 5);
        if (!b->isChecked())
            unchecked << c->label();
        ++layerBoxes;
    }
    EXPECT_EQ(layerBoxes, 18);
    EXPECT_EQ(unchecked, (QStringList{category(6)->label(), category(7)->label()}));
    EXPECT_TRUE(widget.findChild<QRadioButton*>(QStringLiteral("applyAllRadioButton"))->isChecked());
}

TEST_F(SelectSettingsWidgetTest, ChangedCategoriesAreMarkedAndOldEnginesShowCropAndTransform)
{
    // A crop-and-transform value of layer 1 marks and checks its category in
    // the block of all layers; untouched categories stay unmarked.
    MediaParams edit = editWithLayers(2, 4);
    const int cropTransformKey = MediaParams::stringToKey(QStringLiteral("CrTx"));
    // The checks below mean something only if this key belongs to category 6, so the test stops
    // here if it does not.
    ASSERT_TRUE(category(6)->keys().contains(cropTransformKey));
    edit.setValue(1, cropTransformKey, QStringLiteral("0.1;0.1;0.9;0.9"));
    SelectSettingsWidget widget;
    widget.show();
    widget.setMediaParams(edit, 0);
    QCheckBox* cropTransform = box(widget, category(6)->label() + QStringLiteral(" CheckBox 1"));
    EXPECT_TRUE(cropTransform->property("ModifiedCategory").toBool());
    EXPECT_TRUE(cropTransform->isChecked());
    EXPECT_FALSE(box(widget, category(7)->label() + QStringLiteral(" CheckBox 1"))->property("ModifiedCategory").toBool());
    QCheckBox* crop = box(widget, category(1)->label() + QStringLiteral("CheckBox"));
    QCheckBox* transform = box(widget, category(4)->label() + QStringLiteral("CheckBox"));
    EXPECT_FALSE(crop->isVisible());
    EXPECT_FALSE(transform->isVisible());

    SelectSettingsWidget older;
    older.show();
    MediaParams mixed = editWithLayers(2, 4);
    // One layer of version 3 among layers of version 4 is enough to bring the two base boxes back;
    // with 4 in both layers they were hidden.
    mixed.setValue(0, EditKey::ProcessEngineVersion, 3);
    older.setMediaParams(mixed, 0);
    EXPECT_TRUE(box(older, category(1)->label() + QStringLiteral("CheckBox"))->isVisible());
    EXPECT_TRUE(box(older, category(4)->label() + QStringLiteral("CheckBox"))->isVisible());
}

TEST_F(SelectSettingsWidgetTest, PerLayerBlocksIncludeBoxesAndTheSelection)
{
    SelectSettingsWidget widget;
    widget.show();
    widget.setMediaParams(editWithLayers(3, 5), 0);
    auto* perLayer = widget.findChild<QRadioButton*>(QStringLiteral("perLayerRadioButton"));
    // click() emits clicked() as a user's press does, which setChecked() would not.
    perLayer->click();
    QList<QCheckBox*> includes;
    for (int n : {1, 2, 3}) {
        QCheckBox* include = box(widget, QStringLiteral("Include%1CheckBox").arg(n));
        ASSERT_NE(include, nullptr);
        // Object names count layers from 1 and the property counts from 0: "Include3CheckBox"
        // carries 2.
        EXPECT_EQ(include->property("Layer").toInt(), n - 1);
        includes << include;
    }
    // The highest layer's block comes first.
    widget.layout()->activate();
    QCoreApplication::processEvents();
    // A smaller y is higher up. The layout was activated and the events processed first, because
    // freshly built blocks have no settled positions to compare.
    EXPECT_LT(includes.at(2)->mapTo(&widget, QPoint()).y(), includes.at(0)->mapTo(&widget, QPoint()).y());

    SelectAdjustmentsSettings selection;
    widget.getSelection(&selection);
    EXPECT_TRUE(selection.perLayer());
    EXPECT_EQ(selection.layerAdjustments().size(), 3);

    // No layer included: the user is told and the choice stays open.
    QStringList told;
    // The answerer stands in for the user: it notes the title and text, then presses Ok, without
    // which the modal box would keep the test waiting.
    LvMessageBox::setAnswerer([&told](LvMessageBox& b) {
        told << b.windowTitle() + QStringLiteral(": ") + b.text();
        b.button(QMessageBox::Ok)->click();
    });
    // The Include boxes start checked, so one click on each leaves no layer included.
    for (QCheckBox* include : includes)
        include->click();
    QCheckBox* sharpening = box(widget, category(10)->label() + QStringLiteral(" CheckBox 2"));
    EXPECT_FALSE(sharpening->isEnabled());
    EXPECT_FALSE(widget.validateSelection());
    EXPECT_EQ(told, QStringList{QStringLiteral("Error: At least one layer must be included")});

    // The boxes of an excluded layer are disabled but still follow selectNone() and selectAll();
    // the latter includes the layers again as well, which enables them.
    widget.selectNone();
    EXPECT_FALSE(sharpening->isChecked());
    widget.selectAll();
    for (QCheckBox* include : includes)
        EXPECT_TRUE(include->isChecked());
    EXPECT_TRUE(sharpening->isEnabled() && sharpening->isChecked());
    EXPECT_TRUE(widget.validateSelection());

    // Back to all layers: one entry, included; a per-layer selection is not taken.
    widget.findChild<QRadioButton*>(QStringLiteral("applyAllRadioButton"))->click();
    widget.getSelection(&selection);
    EXPECT_FALSE(selection.perLayer());
    ASSERT_EQ(selection.layerAdjustments().size(), 1);
    EXPECT_TRUE(selection.layerAdjustments().at(0).include());
    SelectAdjustmentsSettings perLayerSelection;
    perLayerSelection.setPerLayer(true);
    perLayerSelection.setLayerAdjustments({SelectLayerAdjustments(true, {{10, false}}),
                                           SelectLayerAdjustments(true, {{10, false}})});
    // Both entries switch category 10 off, yet its box stays checked while the widget is set to
    // all layers. The single entry applied next does uncheck it.
    widget.setSelection(&perLayerSelection);
    EXPECT_TRUE(box(widget, category(10)->label() + QStringLiteral(" CheckBox 1"))->isChecked());
    SelectAdjustmentsSettings single;
    single.setLayerAdjustments({SelectLayerAdjustments(true, {{10, false}})});
    widget.setSelection(&single);
    EXPECT_FALSE(box(widget, category(10)->label() + QStringLiteral(" CheckBox 1"))->isChecked());
}

// Each layer block opens with its divider: a line 1 pixel high, as the
// style draws it, in a row of at least 12 pixels, so that the Include box
// stands clear below the line.
TEST_F(SelectSettingsWidgetTest, EachLayerBlockOpensWithAThinLineInARowOfItsOwn)
{
    SelectSettingsWidget widget;
    widget.resize(560, 420);
    widget.show();
    widget.setMediaParams(editWithLayers(2, 5), 0);
    widget.findChild<QRadioButton*>(QStringLiteral("perLayerRadioButton"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    widget.layout()->activate();
    QCoreApplication::processEvents();
    UiGrab::of(widget, QStringLiteral("per-layer"));

    int headers = 0;
    // Blocks are recognised by the divider in their top left cell and other grids are skipped. The
    // count at the end is what keeps the loop from passing without having found a block.
    for (QGridLayout* grid : widget.findChildren<QGridLayout*>()) {
        QLayoutItem* top = grid->itemAtPosition(0, 0);
        auto* divider = top ? qobject_cast<QFrame*>(top->widget()) : nullptr;
        if (!divider || !divider->property("SubHorizontalDivider").toBool())
            continue;
        ++headers;
        const QRect row = grid->cellRect(0, 0);
        EXPECT_GE(row.height(), 12);
        EXPECT_EQ(divider->height(), 1);
        EXPECT_TRUE(row.contains(divider->geometry()));
        QLayoutItem* below = grid->itemAtPosition(1, 0);
        ASSERT_NE(below, nullptr);
        EXPECT_GE(below->geometry().top(), row.top() + 12);
    }
    EXPECT_EQ(headers, 2);
}

} // namespace

namespace {

// "Auto" lens corrections leave the widget settled for the file type of the
// image copied from: a raw file's profile, another file's "Off"; chromatic
// aberration's "Auto" is "Off" for every type; set modes stay.
TEST_F(SelectSettingsWidgetTest, AutomaticLensCorrectionsAreSettledForTheSourcesFileType)
{
    const int distortion = fourCharCode("LCep");
    const int vignette = fourCharCode("LCev");
    const int aberration = fourCharCode("LCec");
    // File types 1 and 7 turn a distortion or vignette of 0 into 1, and type 4 turns it into 2.
    // The last row stores a vignette of 3, which comes through unchanged while distortion still
    // becomes 2.
    const struct
    {
        int fileType;
        int storedVignette;
        int distortion, vignette, aberration;
    } cases[] = { { 1, 0, 1, 1, 2 }, { 7, 0, 1, 1, 2 }, { 4, 0, 2, 2, 2 }, { 4, 3, 2, 3, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileType);
        MediaParams edit = editWithLayers(1, 5);
        edit.setValue(vignette, c.storedVignette);
        SelectSettingsWidget widget;
        widget.setMediaParams(edit, c.fileType);
        // The copy holds the chosen categories, and two layer categories start unchecked, so all
        // are chosen before the lens values are read.
        widget.selectAll();
        const MediaParams copied = widget.selectedMediaParams();
        EXPECT_EQ(copied.value(distortion).toInt(), c.distortion);
        EXPECT_EQ(copied.value(vignette).toInt(), c.vignette);
        EXPECT_EQ(copied.value(aberration).toInt(), c.aberration);
    }
    // An unknown file type leaves "Auto" as it is.
    SelectSettingsWidget widget;
    widget.setMediaParams(editWithLayers(1, 5), 0);
    widget.selectAll();
    EXPECT_EQ(widget.selectedMediaParams().value(distortion).toInt(), 0);
}

} // namespace
