#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QSettings;
class QSlider;
class QVBoxLayout;

class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace amplon {

class ColorControl;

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
    // How images with transparency are drawn: style 0 a checkerboard of
    // two colours and a square size, 1 to 3 a black, grey or white matte,
    // 4 a matte of the custom colour.
    QComboBox* styleBox;
    QGroupBox* checkerboardGroup;
    QGroupBox* matteGroup;
    ColorControl* checkerColour1;
    ColorControl* checkerColour2;
    ColorControl* matteColour;
    QSpinBox* checkerSizeBox;
    QPushButton* resetCheckerboardButton;

    QCheckBox* progressivePreviewBox;
    QCheckBox* newLayerBox;
    QCheckBox* networkBox;
    QSlider* speedSlider;
    QLabel* importStatusLabel;

signals:
    void newUserSettingsAdded();

signals:
    // A colour for the control of that key (1 and 2 the checkerboard's, 3
    // the matte's), as colour text.
    void setBackgroundColor(int key, QVariant colour);

public slots:
    // Imports every settings folder of the filter, marks the import done
    // and shows its report.
    void doUpdate();
    void OnOk();
    // Each style's 16 x 16 icon in the style box, from the colours shown.
    void FillBackgroundStyleImages();
    // The icons, and the checkerboard's or the matte's group for the style.
    void UpdateUI();
    // The factory checkerboard, shown; stored only by OK.
    void ResetCheckerboardToDefaults();

protected:
    virtual void SaveExtraSettings(QSettings&) {}
    virtual void LoadExtraSettings(QSettings&) {}

private:
    QVBoxLayout* mainLayout;
};

} // namespace amplon
