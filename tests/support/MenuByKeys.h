#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// Opens a button's menu by a click and types the keys into it, as a user
// moving through it with the arrow keys would; returns once the menu closed.
inline void typeIntoMenu(QWidget* opener, const QList<Qt::Key>& keys)
{
    QTimer::singleShot(50, [keys] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        for (Qt::Key key : keys)
            QTest::keyClick(popup, key);
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    QTest::qWait(30);
}
