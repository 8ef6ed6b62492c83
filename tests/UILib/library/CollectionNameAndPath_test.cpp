// The new-collection prompt and the clickable folder path.
#include "CollectionNameDialog.h"
#include "PathGraphicsWidget.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Answers the next modal dialog: types the text, then OK or Cancel.
void answerNext(const QString& typed, bool accept, bool* sawCheckBox = nullptr, int* height = nullptr)
{
    // A zero timer fires once an event loop runs, and the next one to run is the nested loop of
    // the modal dialog. So answerNext has to be called before the call that opens the dialog,
    // which blocks until it is answered. Everything is captured by copy, so the typed text
    // outlives this function, while the two pointers must stay valid until the dialog has closed.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<CollectionNameDialog*>(QApplication::activeModalWidget());
        // ASSERT_NE only leaves the lambda, not the calling test, but that is enough to keep a
        // null dialog from being used below.
        ASSERT_NE(dialog, nullptr);
        // isHidden() tells whether the holder itself was hidden, whatever the state of its
        // parents.
        if (sawCheckBox)
            *sawCheckBox = !dialog->checkBoxHolder()->isHidden();
        if (height)
            *height = dialog->height();
        dialog->nameLineEdit()->setText(typed);
        dialog->includeSelectedCheckBox()->setChecked(true);
        // Calling accept() directly goes past the OK button, so even a name that leaves OK
        // disabled reaches the check behind it.
        accept ? dialog->accept() : dialog->reject();
    });
}

// The name goes in as the proposal and comes back as typed and trimmed on both outcomes. Only the
// return value tells OK from Cancel, so a caller must not take a changed name as consent.
TEST(CollectionNameDialog, HandsBackTheTrimmedNameEvenWhenCancelled)
{
    QString name = QStringLiteral("Untitled");
    bool include = false;
    bool shown = false;
    answerNext(QStringLiteral("  Trip  "), true, &shown);
    EXPECT_TRUE(CollectionNameDialog::getCollectionName(nullptr, name, &include));
    EXPECT_EQ(name, QStringLiteral("Trip"));
    EXPECT_TRUE(include);
    EXPECT_TRUE(shown);
    int height = 0;
    // With no include pointer in this run, the check box row is hidden and the dialog shrinks from
    // 150 to 125.
    answerNext(QStringLiteral(" Kept "), false, &shown, &height);
    EXPECT_FALSE(CollectionNameDialog::getCollectionName(nullptr, name, nullptr));
    EXPECT_EQ(name, QStringLiteral("Kept"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(height, 125);
    // Centred over the pointer, just above it; moved onto the screen near an edge.
    const QRect screen(0, 0, 1000, 800);
    // Half the width is taken off x, 500 - 300 / 2 = 350, and the whole height off y, 400 - 120 =
    // 280.
    EXPECT_EQ(CollectionNameDialog::placement(QPoint(500, 400), QSize(300, 120), screen), QPoint(350, 280));
    // Here the same sums give 20 - 150 = -130 and 50 - 120 = -70, both off the screen, so each is
    // moved to 0.
    EXPECT_EQ(CollectionNameDialog::placement(QPoint(20, 50), QSize(300, 120), screen), QPoint(0, 0));
}

TEST(CollectionNameDialog, NamesAPathCannotHoldAreRefused)
{
    // Blanks trim down to an empty name, the dot entries are refused as whole names, and the rest
    // contain a separator character.
    for (const char* typed : { "", "   ", ".", "..", "Trips/2024", "a|b", "a;b", "Places > Rome" }) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(CollectionNameDialog::isAcceptableName(QString::fromUtf8(typed)));
        QString name = QStringLiteral("Untitled");
        answerNext(QString::fromUtf8(typed), true);
        // The refusal comes back as false, just as Cancel does.
        EXPECT_FALSE(CollectionNameDialog::getCollectionName(nullptr, name, nullptr));
    }
    // Dots and spaces inside a name are fine; it is only "." and ".." standing alone that are
    // turned down.
    EXPECT_TRUE(CollectionNameDialog::isAcceptableName(QStringLiteral("Rome 2024.v2")));
    // The OK button follows the typed text.
    CollectionNameDialog dialog;
    auto* ok = dialog.findChild<QWidget*>(QStringLiteral("okButton"));
    dialog.nameLineEdit()->setText(QStringLiteral(".."));
    EXPECT_FALSE(ok->isEnabled());
    dialog.nameLineEdit()->setText(QStringLiteral("Rome"));
    EXPECT_TRUE(ok->isEnabled());
}

TEST(CollectionNameDialog, IsASmallFramelessBoxWithItsHeaderAndTakesTypedKeys)
{
    CollectionNameDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CollectionNameDialog"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // Equal minimum and maximum sizes fix the box at 350 by 150.
    EXPECT_EQ(dialog.minimumSize(), QSize(350, 150));
    EXPECT_EQ(dialog.maximumSize(), QSize(350, 150));
    auto* holder = dialog.findChild<QWidget*>(QStringLiteral("holder"));
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->property("CollectionNameDialog").toBool());
    auto* header = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("New Collection"));
    EXPECT_TRUE(header->property("Section").toBool());

    dialog.setName(QStringLiteral("Untitled"));
    dialog.setIncludeSelected(true);
    EXPECT_TRUE(dialog.includeSelected());
    dialog.show();
    // Focus can only be given to a window that is on screen, so the focus and key steps below wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    EXPECT_TRUE(ok->isEnabled());
    // The proposal is selected, so typing replaces it; blanks alone keep OK off.
    QTest::keyClicks(dialog.nameLineEdit(), QStringLiteral("   "));
    EXPECT_FALSE(ok->isEnabled());
    // The field now holds three blanks and "Rome ", which name() trims at both ends.
    QTest::keyClicks(dialog.nameLineEdit(), QStringLiteral("Rome "));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.name(), QStringLiteral("Rome"));
    // Space on the focused check box turns it off.
    dialog.includeSelectedCheckBox()->setFocus();
    QTest::keyClick(dialog.includeSelectedCheckBox(), Qt::Key_Space);
    EXPECT_FALSE(dialog.includeSelected());
    // The event is sent to the line edit itself, so it does not matter that the check box has the
    // focus. With a valid name, Return acts as OK.
    QTest::keyClick(dialog.nameLineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.grab().save(UiGrab::keptPath(QStringLiteral("collection-name-dialog")));

    // Hiding the row takes 25 off the height and showing it puts them back, even though the dialog
    // was closed by Return.
    dialog.setIncludeSelectedVisible(false);
    EXPECT_TRUE(dialog.checkBoxHolder()->isHidden());
    EXPECT_EQ(dialog.height(), 125);
    dialog.setIncludeSelectedVisible(true);
    EXPECT_EQ(dialog.height(), 150);
}

TEST(PathGraphicsWidget, SplitsTheFolderIntoNamesAndClicksOnlyOnAReleaseInside)
{
    PathGraphicsWidget path;
    // The leading and trailing slashes must not leave empty names at the ends of the list.
    path.setPath(QStringLiteral("/srv/photos/2026/trip/"));
    EXPECT_EQ(path.components(), QStringList({ "srv", "photos", "2026", "trip" }));
    // Composed form: an e with a combining acute becomes one letter.
    path.setPath(QStringLiteral("/srv/Cafe\u0301"));
    EXPECT_EQ(path.components().last(), QStringLiteral("Caf\u00e9"));

    QGraphicsScene scene;
    scene.addItem(&path);
    // The item sits at the scene's origin, so this size puts (10, 10) inside it and (500, 10) well
    // to its right.
    path.resize(200, 20);
    QSignalSpy clicked(&path, &PathGraphicsWidget::clicked);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setScenePos(QPointF(10, 10));
    // Events go to the scene, which finds the item under the position and makes it the mouse
    // grabber.
    QApplication::sendEvent(&scene, &press);
    QGraphicsSceneMouseEvent outside(QEvent::GraphicsSceneMouseRelease);
    outside.setButton(Qt::LeftButton);
    outside.setScenePos(QPointF(500, 10));
    // As the grabber, the widget receives this release although it lies outside, so it has to
    // compare the position itself before it emits clicked.
    QApplication::sendEvent(&scene, &outside);
    EXPECT_EQ(clicked.count(), 0);
    // The first release ended the earlier press, so a click needs a press of its own; the same
    // event object serves again.
    QApplication::sendEvent(&scene, &press);
    QGraphicsSceneMouseEvent inside(QEvent::GraphicsSceneMouseRelease);
    inside.setButton(Qt::LeftButton);
    inside.setScenePos(QPointF(10, 10));
    QApplication::sendEvent(&scene, &inside);
    EXPECT_EQ(clicked.count(), 1);
    // The scene owns the items added to it and is destroyed before path, which was declared
    // earlier. Without this line it would delete an object that lives on the stack.
    scene.removeItem(&path);
}

} // namespace
