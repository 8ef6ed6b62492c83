#include "ToolButtonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

ToolButtonControl::ToolButtonControl(int key, QWidget* parent) : ParameterControl(parent), key_(key)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

QToolButton* ToolButtonControl::addButton(int value, const QString& text, const QString& toolTip,
                                          const QString& objectName)
{
    auto* button = new QToolButton(this);
    auto* action = new QAction(text, button);
    action->setCheckable(true);
    action->setToolTip(toolTip);
    button->setDefaultAction(action);
    button->setObjectName(objectName);
    layout_->addWidget(button);
    buttons_.insert(value, button);
    connect(action, &QAction::triggered, this, [this, value] { onButtonClicked(value); });
    return button;
}

int ToolButtonControl::currentValue() const
{
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        if (it.value()->isChecked())
            return it.key();
    return 0;
}

void ToolButtonControl::selectValue(int value)
{
    QToolButton* button = buttons_.value(value);
    if (button && !button->isChecked())
        button->defaultAction()->trigger();
}

void ToolButtonControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    const int shown = value.toInt();
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const QSignalBlocker blocker(it.value()->defaultAction());
        it.value()->defaultAction()->setChecked(it.key() == shown);
    }
}

void ToolButtonControl::onButtonClicked(int value)
{
    // The row is exclusive, and a click on the checked button keeps it on.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const QSignalBlocker blocker(it.value()->defaultAction());
        it.value()->defaultAction()->setChecked(it.key() == value);
    }
    emit ValueChanged(key_, QVariant(value));
    emit AddUndoStep(QVariant(key_));
}
