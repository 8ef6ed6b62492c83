/*
 * Offers the overlay's display states as an exclusive menu and keeps it in step with one main
 * widget. A menu choice goes to the widget through setDisplayState; the widget's
 * displayStateChanged comes back to onDisplayStateChanged, which moves the check mark and the
 * button text.
 */
#include "DisplayStatePicklist.h"

#include "InfoOverlay.h"
#include "MainWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

DisplayStatePicklist::DisplayStatePicklist(QWidget* parent) : Picklist(parent)
{
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    m_menu = new QMenu(this);
    setMenu(m_menu);
    connect(m_group, &QActionGroup::triggered, this,
            [this](QAction* action) { emit clicked(action->data().toInt() != 0); });
}

void DisplayStatePicklist::setMainWidget(MainWidget* widget)
{
    // Only the first widget is taken; a second call would add the menu entries and connections
    // again.
    if (!widget || m_widget)
        return;
    m_widget = widget;
    for (int state = InfoOverlay::InfoOverlayShownBriefly; state <= InfoOverlay::InfoOverlayHidden; ++state) {
        QAction* action = m_group->addAction(InfoOverlay::displayStateText(state));
        m_menu->addAction(action);
        action->setData(state);
        action->setCheckable(true);
        if (state == widget->displayState()) {
            action->setChecked(true);
            setButtonText(action->text());
        }
    }
    connect(m_group, &QActionGroup::triggered, widget, [widget](QAction* action) {
        if (action->isChecked())
            widget->setDisplayState(InfoOverlay::DisplayState(action->data().toInt()));
    });
    connect(widget, &MainWidget::displayStateChanged, this, &DisplayStatePicklist::onDisplayStateChanged);
}

void DisplayStatePicklist::onDisplayStateChanged(InfoOverlay::DisplayState displayState)
{
    for (QAction* action : m_group->actions()) {
        if (action->data().toInt() != displayState)
            continue;
        if (!action->isChecked()) {
            // Checking an action from code does not emit the group's triggered signal, so
            // following the widget does not set its state again.
            action->setChecked(true);
            setButtonText(action->text());
        }
        return;
    }
}
