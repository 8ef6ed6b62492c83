#include "PresetGroupbox.h"

#include "LogToConsole.h"

#include <QGroupBox>
#include <QVBoxLayout>

PresetGroupbox::PresetGroupbox(int presetKey, int secondKey, EditWindowServices*, const QString& label,
                               const QString& toolTip, const QString& name, int, int, bool revealable,
                               QWidget* parent)
    : ParameterControl(parent), presetKey_(presetKey), secondKey_(secondKey), groupBox_(new QGroupBox(label, this))
{
    setObjectName(name);
    setToolTip(toolTip);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(groupBox_);
    controlsLayout_ = new QVBoxLayout(groupBox_);
    controlsLayout_->setContentsMargins(0, 0, 0, 0);
    controlsLayout_->setSpacing(0);
    disclosure_ = new QWidget(groupBox_);
    disclosureLayout_ = new QVBoxLayout(disclosure_);
    disclosureLayout_->setContentsMargins(0, 0, 0, 0);
    disclosureLayout_->setSpacing(0);
    controlsLayout_->addWidget(disclosure_);
    if (revealable) {
        groupBox_->setProperty("Revealable", true);
        groupBox_->setCheckable(true);
        groupBox_->setChecked(false);
        disclosure_->setVisible(false);
        connect(groupBox_, &QGroupBox::toggled, disclosure_, &QWidget::setVisible);
    }
    LogToConsole(QStringLiteral("PresetGroupbox %1: the preset picker is not part of this program yet").arg(name));
}

QVector<int> PresetGroupbox::GetParameterKeys() const
{
    QVector<int> keys;
    for (const int key : {presetKey_, secondKey_}) {
        if (key != 0)
            keys.append(key);
    }
    return keys;
}

void PresetGroupbox::addControl(ParameterControl* control, bool relay, int disclosure)
{
    if (!control)
        return;
    if (disclosure != 0)
        disclosureLayout_->addWidget(control);
    else
        controlsLayout_->insertWidget(controlsLayout_->count() - 1, control);
    // The window applies the control's own changes; the box only notes that
    // the values no longer are the preset's.
    if (relay)
        connect(control, &ParameterControl::ValueChanged, this, [this] { modified_ = true; });
    controls_.append(control);
}

QList<ParameterControl*> PresetGroupbox::controls() const
{
    QList<ParameterControl*> list;
    for (const QPointer<ParameterControl>& control : controls_) {
        if (control)
            list.append(control);
    }
    return list;
}

void PresetGroupbox::SetValueWithKey(int, QVariant) {}
