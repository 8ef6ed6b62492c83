// The colour editor: its list operations, what it publishes and records,
// the link and direction of an axis, hostile stored lists, and its window
// opened from the colour panel.
#include "BFRollUpMonitor.h"
#include "ColorEdit.h"
#include "ColorEditList.h"
#include "ColorEditorDialog.h"
#include "ColorEditorTools.h"
#include "Analytics.h"
#include "ColorEditorWidget.h"
#include "ColorPanel.h"
#include "EchoingWindowServices.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "PicklistWidget.h"
#include "QuadRangeParameterControl.h"
#include "QuadValues.h"
#include "QuadWheel.h"
#include "QuadWheelParameterControl.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>

#include <cmath>
#include <QSettings>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// The pushed lists in this file go to SetValueWithKey under this key.
const int Key = fourCharCode("CHel");

// Counts the edits in a published text: {"colorEdits":[{},{}]} gives 2. Text that is not JSON
// parses to a null document, whose object, value and array come out empty, so it counts as 0. No
// row of the operations table expects 0, so such text fails the comparison.
int editCount(const QString& value)
{
    if (value.isEmpty())
        return 1; // the default list
    return QJsonDocument::fromJson(value.toUtf8()).object().value("colorEdits").toArray().size();
}

// Holds a shown, active editor with a spy on its undo steps. The member order matters: window_ is
// declared before editor_, which takes its address, so the window is built first and destroyed
// last.
class ColorEditorTest : public ::testing::Test
{
protected:
    // Runs once, before the first fixture object exists. SetUp would be too late, because editor_
    // is a member and is already constructed by then.
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        // Registering, activating and showing come before the spy is made, so a step recorded
        // during set-up is not counted and the tests can compare against an undo count of 0. If
        // the window is not exposed, the assertion ends SetUp and googletest skips the test body,
        // which would otherwise use a null undo_.
        window_.registerParameterControl(&editor_, true);
        editor_.setActive(true);
        editor_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor_));
        // The SIGNAL text is matched at run time. A signal renamed in the editor still compiles
        // here, but the spy then stays empty with a warning from Qt.
        undo_ = std::make_unique<QSignalSpy>(&editor_, SIGNAL(AddUndoStep(QVariant)));
    }
    // The step's description travels as the signal's first argument. An empty result means that
    // nothing has been recorded since SetUp.
    QString lastUndo() const { return undo_->isEmpty() ? QString() : undo_->last().at(0).toString(); }
    QString published() const { return window_.values.isEmpty() ? QStringLiteral("<none>") : window_.values.last(); }

    EchoingWindowServices window_;
    ColorEditorWidget editor_ { &window_ };
    std::unique_ptr<QSignalSpy> undo_;
};

// One row of the operations table: what to do, and the state expected afterwards. The rows run
// against one editor, so a row's numbers depend on the rows before it.
struct Operation
{
    const char* name;
    // A std::function and not a plain function pointer, since many of the rows capture the click
    // helper.
    std::function<void(ColorEditorWidget&)> act;
    int edits;       // after the operation
    int activeIndex; // 1-based
    // Besides switching the step check, an empty text also skips the check of the published list
    // for that row.
    const char* undo; // empty: no step
};

TEST_F(ColorEditorTest, EachListOperationLeavesItsListActiveEditAndStep)
{
    const auto click = [](QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); };
    // The order of the rows is part of the test. With three edits and the first active, moving it
    // later makes 2 the active index; moving the edit at 1 down then swaps the same pair back, and
    // the active index returns to 1. The mode row makes the edit differ from the default, so the
    // reset after it records a step while a second reset does not. Inserting a row shifts the
    // expectations below it.
    const Operation operations[] = {
        { "reset the default list", [](ColorEditorWidget& e) { e.onReset(); }, 1, 1, "" },
        { "add", [&](ColorEditorWidget& e) { click(e.addButton()); }, 2, 2, "Color Editor;;Added" },
        { "add again", [&](ColorEditorWidget& e) { click(e.addButton()); }, 3, 3, "Color Editor;;Added" },
        { "choose the first", [&](ColorEditorWidget& e) { click(e.cell(1)); }, 3, 1, "" },
        { "move it later", [&](ColorEditorWidget& e) { click(e.downButton()); }, 3, 2, "Color Editor;;Moved" },
        { "move the second earlier (active follows)", [](ColorEditorWidget& e) { e.onMoveConstraintDown(1); }, 3, 1,
          "Color Editor;;Moved" },
        { "mode", [](ColorEditorWidget& e) { e.modePicklist()->editCurrentIndex(1); }, 3, 1, "Color Editor;;Mode" },
        { "same mode again", [](ColorEditorWidget& e) { e.setCompositingMode(1, 1); }, 3, 1, "" },
        { "reset the changed edit", [&](ColorEditorWidget& e) { click(e.resetButton()); }, 3, 1,
          "Color Editor;;Reset" },
        { "reset a default edit", [&](ColorEditorWidget& e) { click(e.resetButton()); }, 3, 1, "" },
        { "remove a stale index", [](ColorEditorWidget& e) { e.onRemoveConstraint(9); }, 3, 1, "" },
        { "choose the last", [&](ColorEditorWidget& e) { click(e.cell(3)); }, 3, 3, "" },
        { "remove it", [&](ColorEditorWidget& e) { click(e.removeButton()); }, 2, 2, "Color Editor;;Removed" },
        { "remove the first", [](ColorEditorWidget& e) { e.onRemoveConstraint(1); }, 1, 1,
          "Color Editor;;Removed" },
        { "the last one stays", [](ColorEditorWidget& e) { e.onRemoveConstraint(1); }, 1, 1, "" },
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // Taken before the operation, so the checks below see the steps of this row alone and not
        // the running total.
        const int steps = undo_->size();
        operation.act(editor_);
        EXPECT_EQ(editor_.colorEdits().numEdits(), operation.edits);
        EXPECT_EQ(editor_.activeIndex(), operation.activeIndex);
        // Tests the first character of the text: an empty string starts with its terminating zero
        // and takes the other branch.
        if (*operation.undo) {
            EXPECT_EQ(undo_->size(), steps + 1);
            EXPECT_EQ(lastUndo(), QString::fromLatin1(operation.undo));
            // The published text must agree with the editor's own list. Back at one default edit
            // the text is empty, which editCount reads as 1.
            EXPECT_EQ(editCount(published()), operation.edits);
        } else {
            EXPECT_EQ(undo_->size(), steps);
        }
        // Cells are numbered from 1 like activeIndex. The assertion comes first because the next
        // line dereferences the cell.
        ASSERT_NE(editor_.cell(operation.activeIndex), nullptr);
        EXPECT_TRUE(editor_.cell(operation.activeIndex)->isChecked());
    }
    // One default edit publishes as the empty text.
    EXPECT_EQ(published(), QString());
}

TEST_F(ColorEditorTest, ALinkedAxisFollowsItsFromRangeUntilTheToRangeMovesOrReverses)
{
    // Values in the control's display units, ordered from the outside in: feathers at 10 and 50
    // around a range of 20 to 40.
    QuadValues narrow;
    narrow.leftFeather = 10;
    narrow.left = 20;
    narrow.right = 40;
    narrow.rightFeather = 50;
    // Emitting the control's signal stands in for a drag and reaches the editor alone. The
    // control's own recording is not run, which is why the undo count below stays at 0.
    emit editor_.rangeControl(ColorEditorWidget::Luminance, true)->updateValues(narrow);
    ColorEdit edit;
    // colorEditAt counts from 0, unlike cell and activeIndex. It fills the local edit, so the call
    // is repeated after later changes before edit is looked at again.
    editor_.colorEdits().colorEditAt(0, edit);
    // 20 percent on the control is stored as 0.2 in the edit. The comparison below it shows that
    // the linked to side took the same range, though the signal came from the from side.
    EXPECT_FLOAT_EQ(edit.from.lum.low(), 0.2f);
    EXPECT_TRUE(edit.to.lum == edit.from.lum);
    EXPECT_EQ(undo_->size(), 0); // the range control records its own
    // The fields show display units: percent of luminance.
    QLineEdit* low = editor_.rangeControl(ColorEditorWidget::Luminance, false)->field(QuadValues::Left);
    EXPECT_EQ(low->text().toDouble(), 20.0);
    // The to side moves: the link is off.
    narrow.right = 60;
    // narrow still holds the from side's other three values, so the right end, 60 against 40, is
    // the one difference that breaks the link.
    emit editor_.rangeControl(ColorEditorWidget::Luminance, false)->updateValues(narrow);
    // The editor's link state and the checked state of its button are tested separately, since one
    // could change without the other.
    EXPECT_FALSE(editor_.isLinked(ColorEditorWidget::Luminance));
    EXPECT_FALSE(editor_.linkBox(ColorEditorWidget::Luminance)->isChecked());
    // Linking again copies from onto to, one step.
    QTest::mouseClick(editor_.linkBox(ColorEditorWidget::Luminance), Qt::LeftButton);
    editor_.colorEdits().colorEditAt(0, edit);
    EXPECT_TRUE(edit.to.lum == edit.from.lum);
    EXPECT_EQ(lastUndo(), QStringLiteral("Color Editor;;Linked"));
    // Reversing unlinks and records the direction.
    QTest::mouseClick(editor_.reverseBox(ColorEditorWidget::Hue), Qt::LeftButton);
    editor_.colorEdits().colorEditAt(0, edit);
    EXPECT_TRUE(edit.hueMappingReversed);
    EXPECT_FALSE(editor_.isLinked(ColorEditorWidget::Hue));
    EXPECT_EQ(lastUndo(), QStringLiteral("Color Editor;;Hue Direction"));
    // Unlinking by hand holds across the editor's own changes ...
    QTest::mouseClick(editor_.linkBox(ColorEditorWidget::Saturation), Qt::LeftButton);
    // The two saturation ranges have not been changed and are still equal here, so this unlinked
    // state comes from the click and cannot be worked out from the values.
    EXPECT_FALSE(editor_.isLinked(ColorEditorWidget::Saturation));
    QTest::mouseClick(editor_.addButton(), Qt::LeftButton);
    QTest::mouseClick(editor_.cell(1), Qt::LeftButton);
    // Choosing cell 1 derives the links from the ranges again. The saturation ranges are equal, so
    // the axis comes back linked and the unlinking by hand is lost.
    EXPECT_TRUE(editor_.isLinked(ColorEditorWidget::Saturation)); // a choice of edit works them out
    QTest::mouseClick(editor_.linkBox(ColorEditorWidget::Saturation), Qt::LeftButton);
    QTest::mouseClick(editor_.reverseBox(ColorEditorWidget::Luminance), Qt::LeftButton);
    // Reversing another axis does not derive the links afresh, so the saturation unlinked two
    // lines above stays unlinked.
    EXPECT_FALSE(editor_.isLinked(ColorEditorWidget::Saturation));
    // ... while another image's list brings its own links.
    editor_.SetValueWithKey(Key, QStringLiteral("{\"colorEdits\":[{},{}]}"));
    // Both pushed edits are empty objects and read as defaults. Saturation, unlinked by hand, and
    // luminance, reversed just before, are therefore linked again.
    EXPECT_TRUE(editor_.isLinked(ColorEditorWidget::Saturation));
    EXPECT_TRUE(editor_.isLinked(ColorEditorWidget::Luminance));
}

// The buttons a user reads: the lock and rotate buttons of every axis with
// their tips, the section headings, the gear, and the reset under the
// ranges, which clears the whole list in one step.
// The usage events of the six ranges name their axis, whichever side moved.
TEST_F(ColorEditorTest, TheRangesReportTheirAxisByNameInTheUsageEvents)
{
    // The instance has to exist before the spy is built on it. The spy outlives destroyInstance at
    // the end of the test, which Qt allows: a destroyed QObject drops its connections.
    Analytics::create();
    QSignalSpy events(Analytics::instance(), &Analytics::eventTracked);
    // Three of the six ranges are driven, one per axis, with both sides represented: from for
    // luminance and hue, to for saturation.
    const struct {
        ColorEditorWidget::Axis axis;
        bool from;
        const char* event;
    } cases[] = {
        { ColorEditorWidget::Luminance, true, "Luminance Changed" },
        { ColorEditorWidget::Saturation, false, "Saturation Changed" },
        { ColorEditorWidget::Hue, true, "Hue Changed" },
    };
    for (const auto& c : cases) {
        // Hue is handled apart because rangeControl returns null for it; its control is a wheel.
        if (c.axis == ColorEditorWidget::Hue) {
            ASSERT_NE(editor_.hueWheel(c.from), nullptr);
            editor_.hueWheel(c.from)->applyRange(10, 20, 40, 50);
        } else {
            ASSERT_NE(editor_.rangeControl(c.axis, c.from), nullptr);
            // applyRange goes through the control itself. Emitting updateValues, as the link test
            // does, would leave out what the control does on its own.
            editor_.rangeControl(c.axis, c.from)->applyRange(10, 20, 40, 50);
        }
        ASSERT_FALSE(events.isEmpty());
        // The signal's arguments are the editor's name and the event text. The last event alone is
        // compared, so earlier ones in the spy do not matter.
        EXPECT_EQ(events.last(), (QVariantList { "Color Editor", c.event }));
    }
    Analytics::destroyInstance();
}

TEST_F(ColorEditorTest, TheFormsButtonsSayWhatTheyDoAndResetClearsEveryEdit)
{
    // One row per axis, with the object names and tip that differ. The hue's tip speaks of
    // clockwise where the other two speak of left to right.
    const struct
    {
        int axis;
        const char* link;
        const char* direction;
        const char* directionTip;
    } rows[] = {
        { ColorEditorWidget::Luminance, "luminanceLinkButton", "toLuminanceDirectionButton",
          "Reverse the mapping of the luminance from left-to-right to right-to-left" },
        { ColorEditorWidget::Saturation, "saturationLinkButton", "toSaturationDirectionButton",
          "Reverse the mapping of the saturation from left-to-right to right-to-left" },
        { ColorEditorWidget::Hue, "hueLinkButton", "toHueDirectionButton",
          "Reverse the mapping of the hue from clockwise to counter-clockwise" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        QToolButton* link = editor_.linkBox(row.axis);
        QToolButton* direction = editor_.reverseBox(row.axis);
        EXPECT_EQ(link->objectName(), QLatin1String(row.link));
        EXPECT_EQ(link->toolTip(), QStringLiteral("Keep settings in sync"));
        EXPECT_EQ(direction->objectName(), QLatin1String(row.direction));
        EXPECT_EQ(direction->toolTip(), QLatin1String(row.directionTip));
        // The buttons have no text, so the icon is what the user sees. The pixmap is requested for
        // the On state, since a checkable button needs a picture when checked too.
        for (QToolButton* button : { link, direction }) {
            EXPECT_EQ(button->size(), QSize(24, 24));
            EXPECT_TRUE(button->isCheckable());
            EXPECT_TRUE(button->text().isEmpty());
            EXPECT_FALSE(button->icon().pixmap(20, 20, QIcon::Normal, QIcon::On).isNull());
        }
    }
    // The section labels are recognised by their dynamic property. The list is compared as a
    // whole, so a third heading, a missing one or a changed order fails.
    QStringList headings;
    for (QLabel* label : editor_.findChildren<QLabel*>())
        if (label->property("Section").toBool())
            headings << label->text();
    EXPECT_EQ(headings, (QStringList { QStringLiteral("Convert From Color..."), QStringLiteral("To Color...") }));
    // A divider under the list of edits and one above the overlay row.
    int dividers = 0;
    // Adds 1 where both conditions hold. QLabel derives from QFrame, so this search also returns
    // the labels, and the property and line shape filter them out.
    for (QFrame* line : editor_.findChildren<QFrame*>())
        dividers += line->property("HorizontalDivider").toBool() && line->frameShape() == QFrame::HLine;
    EXPECT_EQ(dividers, 2);
    EXPECT_EQ(editor_.presetButton()->objectName(), QStringLiteral("colorEditActionButton"));
    EXPECT_EQ(editor_.presetButton()->size(), QSize(22, 22));
    EXPECT_EQ(editor_.presetMenu()->objectName(), QStringLiteral("colorEditPresetsMenu"));

    QToolButton* reset = editor_.resetAllButton();
    EXPECT_EQ(reset->text(), QStringLiteral("Reset"));
    EXPECT_EQ(reset->toolTip(), QStringLiteral("Clear all color edits"));
    QTest::mouseClick(editor_.addButton(), Qt::LeftButton);
    QTest::mouseClick(editor_.addButton(), Qt::LeftButton);
    // Two adds on top of the default edit. Without this the reset below could pass by having
    // nothing to clear.
    ASSERT_EQ(editor_.colorEdits().numEdits(), 3);
    // Two steps from the adds are already in the spy, so the reset is measured from here: one step
    // for the whole list, not one per edit.
    const int steps = undo_->size();
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(editor_.colorEdits().numEdits(), 1);
    EXPECT_EQ(published(), QString());
    ASSERT_EQ(undo_->size(), steps + 1);
    EXPECT_EQ(lastUndo(), QStringLiteral("Color Editor;;Reset"));
    // The default list again: nothing to clear, no step.
    QTest::mouseClick(reset, Qt::LeftButton);
    // Still the count after the first reset. The second click finds a single default edit and
    // records nothing.
    EXPECT_EQ(undo_->size(), steps + 1);
    UiGrab::of(editor_, QStringLiteral("color-editor-form"));
}

// Stand-in strips of ready-made ranges, so the form's places for them show.
class StripTools : public ColorEditorTools
{
public:
    QWidget* createChooser(QWidget*, const ChooserHooks&) override { return new QWidget; }
    void showColorEdits(QWidget*, const ColorEditList&, int) override {}
    QWidget* createRangeTools(QWidget*, int axis, bool from, QuadParameterControl*,
                              std::function<void(const QString&)>) override
    {
        auto* strip = new QWidget;
        // The axis and side go into the name so the test can tell whether a strip landed in the
        // right control: axis 1 on the to side gives "strip1to".
        strip->setObjectName(QStringLiteral("strip%1%2").arg(axis).arg(from ? "from" : "to"));
        // An empty widget has no useful size hint; the fixed size gives the layout something to
        // place and the test something to measure.
        strip->setFixedSize(30, 20);
        return strip;
    }
    // No overlay options are supplied, so the editor has to build its form without that widget.
    QWidget* createOverlayOptions(QWidget*) override { return nullptr; }
    void closeTools(QWidget*) override {}
};

TEST(ColorEditorForm, EachRangeCarriesItsLabelAndToolsTheLocksStandBetweenTheSides)
{
    // These form tests do not use the fixture, whose editor would already be constructed before
    // the body could install the tools. They therefore register the parameters themselves.
    registerEditParameters();
    StripTools tools;
    // Installed before the editor is constructed, so that its ranges are built with the strips.
    // The address of a local object is handed over, hence the uninstall at the end of the test.
    ColorEditorTools::install(&tools);
    EchoingWindowServices window;
    auto editor = std::make_unique<ColorEditorWidget>(&window);
    editor->resize(760, 560);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    UiGrab::of(*editor);
    // Brings widgets from different parents into the editor's coordinates so that their positions
    // can be compared. mapTo requires the editor to be an ancestor of the widget.
    const auto inEditor = [&](QWidget* widget) {
        return QRect(widget->mapTo(editor.get(), QPoint(0, 0)), widget->size());
    };
    const char* const names[3] = { "Luminance", "Saturation", "Hue" };
    // 1048576, far below any real row, so the first axis passes the comparison at the end of the
    // loop.
    int lastTop = 1 << 20;
    // Runs from the bottom row to the top one, so the top edge has to become smaller with each
    // axis.
    for (int axis : { ColorEditorWidget::Luminance, ColorEditorWidget::Saturation, ColorEditorWidget::Hue }) {
        SCOPED_TRACE(names[axis]);
        QuadParameterControl* sides[2] = { nullptr, nullptr };
        for (bool from : { true, false }) {
            // The cast brings the wheel to the base class through which the rest of the loop
            // treats both kinds of control alike.
            QuadParameterControl* control = axis == ColorEditorWidget::Hue
                ? static_cast<QuadParameterControl*>(editor->hueWheel(from))
                : editor->rangeControl(axis, from);
            ASSERT_TRUE(control);
            // Index 0 keeps the from side and 1 the to side, for the check of the lock's place
            // after the inner loop.
            sides[from ? 0 : 1] = control;
            QLabel* label = nullptr;
            for (QLabel* candidate : control->findChildren<QLabel*>())
                if (candidate->text() == QLatin1String(names[axis]))
                    label = candidate;
            ASSERT_TRUE(label) << from;
            QWidget* tools = control->toolsWidget();
            ASSERT_TRUE(tools) << from;
            auto* strip = control->findChild<QWidget*>(QStringLiteral("strip%1%2").arg(axis).arg(from ? "from" : "to"));
            ASSERT_TRUE(strip) << from;
            const QRect labelRect = inEditor(label);
            const QRect stripRect = inEditor(strip);
            const QRect controlRect = inEditor(control);
            // The tools stand under the label, in the label's column.
            EXPECT_GE(stripRect.top(), labelRect.bottom()) << from;
            // The centres may differ by half the label's width plus 16 pixels. For a label 60
            // pixels wide that is anything under 46, so the strip need not be exactly centred.
            EXPECT_LT(std::abs(stripRect.center().x() - labelRect.center().x()), labelRect.width() / 2 + 16) << from;
            // Labels on the outer sides: left of the from side, right of the to side.
            if (from)
                EXPECT_LT(labelRect.center().x(), controlRect.center().x());
            else
                EXPECT_GT(labelRect.center().x(), controlRect.center().x());
            // The direction button belongs to the to side, under the strip, so the from side has
            // nothing more to check.
            if (!from) {
                QToolButton* direction = editor->reverseBox(axis);
                EXPECT_TRUE(control->isAncestorOf(direction));
                EXPECT_GE(inEditor(direction).top(), stripRect.bottom());
            }
        }
        const QRect link = inEditor(editor->linkBox(axis));
        // The lock lies in the gap between the two controls and, as the ancestor checks below
        // confirm, is a child of neither.
        EXPECT_GT(link.left(), inEditor(sides[0]).right());
        EXPECT_LT(link.right(), inEditor(sides[1]).left());
        EXPECT_FALSE(sides[0]->isAncestorOf(editor->linkBox(axis)));
        EXPECT_FALSE(sides[1]->isAncestorOf(editor->linkBox(axis)));
        // From the top: hue, saturation, luminance.
        EXPECT_LT(inEditor(sides[0]).top(), lastTop);
        lastTop = inEditor(sides[0]).top();
    }
    // The hue's value rows are indented on the labelled side, as far as the
    // range controls' labels reach.
    QuadWheelParameterControl* fromHue = editor->hueWheel(true);
    QuadWheelParameterControl* toHue = editor->hueWheel(false);
    QLabel* fromHueLabel = nullptr;
    for (QLabel* candidate : fromHue->findChildren<QLabel*>())
        if (candidate->text() == QLatin1String("Hue"))
            fromHueLabel = candidate;
    ASSERT_TRUE(fromHueLabel);
    // Field 1 is the outermost on the from side and field 4 on the to side. With a label 50 pixels
    // wide, field 1 must start at least 50 pixels inside the control's left edge, and field 4 must
    // end as far inside the right edge.
    EXPECT_GE(inEditor(editor->hueField(true, 1)).left(), inEditor(fromHue).left() + fromHueLabel->width());
    EXPECT_LE(inEditor(editor->hueField(false, 4)).right(),
              inEditor(toHue).right() - fromHueLabel->width());
    // The editor goes first, while the installed tools still exist. The tools are then uninstalled
    // before the local object is destroyed.
    editor.reset();
    ColorEditorTools::install(nullptr);
}

// With the mask tools the form keeps its minimum of 650 x 450: below what
// its sides need they scroll, and no control is squeezed under its own
// minimum. The headings stand 6 pixels over the hue wheels, 16 pixels part
// the axes, and the saturation and luminance locks stand 32 pixels over the
// foot of their rows; the holders carry the form's names.
TEST(ColorEditorForm, AtItsMinimumWithTheMaskToolsTheSidesScrollAndKeepTheFormsGaps)
{
    registerEditParameters();
    StripTools tools;
    ColorEditorTools::install(&tools);
    EchoingWindowServices window;
    auto editor = std::make_unique<ColorEditorWidget>(&window);
    EXPECT_EQ(editor->minimumSize(), QSize(650, 450));
    // Read before show, so this is the size the constructor leaves and not one given by the window
    // system.
    EXPECT_EQ(editor->size(), QSize(708, 450));
    editor->resize(650, 450);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    // Lets pending layout and resize events run, so that the sizes read below are settled.
    QCoreApplication::processEvents();
    // The layout asks for no more than the form's minimum.
    const QSize needed = editor->layout()->minimumSize();
    EXPECT_LE(needed.width(), 650);
    EXPECT_LE(needed.height(), 450);
    // A layout with a larger minimum would have pushed the window past the requested size.
    EXPECT_EQ(editor->size(), QSize(650, 450));
    auto* sides = editor->findChild<QScrollArea*>(QStringLiteral("fromToScrollArea"));
    ASSERT_TRUE(sides);
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("fromToHolder"))->isAncestorOf(sides));
    QWidget* fromTo = sides->widget();
    ASSERT_TRUE(fromTo);
    // The content keeps its own minimum even where the window is smaller; the scroll area takes up
    // the difference.
    EXPECT_GE(fromTo->width(), fromTo->minimumSizeHint().width());
    EXPECT_GE(fromTo->height(), fromTo->minimumSizeHint().height());
    // A window opened at the form's size hint shows the sides whole.
    EXPECT_GE(sides->sizeHint().width(), fromTo->sizeHint().width());
    EXPECT_GE(sides->sizeHint().height(), fromTo->sizeHint().height());
    for (int axis : { ColorEditorWidget::Luminance, ColorEditorWidget::Saturation }) {
        for (bool from : { true, false }) {
            QuadParameterControl* control = editor->rangeControl(axis, from);
            // The content as a whole may be large enough while a single row is still squeezed, so
            // the four range controls are measured one by one.
            EXPECT_GE(control->height(), control->minimumSizeHint().height()) << axis << from;
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << axis << from;
        }
    }
    // Scrolled to the foot, the luminance rows show whole.
    sides->verticalScrollBar()->setValue(sides->verticalScrollBar()->maximum());
    // Lets the scrolling take effect before the positions are read.
    QCoreApplication::processEvents();
    // The viewport and the rows are compared in global coordinates, because a row's position
    // within the scrolled content does not change when it scrolls.
    const QRect port(sides->viewport()->mapToGlobal(QPoint(0, 0)), sides->viewport()->size());
    for (bool from : { true, false }) {
        QWidget* row = editor->rangeControl(ColorEditorWidget::Luminance, from);
        const QRect shown(row->mapToGlobal(QPoint(0, 0)), row->size());
        EXPECT_LE(shown.bottom(), port.bottom()) << from;
    }
    UiGrab::of(*editor, QStringLiteral("minimum"));

    // The gaps, at the initial size.
    editor->resize(708, 450);
    editor->resize(760, 620);
    QCoreApplication::processEvents();
    // Measures within the scrolled content, so the gaps do not depend on the scroll position.
    const auto inSides = [&](QWidget* widget) { return QRect(widget->mapTo(fromTo, QPoint(0, 0)), widget->size()); };
    const char* const sideNames[2] = { "from", "to" };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(sideNames[side]);
        const QString name = QLatin1String(sideNames[side]);
        QLabel* heading = editor->findChild<QLabel*>(side == 0 ? QStringLiteral("label_7") : QStringLiteral("label_8"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), side == 0 ? QStringLiteral("Convert From Color...") : QStringLiteral("To Color..."));
        QWidget* hue = editor->findChild<QWidget*>(name + QStringLiteral("HueHolder"));
        QWidget* saturation = editor->findChild<QWidget*>(name + QStringLiteral("SaturationHolder"));
        QWidget* luminance = editor->findChild<QWidget*>(name + QStringLiteral("LuminanceHolder"));
        ASSERT_TRUE(hue && saturation && luminance);
        EXPECT_TRUE(hue->isAncestorOf(editor->hueWheel(side == 0)));
        EXPECT_TRUE(saturation->isAncestorOf(editor->rangeControl(ColorEditorWidget::Saturation, side == 0)));
        EXPECT_TRUE(luminance->isAncestorOf(editor->rangeControl(ColorEditorWidget::Luminance, side == 0)));
        // QRect::bottom() is the last row inside the rectangle, hence the added 1. A heading with
        // top 0 and height 20 has bottom 19; a holder starting at 26 then gives 26 - 20 = 6.
        EXPECT_EQ(inSides(hue).top() - (inSides(heading).bottom() + 1), 6);
        EXPECT_EQ(inSides(saturation).top() - (inSides(hue).bottom() + 1), 16);
        EXPECT_EQ(inSides(luminance).top() - (inSides(saturation).bottom() + 1), 16);
        const QString capitalised = side == 0 ? QStringLiteral("From") : QStringLiteral("To");
        QWidget* controls = editor->findChild<QWidget*>(name + QStringLiteral("ControlHolder"));
        ASSERT_TRUE(controls);
        EXPECT_TRUE(hue->isAncestorOf(controls));
        for (const QString& row : { QStringLiteral("top"), QStringLiteral("bottom") }) {
            // Composes names such as "topFromControlHolder" and "bottomToControlHolder".
            QWidget* holder = editor->findChild<QWidget*>(row + capitalised + QStringLiteral("ControlHolder"));
            ASSERT_TRUE(holder) << row.toStdString();
            EXPECT_TRUE(controls->isAncestorOf(holder));
        }
        EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("top") + capitalised + QStringLiteral("ControlHolder"))
                        ->isAncestorOf(editor->hueField(side == 0, 2)));
        // There is one lock per axis for both sides, so its position is checked once, against the
        // from rows.
        if (side == 0) {
            for (int axis : { ColorEditorWidget::Saturation, ColorEditorWidget::Luminance }) {
                QWidget* cell = axis == ColorEditorWidget::Saturation ? saturation : luminance;
                // Two bottoms are subtracted, so no 1 is added: a row ending at 199 needs its lock
                // to end at 167.
                EXPECT_EQ(inSides(cell).bottom() - inSides(editor->linkBox(axis)).bottom(), 32) << axis;
            }
            // The hue's lock midway beside the wheels.
            EXPECT_LE(std::abs(inSides(editor->linkBox(ColorEditorWidget::Hue)).center().y() - inSides(hue).center().y()),
                      1);
        }
    }
    UiGrab::of(*editor, QStringLiteral("gaps"));
    editor.reset();
    ColorEditorTools::install(nullptr);
}

TEST_F(ColorEditorTest, StoredListsThatAreNoListReadAsTheDefaultAndLongOnesWhole)
{
    // Broken JSON, an empty list and a value of the wrong type all end as one default edit, so the
    // editor is not left without an edit to show. The last row is the valid counterpart.
    const struct
    {
        const char* name;
        QString text;
        int edits;
    } cases[] = {
        { "not JSON", QStringLiteral("{colorEdits"), 1 },
        { "no edits", QStringLiteral("{\"colorEdits\":[]}"), 1 },
        { "not a list", QStringLiteral("{\"colorEdits\":7}"), 1 },
        { "two", QStringLiteral("{\"colorEdits\":[{},{}]}"), 2 },
    };
    // A pushed value is shown, never reported back.
    QSignalSpy changed(&editor_, &ParameterControl::ValueChanged);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor_.SetValueWithKey(Key, c.text);
        EXPECT_EQ(editor_.colorEdits().numEdits(), c.edits);
    }
    // Seventy empty objects, each read as a default edit, to show that the list is not cut to some
    // smaller length.
    QJsonArray many;
    for (int i = 0; i < 70; ++i)
        many.append(QJsonObject());
    editor_.SetValueWithKey(
        Key, QString::fromUtf8(QJsonDocument(QJsonObject { { "colorEdits", many } }).toJson(QJsonDocument::Compact)));
    EXPECT_EQ(editor_.colorEdits().numEdits(), 70);
    // Covers the five pushes made so far. Reporting a pushed value back would make showing a list
    // look like a change to it.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(undo_->size(), 0);
    // Inactive, the editor only remembers the text.
    editor_.setActive(false);
    // While inactive the editor holds one default edit. The 70 return on activation without
    // another push, so the text has to be kept in the meantime.
    EXPECT_EQ(editor_.colorEdits().numEdits(), 1);
    editor_.setActive(true);
    EXPECT_EQ(editor_.colorEdits().numEdits(), 70);
    // A long list loses nothing when the next edit writes it back.
    editor_.addColorEdit(ColorEdit().toJson());
    // Guards last() against an empty spy. The second argument of the signal is the written text;
    // the 70 edits are not a lone default, so the new one is appended and 71 are written.
    ASSERT_GE(changed.size(), 1);
    const QJsonDocument written = QJsonDocument::fromJson(changed.last().at(1).toString().toUtf8());
    EXPECT_EQ(written.object().value(QStringLiteral("colorEdits")).toArray().size(), 71);
}

TEST_F(ColorEditorTest, AnEditFromTheMaskToolsReplacesTheDefaultOrIsAppended)
{
    ColorEdit given;
    // Makes the edit differ from the default. The first call puts it in place of the lone default
    // edit, so the count stays 1; the second finds a list that is no longer the default and
    // appends.
    given.compositingMode = 1;
    editor_.addColorEdit(given.toJson());
    EXPECT_EQ(editor_.colorEdits().numEdits(), 1);
    // Replacing the default is recorded as "Added" too, although the number of edits has not
    // changed.
    EXPECT_EQ(lastUndo(), QStringLiteral("Color Editor;;Added"));
    editor_.addColorEdit(given.toJson());
    EXPECT_EQ(editor_.colorEdits().numEdits(), 2);
    EXPECT_EQ(editor_.activeIndex(), 2);
    // An edit goes to the mask tools only through the gear menu, which
    // offers it while the edit restricts its colours.
    EXPECT_EQ(editor_.findChild<QToolButton*>(QStringLiteral("copyToColorConstraintButton")), nullptr);
}

TEST(ColorEditorWindow, ThePanelOpensItHandsTheEditorBackAndGoesSafelyWithItOpen)
{
    registerEditParameters();
    // Created before the panel and destroyed after the inner block, so the monitor outlives the
    // panel and the window.
    BFRollUpMonitor::create(nullptr);
    {
        EchoingWindowServices window;
        auto panel = std::make_unique<ColorPanel>(&window, nullptr, nullptr, false);
        ColorEditorWidget* editor = panel->colorEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->isActive());
        // An edit from the mask tools opens the collapsed panel and the window.
        ColorEdit given;
        // A single call expands the panel, activates the editor, opens the window and checks the
        // button; the expectations below take these in turn.
        panel->addColorEdit(given.toJson());
        EXPECT_TRUE(panel->isExpanded());
        EXPECT_TRUE(editor->isActive());
        ASSERT_NE(panel->colorEditorDialog(), nullptr);
        EXPECT_TRUE(panel->acePopoutButton()->isChecked());
        // The window does not build an editor of its own: the panel's editor is moved into it.
        EXPECT_EQ(editor->parentWidget(), panel->colorEditorDialog());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->colorEditorDialog()));
        UiGrab::of(*panel->colorEditorDialog(), QStringLiteral("editor"));
        // Closing the window by its own means unchecks the button and hands
        // the editor back.
        panel->colorEditorDialog()->reject();
        // Deferred deletions wait for an event loop, and none runs in the test body. Delivering
        // them here completes the closing before the panel is asked for its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(panel->colorEditorDialog(), nullptr);
        EXPECT_FALSE(panel->acePopoutButton()->isChecked());
        // The editor has to leave the window before the window is deleted, since a QObject deletes
        // its children.
        EXPECT_EQ(editor->parentWidget(), nullptr);
        // Open again, then the panel goes with the window open.
        QTest::mouseClick(panel->acePopoutButton(), Qt::LeftButton);
        ASSERT_NE(panel->colorEditorDialog(), nullptr);
        // A QPointer becomes null when its object is destroyed, so it can be tested after the
        // panel has gone. A plain pointer would dangle.
        QPointer<ColorEditorDialog> dialog = panel->colorEditorDialog();
        panel.reset();
        // No deferred deletions are delivered in between, so the window must go together with the
        // panel.
        EXPECT_TRUE(dialog.isNull());
    }
    BFRollUpMonitor::destroy();
}

// The window floats on top without a minimise button, frames the editor by
// 10 px, first opens at its size hint and then where it was left; closing
// it takes the overlay off.
TEST(ColorEditorWindow, ItFloatsFramesTheEditorAndReopensWhereItWasLeft)
{
    registerEditParameters();
    BFRollUpMonitor::create(nullptr);
    // Clears geometry stored by an earlier run or test. Otherwise the first opening would restore
    // it and the comparison with the size hint would fail.
    QSettings().remove(QStringLiteral("ColorEditorDialog"));
    {
        EchoingWindowServices window;
        auto panel = std::make_unique<ColorPanel>(&window, nullptr, nullptr, false);
        panel->addColorEdit(ColorEdit().toJson()); // opens the panel and the window
        ColorEditorDialog* dialog = panel->colorEditorDialog();
        ASSERT_NE(dialog, nullptr);
        const Qt::WindowFlags flags = dialog->windowFlags();
        for (Qt::WindowType flag : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMaximizeButtonHint,
                                    Qt::WindowStaysOnTopHint, Qt::CustomizeWindowHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(flags.testFlag(flag)) << flag;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(dialog->windowType(), Qt::Dialog);
        EXPECT_EQ(dialog->focusPolicy(), Qt::ClickFocus);
        ASSERT_NE(dialog->layout(), nullptr);
        EXPECT_EQ(dialog->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        EXPECT_EQ(dialog->layout()->spacing(), 0);
        EXPECT_EQ(dialog->size(), dialog->sizeHint()); // nothing stored yet
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        UiGrab::of(*dialog, QStringLiteral("editor-window"));

        // The box is checked while the window is open, so that the unchecked state found after
        // closing comes from the closing.
        QCheckBox* overlay = panel->colorEditor()->showOverlayBox();
        QTest::mouseClick(overlay, Qt::LeftButton);
        ASSERT_TRUE(overlay->isChecked());
        // Moves the window by 40 and 30 pixels and enlarges it by 60 and 20, so the stored size
        // cannot be mistaken for the size hint.
        const QRect left(dialog->x() + 40, dialog->y() + 30, dialog->width() + 60, dialog->height() + 20);
        dialog->setGeometry(left);
        // Read back from the window and not taken from the requested rectangle, so a limit applied
        // to the size is already included.
        const QSize leftSize = dialog->size();
        QTest::mouseClick(panel->acePopoutButton(), Qt::LeftButton); // closes it
        // The closed window has to be really deleted here, so that the next click builds a new one
        // and its size comes from the settings.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(panel->colorEditorDialog(), nullptr);
        EXPECT_FALSE(overlay->isChecked());

        QTest::mouseClick(panel->acePopoutButton(), Qt::LeftButton);
        ASSERT_NE(panel->colorEditorDialog(), nullptr);
        EXPECT_EQ(panel->colorEditorDialog()->size(), leftSize);
        panel->colorEditorDialog()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Removes what this test stored, so later openings start from the size hint again.
    QSettings().remove(QStringLiteral("ColorEditorDialog"));
    BFRollUpMonitor::destroy();
}

} // namespace

namespace {

// Types as a user would: the selection makes the text replace the old value, and Return commits
// it. The keys pass through the field's validator, unlike setText.
void typeHue(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// The hue is a wheel with eight typed fields. A typed value moves its
// handle with the wheel's own undo step, the linked "to" side following;
// a value shown is valid input in the widget's locale, also one with a
// decimal comma; text the field cannot take goes back on leaving it, and
// arrows step the handle by 1, 10 with Shift.
TEST_F(ColorEditorTest, TheHueWheelsTypedFieldsMoveTheirHandles)
{
    // The hue has no range control. Code that loops over the axes needs hueWheel for this one.
    ASSERT_EQ(editor_.rangeControl(ColorEditorWidget::Hue, true), nullptr);
    ASSERT_NE(editor_.hueWheel(true), nullptr);
    ASSERT_NE(editor_.hueWheel(false), nullptr);
    // Fields count from 1 to 4 on either side: 2 is the low end, 3 the high end, and 1 and 4 are
    // the feathers outside them.
    QLineEdit* low = editor_.hueField(true, 2);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->objectName(), QStringLiteral("fromFromLineEdit"));
    EXPECT_EQ(editor_.hueField(false, 4)->objectName(), QStringLiteral("toFeatherToLineEdit"));
    EXPECT_EQ(low->text(), QStringLiteral("0.00"));
    EXPECT_EQ(editor_.hueField(true, 3)->text(), QStringLiteral("360.00"));

    // The whole circle stays whole on the wheel (2π is a hair over 360).
    EXPECT_DOUBLE_EQ(editor_.hueWheel(true)->wheel()->quadValues().right, 360.0);
    typeHue(low, QStringLiteral("40"));
    ColorEdit edit;
    editor_.colorEdits().colorEditAt(0, edit);
    // The field shows degrees and the edit stores radians: 40 degrees is about 0.6981. The
    // tolerance leaves room for rounding in the conversion.
    EXPECT_NEAR(edit.from.hue.low(), 40.0 * M_PI / 180.0, 1e-4);
    EXPECT_NEAR(edit.to.hue.low(), 40.0 * M_PI / 180.0, 1e-4); // linked
    EXPECT_EQ(low->text(), QStringLiteral("40.00"));
    EXPECT_FALSE(lastUndo().isEmpty());
    EXPECT_NEAR(edit.from.hue.high(), 2 * M_PI, 1e-4);
    // The outer edge moves along with the low end, so typing a low value does not open a feather
    // by itself.
    EXPECT_NEAR(edit.from.hue.min(), 40.0 * M_PI / 180.0, 1e-4);

    // Arrows step from the shown value.
    low->setFocus();
    // 40 goes to 41 with the plain arrow, then 41 to 51 with Shift. The steps take effect without
    // Return.
    QTest::keyClick(low, Qt::Key_Up);
    EXPECT_EQ(low->text(), QStringLiteral("41.00"));
    QTest::keyClick(low, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(low->text(), QStringLiteral("51.00"));

    // Left with text it cannot take, the field shows the value again.
    low->setText(QStringLiteral("400"));
    editor_.hueField(true, 3)->setFocus();
    EXPECT_EQ(low->text(), QStringLiteral("51.00"));
    EXPECT_EQ(editor_.hueField(true, 3)->text(), QStringLiteral("360.00"));
    editor_.resize(708, 450);
    UiGrab::of(editor_, QStringLiteral("hue-wheel"));
}

TEST(ColorEditorLocale, InACommaLocaleTheShownHueIsValidInput)
{
    registerEditParameters();
    // A default-constructed QLocale is the current default, kept here so that it can be restored
    // at the end for the tests that follow.
    const QLocale before;
    // Set before the editor is built, so its fields and validators start with the decimal comma.
    // The fixture would have built its editor before this line could run.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EchoingWindowServices window;
    ColorEditorWidget editor(&window);
    window.registerParameterControl(&editor, true);
    editor.setActive(true);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QLineEdit* low = editor.hueField(true, 2);
    typeHue(low, QStringLiteral("12,5"));
    EXPECT_EQ(low->text(), QStringLiteral("12,50"));
    // validate takes the text and the cursor position by non-const reference, so both need
    // variables.
    QString shown = low->text();
    int position = 0;
    // Acceptable and not merely Intermediate: a field's own formatted value has to pass unchanged,
    // or leaving the field would count it as bad input.
    EXPECT_EQ(low->validator()->validate(shown, position), QValidator::Acceptable);
    QLocale::setDefault(before);
}

// The typed hue values sit flat on the editor until the pointer or the focus
// comes to them; the editor opens at its form's size.
TEST_F(ColorEditorTest, TheHueFieldsShowAFrameOnlyWithTheFocusOrThePointer)
{
    // A second editor that is not shown or activated, to inspect the form as its constructor
    // leaves it.
    ColorEditorWidget fresh(&window_);
    EXPECT_GE(fresh.width(), 708);
    EXPECT_GE(fresh.height(), 450);
    EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("label_7"))->text(), QStringLiteral("Convert From Color..."));
    EXPECT_EQ(fresh.findChild<QLabel*>(QStringLiteral("label_8"))->text(), QStringLiteral("To Color..."));
    // Its rows, top to bottom, as the form stacks them.
    int lastBottom = -1;
    for (const char* row : { "topHolder", "line", "fromToHolder", "line_2", "bottomHolder" }) {
        auto* widget = fresh.findChild<QWidget*>(QLatin1String(row));
        ASSERT_NE(widget, nullptr) << row;
        EXPECT_EQ(widget->parentWidget(), &fresh) << row;
        // The editor is hidden, so its layout has not run by itself. Activating it gives the rows
        // their geometry before they are read.
        fresh.layout()->activate();
        // Starting from -1 lets the first row begin at 0. Since bottom() is the last pixel inside,
        // a strictly greater top means that the rows do not overlap.
        EXPECT_GT(widget->geometry().top(), lastBottom) << row;
        lastBottom = widget->geometry().bottom();
    }
    // The buttons and ranges report to the slots named after their axis.
    for (const char* slot : { "onLuminanceLinkClicked(bool)", "onSaturationLinkClicked(bool)", "onHueLinkClicked(bool)",
                              "onLuminanceDirectionClicked(bool)", "onSaturationDirectionClicked(bool)",
                              "onHueDirectionClicked(bool)", "onLuminanceUpdateValues(QuadValues)",
                              "onSaturationUpdateValues(QuadValues)", "onHueUpdateValues(QuadValues)" })
        EXPECT_GE(fresh.metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot)), 0) << slot;
    // Calls the slot by name, as a by-name connection would. The argument is the button's new
    // state, so false unlinks saturation, and hue must stay linked.
    ASSERT_TRUE(QMetaObject::invokeMethod(&fresh, "onSaturationLinkClicked", Q_ARG(bool, false)));
    EXPECT_FALSE(fresh.isLinked(ColorEditorWidget::Saturation));
    EXPECT_TRUE(fresh.isLinked(ColorEditorWidget::Hue));
    QLineEdit* field = editor_.hueField(true, 2);
    QLineEdit* other = editor_.hueField(false, 3);
    ASSERT_NE(field, nullptr);
    editor_.resize(708, 450);
    // Parks the pointer in the corner, because hovering over the field would draw the frame as
    // well.
    QTest::mouseMove(&editor_, QPoint(1, 1));
    // Returns two colours at half the field's height: its left edge, and a point 3 pixels outside
    // it. Equal colours mean no visible frame.
    const auto borderAndBeside = [&] {
        const QImage image = editor_.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QPoint at = field->mapTo(&editor_, QPoint(0, field->height() / 2));
        // Widget coordinates are logical while the grabbed image has device pixels. With a ratio
        // of 2, the point (100, 50) is read at (200, 100).
        const auto pixel = [&](QPoint p) { return image.pixelColor(int(p.x() * ratio), int(p.y() * ratio)); };
        return std::make_pair(pixel(at), pixel(at - QPoint(3, 0)));
    };
    // A widget receives the focus only in an active window, so the activation has to be complete
    // before setFocus is tested.
    editor_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor_));
    // Another field takes the focus first, so that the field being measured is certain not to have
    // it.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([other] { return other->hasFocus(); }));
    const auto flat = borderAndBeside();
    EXPECT_EQ(flat.first, flat.second);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
    const auto framed = borderAndBeside();
    // The same two points as before, with the focus as the one thing changed: the edge now stands
    // out from the background.
    EXPECT_NE(framed.first, framed.second);
}
