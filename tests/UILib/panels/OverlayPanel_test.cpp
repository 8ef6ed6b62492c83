// The Overlays panel around a recording overlay browser: the roll-up's
// switch, the shortcut, and when the browser's in-preview editing ends.
#include "../controls/support/RecordingWindowServices.h"
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "CheckboxControl.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "OverlayBrowser.h"
#include "OverlayPanel.h"
#include "SimpleMediaItemsModel.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Records what the panel asks; one in-preview tool that the test can turn on.
class RecordingOverlayBrowser : public ParameterControl, public OverlayBrowser
{
    Q_OBJECT

public:
    RecordingOverlayBrowser()
    {
        // A label gives the browser a size and something to see in the picture.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("overlay browser")));
    }
    QVector<int> GetParameterKeys() const override
    {
        return { fourCharCode("TBLy"), fourCharCode("TDLy"), fourCharCode("TLLy") };
    }
    // Values are ignored, as these tests look at the calls and signals between panel and browser.
    void SetValueWithKey(int, QVariant) override {}

    void initTextures() override { calls << QStringLiteral("init"); }
    bool isPickingRandomTexture() const override { return picking; }
    // Writes both outputs in either case, 0 and an empty text when nothing is being picked, so the
    // caller does not keep old values.
    void randomTextureValue(int& key, QString& value) const override
    {
        key = picking ? fourCharCode("TDLy") : 0;
        value = picking ? QStringLiteral("dust2_rgb.jpg") : QString();
    }
    void setHasCurrentItem(bool has) override { calls << (has ? QStringLiteral("item") : QStringLiteral("no item")); }
    void reloadTextureLists() override { calls << QStringLiteral("reload"); }
    void refreshMoveHandle() override { calls << QStringLiteral("handle"); }
    // The call is recorded even when no tool is on, but the signal goes out only if one was. The
    // flag is cleared before the signal, so a receiver that looks at it finds the tool already
    // ended.
    void cancelInPreview() override
    {
        calls << QStringLiteral("cancel");
        if (inPreview) {
            inPreview = false;
            emit inPreviewChanged(false);
        }
    }
    // Stands in for the user turning on a tool in the preview.
    void startTool()
    {
        inPreview = true;
        emit inPreviewChanged(true);
    }

    QStringList calls;
    bool inPreview = false;
    bool picking = false;

signals:
    void pickingCenterChanged(bool picking);
    void inPreviewChanged(bool inPreview);
    void appendLayer();
};

// Puts the recording browser into an expanded, visible panel over two images, none of which is
// made current. Each test then begins with an empty list of calls.
class OverlayPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    void SetUp() override
    {
        BFRollUpMonitor::create(nullptr);
        for (int i = 0; i < 2; ++i)
            model_.appendMediaItem(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(600, 400)));
        panel_ = std::make_unique<OverlayPanel>(&window_, &model_);
        browser_ = new RecordingOverlayBrowser;
        // The same object is passed in both roles, as the control and as the OverlayBrowser,
        // because these are two separate base classes.
        panel_->setBrowser(browser_, browser_);
        panel_->setExpanded(true, false);
        panel_->resize(320, 200);
        panel_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        // Attaching and expanding already lead to calls, which would otherwise be mixed into the
        // first check.
        browser_->calls.clear();
    }
    void TearDown() override
    {
        panel_.reset();
        BFRollUpMonitor::destroy();
    }
    // A negative row gives an invalid index, which means that no image is current.
    void makeCurrent(int row)
    {
        model_.selectionModel()->setCurrentIndex(row < 0 ? QModelIndex() : model_.index(row, 0),
                                                 QItemSelectionModel::ClearAndSelect);
    }

    SimpleMediaItemsModel model_;
    RecordingWindowServices window_;
    std::unique_ptr<OverlayPanel> panel_;
    RecordingOverlayBrowser* browser_ = nullptr;
};

TEST_F(OverlayPanelTest, TheSwitchEditsTheOverlayStageAndCtrl8OpensThePanel)
{
    EXPECT_EQ(panel_->identifier(), QStringLiteral("Overlays"));
    ASSERT_NE(panel_->rollUp()->toggle(), nullptr);
    EXPECT_EQ(panel_->rollUp()->toggle()->GetParameterKeys(), QVector<int> { fourCharCode("TXen") });
    EXPECT_EQ(panel_->rollUp()->toggle()->toolTip(), QStringLiteral("Enable Overlays processing"));
    // The tooltip names what a click would do next, so it turns from Enable to Disable once the
    // value is on.
    panel_->rollUp()->toggle()->SetValueWithKey(fourCharCode("TXen"), true);
    EXPECT_EQ(panel_->rollUp()->toggle()->toolTip(), QStringLiteral("Disable Overlays processing"));
    ASSERT_NE(panel_->shortcutAction(), nullptr);
    EXPECT_EQ(panel_->shortcutAction()->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_8));
    // Both the roll-up and the browser are the window's controls.
    EXPECT_TRUE(window_.registered.contains(browser_));
    // The window has to know both, because the switch's key and the browser's keys are held by
    // different controls.
    EXPECT_TRUE(window_.registered.contains(panel_->rollUp()));
    EXPECT_TRUE(browser_->isVisible());
    UiGrab::of(*panel_, QStringLiteral("overlays"));
}

// Every way out of the panel ends the in-preview tool, and the window hears
// of it through the panel; only a change away from an image does.
TEST_F(OverlayPanelTest, InPreviewEditingEndsWhenThePanelOrTheImageIsLeft)
{
    // Listens to the panel and not to the browser, so each count also shows that the signal was
    // passed on.
    QSignalSpy inPreview(panel_.get(), &OverlayPanel::inPreviewChanged);
    browser_->startTool();
    ASSERT_EQ(inPreview.size(), 1);
    EXPECT_TRUE(inPreview.last().at(0).toBool());

    // One way of touching the panel, the exact calls the browser should get from it in order, and
    // whether the running tool ends.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        QStringList calls;
        bool ends;
    };
    // The order matters, as each step starts from the state the one before left. The first needs
    // no current image, and from "hidden" on the panel is both collapsed and hidden, yet it still
    // passes on redraws, imports and textures. When an image is left, "cancel" comes before the
    // news of the next item, so the tool ends before the browser learns of the change.
    const QList<Step> steps {
        { "no image to an image", [&] { makeCurrent(0); }, { "item" }, false },
        { "an image to another", [&] { makeCurrent(1); }, { "cancel", "item" }, true },
        { "an image to none", [&] { makeCurrent(-1); }, { "cancel", "no item" }, true },
        { "a layer inserted", [&] { panel_->onAboutToInsertLayer(2, true); }, { "cancel" }, true },
        { "the window asks", [&] { panel_->cancelInPreview(); }, { "cancel" }, true },
        { "collapsed", [&] { panel_->setExpanded(false, false); }, { "cancel" }, true },
        { "hidden", [&] { panel_->setShown(false); }, { "cancel" }, true },
        { "an item redrawn", [&] { panel_->itemInvalidated(QUuid::createUuid()); }, { "handle" }, false },
        { "overlays imported", [&] { panel_->presetsImported(); }, { "reload" }, false },
        { "textures started", [&] { panel_->resetTextureSelections(); }, { "init" }, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A step that ended the tool needs a new one for the next step, while a step that left it
        // running hands it on.
        if (!browser_->inPreview)
            browser_->startTool();
        browser_->calls.clear();
        // Starting the tool has just sent a signal of its own, which must not count for the step.
        inPreview.clear();
        step.act();
        EXPECT_EQ(browser_->calls, step.calls);
        EXPECT_EQ(browser_->inPreview, !step.ends);
        // A tool that ends is reported once, and one that goes on is not reported at all.
        EXPECT_EQ(inPreview.size(), step.ends ? 1 : 0);
    }
    panel_->setShown(true);
    panel_->setExpanded(true, false);
}

TEST_F(OverlayPanelTest, PickingACentreAppendingAndRandomPicksPassThrough)
{
    QSignalSpy inPreview(panel_.get(), &OverlayPanel::inPreviewChanged);
    QSignalSpy append(panel_.get(), &OverlayPanel::appendLayer);
    // Picking a centre is reported to the window with the same signal as a tool in the preview, so
    // the window needs no second one.
    emit browser_->pickingCenterChanged(true);
    emit browser_->appendLayer();
    ASSERT_EQ(inPreview.size(), 1);
    EXPECT_TRUE(inPreview.first().at(0).toBool());
    EXPECT_EQ(append.size(), 1);
    // Both start with values that are not expected back, so the checks below prove that they were
    // overwritten.
    int key = -1;
    QString value = QStringLiteral("stale");
    EXPECT_FALSE(panel_->isPickingRandomTexture());
    panel_->randomTextureValue(key, value);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(value.isEmpty());
    browser_->picking = true;
    EXPECT_TRUE(panel_->isPickingRandomTexture());
    panel_->randomTextureValue(key, value);
    EXPECT_EQ(key, fourCharCode("TDLy"));
    EXPECT_EQ(value, QStringLiteral("dust2_rgb.jpg"));
}

// Without a browser the panel offers the switch and asks nothing of anyone;
// a browser deleted under it is no longer asked.
TEST(OverlayPanelAlone, WithoutOrAfterItsBrowserThePanelStaysQuiet)
{
    // This test has no fixture, so it registers the parameters and creates the monitor itself.
    registerEditParameters();
    BFRollUpMonitor::create(nullptr);
    SimpleMediaItemsModel model;
    model.appendMediaItem(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 2, 1, QSize(60, 40)));
    RecordingWindowServices window;
    {
        // The inner block destroys the panel before the monitor is destroyed below.
        OverlayPanel panel(&window, &model);
        EXPECT_FALSE(panel.hasBrowser());
        panel.cancelInPreview();
        panel.resetTextureSelections();
        // Starts at 5 to show that the panel itself writes 0 when there is no browser to ask.
        int key = 5;
        QString value;
        panel.randomTextureValue(key, value);
        EXPECT_EQ(key, 0);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        auto* browser = new RecordingOverlayBrowser;
        panel.setBrowser(browser, browser);
        // The image became current before the browser arrived, so the panel has to pass on the
        // present state when it is attached, and does so with a single call.
        EXPECT_EQ(browser->calls, QStringList { QStringLiteral("item") });
        // From here on the panel must have let go of its pointer. Cancelling, collapsing and
        // leaving the image each called the browser in the test of the steps above and would now
        // reach a deleted object.
        delete browser;
        panel.cancelInPreview();
        panel.setExpanded(false, false);
        model.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    }
    BFRollUpMonitor::destroy();
}

} // namespace

#include "OverlayPanel_test.moc"
