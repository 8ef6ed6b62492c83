// The main window's tips: shown in a notification over the window, turned
// off with "Don't show again", remembered in the shared settings.
#include "Notification.h"
#include "NotificationManager.h"
#include "SharedSettings.h"
#include "StyleManager.h"
#include "TemporaryHome.h"
#include "Tip.h"
#include "TipManager.h"
#include "WaitFor.h"
#include "WindowConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include "UiGrab.h"

namespace {

// With three ids, one can be turned off while the other two show that tips nobody touched are
// stored as well.
const QStringList kTips = { "NeutralBrush", "EmptyMask", "VideoEdit" };

class TipManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members are constructed before SetUp runs, so the temporary home is already in place
        // when the settings path is worked out again here.
        SharedSettings::updateFilePath();
        windows.setPrimaryWindow(&window);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override { SharedSettings::updateFilePath(); }

    static void registerAll(TipManager& tips)
    {
        for (const QString& id : kTips)
            tips.registerTip(id, id + QStringLiteral(" text"));
        // The ids have to be known before the stored choices are read: the manager keeps no choice
        // for an id that was not registered.
        tips.restoreSettings();
    }
    // Returns the first visible notification's Tip and passes over other widgets and hidden
    // notifications; null when there is none. The optional out parameter is written only on a hit,
    // so a caller should start it at null.
    Tip* shownTip(Notification** shownIn = nullptr) const
    {
        for (Notification* notification : manager->shownNotifications())
            if (auto* tip = qobject_cast<Tip*>(notification->widget()))
                if (notification->isVisible()) {
                    if (shownIn)
                        *shownIn = notification;
                    return tip;
                }
        return nullptr;
    }
    // Opens the settings afresh and returns the raw QVariant, so that a missing key (invalid) can
    // be told from a stored false.
    static QVariant stored(const QString& id)
    {
        SharedSettings settings;
        return settings.value(QStringLiteral("TipManager/") + id);
    }

    TemporaryHome home;
    QMainWindow window;
    WindowConfiguration windows;
    // Declared after the window configuration whose address it takes. It is a raw pointer because
    // each test ends it itself: deleting it deletes its child TipManager, and that is when the
    // choices are written.
    NotificationManager* manager = new NotificationManager(&windows);
};

TEST_F(TipManagerTest, ATipShowsUntilClosedAndDontShowAgainIsRememberedAtTheEnd)
{
    StyleManager style(home.path()); // the tip's icon and text size
    qApp->setStyleSheet(style.styleSheet());
    auto* tips = new TipManager(manager);
    EXPECT_EQ(tips->parent(), manager);
    EXPECT_EQ(tips->objectName(), "TipManager");
    registerAll(*tips);
    tips->showTip("VideoEdit");
    Tip* tip = shownTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->identifier(), "VideoEdit");
    EXPECT_EQ(tip->findChild<QLabel*>("tipLabel")->text(), "VideoEdit text");
    // The property sits on the inner holder widget. The tip itself has none, hence a null QVariant
    // rather than false.
    EXPECT_TRUE(tip->property("Tip").isNull());
    EXPECT_TRUE(tip->findChild<QWidget*>("holder")->property("Tip").toBool());
    EXPECT_FALSE(tip->findChild<QLabel*>("tipIcon")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(tips->isTipOpen("VideoEdit"));
    UiGrab::of(*tip, QStringLiteral("tip"));

    // Ticking and unticking changes the choice each time; the tip stays.
    tip->dontShowAgainCheckBox()->click();
    EXPECT_FALSE(tips->shouldShowTip("VideoEdit"));
    tip->dontShowAgainCheckBox()->click();
    EXPECT_TRUE(tips->shouldShowTip("VideoEdit"));
    tip->dontShowAgainCheckBox()->click();
    // Three clicks leave the choice off (off, on, off), yet the open tip is not closed by it.
    EXPECT_TRUE(tips->isTipOpen("VideoEdit"));
    tip->closeButton()->click();
    EXPECT_FALSE(tips->isTipOpen("VideoEdit"));
    tips->showTip("VideoEdit");
    EXPECT_FALSE(tips->isTipOpen("VideoEdit"));

    // Written when the manager goes with its window: every registered tip.
    delete manager;
    manager = nullptr;
    // Compared as a QVariant because toBool() would also give false for a key that was not
    // written; true needs no such care.
    EXPECT_EQ(stored("VideoEdit"), QVariant(false));
    EXPECT_EQ(stored("NeutralBrush").toBool(), true);
    EXPECT_EQ(stored("EmptyMask").toBool(), true);

    // The next run reads the choice back; factory defaults show all again.
    manager = new NotificationManager(&windows);
    auto* next = new TipManager(manager);
    registerAll(*next);
    EXPECT_FALSE(next->shouldShowTip("VideoEdit"));
    next->setShowAllTips(true);
    EXPECT_TRUE(next->shouldShowTip("VideoEdit"));
    delete manager;
}

TEST_F(TipManagerTest, HidingFadesAnOpenTipAndUnknownTipsHaveNoChoice)
{
    auto* tips = new TipManager(manager);
    registerAll(*tips);
    tips->hideTip("EmptyMask"); // not open: nothing
    tips->showTip("EmptyMask");
    Notification* notification = nullptr;
    ASSERT_TRUE(shownTip(&notification));
    EXPECT_FALSE(notification->autoClose());
    tips->hideTip("EmptyMask");
    // Hiding does not close at once: it switches the notification to closing by itself, so the tip
    // counts as open until the fade ends and the test has to wait.
    EXPECT_TRUE(notification->autoClose());
    EXPECT_TRUE(waitFor([&] { return !tips->isTipOpen("EmptyMask"); }, 5000));

    // Never registered: shown (empty), no choice kept or stored.
    EXPECT_TRUE(tips->shouldShowTip("Elsewhere"));
    tips->setShowTip("Elsewhere", false);
    EXPECT_TRUE(tips->shouldShowTip("Elsewhere"));
    tips->showTip("Elsewhere");
    EXPECT_TRUE(tips->isTipOpen("Elsewhere"));
    delete manager;
    manager = nullptr;
    // An invalid value means that the key is absent altogether, not merely stored as false.
    EXPECT_FALSE(stored("Elsewhere").isValid());
}

TEST_F(TipManagerTest, ANotificationHeldBackLeavesNoOpenTip)
{
    auto* tips = new TipManager(manager);
    registerAll(*tips);
    manager->setEnabled(false);
    tips->showTip("NeutralBrush");
    // The manager was disabled before the call, so no notification appears and the tip must not be
    // recorded as open.
    EXPECT_FALSE(tips->isTipOpen("NeutralBrush"));
    delete manager;
}

} // namespace
