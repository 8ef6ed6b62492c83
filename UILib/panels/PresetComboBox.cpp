/*
 * Shows a QMenu in place of the combo box's own list. showPopup opens the menu, and the event
 * filter installed on it and its submenus notices when it closes, ends the hover preview and
 * starts a short timer against reopening. Up and Down step through the presets without opening the
 * menu, and the choice is only announced through movetoItem for the receiver to act on.
 */
#include "PresetComboBox.h"

#include "EditWindowServices.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

namespace {

// Finds submenus at any depth, provided they are children of the menu. Those added after setMenu
// are not filtered until it is called again.
QList<QMenu*> menuTree(QMenu* menu)
{
    QList<QMenu*> menus{menu};
    menus += menu->findChildren<QMenu*>();
    return menus;
}

} // namespace

PresetComboBox::PresetComboBox(QWidget* parent) : QComboBox(parent), reopenGuard_(new QTimer(this))
{
    reopenGuard_->setSingleShot(true);
    reopenGuard_->setInterval(50);
}

PresetComboBox::~PresetComboBox()
{
    detachMenu();
}

void PresetComboBox::setMenu(QMenu* menu)
{
    menu_ = menu;
    if (!menu_)
        return;
    // Installing twice on one object only moves the filter to the front.
    for (QMenu* each : menuTree(menu_))
        each->installEventFilter(this);
}

void PresetComboBox::detachMenu()
{
    if (!menu_)
        return;
    for (QMenu* each : menuTree(menu_))
        each->removeEventFilter(this);
}

EditWindowServices* PresetComboBox::window() const
{
    return window_ ? window_ : EditWindowServices::installed();
}

void PresetComboBox::showPopup()
{
    // The click that closed the menu would otherwise open it again at once.
    if (reopenGuard_->isActive())
        return;
    if (menuShown_) {
        menuShown_ = false;
        emit menuCollapsed();
        return;
    }
    if (!menu_)
        return;
    // The matching endParameterPreview comes from the Hide branch of eventFilter, so the menu must
    // carry the filter by then.
    if (hoverPreview_ && window())
        window()->beginParameterPreview();
    // popup() returns at once, unlike exec(), so closing is learned from the Hide event. The point
    // (0, height()) puts the menu's corner at the box's lower left.
    menu_->popup(mapToGlobal(QPoint(0, height())));
    emit menuExpanded();
    menuShown_ = true;
}

bool PresetComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        // A submenu hiding alone leaves the preview running.
        if (watched != menu_)
            return false;
        if (hoverPreview_ && window())
            window()->endParameterPreview();
        // The guard runs for 50 ms: a showPopup 10 ms after the hide is swallowed, one after 60 ms
        // opens the menu again.
        reopenGuard_->start();
        menuShown_ = false;
        emit menuCollapsed();
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* menu = qobject_cast<QMenu*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        QAction* action = menu ? menu->actionAt(help->pos()) : nullptr;
        if (!action)
            return false;
        QToolTip::showText(help->globalPos(), action->toolTip());
        // The event is used up here, so the menu does not handle the tooltip a second time.
        return true;
    }
    return false;
}

void PresetComboBox::keyPressEvent(QKeyEvent* event)
{
    // Typing, Space, F4 and Alt+Down neither search nor open the menu.
    const int key = event->key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || !currentAction_ || !menu_)
        return;
    // Submenus are unfolded one level in place: A, a submenu of B and C, then D becomes A, B, C,
    // D, so Down from A gives B and Down from C gives D.
    QList<QAction*> flat;
    for (QAction* action : menu_->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            flat += action->menu()->actions();
        else
            flat.append(action);
    }
    const int at = flat.indexOf(currentAction_);
    if (at < 0)
        return;
    const int next = key == Qt::Key_Down ? at + 1 : at - 1;
    // There is no wrapping: Up on the first entry and Down on the last do nothing.
    if (next < 0 || next >= flat.size() || flat.at(next) == currentAction_)
        return;
    emit movetoItem(flat.at(next));
}

void PresetComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
}
