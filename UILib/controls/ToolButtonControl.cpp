/*
 * Shows one parameter as a row of buttons of which one is checked. A click triggers the button's
 * action, and selectionChanged() then sets all checks, emits the value and after it the undo step;
 * selectValue() takes the same path. SetValueWithKey() sets the checks with signals blocked and so
 * reports nothing.
 */
#include "ToolButtonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

ToolButtonControl::ToolButtonControl(int key, QWidget* parent)
    : ParameterControl(parent)
    , key_(key)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The buttons go between these two stretches, which centres the row.
    layout_->addStretch();
    layout_->addStretch();
}

QToolButton* ToolButtonControl::addButton(int value, const QString& text, const QString& toolTip,
                                          const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    button->setDefaultAction(action);
    // triggered, unlike toggled, is not emitted when code merely sets a check.
    connect(action, &QAction::triggered, this, &ToolButtonControl::selectionChanged);
    buttons_[value] = button;
    // The map has already grown, so the first button gets index 1, just after the left stretch,
    // and the second index 2. This needs a new value for each button.
    layout_->insertWidget(int(buttons_.size()), button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return button;
}

QToolButton* ToolButtonControl::button(int value) const
{
    auto const found = buttons_.find(value);
    return found == buttons_.end() ? nullptr : found->second;
}

void ToolButtonControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    // A value without a button unchecks the whole row, and currentValue() then gives 0.
    int const shown = value.toInt();
    for (auto const& entry : buttons_)
    {
        QSignalBlocker const blocker(entry.second);
        QSignalBlocker const actionBlocker(entry.second->defaultAction());
        entry.second->setChecked(entry.first == shown);
    }
}

void ToolButtonControl::selectionChanged()
{
    // Identifies the clicked button, so this slot has to be reached through an action's signal.
    QObject* const action = sender();
    int chosen = 0;
    for (auto const& entry : buttons_)
    {
        QSignalBlocker const actionBlocker(entry.second->defaultAction());
        bool const isIt = entry.second->actions().contains(static_cast<QAction*>(action));
        // Set for the clicked button too: a second click toggles its action off, and this keeps
        // the button checked.
        entry.second->setChecked(isIt);
        if (isIt)
            chosen = entry.first;
    }
    emit ValueChanged(key_, chosen);
    emit AddUndoStep(key_);
}

int ToolButtonControl::currentValue() const
{
    for (auto const& entry : buttons_)
        if (entry.second->isChecked())
            return entry.first;
    return 0;
}

void ToolButtonControl::selectValue(int value)
{
    QToolButton* const target = button(value);
    if (target && !target->isChecked())
        target->defaultAction()->trigger();
}
