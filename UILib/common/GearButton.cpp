/*
 * Builds a gear-shaped tool button and, separately, gives a tool button a preset menu whose
 * entries exist only while it is open. The menu asks the callback for its manager just before
 * showing, lets that manager add the actions, and is cleared on hiding.
 */
#include "GearButton.h"

#include "PresetManager.h"

#include <QIcon>
#include <QMenu>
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
    button->setIconSize(QSize(20, 20));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    button->setToolTip(toolTip);
    return button;
}

QMenu* attachPresetMenu(QToolButton* button, const QString& objectName, std::function<PresetManager*()> manager)
{
    // QToolButton::setMenu does not take ownership, so the button is made the parent and deletes
    // the menu with itself.
    auto* menu = new QMenu(button);
    menu->setObjectName(objectName);
    menu->setToolTipsVisible(true);
    button->setMenu(menu);
    // Asking on each showing lets the menu follow a change of manager without being attached
    // again.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, manager] {
        if (PresetManager* presets = manager())
            presets->addActionsTo(*menu);
    });
    // QMenu::clear deletes actions the menu owns and that no other widget shows; the rest are only
    // removed from it.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QMenu::clear);
    return menu;
}
