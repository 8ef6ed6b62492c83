// The automatic adjustments in the assembled window over a real dark JPEG:
// the Basic panel's Auto button and the Edit menu's entries analyse the
// selected image, brighten it and mark it edited, as one "Auto Enhance"
// undo step that Undo takes back whole.
#include "AutoManager.h"
#include "BasicPanel.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "OneImageWindow.h"
#include "UiGrab.h"
#include "WindowMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");

class LumivaneWindowAuto : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.folder.isValid());
        // Well under mid grey everywhere: any exposure analysis lifts it.
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("dusk.jpg"), QStringLiteral("gradient:#050505-#303030")));
        ASSERT_NE(s_.window.autoManager(), nullptr);
    }

    void TearDown() override
    {
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QTest::qWait(50);
    }

    double exposure() const { return s_.item->params().value(Exposure).toDouble(); }
    bool markedEdited() const { return s_.item->params().value(EditKey::SettingModified).toBool(); }
    bool enhanced()
    {
        return waitForCondition([&] { return s_.window.autoManager()->inProgress() == 0 && exposure() > 0.1; }, 20000);
    }

    // A user's click on a menu bar title, then on one of its entries.
    void chooseFromMenu(const QString& title, const QString& entry)
    {
        QMenuBar* bar = s_.window.menuBar();
        QAction* menuAction = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == title)
                menuAction = action;
        ASSERT_NE(menuAction, nullptr) << title.toStdString();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menuAction).center());
        QMenu* menu = menuAction->menu();
        ASSERT_TRUE(waitForCondition([&] { return menu->isVisible(); }, 3000));
        UiGrab::of(*menu, entry.left(4));
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << entry.toStdString();
        ASSERT_TRUE(chosen->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    }

    OneImageWindow s_;
};

} // namespace

TEST_F(LumivaneWindowAuto, TheAutoButtonBrightensADarkImageAsOneUndoStep)
{
    BasicPanel* basic = s_.window.basicPanel();
    ASSERT_NE(basic, nullptr);
    basic->setExpanded(true, false);
    QToolButton* button = basic->autoButton();
    ASSERT_TRUE(waitForCondition([&] { return button->isVisible(); }, 3000));
    ASSERT_TRUE(button->isEnabled());
    ASSERT_DOUBLE_EQ(exposure(), 0.0);
    const int steps = s_.undoer.undoCount();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(enhanced()) << "exposure " << exposure();
    EXPECT_TRUE(markedEdited());
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    UiGrab::of(s_.window, "enhanced");

    // One step back is the whole enhancement.
    s_.window.Undo();
    EXPECT_DOUBLE_EQ(exposure(), 0.0);
    EXPECT_FALSE(markedEdited());
}

TEST_F(LumivaneWindowAuto, TheEditMenusEntriesEnhanceTheSelectedImage)
{
    const int steps = s_.undoer.undoCount();
    chooseFromMenu(QStringLiteral("Edit"), QStringLiteral("Apply All Auto Enhancements"));
    ASSERT_TRUE(enhanced()) << "exposure " << exposure();
    EXPECT_TRUE(markedEdited());
    EXPECT_EQ(s_.undoer.undoCount(), steps + 1);
    const double first = exposure();

    // Undone, then the other entry: with every category on by default the
    // stored choice proposes the same.
    s_.window.Undo();
    ASSERT_DOUBLE_EQ(exposure(), 0.0);
    chooseFromMenu(QStringLiteral("Edit"), QStringLiteral("Auto Enhance"));
    ASSERT_TRUE(enhanced()) << "exposure " << exposure();
    EXPECT_NEAR(exposure(), first, 1e-6);
}
