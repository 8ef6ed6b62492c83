#pragma once

#include <QVariant>
#include <QVector>

#include "ParameterControl.h"

class QAbstractButton;
class QButtonGroup;

namespace amplon {

// How the source fits the output: crop and resize ("SSrm"), resize in
// proportion ("SSrt") or stretch ("SSrs"), as three toggle buttons whose
// ids are the codes; the checked one shows a green dot. A parameter control
// of "SSrm": the window's pushed values reach it like any other control's.
class AmplonModeSwitchView : public ParameterControl
{
    Q_OBJECT

public:
    AmplonModeSwitchView();

    QVector<int> GetParameterKeys() const override;
    int mode() const;
    QAbstractButton* button(int mode) const;
    QSize sizeHint() const override;

signals:
    void ModeReport(int mode);
    void ModeChanged(int mode);
    void AddUndoStep();

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void ModeRequested();

private:
    void ChangeModeFromUI(int id);
    void showChecked(int id);

    QButtonGroup* group;
};

} // namespace amplon
