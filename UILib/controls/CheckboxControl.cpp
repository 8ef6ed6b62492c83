/*
 * Shows one boolean parameter through either a check box or a checkable tool button; the
 * constructor decides which, and the other pointer stays null. A user's click updates the tool
 * tip, then reports the value and after it the undo step. Values pushed in through
 * SetValueWithKey() take the opposite path and only change what is shown, so the two directions do
 * not feed each other.
 */
#include "CheckboxControl.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

CheckboxControl::CheckboxControl(int key, const QString& label, const QString& toolTip)
    : key_(key), toolTip_(toolTip)
{
    setToolTip(toolTip);
    // Created without a parent; addWidget() on the installed layout makes this control its owner.
    checkBox_ = new QCheckBox(label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox_);
    connect(checkBox_, &QCheckBox::clicked, this, &CheckboxControl::OnClicked);
}

CheckboxControl::CheckboxControl(int key, const QIcon& icon, const QSize& iconSize, const QString& toolTip)
    : key_(key), toolTip_(toolTip)
{
    setToolTip(toolTip);
    toolButton_ = new QToolButton(this);
    toolButton_->setAutoRaise(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolButton_);
    toolButton_->setCheckable(true);
    toolButton_->setIcon(icon);
    toolButton_->setIconSize(iconSize);
    toolButton_->setContentsMargins(0, 0, 0, 0);
    toolButton_->setObjectName(QStringLiteral("ToolButtonCheckbox"));
    // clicked, not toggled: only the user's clicks are changes and undo steps.
    connect(toolButton_, &QToolButton::clicked, this, &CheckboxControl::OnToolButtonCheckboxClicked);
}

bool CheckboxControl::IsChecked() const
{
    if (checkBox_)
        return checkBox_->isChecked();
    // False when neither widget exists.
    return toolButton_ && toolButton_->isChecked();
}

void CheckboxControl::SetEnableDisableToolTip(bool on)
{
    enableDisableToolTip_ = on;
    if (on)
        UpdateToolTip();
    else
        setToolTip(toolTip_);
}

void CheckboxControl::UpdateToolTip()
{
    if (!IsChecked()) {
        setToolTip(toolTip_);
        return;
    }
    // Starts from the original text every time, so repeated calls do not pile up. "Enable grain"
    // becomes "Disable grain", while a lower-case "enable" stays as it is.
    QString text = toolTip_;
    text.replace(tr("Enable"), tr("Disable"), Qt::CaseSensitive);
    setToolTip(text);
}

void CheckboxControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    if (checkBox_) {
        // setChecked() emits toggled, though not clicked; the blocker keeps a pushed value silent
        // for anyone connected to the widget through its accessor.
        const QSignalBlocker blocker(checkBox_);
        checkBox_->setChecked(value.toBool());
    } else {
        const QSignalBlocker blocker(toolButton_);
        toolButton_->setChecked(value.toBool());
    }
    if (enableDisableToolTip_)
        UpdateToolTip();
}

void CheckboxControl::OnClicked(bool checked)
{
    // The widget has already switched when clicked arrives, so IsChecked() gives the new state
    // here.
    if (enableDisableToolTip_)
        UpdateToolTip();
    emit ValueChanged(key_, QVariant(checked));
    emit AddUndoStep(QVariant(key_));
}

void CheckboxControl::OnToolButtonCheckboxClicked(bool checked)
{
    if (enableDisableToolTip_)
        UpdateToolTip();
    emit ValueChanged(key_, QVariant(checked));
    // The undo step carries an empty string here, whereas the check box sends its key.
    emit AddUndoStep(QVariant(QString()));
}
