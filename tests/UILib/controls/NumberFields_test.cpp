// The number fields: undo keys for the panel, no wheel, Shift steps of ten,
// and what a field takes when it loses the focus.
#include "DoubleLineEdit.h"
#include "IntLineEdit.h"
#include "IntSpinBox.h"
#include "UiInput.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A key press that a field leaves unaccepted climbs from parent to parent until a widget takes it;
// this one takes and records whatever gets that far.
class Panel : public QWidget
{
public:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest presses Control as a key of its own before the letter, and that press climbs up
        // too, so it is left out of the record.
        if (event->key() != Qt::Key_Control)
            keys << event->key();
    }
    QList<int> keys;
};

TEST(NumberFields, UndoKeysReachThePanelAroundASpinBox)
{
    Panel panel;
    // A plain QWidget passes unaccepted keys on, so the keys must get through one widget in
    // between to reach the panel.
    auto* spinHolder = new QWidget(&panel);
    auto* edit = new DoubleLineEdit(spinHolder);
    auto* plain = new IntLineEdit(spinHolder);
    panel.show();
    for (QLineEdit* field : {static_cast<QLineEdit*>(edit), static_cast<QLineEdit*>(plain)}) {
        panel.keys.clear();
        // setText also clears the field's undo history, so the unchanged text below would not by
        // itself show who took the key; the panel's list does. It leaves the cursor at the end as
        // well, which is why the lone Z gives "12.5z".
        field->setText(QStringLiteral("12.5"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(panel.keys, (QList<int>{Qt::Key_Z, Qt::Key_Y}));
        EXPECT_EQ(field->text(), QStringLiteral("12.5"));
        // An auto-repeated one, Ctrl+X, or Z alone stay with the field.
        QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(), true);
        QApplication::sendEvent(field, &repeated);
        QTest::keyClick(field, Qt::Key_Z);
        EXPECT_EQ(panel.keys.size(), 2);
        EXPECT_EQ(field->text(), QStringLiteral("12.5z"));
    }
}

TEST(NumberFields, ASpinBoxIgnoresTheWheelStepsByTenWithShiftAndTakesWhatWasTyped)
{
    // The contents are 2000 high in an area of 200, so a wheel event the spin box leaves alone has
    // something to scroll.
    QScrollArea area;
    auto* contents = new QWidget;
    contents->setMinimumHeight(2000);
    auto* layout = new QVBoxLayout(contents);
    auto* spin = new IntSpinBox;
    spin->setRange(1, 9999);
    spin->setValue(50);
    layout->addWidget(spin);
    layout->addStretch();
    area.setWidget(contents);
    area.resize(200, 200);
    area.show();
    QCoreApplication::processEvents();

    UiInput::wheel(spin, QPoint(5, 5), QPoint(0, -120));
    EXPECT_EQ(spin->value(), 50);
    // A bar that moved shows the event was passed on and not merely swallowed by the spin box.
    EXPECT_GT(area.verticalScrollBar()->value(), 0);

    QSignalSpy finished(spin, &IntSpinBox::editingFinished);
    QTest::keyPress(spin, Qt::Key_Up, Qt::ShiftModifier);
    // The value steps on the press, 50 + 10, while the signal is counted only after the release:
    // one report for a whole stroke.
    EXPECT_EQ(spin->value(), 60);
    QTest::keyRelease(spin, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(finished.count(), 1);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), 59);
    EXPECT_EQ(finished.count(), 2);

    // Leaving an emptied field takes the range's bottom.
    spin->findChild<QLineEdit*>()->clear();
    // The event is sent by hand, so the test needs no real keyboard focus; the same object serves
    // both departures.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(spin, &out);
    EXPECT_EQ(spin->value(), 1);
    // setText does not refuse text the range forbids, so 123456 can stand in the field until
    // leaving it brings the value down to the top, 9999.
    spin->findChild<QLineEdit*>()->setText(QStringLiteral("123456"));
    QApplication::sendEvent(spin, &out);
    EXPECT_EQ(spin->value(), 9999);
}

} // namespace
