// The clickable label of the graphics scenes: clicks and their modifiers,
// in-place editing that reports and leaves the shown text alone.
#include "ClickableGraphicsWidget.h"
#include "EditableGraphicsTextItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QSignalSpy>

namespace {

// Sends a press and a release straight to the scene, so no view is needed. With doubled set, the
// first event is a double click in place of the press. sendEvent delivers at once, so the spies
// can be read as soon as this returns.
void click(QGraphicsScene& scene, const QPointF& at, Qt::KeyboardModifiers modifiers, bool doubled = false)
{
    QGraphicsSceneMouseEvent press(doubled ? QEvent::GraphicsSceneMouseDoubleClick : QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    // button names the one that caused the event, buttons those held down. The release leaves
    // buttons empty, since nothing is held any more.
    press.setButtons(Qt::LeftButton);
    press.setScenePos(at);
    press.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &press);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setButton(Qt::LeftButton);
    release.setScenePos(at);
    release.setModifiers(modifiers);
    QApplication::sendEvent(&scene, &release);
}

TEST(ClickableGraphicsWidget, ClicksCarryTheirModifiersAndADoubleClickActivates)
{
    QGraphicsScene scene;
    auto* label = new ClickableGraphicsWidget;
    scene.addItem(label);
    label->setText(QStringLiteral("Something"));
    // The label needs an area that contains the point (10, 10), or the scene would find no item
    // under the clicks.
    label->resize(120, 20);
    QSignalSpy clicked(label, &ClickableGraphicsWidget::clicked);
    QSignalSpy toggled(label, &ClickableGraphicsWidget::toggleClicked);
    QSignalSpy extended(label, &ClickableGraphicsWidget::extendClicked);
    QSignalSpy activated(label, &ClickableGraphicsWidget::activated);
    click(scene, QPointF(10, 10), Qt::NoModifier);
    click(scene, QPointF(10, 10), Qt::ControlModifier);
    // Ctrl wins over Shift: this click counts as a toggle, which gives two toggles and one extend
    // from the four clicks.
    click(scene, QPointF(10, 10), Qt::ControlModifier | Qt::ShiftModifier);
    click(scene, QPointF(10, 10), Qt::ShiftModifier);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(extended.count(), 1);
    // The double click reports activated alone. Its release adds no further clicked, so that count
    // stays at 1.
    click(scene, QPointF(10, 10), Qt::NoModifier, true);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    label->setClickable(false);
    click(scene, QPointF(10, 10), Qt::NoModifier);
    EXPECT_EQ(clicked.count(), 1);
    // At its natural width the preferred width is the text's plus 4.
    EXPECT_GT(label->preferredWidth(), 4);
}

TEST(ClickableGraphicsWidget, AnEditReportsWhatWasTypedAndKeepsShowingTheOldText)
{
    QGraphicsScene scene;
    auto* label = new ClickableGraphicsWidget;
    scene.addItem(label);
    label->setText(QStringLiteral("Holiday"));
    label->resize(120, 20);
    // One entry per finished edit: the first argument tells whether it was accepted, the second
    // carries the typed text. The four edits below fill entries 0 to 3 in order.
    QSignalSpy finished(label, &ClickableGraphicsWidget::editingFinished);
    label->setEditingMode(true);
    ASSERT_TRUE(label->isEditingMode());
    // Setting the text of the inner item stands in for typing.
    label->textItem()->setPlainText(QStringLiteral("Trip"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(label->textItem(), &enter);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("Trip"));
    // The label does not adopt the new text itself. It goes back to the old one and leaves it to
    // the receiver of the signal to call setText.
    EXPECT_EQ(label->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(label->textItem()->toPlainText(), QStringLiteral("Holiday"));

    label->setEditingMode(true);
    label->textItem()->setPlainText(QStringLiteral("Other"));
    // Escape is sent as a key release, whereas Return above is a key press. The two ends of an
    // edit are tested on different events.
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(label->textItem(), &escape);
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    // A cancelled edit still hands over what was typed, so a receiver has to look at the first
    // argument before using the text.
    EXPECT_EQ(finished.at(1).at(1).toString(), QStringLiteral("Other"));
    // Toggling while editing cancels; hiding the widget too.
    label->toggleEditingMode();
    // The first toggle started an edit, and this one ends it as cancelled.
    label->toggleEditingMode();
    EXPECT_FALSE(finished.at(2).at(0).toBool());
    label->setEditingMode(true);
    // Hiding must end the edit and report it as well, or the label would come back still in
    // editing mode.
    label->hide();
    EXPECT_FALSE(label->isEditingMode());
    EXPECT_FALSE(finished.at(3).at(0).toBool());
}

} // namespace
