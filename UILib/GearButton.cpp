/*
 * Builds a flat tool button that belongs to its parent and changes its icon under the mouse.
 */
#include "GearButton.h"

#include <QIcon>
#include <QToolButton>
#include <QVariant>

QToolButton* makeGearButton(QWidget* parent, const QString& objectName, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(24, 24);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active);
    button->setIcon(icon);
    // A 20 pixel icon leaves a 2 pixel edge on each side of the 24 pixel button.
    button->setIconSize(QSize(20, 20));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    button->setToolTip(toolTip);
    return button;
}
