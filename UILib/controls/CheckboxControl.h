#pragma once

#include "ParameterControl.h"

#include <QIcon>
#include <QSize>

class QCheckBox;
class QToolButton;

// The control of one boolean parameter: a labelled check box, or an icon
// tool button that acts as one (the on/off switch of a panel's header). A
// user click reports the new state and an undo step; a pushed value is shown
// and emits nothing. On request the tool tip reads "Disable" for "Enable"
// while the control is on.
class CheckboxControl : public ParameterControl
{
    Q_OBJECT

public:
    CheckboxControl(int key, const QString& label, const QString& toolTip);
    CheckboxControl(int key, const QIcon& icon, const QSize& iconSize, const QString& toolTip);

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    bool IsChecked() const;
    void SetEnableDisableToolTip(bool on);
    bool EnableDisableToolTip() const { return enableDisableToolTip_; }
    void UpdateToolTip();
    QCheckBox* checkBox() const { return checkBox_; }
    QToolButton* toolButton() const { return toolButton_; }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private slots:
    void OnClicked(bool checked);
    void OnToolButtonCheckboxClicked(bool checked);

private:
    int key_;
    QCheckBox* checkBox_ = nullptr;
    QToolButton* toolButton_ = nullptr;
    QString toolTip_;
    bool enableDisableToolTip_ = false;
};
