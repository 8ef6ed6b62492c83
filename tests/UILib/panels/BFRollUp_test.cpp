// The roll-up frame of the adjustment panels and the monitor that shows its
// reset button, over a real item model.
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "CheckboxControl.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "ParameterRegistry.h"
#include "SimpleMediaItemsModel.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int kToggle = fourCharCode("rlOn");
constexpr int kAmount = fourCharCode("rlAm");
constexpr int kRadius = fourCharCode("rlRa");
constexpr int kMode = fourCharCode("rlMo");

// The registry is one for the whole process and keeps its entries from test to test, so this must
// register only once. The four keys go in together, so finding the first stands for all. The
// defaults given here, true, 0, 50 and 0, are what a reset returns to and what the monitor
// compares with.
void registerKeys()
{
    ParameterRegistry& registry = ParameterRegistry::instance();
    if (registry.contains(kToggle))
        return;
    registry.registerParameter(kToggle, QMetaType::Bool, true, QStringLiteral("Roll On"), 0, 0, true, false);
    registry.registerParameter(kAmount, QMetaType::Int, 0, QStringLiteral("Roll Amount"), 0, 0, true, false);
    // A default other than zero tells a reset to the default from a reset to zero.
    registry.registerParameter(kRadius, QMetaType::Int, 50, QStringLiteral("Roll Radius"), 0, 0, true, false);
    registry.registerParameter(kMode, QMetaType::Int, 0, QStringLiteral("Roll Mode"), 0, 0, true, false);
}

// Options for a roll-up with an on/off toggle. The tool tip is given in its "Enable" form; the
// roll-up shows it as "Disable" while the toggle is on.
RollUpOptions withToggle()
{
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = kToggle;
    options.toggleToolTip = QStringLiteral("Enable Test processing");
    return options;
}

// Gives each test a monitor of its own, made before any roll-up, so a model set in one test does
// not reach the next. The locals of a test body are gone before TearDown(), so the monitor
// outlives the roll-ups and the model.
class RollUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKeys();
        BFRollUpMonitor::create(nullptr);
    }
    void TearDown() override { BFRollUpMonitor::destroy(); }
};

TEST_F(RollUp, OnlyAUserClickOfTheToggleIsAChangeAndAnUndoStep)
{
    BFRollUpControl rollUp(QStringLiteral("Basic"), QStringLiteral("Basic"), nullptr, withToggle());
    EXPECT_EQ(rollUp.objectName(), QStringLiteral("RollUpControlBasic"));
    EXPECT_EQ(rollUp.contentFrame()->objectName(), QStringLiteral("FrameBasic"));
    EXPECT_EQ(rollUp.GetParameterKeys(), QVector<int>{ kToggle });
    QSignalSpy changed(&rollUp, &ParameterControl::ValueChanged);
    QSignalSpy undo(&rollUp, &BFRollUpControl::AddUndoStep);

    // The window's push greys the content out and says nothing.
    rollUp.SetValueWithKey(kToggle, false);
    EXPECT_FALSE(rollUp.contentFrame()->isEnabled());
    EXPECT_FALSE(rollUp.resetButton()->isEnabled());
    // Values pushed in by code must stay silent, or the window would take its own update for an
    // edit and record a step for it.
    EXPECT_EQ(changed.count() + undo.count(), 0);
    rollUp.SetValueWithKey(kToggle, true);
    EXPECT_TRUE(rollUp.contentFrame()->isEnabled());
    EXPECT_EQ(rollUp.toggle()->toolTip(), QStringLiteral("Disable Test processing"));

    rollUp.show();
    // The toggle was on, so this click switches it off: one change with the key and the new value,
    // and one undo step worded after the new state.
    QTest::mouseClick(rollUp.toggle()->toolButton(), Qt::LeftButton);
    EXPECT_FALSE(rollUp.contentFrame()->isEnabled());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), kToggle);
    EXPECT_EQ(changed.at(0).at(1), QVariant(false));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Turn Basic Panel OFF"));
    QTest::mouseClick(rollUp.toggle()->toolButton(), Qt::LeftButton);
    EXPECT_EQ(undo.at(1).at(0).toString(), QStringLiteral("Turn Basic Panel ON"));

    // Without a toggle: no keys, pushes ignored, reset always enabled.
    BFRollUpControl plain(QStringLiteral("Detail"), QStringLiteral("Detail"), nullptr, RollUpOptions());
    EXPECT_TRUE(plain.GetParameterKeys().isEmpty());
    plain.SetValueWithKey(kToggle, false);
    EXPECT_TRUE(plain.resetButton()->isEnabled());
}

TEST_F(RollUp, ResetTakesEachControlBackThroughItsOwnResetBetweenStartAndFinish)
{
    BFRollUpControl rollUp(QStringLiteral("Vignette"), QStringLiteral("Vignette"), nullptr, withToggle());
    auto* amount = new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1);
    auto* radius = new IntSliderControl(kRadius, QStringLiteral("Radius"), QString(), 0, 100, -1);
    auto* mode = new IntSliderControl(kMode, QStringLiteral("Mode"), QString(), 0, 3, -1);
    rollUp.addWidget(amount);
    rollUp.addWidget(radius);
    rollUp.addWidget(mode);
    // The control stays in the frame, but the panel's reset passes it by.
    rollUp.excludeFromReset(mode);
    // Lives outside the roll-up's frame and joins its reset only through addResetControl(). As an
    // integer slider it takes the key's default of true as 1. The null added after it is ignored.
    IntSliderControl outside(kToggle, QStringLiteral("Outside"), QString(), 0, 1, -1);
    rollUp.addResetControl(&outside);
    rollUp.addResetControl(nullptr);
    // Each value is moved off its default, so a reset shows: 40 goes to 0, 10 to 50 and 0 to 1,
    // while the excluded mode keeps its 2.
    amount->SetValueWithKey(kAmount, 40);
    radius->SetValueWithKey(kRadius, 10);
    mode->SetValueWithKey(kMode, 2);
    outside.SetValueWithKey(kToggle, 0);

    // The order of what the window hears.
    QStringList heard;
    // Makes a slot that notes one word. The word is captured by value, because the parameter is
    // gone once record() returns, and the list by reference, so that all slots write to the same
    // one.
    auto record = [&heard](const QString& what) { return [&heard, what] { heard << what; }; };
    QObject::connect(&rollUp, &BFRollUpControl::ResetStarted, record("started"));
    QObject::connect(&rollUp, &BFRollUpControl::ResetWasPressed, record("pressed"));
    QObject::connect(&rollUp, &BFRollUpControl::ResetFinished, record("finished"));
    QObject::connect(&rollUp, &BFRollUpControl::AddUndoStep,
                     [&heard](const QVariant& text) { heard << text.toString(); });
    for (IntSliderControl* control : { amount, radius, mode, &outside })
        QObject::connect(control, &ParameterControl::ValueChanged, [&heard](int key, const QVariant& value) {
            const QHash<int, QString> names{ { kAmount, "amount" }, { kRadius, "radius" }, { kMode, "mode" },
                                             { kToggle, "toggle" } };
            heard << QStringLiteral("%1=%2").arg(names.value(key), value.toString());
        });
    QSignalSpy rollUpValues(&rollUp, &ParameterControl::ValuesChanged);

    rollUp.Reset();
    // Each control reports its own value, in the order in which it was added and between started
    // and finished, so a listener can treat the lot as one change. The single undo step follows
    // last, when all values are in place.
    EXPECT_EQ(heard, QStringList({ "started", "amount=0", "radius=50", "toggle=1", "pressed", "finished",
                                   "Reset Vignette Panel" }));
    // The roll-up does not repeat the values as a batch of its own; a listener to both would
    // otherwise get them twice.
    EXPECT_EQ(rollUpValues.count(), 0);
    EXPECT_EQ(amount->sliderValue(), 0);
    EXPECT_EQ(radius->sliderValue(), 50);
    EXPECT_EQ(mode->sliderValue(), 2);
    EXPECT_EQ(rollUp.resetParameterKeys(), QList<int>({ kAmount, kRadius, kToggle }));

    // An explicit set is all the reset sees, exclusions aside.
    rollUp.setResetControls({ mode });
    EXPECT_EQ(rollUp.resetParameterKeys(), QList<int>{ kMode });

    // Nothing to reset still presses and records the step.
    BFRollUpControl empty(QStringLiteral("Empty"), QStringLiteral("Empty"), nullptr, RollUpOptions());
    QSignalSpy emptyUndo(&empty, &BFRollUpControl::AddUndoStep);
    QSignalSpy emptyPressed(&empty, &BFRollUpControl::ResetWasPressed);
    empty.Reset();
    EXPECT_EQ(emptyPressed.count(), 1);
    EXPECT_EQ(emptyUndo.at(0).at(0).toString(), QStringLiteral("Reset Empty Panel"));
}

TEST_F(RollUp, TheMonitorShowsResetOnlyWhileTheCurrentEditDiffersFromTheDefaults)
{
    // SetUp() has already made the monitor, so a second create() gives null and the first stays in
    // use.
    EXPECT_EQ(BFRollUpMonitor::create(nullptr), nullptr);
    SimpleMediaItemsModel model;
    // The test keeps its own pointers to the items, so it can change the parameters behind the
    // model and choose which signal announces them.
    QList<std::shared_ptr<ImageMediaItem> > items;
    for (int row = 0; row < 3; ++row) {
        items << std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(60, 40));
        items.last()->setFileName(QStringLiteral("%1.jpg").arg(row));
        model.appendMediaItem(items.last());
    }
    BFRollUpMonitor::instance()->setModel(&model);
    BFRollUpControl first(QStringLiteral("A"), QStringLiteral("A"), nullptr, RollUpOptions());
    first.addWidget(new IntSliderControl(kAmount, QStringLiteral("Amount"), QString(), -100, 100, -1));
    BFRollUpControl second(QStringLiteral("B"), QStringLiteral("B"), nullptr, RollUpOptions());
    second.addWidget(new IntSliderControl(kRadius, QStringLiteral("Radius"), QString(), 0, 100, -1));

    MediaParams edit;
    edit.setValue(kAmount, 30);
    edit.setValue(kRadius, 50); // the default: not a change
    items.at(1)->setParams(edit);
    model.selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Row 1 has amount 30 against a default of 0, but radius 50 against 50, so only the first
    // panel has something to reset. isHidden() is asked because the roll-ups are never shown, and
    // isVisible() would be false for both.
    EXPECT_FALSE(first.resetButton()->isHidden());
    EXPECT_TRUE(second.resetButton()->isHidden());

    // Changes that are not edit-history or layer changes, or of other rows,
    // leave the buttons; an edit-history change of the current row refreshes.
    edit.setValue(kRadius, 70);
    // The radius of 70 now differs from 50, so the second button is due, but it must wait for a
    // signal that counts.
    items.at(1)->setParams(edit);
    // An empty list of roles, which in Qt usually means that anything may have changed, does not
    // refresh the buttons. Nor does a star rating, or the right role on row 2 while row 1 is
    // current.
    emit model.dataChanged(model.index(1, 0), model.index(1, 0), {});
    emit model.dataChanged(model.index(1, 0), model.index(1, 0), { MediaItemsModel::StarRatingRole });
    emit model.dataChanged(model.index(2, 0), model.index(2, 0), { MediaItemsModel::EditHistoryRole });
    EXPECT_TRUE(second.resetButton()->isHidden());
    // The range runs from row 0 to row 2 and so covers the current row 1: being inside the range
    // is enough.
    emit model.dataChanged(model.index(0, 0), model.index(2, 0), { MediaItemsModel::EditHistoryRole });
    EXPECT_FALSE(second.resetButton()->isHidden());

    // Row 0 was never edited, so moving there hides both buttons without any change of data.
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(first.resetButton()->isHidden());
    EXPECT_TRUE(second.resetButton()->isHidden());
}

} // namespace
