#pragma once

#include "PreferencesPane.h"

class LvPushButton;
class PastePreviousManager;
class QLabel;
class SelectSettingsWidget;

// The "Paste Previous" page: which adjustments "Paste Settings from
// Previous" takes. The choice belongs to the window's paste-previous
// manager: shown from it on every show, written back into it on every hide.
class PastePreviousPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit PastePreviousPreferences(PastePreviousManager* manager, QWidget* parent = nullptr);

    QLabel* infoLabel() const { return infoLabel_; }
    SelectSettingsWidget* selectSettingsWidget() const { return selectSettingsWidget_; }
    LvPushButton* factoryDefaultsButton() const { return factoryDefaultsButton_; }

public slots:
    void onResetClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PastePreviousManager* manager_;
    QLabel* infoLabel_;
    SelectSettingsWidget* selectSettingsWidget_;
    LvPushButton* factoryDefaultsButton_;
};
