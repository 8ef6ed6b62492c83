#pragma once

#include "PicklistWidget.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// A choice of a picklist made as the user does: a click opens its menu, a
// click on the item picks it.
inline void pickWithClicks(PicklistWidget* picklist, const QString& text)
{
    bool picked = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                picked = true;
            }
        if (menu->isVisible())
            menu->close();
    });
    QTest::mouseClick(picklist, Qt::LeftButton);
    EXPECT_TRUE(picked) << qPrintable(text);
}

inline void pickWithClicks(PicklistWidget* picklist, int index)
{
    pickWithClicks(picklist, picklist->itemText(index));
}
