// The vignette panel: its sliders and keys, the centre control and picking.
#include "BFRollUpMonitor.h"
#include "CenterPickButton.h"
#include "EditParameterTable.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ShortcutManager.h"
#include "SliderControl.h"
#include "UiInput.h"
#include "VignetteCenterControl.h"
#include "VignettePanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands in for the editing window the panel reports to. The preview and notification calls do
// nothing, and currentParameters hands out whatever a test last put in current. Nothing is pushed
// back into a control, so a value changes only through the control itself or the test.
class SilentWindow : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl* control, bool) override { registered << control; }
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return current; }
    void showUIActionNotification(const QString&, int) override {}
    QList<ParameterControl*> registered;
    MediaParams current;
};

// The order of life matters here: the panel is built with the fixture object, before SetUp makes
// the monitor, and has to be gone before TearDown destroys the monitor.
class VignettePanelTest : public ::testing::Test
{
protected:
    // Runs once before the first fixture object exists, so the parameters are registered before
    // any panel is built.
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override { BFRollUpMonitor::create(nullptr); }
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so without this reset the panel would outlive
        // the monitor. Resetting an empty pointer does nothing, so a test may destroy the panel
        // itself.
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    // Declared before panel_, because members are initialised in this order and the panel is given
    // the window's address.
    SilentWindow window_;
    std::unique_ptr<VignettePanel> panel_ = std::make_unique<VignettePanel>(&window_);
};

TEST_F(VignettePanelTest, JAndKStepTheAmountAndItsTipNamesThem)
{
    SliderControl* amount = panel_->amountSlider();
    EXPECT_EQ(amount->GetParameterKeys(), QVector<int>{ fourCharCode("EXva") });
    EXPECT_EQ(panel_->objectName(), QStringLiteral("ControlPanel-Vignette"));
    QSignalSpy changed(amount, &ParameterControl::ValueChanged);
    ShortcutManager* shortcuts = ShortcutManager::instance();
    shortcuts->actionForIdentifier(QStringLiteral("vignetteStepUp"))->trigger();      // K
    shortcuts->actionForIdentifier(QStringLiteral("vignetteLargeStepUp"))->trigger(); // Shift+K
    shortcuts->actionForIdentifier(QStringLiteral("vignetteSmallStepDown"))->trigger(); // Alt+J
    ASSERT_EQ(changed.count(), 3);
    // Argument 1 is the new value, and the steps add up in the control although the window echoes
    // nothing: 5, then 20, then 19.
    EXPECT_EQ(changed.at(2).at(1).toInt(), 19); // 5 + 15 - 1
    EXPECT_EQ(shortcuts->actionForIdentifier(QStringLiteral("vignetteStepDown"))->shortcut(), QKeySequence(Qt::Key_J));
    EXPECT_EQ(shortcuts->actionForIdentifier(QStringLiteral("vignetteLargeStepUp"))->shortcut(),
              QKeySequence(Qt::SHIFT + Qt::Key_K));
    const QString base = QStringLiteral("Intensity of vignette. If you set the value to 0, the vignette will "
                                        "disappear. Negative values create a white vignette, positive values create "
                                        "a black vignette.");
    EXPECT_EQ(amount->toolTip(), base + QStringLiteral(" (J, K)"));
    // The tip follows a changed shortcut at once. One missing key is shown as "none"; with both
    // gone the whole bracket is dropped.
    shortcuts->actionForIdentifier(QStringLiteral("vignetteStepUp"))->setShortcut(QKeySequence());
    EXPECT_EQ(amount->toolTip(), base + QStringLiteral(" (J, none)"));
    shortcuts->actionForIdentifier(QStringLiteral("vignetteStepDown"))->setShortcut(QKeySequence());
    EXPECT_EQ(amount->toolTip(), base);
}

// The centre shown is the one the render uses: two numbers, off the image
// too; anything else is the middle.
TEST_F(VignettePanelTest, TheCentreTakesOnlyTwoNumbersAndAPickEndsOnEscapeWithTheCursor)
{
    VignetteCenterControl* center = panel_->centerControl();
    const struct
    {
        // The number of parts decides first: none, one or three give 0.5 0.5. With exactly two
        // parts each is read by itself, and one that is no finite number becomes 0, so "0.3 x"
        // gives 0.3 and 0. Extra spaces don't count as parts.
        const char* pushed;
        float x, y;
    } cases[] = { { "0.25 0.75", 0.25f, 0.75f }, { "nan 0.2", 0.0f, 0.2f },    { "1.5 -0.2", 1.5f, -0.2f },
                  { "0.3", 0.5f, 0.5f },         { "", 0.5f, 0.5f },           { "0 1", 0.0f, 1.0f },
                  { "  0.2   0.7 ", 0.2f, 0.7f },  { "1 2 3", 0.5f, 0.5f },      { "a b", 0.0f, 0.0f },
                  { "0.3 x", 0.3f, 0.0f } };
    // The same control takes all the cases in turn, so "0.3" after "1.5 -0.2" also shows that a
    // rejected text resets the centre instead of keeping the previous one.
    for (const auto& c : cases) {
        center->SetValueWithKey(fourCharCode("EXce"), QString::fromLatin1(c.pushed));
        EXPECT_EQ(center->centerX(), c.x) << c.pushed;
        EXPECT_EQ(center->centerY(), c.y) << c.pushed;
    }

    // Nothing to cancel: no show-original signal.
    CenterPickButton* button = center->pickButton();
    QSignalSpy original(button, &CenterPickButton::ChangeShowOriginal);
    QSignalSpy picking(panel_.get(), &VignettePanel::pickingCenterChanged);
    panel_->cancelCenterPicking();
    EXPECT_EQ(original.count(), 0);
    button->setPicking(true);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // The key goes to the panel, not to the button, so picking has to end wherever in the panel
    // the key arrives.
    QTest::keyClick(panel_.get(), Qt::Key_Escape);
    EXPECT_FALSE(button->isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(original.count(), 1);
    // One signal for the start of picking and one for its end; the cancel before it, with no
    // picking under way, added none.
    EXPECT_EQ(picking.count(), 2);
    button->setPicking(true);
    panel_->cancelCenterPicking();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Destroyed while picking, the cursor is restored too.
    button->setPicking(true);
    // The override cursor belongs to the whole application, so one left behind here would outlast
    // the panel and show everywhere.
    panel_.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The current edit's centre is kept and given back without an undo step;
// the pointer over the button is told, and a pick that starts counts as
// leaving it.
TEST_F(VignettePanelTest, TheCentreIsKeptAndGivenBackAndTheButtonsHoverIsRelayed)
{
    VignetteCenterControl* center = panel_->centerControl();
    const int key = fourCharCode("EXce");
    QSignalSpy changed(center, &ParameterControl::ValueChanged);
    QSignalSpy undo(center, &VignetteCenterControl::AddUndoStep);
    window_.current.setValue(key, QStringLiteral("0.2 0.8"));
    // The button's signal is emitted directly; the control answers by reading the centre from the
    // window's current parameters at this moment.
    emit center->pickButton()->SaveLastValue();
    // A different centre in the window shows that the restore sends the saved "0.2 0.8" and does
    // not read the current one again.
    window_.current.setValue(key, QStringLiteral("0.6 0.1"));
    emit center->pickButton()->RestoreLastValue();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), key);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("0.2 0.8"));
    EXPECT_EQ(undo.count(), 0);

    QSignalSpy original(center, &VignetteCenterControl::ChangeShowOriginal);
    center->onChangeShowOriginal(true);
    ASSERT_EQ(original.count(), 1);
    EXPECT_TRUE(original.at(0).at(0).toBool());

    // The button needs a visible, expanded panel to get real pointer events.
    panel_->show();
    panel_->setExpanded(true);
    CenterPickButton* button = center->pickButton();
    QSignalSpy entered(center, &VignetteCenterControl::hoverEnterCenterControl);
    QSignalSpy left(center, &VignetteCenterControl::hoverLeaveCenterControl);
    UiInput::enter(button);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 0);
    UiInput::click(button, button->rect().center());
    ASSERT_TRUE(button->isPicking());
    // The pointer is still over the button; this leave comes from the pick starting.
    EXPECT_EQ(left.count(), 1);
    panel_->cancelCenterPicking();
    UiInput::leave(button);
    // The real leave is relayed as well, so one enter is followed by two leaves. A receiver must
    // not count them as pairs. Cancelling the pick sent no new enter either.
    EXPECT_EQ(left.count(), 2);
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(VignettePanelTest, TheMarkerMovesOnlyWhenShownAndPlacedOverAnImage)
{
    // LV_SCREENSHOT_DIR keeps a picture of the expanded panel for a look.
    const QString folder = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    // Runs only when the variable is set; the checks below don't depend on it.
    if (!folder.isEmpty()) {
        panel_->show();
        panel_->setExpanded(true);
        QTest::qWait(400); // the expanding animation
        panel_->resize(300, panel_->sizeHint().height());
        QCoreApplication::processEvents();
        panel_->grab().save(folder + QStringLiteral("/vignette.png"));

    }
    panel_->itemInvalidated(QUuid());
    panel_->placeCenterMarker(); // no image under it yet
    // Without a parent item there is no image size to place the marker by, so it stays at the
    // origin.
    EXPECT_EQ(panel_->centerMarker()->pos(), QPointF());
    QGraphicsRectItem image(0, 0, 400, 200);
    panel_->centerMarker()->setParentItem(&image);
    panel_->centerControl()->SetValueWithKey(fourCharCode("EXce"), QStringLiteral("0.25 0.5"));
    panel_->showCenterMarker();
    const QRectF marker = panel_->centerMarker()->boundingRect();
    // The centre is a share of the image: 0.25 x 400 = 100 and 0.5 x 200 = 100. Half the marker's
    // size is taken off because pos() is its top left corner.
    EXPECT_EQ(panel_->centerMarker()->pos(), QPointF(100 - marker.width() / 2, 100 - marker.height() / 2));
    // Expanded first so that the next call is a real collapse, which has to hide the marker.
    panel_->setExpanded(true);
    panel_->setExpanded(false);
    EXPECT_FALSE(panel_->isMarkerShown());
    // A graphics item deletes its children, so the marker must be detached before the local image
    // goes out of scope, or it would be deleted while the panel still uses it.
    panel_->centerMarker()->setParentItem(nullptr);
}

} // namespace
