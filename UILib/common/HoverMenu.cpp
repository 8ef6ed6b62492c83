/*
 * Keeps one hovering flag per menu and emits hoveringChanged only when it flips. Entering the menu
 * or hovering an entry raises it, leaving lowers it at once, and closing lowers it on a later turn
 * of the event loop. A sub-menu's changes are repeated as this menu's signal without touching this
 * menu's own flag.
 */
#include "HoverMenu.h"

#include <QEvent>
#include <QTimer>

HoverMenu::HoverMenu(QWidget* parent) : QMenu(parent)
{
    connect(this, &QMenu::hovered, this, &HoverMenu::onHovered);
    connect(this, &QMenu::aboutToHide, this, &HoverMenu::onAboutToHide);
}

HoverMenu::~HoverMenu() = default;

void HoverMenu::addMenu(HoverMenu* subMenu)
{
    connect(subMenu, &HoverMenu::hoveringChanged, this, &HoverMenu::hoveringChanged);
    // The base is named because a plain addMenu(subMenu) would pick this overload again and
    // recurse without end.
    QMenu::addMenu(subMenu);
}

QMenu* HoverMenu::addSubMenu(const QString& title)
{
    auto* subMenu = new HoverMenu(this);
    subMenu->setTitle(title);
    addMenu(subMenu);
    return subMenu;
}

void HoverMenu::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    emit hoveringChanged(hovering);
}

void HoverMenu::onHovered()
{
    // QMenu also emits hovered when the keyboard highlights an entry, so the flag can be set with
    // the pointer elsewhere.
    setHovering(true);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void HoverMenu::enterEvent(QEnterEvent* event)
#else
void HoverMenu::enterEvent(QEvent* event)
#endif
{
    setHovering(true);
    QMenu::enterEvent(event);
}

void HoverMenu::leaveEvent(QEvent* event)
{
    setHovering(false);
    QMenu::leaveEvent(event);
}

// Listeners hear of the end only after the menu has hidden and a chosen
// entry's action has run.
void HoverMenu::onAboutToHide()
{
    // With this as the context object, the pending call is dropped if the menu is destroyed first.
    QTimer::singleShot(0, this, [this] { setHovering(false); });
}
