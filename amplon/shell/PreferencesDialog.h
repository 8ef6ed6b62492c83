#pragma once

#include <QDialog>

class QCheckBox;
class QSettings;
class QSlider;
class QVBoxLayout;

class QComboBox;
class QLabel;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace amplon {

class ColorControl;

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

    // The import of the previous version's settings and what it says.
    QPushButton* importButton;
    QLabel* importStatus;
    // The previous version's settings of that folder name written as
    // custom settings, those already there left alone; what was and was
    // not imported is appended to report (rich text). True when a setting
    // was added.
    static bool importPreviousSettings(QString const& folderName, QString& report);

    QCheckBox* progressivePreviewBox;
    QCheckBox* newLayerBox;
    QCheckBox* networkBox;
    QSlider* speedSlider;

signals:
    // A colour for the control of that key (1 and 2 the checkerboard's, 3
    // the matte's), as colour text.
    void setBackgroundColor(int key, QVariant colour);
    // An import added custom settings.
    void newUserSettingsAdded();

public slots:
    void OnOk();
    // Imports every folder of the filter under the wait cursor, marks the
    // import done and shows its report when it has one.
    void doUpdate();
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
