// The control base's resets, the batch, the signaller, and the contract
// that no control emits anything for a value pushed into it.
#include "DoubleSliderControl.h"
#include "InPreviewParameterControl.h"
#include "IntSliderControl.h"
#include "ParameterBatch.h"
#include "ParameterControlSignaller.h"
#include "PicklistParameterControl.h"
#include "RandomSeedControl.h"
#include "RecordingWindowServices.h"
#include "TextParameterControl.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

using namespace TestParameters;
using Pairs = QList<QPair<int, QVariant> >;

// Records the order of shows and reports.
class KeysControl : public ParameterControl
{
public:
    explicit KeysControl(QVector<int> keys) : keys_(std::move(keys))
    {
        // The control listens to its own signal and writes it into the same list as
        // SetValueWithKey, so the order between showing and reporting can be compared, which
        // separate spies could not tell.
        connect(this, &ParameterControl::ValueChanged, this,
                [this](int key, QVariant value) { events << QStringLiteral("changed %1=%2").arg(key).arg(value.toString()); });
    }
    QVector<int> GetParameterKeys() const override { return keys_; }
    void SetValueWithKey(int key, QVariant value) override
    {
        events << QStringLiteral("shown %1=%2").arg(key).arg(value.toString());
    }

    QStringList events;

private:
    QVector<int> keys_;
};

class ParameterControlTest : public ::testing::Test
{
protected:
    // Resets take their defaults from the registered parameters: the tests count on Amount being
    // 0, Offset being 10, and Unregistered having no default.
    void SetUp() override { registerAll(); }
};

TEST_F(ParameterControlTest, ResetShowsThenReportsEachRegisteredKeyInOrder)
{
    // The key without a default stands in the middle, so the reset has to skip it and still go on
    // to Offset.
    KeysControl control({Amount, Unregistered, Offset});
    QSignalSpy batched(&control, &ParameterControl::ValuesChanged);
    control.ResetToDefaults();
    const QString a = QString::number(Amount), b = QString::number(Offset);
    // Each key is shown and reported before the next one is touched; showing all of them first and
    // then reporting would fail here.
    EXPECT_EQ(control.events, (QStringList{"shown " + a + "=0", "changed " + a + "=0", "shown " + b + "=10",
                                           "changed " + b + "=10"}));
    EXPECT_EQ(batched.count(), 0);

    control.events.clear();
    control.ResetToDefaultsBatched();
    // No "changed" entries appear: the values are still shown one by one, but the report is the
    // single ValuesChanged with both pairs.
    EXPECT_EQ(control.events, (QStringList{"shown " + a + "=0", "shown " + b + "=10"}));
    ASSERT_EQ(batched.count(), 1);
    EXPECT_EQ(batched.at(0).at(0).value<Pairs>(), (Pairs{{Amount, QVariant(0)}, {Offset, QVariant(10)}}));
}

TEST_F(ParameterControlTest, KeysWithoutDefaultsResetNothingAndBatchAnEmptyList)
{
    KeysControl control({Unregistered});
    QSignalSpy batched(&control, &ParameterControl::ValuesChanged);
    control.ResetToDefaults();
    EXPECT_TRUE(control.events.isEmpty());
    control.ResetToDefaultsBatched();
    EXPECT_TRUE(control.events.isEmpty());
    // The batched signal goes out even with nothing to reset, so whoever receives it must cope
    // with an empty list.
    ASSERT_EQ(batched.count(), 1);
    EXPECT_TRUE(batched.at(0).at(0).value<Pairs>().isEmpty());
}

TEST_F(ParameterControlTest, ABatchHandsItsValuesOnOnceWithAtMostOneUndoStep)
{
    ParameterBatch batch;
    QSignalSpy values(&batch, &ParameterBatch::ValuesChanged);
    QSignalSpy undo(&batch, &ParameterBatch::AddUndoStep);

    // Nothing added: nothing said, and the request waits.
    batch.beginBatch();
    batch.setUndoRequested(true);
    batch.endBatch(QStringLiteral("Randomize"));
    EXPECT_FALSE(batch.isBatching());
    EXPECT_EQ(values.count() + undo.count(), 0);

    // This batch never asks for an undo step itself. The one counted below comes from the request
    // left by the empty batch, so beginBatch must not clear it.
    batch.beginBatch();
    EXPECT_TRUE(batch.isBatching());
    batch.addValue(Amount, 3);
    batch.addValue(Offset, 4);
    batch.endBatch(QStringLiteral("Randomize"));
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).value<Pairs>(), (Pairs{{Amount, 3}, {Offset, 4}}));
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.at(0).at(0).toString(), QStringLiteral("Randomize"));
    // An end without a begin finds the values and the undo request already used up, so neither
    // signal is repeated.
    batch.endBatch(QStringLiteral("again"));
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(undo.count(), 1);

    // Added outside a batch: handed on by the next end, without undo.
    batch.addValue(Amount, 5);
    batch.endBatch(QVariant());
    EXPECT_EQ(values.count(), 2);
    EXPECT_EQ(undo.count(), 1);

    batch.beginBatch();
    batch.addValue(Amount, 6);
    batch.setUndoRequested(true);
    // endBatch hands on values even outside a batch, as just shown, so cancelling has to drop the
    // collected Amount=6 itself; otherwise the next end would raise the count to 3.
    batch.cancelBatch();
    batch.endBatch(QVariant());
    EXPECT_EQ(values.count(), 2);
    EXPECT_FALSE(batch.isBatching());
}

TEST_F(ParameterControlTest, TheSignallerHearsItsOwnKeysEvenWhileBlocked)
{
    const int displayMode = fourCharCode("BKpm");
    ParameterControlSignaller signaller({displayMode});
    QSignalSpy heard(&signaller, &ParameterControlSignaller::valueSignalled);
    QSignalSpy changed(&signaller, &ParameterControl::ValueChanged);
    // Amount is not among the keys the signaller was made with, so it is passed over.
    signaller.SetValueWithKey(Amount, 1);
    EXPECT_EQ(heard.count(), 0);
    // The window blocks a control's signals while it pushes a value.
    signaller.blockSignals(true);
    // Qt delivers nothing from an object whose signals are blocked, so the signaller has to get
    // past the block for its own signal and leave it in place afterwards, because the window lifts
    // it itself.
    signaller.SetValueWithKey(displayMode, 2);
    EXPECT_TRUE(signaller.signalsBlocked());
    signaller.blockSignals(false);
    ASSERT_EQ(heard.count(), 1);
    EXPECT_EQ(heard.at(0).at(1).toInt(), 2);
    // A value pushed in is announced by valueSignalled alone. Reporting it as ValueChanged would
    // send the window's own value back to it.
    EXPECT_EQ(changed.count(), 0);

    // These two calls together raise ValueChanged once, so the list is not split into a report for
    // each key, even with a single pair in it.
    signaller.signalValue(displayMode, 3);
    signaller.signalValues({{displayMode, 4}});
    QSignalSpy undo(&signaller, &ParameterControlSignaller::AddUndoStep);
    signaller.emitAddUndoStep(QStringLiteral("Mode"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(undo.count(), 1);

    ParameterControlSignaller registered({Amount});
    QSignalSpy resetHeard(&registered, &ParameterControlSignaller::valueSignalled);
    QSignalSpy resetChanged(&registered, &ParameterControl::ValueChanged);
    // A reset both shows and reports: the show step reaches SetValueWithKey and is heard as
    // valueSignalled, and the report follows as ValueChanged.
    registered.ResetToDefaults();
    EXPECT_EQ(resetHeard.count(), 1);
    EXPECT_EQ(resetChanged.count(), 1);
}

// Every control: a value pushed in is shown and never reported back.
TEST_F(ParameterControlTest, NoControlEmitsForAPushedValue)
{
    // Declared before the picklist, which holds a pointer to it, so that it is destroyed after it.
    RecordingWindowServices window;
    // The picklist needs its items before it goes into the table, so it is made here and stays
    // owned by the unique_ptr; the table's other controls are raw pointers that the loop deletes.
    auto picklist = std::make_unique<PicklistParameterControl>(Basis, "Basis", "", &window);
    picklist->addItem(false, "Color");
    picklist->addItem(true, "Black && White");
    const struct
    {
        ParameterControl* control;
        int key;
        QVariant value;
    } cases[] = {
        {new IntSliderControl(Amount, "Amount", "", -100, 100, -1), Amount, 40},
        {new DoubleSliderControl(Exposure, "Exposure", "", -1, 2, -5.0, 5.0, 0.01), Exposure, 1.25},
        {new TextParameterControl(Note), Note, QStringLiteral("hello")},
        {new RandomSeedControl(Offset), Offset, 77},
        {new ParameterControlSignaller({Amount}), Amount, 5},
        {picklist.get(), Basis, true},
    };
    for (const auto& c : cases) {
        QSignalSpy changed(c.control, &ParameterControl::ValueChanged);
        QSignalSpy batched(c.control, &ParameterControl::ValuesChanged);
        // The signal is looked up by name in the object's real class, so a base pointer is enough.
        // A signature that is not found would give a spy that counts nothing and lets the test
        // pass, hence the check for validity.
        QSignalSpy undo(c.control, SIGNAL(AddUndoStep(QVariant)));
        ASSERT_TRUE(undo.isValid()) << c.control->metaObject()->className();
        c.control->SetValueWithKey(c.key, c.value);
        // A key the control does not serve must be just as silent as its own.
        c.control->SetValueWithKey(Unregistered, c.value);
        // Some signals arrive only through the event loop, such as the picklist's index change, so
        // pending events are run before counting.
        QCoreApplication::processEvents();
        EXPECT_EQ(changed.count() + batched.count() + undo.count(), 0) << c.control->metaObject()->className();
        // Deleting the picklist here would destroy it a second time when the unique_ptr goes out
        // of scope.
        if (c.control != picklist.get())
            delete c.control;
    }
}

// A control over the preview: one object, a widget and a graphics item.
class MarkerControl : public InPreviewParameterControl
{
public:
    QVector<int> GetParameterKeys() const override { return {Amount}; }
    void SetValueWithKey(int, QVariant) override {}
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

TEST_F(ParameterControlTest, AnInPreviewControlIsAlsoItsGraphicsItem)
{
    MarkerControl control;
    // The graphics item is a second base at its own offset inside the object, so the cast must
    // give the adjusted address. Converting the control straight to void* would compare against
    // the wrong one.
    EXPECT_EQ(control.qt_metacast("QGraphicsItem"), static_cast<void*>(static_cast<QGraphicsItem*>(&control)));
    EXPECT_EQ(control.qt_metacast("InPreviewParameterControl"), static_cast<void*>(&control));
    EXPECT_NE(control.qt_metacast("ParameterControl"), nullptr);
    // Switched on twice and off once: two changes, each said once.
    QSignalSpy active(&control, &InPreviewParameterControl::activeChanged);
    EXPECT_FALSE(control.isActive());
    control.setActive(true);
    control.setActive(true);
    EXPECT_TRUE(control.isActive());
    control.setActive(false);
    ASSERT_EQ(active.count(), 2);
    EXPECT_TRUE(active.at(0).at(0).toBool());
    EXPECT_FALSE(active.at(1).at(0).toBool());
    // The item part's own activation in a scene is a different thing.
    EXPECT_FALSE(static_cast<QGraphicsItem&>(control).isActive());
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    // The empty SetValueWithKey shows that the report does not depend on what the control does
    // with the shown value: one key, one report.
    control.ResetToDefaults();
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
