/*
 * Makes every button flat on construction, whichever constructor is used.
 */
#include "LvPushButton.h"

LvPushButton::LvPushButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
}

LvPushButton::LvPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
}

LvPushButton::LvPushButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent)
{
    setFlat(true);
}

bool LvPushButton::hitButton(const QPoint& pos) const
{
    // The qualified call bypasses QPushButton's override and tests against the plain widget
    // rectangle.
    return QAbstractButton::hitButton(pos);
}
