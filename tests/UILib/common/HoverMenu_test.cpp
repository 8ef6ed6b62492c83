#include "BrushPresetManager.h"
#include "HoverMenu.h"
#include "Preset.h"

#include <gtest/gtest.h>

#include "UiGrab.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace {

QList<HoverMenu*> subMenusOf(const QMenu& menu)
{
    QList<HoverMenu*> menus;
    for (QAction* action : menu.actions())
        if (action->menu())
            menus.append(qobject_cast<HoverMenu*>(action->menu()));
    return menus;
}

TEST(HoverMenu, ReportsHoveringOnceAndItsEndAfterTheMenuHid)
{
    HoverMenu menu;
    QAction* first = menu.addAction(QStringLiteral("First"));
    QAction* second = menu.addAction(QStringLiteral("Second"));
    QSignalSpy spy(&menu, &HoverMenu::hoveringChanged);

    first->hover();
    second->hover();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&menu, &enter);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&menu, &leave);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(0).toBool());

    menu.popup(QPoint(10, 10));
    second->hover();
    menu.hide();
    // Hiding reports the end only on the next turn of the event loop.
    EXPECT_EQ(spy.count(), 3);
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_FALSE(spy.at(3).at(0).toBool());
    EXPECT_FALSE(menu.isHovering());
}

TEST(HoverMenu, APresetMenuGetsHoverSubMenusThatReportToTheTopMenu)
{
    BrushPresetManager manager;
    manager.load(true, QString(), QString());
    for (const auto& [name, category] :
         QList<QPair<QString, QString>>{{"Soft", "Brushes"}, {"Hard", "Brushes"}, {"Eraser", "Tools"}, {"Plain", ""}}) {
        Preset* preset = manager.createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
    }

    HoverMenu menu;
    menu.setToolTipsVisible(true);
    manager.addActionsTo(menu);
    const QList<HoverMenu*> subMenus = subMenusOf(menu);
    ASSERT_EQ(subMenus.size(), 2);
    for (HoverMenu* subMenu : subMenus) {
        ASSERT_NE(subMenu, nullptr);
        EXPECT_EQ(subMenu->parent(), &menu);
        EXPECT_TRUE(subMenu->toolTipsVisible());
    }
    EXPECT_EQ(subMenus.at(0)->title(), QStringLiteral("Brushes"));
    EXPECT_EQ(subMenus.at(1)->title(), QStringLiteral("Tools"));

    QSignalSpy spy(&menu, &HoverMenu::hoveringChanged);
    subMenus.at(0)->actions().at(0)->hover();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());

    // A plain menu still gets plain sub-menus.
    QMenu plain;
    QActionGroup group(nullptr);
    manager.addActionsTo(plain, &group);
    int plainSubMenus = 0;
    for (QAction* action : plain.actions()) {
        if (action->menu()) {
            EXPECT_EQ(qobject_cast<HoverMenu*>(action->menu()), nullptr);
            ++plainSubMenus;
        }
    }
    EXPECT_EQ(plainSubMenus, 2);

    // The menu and its first sub-menu side by side, for a look.
    menu.popup(QPoint(0, 0));
    subMenus.at(0)->popup(QPoint(menu.sizeHint().width(), 0));
    const QImage top = menu.grab().toImage();
    const QImage sub = subMenus.at(0)->grab().toImage();
    QImage sheet(top.width() + sub.width(), qMax(top.height(), sub.height()), QImage::Format_ARGB32);
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, top);
    painter.drawImage(top.width(), 0, sub);
    painter.end();
    UiGrab::ofImage(sheet, QStringLiteral("hover-preset-menu"));
    subMenus.at(0)->hide();
    menu.hide();
}

} // namespace
