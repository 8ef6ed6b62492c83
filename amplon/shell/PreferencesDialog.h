#pragma once

#include <QDialog>

class QCheckBox;
class QSettings;
class QSlider;
class QVBoxLayout;

namespace amplon {

// The program's preferences: memory against speed, progressive preview,
// output in a new layer, network use. Kept in the application's settings;
// a subclass adds its own inside the group "FilterDialog".
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent);

    void LoadSettings();
    void SaveSettings();
    QVBoxLayout* MainLayout() const { return mainLayout; }

    QCheckBox* progressivePreviewBox;
    QCheckBox* newLayerBox;
    QCheckBox* networkBox;
    QSlider* speedSlider;

public slots:
    void OnOk();

protected:
    virtual void SaveExtraSettings(QSettings&) {}
    virtual void LoadExtraSettings(QSettings&) {}

private:
    QVBoxLayout* mainLayout;
};

} // namespace amplon
