/*
 * Mirrors an action in a check box: the action's changed signal runs refresh, and a click triggers
 * the action.
 */
#include "ActionCheckBox.h"

#include <QAction>

ActionCheckBox::ActionCheckBox(QWidget* parent) : QCheckBox(parent) {}

void ActionCheckBox::setAction(QAction* action)
{
    if (action_) {
        disconnect(action_, nullptr, this, nullptr);
        disconnect(this, nullptr, action_, nullptr);
    }
    action_ = action;
    if (!action)
        return;
    refresh();
    connect(action, &QAction::changed, this, &ActionCheckBox::refresh);
    // setChecked does not emit clicked, so refresh can copy the state without triggering the
    // action again.
    connect(this, &QCheckBox::clicked, action, &QAction::trigger);
}

void ActionCheckBox::refresh()
{
    if (!action_)
        return;
    setText(action_->text());
    setToolTip(action_->toolTip());
    setChecked(action_->isChecked());
    setEnabled(action_->isEnabled());
}
