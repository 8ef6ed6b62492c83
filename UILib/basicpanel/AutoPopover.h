#pragma once

#include "AutoManager.h"
#include "Popover.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QToolButton;
class SliderControl;

// The options of the basic panel's Auto button: which automatic adjustments
// run and how strongly, the exposure bias, the enhancement itself, and the
// images still being processed with a way to cancel. It keeps nothing of its
// own: every control mirrors the auto manager and writes into it.
class AutoPopover : public Popover
{
    Q_OBJECT

public:
    AutoPopover(AutoManager* manager, bool whiteBalanceAvailable, QWidget* parent = nullptr);

    QCheckBox* checkBox(AutoManager::AutoType type) const { return checkBoxes_.value(type); }
    SliderControl* strengthSlider(AutoManager::AutoType type) const { return strengthSliders_.value(type); }
    SliderControl* biasSlider(AutoManager::AutoType type) const { return biasSliders_.value(type); }
    QLabel* kelvinNote() const { return kelvinNote_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QWidget* progressWidget() const { return progressWidget_; }
    QToolButton* autoEnhanceButton() const { return autoEnhanceButton_; }

public slots:
    void onCheckedChanged(AutoManager::AutoType autoType, bool checked);
    void onStrengthChanged(AutoManager::AutoType autoType, int strength);
    void onBiasChanged(AutoManager::AutoType autoType, float bias);
    void updateProgress();
    void updateEnabled();

private:
    AutoManager* manager_;
    bool whiteBalanceAvailable_;
    QLabel* kelvinNote_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QHash<AutoManager::AutoType, QCheckBox*> checkBoxes_;
    QHash<AutoManager::AutoType, SliderControl*> strengthSliders_;
    QHash<AutoManager::AutoType, QLabel*> biasLabels_;
    QHash<AutoManager::AutoType, SliderControl*> biasSliders_;
    QWidget* progressWidget_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QToolButton* autoEnhanceButton_ = nullptr;
};
