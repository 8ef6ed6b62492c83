/*
 * Keeps a picklist and a checkable action in step, with the item data false or true standing for
 * the action's checked state.
 */
#include "ActionPicklist.h"

#include <QAction>

ActionPicklist::ActionPicklist(QWidget* parent) : PicklistWidget(parent) {}

void ActionPicklist::setAction(QAction* action, const QString& offText, const QString& onText)
{
    if (!action || action_ || !action->isCheckable())
        return;
    action_ = action;
    addItem(offText, false);
    addItem(onText, true);
    connect(action, &QAction::changed, this, &ActionPicklist::refresh);
    connect(this, &PicklistWidget::currentIndexEdited, this, [this](int index) {
        // Triggering toggles a checkable action, so choosing the state it already has must not
        // trigger it.
        if (action_ && itemData(index).toBool() != action_->isChecked())
            action_->activate(QAction::Trigger);
    });
    refresh();
}

void ActionPicklist::refresh()
{
    if (!action_)
        return;
    setToolTip(action_->toolTip());
    setCurrentIndex(findData(QVariant(action_->isChecked())));
    setEnabled(action_->isEnabled());
}
