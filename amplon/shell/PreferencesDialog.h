#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QSettings;
class QSlider;
class QVBoxLayout;

namespace amplon {

// The program's preferences: memory against speed, progressive preview,
// output in a new layer, network use. Kept in the application's settings;
// a subclass adds its own inside the group "FilterDialog". It also brings
// over, once, the custom settings the previous version saved.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent);

    void LoadSettings();
    void SaveSettings();
    QVBoxLayout* MainLayout() const { return mainLayout; }

    // Copies the previous version's settings of folderName into the user's
    // settings folder, each file whole, never over a setting already there;
    // what could not be brought over is named in the report (rich text,
    // appended). True when a setting was added.
    bool importPreviousSettings(QString const& folderName, QString& report);

    QCheckBox* progressivePreviewBox;
    QCheckBox* newLayerBox;
    QCheckBox* networkBox;
    QSlider* speedSlider;
    QLabel* importStatusLabel;

signals:
    void newUserSettingsAdded();

public slots:
    // Imports every settings folder of the filter, marks the import done
    // and shows its report.
    void doUpdate();
    void OnOk();

protected:
    virtual void SaveExtraSettings(QSettings&) {}
    virtual void LoadExtraSettings(QSettings&) {}

private:
    QVBoxLayout* mainLayout;
};

} // namespace amplon
