#pragma once

#include "ParameterControl.h"

#include <QList>
#include <QPointer>

class EditWindowServices;
class QGroupBox;
class QVBoxLayout;

// A group of parameter controls under a preset picker. This form lays the
// controls out (in its disclosure part when asked) and relays their changes;
// the picker itself and applying presets come with the preset interface.
class PresetGroupbox : public ParameterControl
{
    Q_OBJECT

public:
    PresetGroupbox(int presetKey, int secondKey, EditWindowServices* window, const QString& label,
                   const QString& toolTip, const QString& name, int columns, int options, bool revealable,
                   QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override;
    // disclosure: into the part that shows while the group is checked (when
    // it is revealable). relay: the control's changes mark the preset
    // modified.
    void addControl(ParameterControl* control, bool relay, int disclosure);
    QList<ParameterControl*> controls() const;
    QGroupBox* groupBox() const { return groupBox_; }
    QWidget* disclosureWidget() const { return disclosure_; }
    bool isModified() const { return modified_; }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    int presetKey_;
    int secondKey_;
    QGroupBox* groupBox_;
    QVBoxLayout* controlsLayout_;
    QWidget* disclosure_;
    QVBoxLayout* disclosureLayout_;
    QList<QPointer<ParameterControl>> controls_;
    bool modified_ = false;
};
