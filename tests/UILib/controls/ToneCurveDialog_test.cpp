// The tone-curve dialog borrows an editor and keeps its geometry.
#include "ToneCurveDialog.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Found by class name, as the real curve canvas is.
class CurveCanvas : public QWidget
{
    Q_OBJECT
};

// Builds a parentless editor with a label above the canvas. The caller owns it until a dialog
// takes it over; canvasOut may be null when the canvas itself isn't needed.
QWidget* makeEditor(CurveCanvas** canvasOut = nullptr)
{
    auto* editor = new QWidget;
    auto* layout = new QVBoxLayout(editor);
    auto* canvas = new CurveCanvas;
    // A fixed size sets both minimum and maximum to 210, which is the state the dialog has to
    // loosen and later restore.
    canvas->setFixedSize(210, 210);
    layout->addWidget(new QLabel(QStringLiteral("Channel")));
    layout->addWidget(canvas);
    if (canvasOut)
        *canvasOut = canvas;
    return editor;
}

class ToneCurveDialogTest : public ::testing::Test
{
protected:
    // Removing the group also removes the geometry key below it, so no test starts with a size
    // stored by another test or an earlier run.
    void SetUp() override { QSettings().remove(QStringLiteral("ToneCurveDialog")); }
    void TearDown() override { QSettings().remove(QStringLiteral("ToneCurveDialog")); }
};

TEST_F(ToneCurveDialogTest, TheEditorGrowsInsideAndComesBackFixed)
{
    CurveCanvas* canvas = nullptr;
    QWidget* editor = makeEditor(&canvas);
    ToneCurveDialog dialog(editor);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ToneCurveDialog"));
    EXPECT_EQ(dialog.property("ToneCurveDialog"), QVariant(true));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(editor->parentWidget(), &dialog);
    EXPECT_EQ(canvas->minimumSize(), QSize(210, 210));
    // Only the maximum is lifted; the minimum stays at 210, so the canvas can grow with the dialog
    // but not shrink below its original size.
    EXPECT_EQ(canvas->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(dialog.size(), dialog.sizeHint()); // nothing stored yet

    // Taking the editor back undoes the reparenting and the size change, and leaves the dialog
    // with nothing to give on a second call.
    EXPECT_EQ(dialog.takeEditor(), editor);
    EXPECT_EQ(editor->parentWidget(), nullptr);
    EXPECT_EQ(canvas->size(), QSize(210, 210));
    EXPECT_EQ(canvas->maximumSize(), QSize(210, 210));
    EXPECT_EQ(dialog.takeEditor(), nullptr);
    // Without a parent the editor belongs to the test again, so it is deleted here.
    delete editor;

    // An editor without a canvas is shown as it is.
    auto* plain = new QLabel(QStringLiteral("no canvas"));
    plain->setMaximumSize(100, 20);
    ToneCurveDialog other(plain);
    EXPECT_EQ(ToneCurveDialog::curveCanvas(plain), nullptr);
    EXPECT_EQ(plain->maximumSize(), QSize(100, 20));
}

TEST_F(ToneCurveDialogTest, ItReopensWhereItWasClosedButNeverOffTheScreens)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        ToneCurveDialog dialog(makeEditor());
        // The dialog is never shown or closed explicitly; leaving the scope destroys it, and that
        // alone must store the geometry for the next one.
        dialog.setGeometry(screen.left() + 40, screen.top() + 50, 420, 380);
    }
    {
        ToneCurveDialog dialog(makeEditor());
        EXPECT_EQ(dialog.size(), QSize(420, 380));
    }
    // Bytes from a damaged file, and a place on a screen that is gone.
    for (const QByteArray& stored : {QByteArray("not a geometry"), QByteArray()}) {
        // Neither value can be restored as a geometry, so the dialog falls back to its size hint.
        QSettings().setValue(QStringLiteral("ToneCurveDialog/geometry"), stored);
        ToneCurveDialog dialog(makeEditor());
        EXPECT_EQ(dialog.size(), dialog.sizeHint());
    }
    {
        ToneCurveDialog away(makeEditor());
        away.setGeometry(screen.right() + 5000, screen.bottom() + 5000, 300, 300);
    }
    ToneCurveDialog dialog(makeEditor());
    // Overlapping the screen is enough; the dialog need not lie wholly inside it.
    EXPECT_TRUE(screen.intersects(dialog.geometry()));
}

} // namespace

#include "ToneCurveDialog_test.moc"
